/*
 * Lays out and drives the general-notes sheet on top of the shared line-notes page. A resize or a
 * layout call places the 42 fields in two columns, and a load reads the notes stored under the
 * month of the page's date. Each field change, and the leaving of Edit1, takes that field's text
 * and colour into the document and saves it when the save switch is on.
 */
#include "pages/GeneralNotesPage.h"

#include "pages/LineNoteEdit.h"
#include "pages/RuledSheet.h"
#include "store/TDM.h"

namespace qelvio::pages {

using namespace qelvio::store;
using namespace qelvio::notes;

// The names give the page, panel, ruling, gap cover, the field prefix (Edit1..Edit42) and the
// title used in problem reports and accessible names.
GeneralNotesPage::GeneralNotesPage(TDM &database, QWidget *parent)
    : LineNotesPage(database, LineSheetDocument::Sheet::General,
                    {QStringLiteral("tsJiShi"), QStringLiteral("pnlJishi"), QStringLiteral("DrawGrid1"),
                     QStringLiteral("pnlHide"), QStringLiteral("Edit"), QStringLiteral("一般记事")},
                    parent)
{
    // The limit holds back typing and pasting only; a load still fills a line with whatever was
    // stored.
    for (int number = 1; number <= FieldCount; ++number)
        field(number)->setByteLimit(LineByteLimit);
}

// Only a view of the base's save switch under the page's own name.
bool GeneralNotesPage::savesEdits() const
{
    return ready();
}

void GeneralNotesPage::setSavesEdits(bool ready)
{
    setReady(ready);
}

void GeneralNotesPage::resizeEvent(QResizeEvent *event)
{
    // The base handles the resize first; the fields are then placed for the new size.
    NotePage::resizeEvent(event);
    placeFields();
}

void GeneralNotesPage::placeFields()
{
    const int width = this->width();
    const int height = this->height();
    panel()->setGeometry(0, 0, width, height);
    // Worked example for a 600 by 547 page: columns 297 wide, fields 286 wide, a ruling row of
    // (547 - 22) / 21 = 25 and a field step of 546 / 21 = 26.
    const int columnWidth = width / 2 - 3;
    ruling()->setGeometry(0, 0, width, height);
    ruling()->setRuling(LineCount, 2, columnWidth, (height - 22) / LineCount);
    // Keeps the width from going negative on a very narrow page.
    const int fieldWidth = qMax(0, columnWidth - 11);
    const int step = (height - 1) / LineCount;
    field(1)->setGeometry(2, 6, fieldWidth, FieldHeight);
    // In the example above the right column starts at 2 + 286 + 25 = 313.
    field(2)->setGeometry(2 + fieldWidth + 25, 6, fieldWidth, FieldHeight);
    // Each field goes one step under the field two numbers before it, so odd numbers fill the left
    // column and even numbers the right; field 3 lands at y 6 + 26 = 32.
    for (int number = 3; number <= FieldCount; ++number) {
        const QRect above = field(number - 2)->geometry();
        field(number)->setGeometry(above.x(), above.y() + step, fieldWidth, FieldHeight);
    }
    // Placed after the fields because the cover is measured from fields 1 and 2.
    placeGapCover(height);
}

void GeneralNotesPage::LayoutJishiPage()
{
    placeFields();
    LoadJishiNotes();
}

bool GeneralNotesPage::LoadJishiNotes()
{
    // False when a pending save still fails (the page stays as it was) or the month cannot be
    // loaded.
    return loadUnder(TDM::monthKey(date().year(), date().month()));
}

void GeneralNotesPage::SaveJishiNotes()
{
    saveFields();
}

void GeneralNotesPage::Edit1Exit()
{
    // With the switch off the change stays in the document and goes out with the next save.
    if (savesEdits())
        SaveJishiNotes();
}

void GeneralNotesPage::fieldChanged(LineNoteEdit *field)
{
    // The field is taken into the document before the save, so the save sees its new text and
    // colour.
    takeField(field);
    Edit1Exit();
}

void GeneralNotesPage::fieldLeft(LineNoteEdit *field)
{
    // Leaving any other field does nothing here; their changes were already taken through
    // fieldChanged.
    if (field != Edit(1))
        return;
    // A colour given without a change of the text is taken when the line is left.
    takeField(field);
    Edit1Exit();
}

} // namespace qelvio::pages
