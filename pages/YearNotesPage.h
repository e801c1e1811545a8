// The year notes page (tsYearjishi): twelve rich-text notes of one year, one per
// month, in a table of four columns and three rows under grey title strips. The year
// is the date navigator's. The page is a view of the year's notes document: a change
// of a month's note is saved at once, and a save writes only the months that changed.
#pragma once

#include "pages/NotePage.h"

#include <QDate>
#include <array>
#include <functional>

class QLabel;
namespace qelvio::notes {
class YearNotesDocument;
} // namespace qelvio::notes
namespace qelvio::richtext {
class RichNoteEdit;
} // namespace qelvio::richtext
namespace qelvio::store {
class TDM;
} // namespace qelvio::store

namespace qelvio::pages {

class YearNotesPage : public NotePage
{
    Q_OBJECT
  public:
    static constexpr int MonthCount = 12;
    // redt1..redt12 have the tab orders 6..17; the font boxes find a field by it.
    static constexpr int FirstTabOrder = 6;

    explicit YearNotesPage(qelvio::store::TDM &database, QWidget *parent = nullptr);
    ~YearNotesPage() override;

    // The note of month N (1..12).
    qelvio::richtext::RichNoteEdit *redt(int month) const { return m_fields[size_t(month - 1)]; }
    QLabel *lblMonth(int month) const { return m_labels[size_t(month - 1)]; }
    // The year field that has the keyboard focus, or nullptr.
    qelvio::richtext::RichNoteEdit *focusedField() const;

    // Whether an edit is saved at once (the legacy FYearjishiReady): while it is off, changes are kept in the
    // document but not saved until the next save.
    bool savesEdits() const { return m_ready; }
    void setSavesEdits(bool ready) { m_ready = ready; }
    qelvio::notes::YearNotesDocument &document() const { return *m_document; }
    // The year the fields were loaded for; 0 while nothing is loaded.
    int loadedYear() const;

    void LayoutYearPage();
    // Loads the navigator's year. False when nothing was loaded (a pending save could
    // not be written, or the load failed).
    bool LoadYearNotes();
    void SaveYearNotes();

    // The last mouse release in a year field: what the font boxes act on. tabOrder is
    // 6..17, or 0 when nothing was recorded since the page was entered.
    struct LastSelection
    {
        int start = 0;
        int length = 0;
        int tabOrder = 0;
    };
    LastSelection lastSelection() const { return m_lastSelection; }
    void clearLastSelection() { m_lastSelection = {}; }

    // The font boxes' year branch: each gives the remembered selection its own
    // attribute only, and the change is saved at once.
    void ccbFontSelect(const QString &family);
    void cbbFontSizeSelect(int pointSize);
    // The colour command: the selection of the focused year field.
    void img4Click();

    // NotePage
    void layoutPage() override { LayoutYearPage(); }
    bool loadNotes() override { return LoadYearNotes(); }
    bool settlePendingSave() override;
    QWidget *firstField() const override;
    void colourCommand() override { img4Click(); }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    // The handler of every change and leave of a year field.
    void RichEdit();
    void monthChanged(int index);
    void redt1MouseUp(qelvio::richtext::RichNoteEdit *field);
    void setEditable(bool editable);
    qelvio::richtext::RichNoteEdit *fieldOfLastSelection() const;

    qelvio::notes::YearNotesDocument *m_document = nullptr;
    bool m_ready = false;
    bool m_filling = false;
    QWidget *m_panel = nullptr;
    std::array<qelvio::richtext::RichNoteEdit *, MonthCount> m_fields{};
    std::array<QLabel *, MonthCount> m_labels{};
    std::array<QWidget *, 3> m_strips{};
    std::array<QWidget *, 5> m_columnLines{};
    QWidget *m_bottomLine = nullptr;
    LastSelection m_lastSelection;
};

} // namespace qelvio::pages
