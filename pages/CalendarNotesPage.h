// The calendar page (tsRili): the large Chinese calendar chnRili in the middle of a
// ruled sheet of 42 one-line notes. The notes are one set for all months, stored
// under a fixed key; browsing months in the calendar changes nothing in them. Every
// change and every leave of a field saves that field's text and colour, and a field
// that is emptied turns black in that same save.
#pragma once

#include "pages/LineNotesPage.h"

#include <QDate>
#include <functional>
namespace qelvio::control {
class TChnCalendar;
} // namespace qelvio::control
namespace qelvio::store {
class TDM;
} // namespace qelvio::store

namespace qelvio::pages {

class CalendarNotesPage : public LineNotesPage
{
    Q_OBJECT
  public:
    explicit CalendarNotesPage(qelvio::store::TDM &database, QWidget *parent = nullptr);

    // Field N of the page (edtr1..edtr42).
    LineNoteEdit *edtr(int number) const { return field(number); }
    qelvio::control::TChnCalendar *chnRili() const { return m_chnRili; }

    // Whether an edit is saved at once (the legacy FRiliReady).
    bool savesEdits() const;
    void setSavesEdits(bool ready);

    // Places the ruling, the fields and the calendar for the page's size.
    void LayoutRiliPage();
    // Loads the notes of the fixed key. False when nothing was loaded.
    bool LoadRiliNotes();
    void SaveRiliNotes();
    // The change or leave of any field.
    void edtr1Exit(LineNoteEdit *field);
    void img4Click() { colourCommand(); }

    // NotePage
    void layoutPage() override { LayoutRiliPage(); }
    bool loadNotes() override { return LoadRiliNotes(); }

  protected:
    void resizeEvent(QResizeEvent *event) override;
    void fieldChanged(LineNoteEdit *field) override { edtr1Exit(field); }
    void fieldLeft(LineNoteEdit *field) override { edtr1Exit(field); }

  private:
    void styleCalendar();

    qelvio::control::TChnCalendar *m_chnRili = nullptr;
};

} // namespace qelvio::pages
