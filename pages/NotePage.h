// What the main window asks of every note page. Each page keeps its own save switch
// and the operation names of its own (LoadTaiLiNotes, LoadYearNotes, ...); these
// virtuals only let the frame drive the four pages alike.
#pragma once

#include <QDate>
#include <QWidget>

namespace qelvio::pages {

class NotePage : public QWidget
{
    Q_OBJECT
  public:
    using QWidget::QWidget;

    // The date the navigator shows, given by the frame whenever it changes; a page's
    // notes are those of this date's month or year. Nothing is loaded here.
    void setDate(QDate date) { m_date = date; }
    QDate date() const { return m_date; }

    // Lays the fields out for the page's current size.
    virtual void layoutPage() = 0;
    // Loads the notes of the navigator's date. False when nothing was loaded: a
    // pending save still failed (the user was told) or the load itself failed.
    virtual bool loadNotes() = 0;
    // Writes a save that failed earlier. False (after telling the user) when it
    // still fails; the caller must then not drop or reload the page.
    virtual bool settlePendingSave() = 0;
    // The first field of the page that CommitPendingEdits moves the focus to.
    virtual QWidget *firstField() const = 0;
    // The colour command (img4) for this page.
    virtual void colourCommand() = 0;

  private:
    QDate m_date;
};

} // namespace qelvio::pages
