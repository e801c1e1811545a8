#include "pages/CalendarNotesPage.h"

#include "control/ChnCalendarPicker.h"
#include "notes/LineSheetDocument.h"
#include "pages/FormCalendarStyle.h"
#include "pages/LineNoteEdit.h"
#include "pages/RuledSheet.h"
#include "store/TDM.h"

namespace qelvio::pages {

using namespace qelvio::control;
using namespace qelvio::store;
using namespace qelvio::notes;

namespace {

// Line L (1..21) holds the fields 2L - 1 (left) and 2L (right).
constexpr int FirstNarrowLine = 7;
constexpr int LastNarrowLine = 15;

} // namespace

CalendarNotesPage::CalendarNotesPage(TDM &database, QWidget *parent)
    : LineNotesPage(database, LineSheetDocument::Sheet::Calendar,
                    {QStringLiteral("tsRili"), QStringLiteral("pnlRili"), QStringLiteral("drwgrd1"),
                     QStringLiteral("pnlSplit"), QStringLiteral("edtr"), QStringLiteral("日历")},
                    parent)
{
    m_chnRili = new TChnCalendar(panel());
    m_chnRili->setObjectName(QStringLiteral("chnRili"));
    m_chnRili->resize(TChnCalendar::DefaultWidth, TChnCalendar::DefaultHeight);
    styleCalendar();
    QWidget::setTabOrder(field(FieldCount), m_chnRili);
}

void CalendarNotesPage::styleCalendar()
{
    applyFormCalendarStyle(*m_chnRili);
    m_chnRili->setColorBackYear(LineNoteEdit::colourOf(14543103));
    m_chnRili->setColorBackMonth(LineNoteEdit::colourOf(15461355));
    m_chnRili->setColorTitleMonth(LineNoteEdit::colourOf(12615808));
}

bool CalendarNotesPage::savesEdits() const
{
    return ready();
}

void CalendarNotesPage::setSavesEdits(bool ready)
{
    setReady(ready);
}

void CalendarNotesPage::resizeEvent(QResizeEvent *event)
{
    NotePage::resizeEvent(event);
    LayoutRiliPage();
}

void CalendarNotesPage::LayoutRiliPage()
{
    const int width = this->width();
    const int height = this->height();
    panel()->setGeometry(0, 0, width, height);
    const int columnWidth = width / 2 - 3;
    const int calendarWidth = m_chnRili->width();
    ruling()->setGeometry(0, 0, width, height);
    ruling()->setRuling(LineCount, 2, columnWidth, (height - 22) / LineCount);

    const int fullWidth = qMax(0, columnWidth - 11);
    const int narrowWidth = qMax(0, columnWidth - calendarWidth / 2 - 11);
    const int step = (height - 1) / LineCount;
    const auto lineOf = [](int number) { return (number + 1) / 2; };
    const auto isNarrow = [&](int number) {
        const int line = lineOf(number);
        return line >= FirstNarrowLine && line <= LastNarrowLine;
    };

    field(1)->setGeometry(2, 6, fullWidth, FieldHeight);
    field(2)->setGeometry(2 + fullWidth + 25, 6, fullWidth, FieldHeight);
    for (int number = 3; number <= FieldCount; ++number) {
        const QRect twoBefore = field(number - 2)->geometry();
        int left = twoBefore.x();
        if (number == 13)
            left = field(11)->x() + 2;
        else if (number == 31)
            left = field(29)->x() + 2;
        else if (number == 14)
            left = m_chnRili->x() + calendarWidth + 4;
        else if (number == 32)
            left = field(31)->x() + field(31)->width() + 25;
        field(number)->setGeometry(left, twoBefore.y() + step, isNarrow(number) ? narrowWidth : fullWidth,
                                   FieldHeight);
        if (number == 11) {
            // Centred in the gap the narrowed lines 7 to 15 leave beside it.
            m_chnRili->move((width - calendarWidth) / 2, field(11)->y() + 20);
        }
    }
    // In a window too low for nine lines to hold the calendar, the lines it still
    // reaches below line 15 step aside as lines 7 to 15 do, so it covers no text.
    const int calendarBottom = m_chnRili->y() + m_chnRili->height();
    for (int line = LastNarrowLine + 1; line <= LineCount; ++line) {
        LineNoteEdit *left = field(2 * line - 1);
        LineNoteEdit *right = field(2 * line);
        if (left->y() >= calendarBottom)
            break;
        left->resize(narrowWidth, FieldHeight);
        right->setGeometry(m_chnRili->x() + calendarWidth + 4, right->y(), narrowWidth, FieldHeight);
    }
    // Lines 16 to 21 start a few pixels further right than the lines above; their
    // right fields end at the page's edge instead of running past it.
    for (int number = 2; number <= FieldCount; number += 2) {
        LineNoteEdit *right = field(number);
        if (right->x() + right->width() > width)
            right->resize(qMax(0, width - right->x()), FieldHeight);
    }
    placeGapCover(height);
    // The calendar lies over the white cover of the gap between the columns.
    m_chnRili->raise();
}

bool CalendarNotesPage::LoadRiliNotes()
{
    return loadUnder(LineSheetDocument::calendarKey());
}

void CalendarNotesPage::SaveRiliNotes()
{
    saveFields();
}

void CalendarNotesPage::edtr1Exit(LineNoteEdit *field)
{
    // An emptied field starts again in black, and is stored so.
    if (savesEdits() && field->text().isEmpty())
        field->setColourValue(0);
    takeField(field);
    if (savesEdits())
        SaveRiliNotes();
}

} // namespace qelvio::pages
