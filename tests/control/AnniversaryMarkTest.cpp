// The anniversary mark of the calendar control: given for the days of the shown
// month, kept across a change of month, drawn in the day's corner, named by the
// cell's tooltip, and the day's menu offering 添加纪念日….
#include "tests/control/CalendarTestSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QToolTip>

using namespace qelvio::control;
using namespace control_test;

namespace {

const QDate ChristmasEve(2026, 12, 24);

// Grid index of a day, from the column and row that cellOfDay gives; cellIndex takes the row
// first.
int cellIndexOf(const QDate &day)
{
    const QPoint cell = cellOfDay(day);
    return CalendarMonth::cellIndex(cell.y(), cell.x());
}

TEST(AnniversaryMark, TheDaysOfTheShownMonthAreMarkedAndNamed)
{
    ShownCalendar shown;
    TChnCalendar *calendar = shown.calendar;
    calendar->setDateTime(QDate(2026, 12, 10));
    // Grabbed before anniversaries are set, so the pixel comparison below sees only what the marks
    // add.
    const QImage before = grab(calendar);
    calendar->setAnniversaries({{ChristmasEve, {QStringLiteral("平安夜"), QStringLiteral("妈妈生日")}},
                                {QDate(2027, 1, 1), {QStringLiteral("元旦聚会")}}});
    EXPECT_EQ(calendar->cellInfo(cellIndexOf(ChristmasEve)).anniversaryTitles,
              QStringLiteral("平安夜\n妈妈生日"));
    // The following day has no entry, so titles attach to exact days, with several titles joined
    // by a newline.
    EXPECT_TRUE(calendar->cellInfo(cellIndexOf(QDate(2026, 12, 25))).anniversaryTitles.isEmpty());

    // Drawn in the top-left corner of that cell only.
    const QImage after = grab(calendar);
    const QPoint cell = cellOfDay(ChristmasEve);
    const QRect rect = calendar->cellRect(cell.x(), cell.y());
    const QRect corner(rect.topLeft(), QSize(rect.width() / 3, rect.height() / 3));
    int changedInCorner = 0;
    int changedElsewhere = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (after.pixel(x, y) != before.pixel(x, y))
                ++(corner.contains(x, y) ? changedInCorner : changedElsewhere);
    EXPECT_GT(changedInCorner, 5);
    EXPECT_EQ(changedElsewhere, 0);

    // Another month and back: the marks follow the days.
    calendar->setDateTime(QDate(2027, 1, 5));
    EXPECT_EQ(calendar->cellInfo(cellIndexOf(QDate(2027, 1, 1))).anniversaryTitles,
              QStringLiteral("元旦聚会"));
    calendar->setDateTime(QDate(2026, 12, 10));
    // After showing the other month, returning brings the marks back from the stored
    // anniversaries.
    EXPECT_FALSE(calendar->cellInfo(cellIndexOf(ChristmasEve)).anniversaryTitles.isEmpty());

    QWidget *grid = calendar->gridWidget();
    const QPoint at = gridPointOf(calendar, cell.x(), cell.y());
    // A tooltip help event at the cell centre, sent straight to the grid widget. hideText
    // afterwards keeps the tooltip from lingering into later tests.
    QHelpEvent help(QEvent::ToolTip, at, grid->mapToGlobal(at));
    QApplication::sendEvent(grid, &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("平安夜\n妈妈生日"));
    QToolTip::hideText();
}

TEST(AnniversaryMark, ADaysMenuOffersANewAnniversaryOnThatDay)
{
    ShownCalendar shown;
    TChnCalendar *calendar = shown.calendar;
    calendar->setDateTime(QDate(2026, 12, 10));
    calendar->setOffersAnniversaries(true);
    QSignalSpy requested(calendar, &TChnCalendar::addAnniversaryRequested);
    // Queued before the context-menu event. requested is checked right after sendEvent returns, so
    // the menu runs and closes within that call. This timer therefore fires while the menu is
    // open, makes the action named N_AddAnniversary active and presses Return.
    QTimer::singleShot(0, [] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        menu->setActiveAction(menu->findChild<QAction *>(QStringLiteral("N_AddAnniversary")));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    const QPoint cell = cellOfDay(ChristmasEve);
    const QPoint at = gridPointOf(calendar, cell.x(), cell.y());
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, calendar->gridWidget()->mapToGlobal(at));
    QApplication::sendEvent(calendar->gridWidget(), &request);
    ASSERT_EQ(requested.size(), 1);
    // The signal's first argument is the date of the cell the menu was opened on.
    EXPECT_EQ(requested.front().front().toDate(), ChristmasEve);
}

} // namespace
