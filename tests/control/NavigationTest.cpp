// Moving the date with the user's own input: clicks on grid cells, the spin
// arrows, the keyboard, the title labels and the two popup menus.
#include "control/TitleLabel.h"
#include "tests/control/CalendarTestSupport.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>

#include <functional>

using namespace qelvio::control;

using namespace control_test;

// Each case shows a date and then uses one kind of input that lands on that same date again; none
// of them may fire OnChange or move the date. This covers a setter, goToToday, the 今天 label, a
// grid click and a menu item under one loop.
TEST(CalendarNavigation, SettingTheShownValueFiresNothing)
{
    const struct
    {
        const char *what;
        QDate shown;
        // A std::function lets each case drive the control in its own way (setter, label click,
        // cell click, menu trigger) while the checks after it stay the same.
        std::function<void(ShownCalendar &)> act;
    } cases[] = {
        {"the same date", QDate(2024, 6, 1),
         [](ShownCalendar &s) { s.calendar->setDateTime(QDate(2024, 6, 1)); }},
        {"today while today is shown", QDate::currentDate(),
         [](ShownCalendar &s) { s.calendar->goToToday(); }},
        {"the 今天 label while today is shown", QDate::currentDate(),
         [](ShownCalendar &s) {
             auto *today = s.calendar->findChild<TitleLabel *>(QStringLiteral("lblToday"));
             QTest::mouseClick(today, Qt::LeftButton, {}, today->rect().center());
         }},
        {"a click on the selected day", QDate(2024, 6, 12),
         [](ShownCalendar &s) {
             const QPoint cell = cellOfDay(QDate(2024, 6, 12));
             clickCell(s.calendar, cell.x(), cell.y());
         }},
        {"the month menu's shown month", QDate(2024, 6, 1),
         [](ShownCalendar &s) {
             // Month items are named MenuMonth_ with the zero-based month, as
             // MonthMenuNamesAndSteps shows, so MenuMonth_5 is 六月, the month of the shown 1 June
             // 2024.
             s.calendar->monthMenu()->findChild<QAction *>(QStringLiteral("MenuMonth_5"))->trigger();
         }},
    };
    for (const auto &c : cases) {
        // A new control for every case, so state left by one case, such as the selected cell or a
        // mouse click, cannot reach the next.
        ShownCalendar shown;
        shown.calendar->setDateTime(c.shown);
        // The spy is attached after the setup date is set, so only the action under test is
        // counted.
        QSignalSpy changes(shown.calendar, &TChnCalendar::OnChange);
        c.act(shown);
        EXPECT_EQ(changes.count(), 0) << c.what;
        EXPECT_EQ(shown.calendar->dateTime(), c.shown) << c.what;
    }
}

// Years 1 to 2100 are accepted, ends included. A refused date, whether too late, negative or an
// invalid QDate, leaves the old date, fires no OnChange and leaves both spins on the old year and
// month.
TEST(CalendarNavigation, DatesOutsideYears1To2100AreIgnored)
{
    const struct
    {
        QDate date;
        bool accepted;
    } cases[] = {
        {QDate(2101, 1, 1), false}, {QDate(9999, 12, 31), false}, {QDate(-5, 1, 1), false},
        {QDate(), false},           {QDate(1, 1, 1), true},       {QDate(2100, 12, 31), true},
    };
    for (const auto &c : cases) {
        ShownCalendar shown;
        const QDate kept(2024, 6, 1);
        shown.calendar->setDateTime(kept);
        QSignalSpy changes(shown.calendar, &TChnCalendar::OnChange);
        shown.calendar->setDateTime(c.date);
        // For a refused case everything is checked against the date set before it, here 1 June
        // 2024.
        const QDate expected = c.accepted ? c.date : kept;
        EXPECT_EQ(shown.calendar->dateTime(), expected) << text(c.date);
        EXPECT_EQ(changes.count(), c.accepted ? 1 : 0) << text(c.date);
        // The spins must follow the accepted date and must not show a refused one, e.g. they stay
        // on 2024 and 6 after QDate(2101, 1, 1).
        EXPECT_EQ(shown.calendar->yearSpin()->position(), expected.year()) << text(c.date);
        EXPECT_EQ(shown.calendar->monthSpin()->position(), expected.month()) << text(c.date);
    }
}

// A spin step keeps the day unless the target month lacks it, then counts the day down until it
// exists. For example, 31 January 2024 plus a month tries 31, 30 and then 29 February, which
// exists because 2024 is a leap year. 1900 is not a leap year, so the same step from 31 January
// 1900 stops at the 28th.
TEST(CalendarNavigation, SpinArrowsStepTheDayBackUntilTheDateExists)
{
    enum Spin { Month, Year };
    const struct
    {
        QDate start;
        Spin spin;
        bool up;
        QDate expected; // the start date again when the step is refused
    } cases[] = {
        {QDate(2024, 1, 31), Month, true, QDate(2024, 2, 29)}, // leap year
        {QDate(2023, 1, 31), Month, true, QDate(2023, 2, 28)}, // common year
        {QDate(2000, 1, 31), Month, true, QDate(2000, 2, 29)},
        {QDate(1900, 1, 31), Month, true, QDate(1900, 2, 28)},
        {QDate(2024, 3, 31), Month, true, QDate(2024, 4, 30)},
        {QDate(2024, 3, 31), Month, false, QDate(2024, 2, 29)},
        {QDate(2024, 12, 15), Month, true, QDate(2025, 1, 15)},  // month 13 is January next year
        {QDate(2024, 1, 15), Month, false, QDate(2023, 12, 15)}, // month 0 is December last year
        {QDate(2024, 2, 29), Year, true, QDate(2025, 2, 28)},
        {QDate(2024, 2, 29), Year, false, QDate(2023, 2, 28)},
        {QDate(2023, 6, 30), Year, true, QDate(2024, 6, 30)},
        // Past the ends of the range nothing changes.
        {QDate(2100, 12, 31), Month, true, QDate(2100, 12, 31)},
        {QDate(1, 1, 1), Month, false, QDate(1, 1, 1)},
        {QDate(2100, 5, 5), Year, true, QDate(2100, 5, 5)},
        {QDate(1, 5, 5), Year, false, QDate(1, 5, 5)},
    };
    for (const auto &c : cases) {
        ShownCalendar shown;
        shown.calendar->setDateTime(c.start);
        QSignalSpy changes(shown.calendar, &TChnCalendar::OnChange);
        // The same case table drives either spin; only the widget passed to clickArrow differs.
        clickArrow(c.spin == Month ? shown.calendar->monthSpin() : shown.calendar->yearSpin(), c.up);
        const std::string what =
            text(c.start) + (c.spin == Month ? " month " : " year ") + (c.up ? "up" : "down");
        EXPECT_EQ(shown.calendar->dateTime(), c.expected) << what;
        // A kept step fires OnChange exactly once; a refused one at either end of the range fires
        // nothing.
        EXPECT_EQ(changes.count(), c.expected == c.start ? 0 : 1) << what;
        // The arrows show the date that is kept, never the refused one.
        EXPECT_EQ(shown.calendar->monthSpin()->position(), c.expected.month()) << what;
        EXPECT_EQ(shown.calendar->yearSpin()->position(), c.expected.year()) << what;
    }
}

// In the cell numbering used here a cell is (row − 1) × 7 + column. So column 4 of row 3 is cell
// 18, which is day 12 because cell 7 holds the 1st. Column 2 of row 6 is cell 37, past the 30th,
// and columns 5 to 7 of row 6 are the information cells 40 to 42.
TEST(CalendarNavigation, ClicksSelectOnlyDaysOfTheShownMonth)
{
    // June 2024: day 1 in column 7 of row 1, day 30 in column 1 of row 6.
    const struct
    {
        int column;
        int row;
        int day; // 0: refused
    } cases[] = {
        {1, 2, 2}, {7, 1, 1}, {1, 6, 30}, {4, 3, 12}, // days
        {6, 1, 0},                                    // cell 6, before the 1st
        {2, 6, 0},                                    // cell 37, after the 30th
        {5, 6, 0}, {6, 6, 0}, {7, 6, 0},              // information cells
        {0, 3, 0}, {8, 3, 0}, {3, 0, 0},              // week numbers, filler, titles
    };
    for (const auto &c : cases) {
        ShownCalendar shown;
        // The start is the 15th, which no accepted case clicks, so each accepted click must be a
        // real change.
        const QDate start(2024, 6, 15);
        shown.calendar->setDateTime(start);
        QSignalSpy changes(shown.calendar, &TChnCalendar::OnChange);
        QSignalSpy clicks(shown.calendar, &TChnCalendar::OnDateClick);
        QSignalSpy selects(shown.calendar, &TChnCalendar::OnDateSelect);
        clickCell(shown.calendar, c.column, c.row);
        const std::string what = "column " + std::to_string(c.column) + " row " + std::to_string(c.row);
        // An accepted click fires OnChange, OnDateClick and OnDateSelect once each and puts the
        // grid's current cell on the clicked cell.
        if (c.day) {
            EXPECT_EQ(shown.calendar->dateTime(), QDate(2024, 6, c.day)) << what;
            EXPECT_EQ(changes.count(), 1) << what;
            EXPECT_EQ(clicks.count(), 1) << what;
            EXPECT_EQ(selects.count(), 1) << what;
            EXPECT_EQ(shown.calendar->currentColumn(), c.column) << what;
            EXPECT_EQ(shown.calendar->currentRow(), c.row) << what;
        } else {
            EXPECT_EQ(shown.calendar->dateTime(), start) << what;
            EXPECT_EQ(changes.count() + clicks.count() + selects.count(), 0) << what;
            EXPECT_EQ(shown.calendar->currentColumn(), cellOfDay(start).x()) << what;
            EXPECT_EQ(shown.calendar->currentRow(), cellOfDay(start).y()) << what;
        }
    }
}

// Left and Right move one day and Up and Down move seven, across month ends if needed: 28 June
// plus seven is 5 July. Home and End go to the first and last day of the shown month. PageUp and
// PageDown step a month with the same day-back rule as the arrows: 31 March 2023 becomes 28
// February. At 1 January year 1 and 31 December 2100 the key does nothing.
TEST(CalendarNavigation, KeysMoveTheSelectedDay)
{
    const struct
    {
        QDate start;
        Qt::Key key;
        QDate expected;
    } cases[] = {
        {QDate(2024, 6, 1), Qt::Key_Right, QDate(2024, 6, 2)},
        {QDate(2024, 6, 1), Qt::Key_Left, QDate(2024, 5, 31)}, // into the month before
        {QDate(2024, 6, 28), Qt::Key_Down, QDate(2024, 7, 5)},
        {QDate(2024, 6, 3), Qt::Key_Up, QDate(2024, 5, 27)},
        {QDate(2024, 6, 15), Qt::Key_Home, QDate(2024, 6, 1)},
        {QDate(2024, 6, 15), Qt::Key_End, QDate(2024, 6, 30)},
        {QDate(2024, 1, 31), Qt::Key_PageDown, QDate(2024, 2, 29)},
        {QDate(2023, 3, 31), Qt::Key_PageUp, QDate(2023, 2, 28)},
        {QDate(1, 1, 1), Qt::Key_Left, QDate(1, 1, 1)}, // the range ends
        {QDate(2100, 12, 31), Qt::Key_Right, QDate(2100, 12, 31)},
    };
    for (const auto &c : cases) {
        ShownCalendar shown;
        shown.calendar->setDateTime(c.start);
        QWidget *grid = shown.calendar->gridWidget();
        grid->setFocus();
        QTest::keyClick(grid, c.key);
        EXPECT_EQ(shown.calendar->dateTime(), c.expected) << text(c.start) << " key " << c.key;
        // The current cell must follow the date even when the key left the month, as in 28 June to
        // 5 July.
        const QPoint cell = cellOfDay(c.expected);
        EXPECT_EQ(shown.calendar->currentColumn(), cell.x()) << text(c.start) << " key " << c.key;
        EXPECT_EQ(shown.calendar->currentRow(), cell.y()) << text(c.start) << " key " << c.key;
    }
}

// The first case moves the mouse to the window's corner, which is taken to lie outside the control
// and so clears the mark. The second leaves the mouse where it clicked. In both cases the Right
// key moves the 10th to the 11th and fires OnChange once.
TEST(CalendarNavigation, KeyboardChoiceFiresOnDateClickOnlyWhileTheMouseIsInside)
{
    // A mouse press in the grid marks the control as clicked until the mouse
    // leaves it; a day chosen with the keyboard after that is no click.
    const struct
    {
        bool mouseLeft;
        int dateClicks;
    } cases[] = {{true, 0}, {false, 1}};
    for (const auto &c : cases) {
        ShownCalendar shown;
        TChnCalendar *calendar = shown.calendar;
        calendar->setDateTime(QDate(2024, 6, 15));
        // The first click selects the 10th, which sets the clicked mark that the key step then
        // reads.
        const QPoint tenth = cellOfDay(QDate(2024, 6, 10));
        clickCell(calendar, tenth.x(), tenth.y());
        ASSERT_EQ(calendar->dateTime(), QDate(2024, 6, 10));
        if (c.mouseLeft)
            QTest::mouseMove(shown.window.get(), QPoint(5, 5));
        // The spies start after the mouse click, so that click's own OnDateClick is not counted.
        QSignalSpy clicks(calendar, &TChnCalendar::OnDateClick);
        QSignalSpy changes(calendar, &TChnCalendar::OnChange);
        calendar->gridWidget()->setFocus();
        QTest::keyClick(calendar->gridWidget(), Qt::Key_Right);
        EXPECT_EQ(calendar->dateTime(), QDate(2024, 6, 11)) << "mouse left: " << c.mouseLeft;
        EXPECT_EQ(changes.count(), 1) << "mouse left: " << c.mouseLeft;
        EXPECT_EQ(clicks.count(), c.dateClicks) << "mouse left: " << c.mouseLeft;
    }
}

// Clicking the cell already selected still fires OnDateSelect but not OnChange, since the date
// stays the 15th.
TEST(CalendarNavigation, ClickOnTheCurrentCellSelectsWithoutChange)
{
    ShownCalendar shown;
    shown.calendar->setDateTime(QDate(2024, 6, 15));
    QSignalSpy changes(shown.calendar, &TChnCalendar::OnChange);
    QSignalSpy selects(shown.calendar, &TChnCalendar::OnDateSelect);
    const QPoint cell = cellOfDay(QDate(2024, 6, 15));
    clickCell(shown.calendar, cell.x(), cell.y());
    EXPECT_EQ(selects.count(), 1);
    EXPECT_EQ(changes.count(), 0);
}

// The menu holds 今日, a separator and the twelve months, 14 entries. Object names count months from
// 0, while data holds the month from 1, and the month items start at index 2.
TEST(CalendarNavigation, MonthMenuNamesAndSteps)
{
    ShownCalendar shown;
    QMenu *menu = shown.calendar->monthMenu();
    const QList<QAction *> actions = menu->actions();
    ASSERT_EQ(actions.size(), 14);
    EXPECT_EQ(text(actions[0]->objectName()), "MenuMonth_ToDay");
    EXPECT_EQ(text(actions[0]->text()), "今日");
    EXPECT_EQ(menu->defaultAction(), actions[0]);
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(text(actions[1]->objectName()), "MenuMonth_ToDay_");
    const char *names[] = {"一月", "二月", "三月", "四月", "五月",   "六月",
                           "七月", "八月", "九月", "十月", "十一月", "十二月"};
    for (int month = 1; month <= 12; ++month) {
        QAction *item = actions[month + 1];
        EXPECT_EQ(text(item->objectName()), "MenuMonth_" + std::to_string(month - 1));
        EXPECT_EQ(text(item->text()), names[month - 1]);
        EXPECT_EQ(item->data().toInt(), month);
    }

    // A month item steps like the month arrows: the day goes back until it exists.
    shown.calendar->setDateTime(QDate(2024, 1, 31));
    // actions[3] is month 2. From 31 January 2024 the day steps back to 29, the last day of
    // February in that leap year.
    actions[3]->trigger(); // 二月
    EXPECT_EQ(shown.calendar->dateTime(), QDate(2024, 2, 29));
    actions[0]->trigger();
    EXPECT_EQ(shown.calendar->dateTime(), QDate::currentDate());
}

// The year menu holds 今日, a separator, the 历史日期 submenu, a separator and 20 decade submenus, 24
// entries. The decade at index i starts in 1900 + (i − 4) × 10, so index 13 is 1990 and index 23
// is 2090.
TEST(CalendarNavigation, YearMenuHoldsHistoryAndDecades)
{
    ShownCalendar shown;
    QMenu *menu = shown.calendar->yearMenu();
    const QList<QAction *> actions = menu->actions();
    // 今日, separator, 历史日期, separator, 20 decades.
    ASSERT_EQ(actions.size(), 24);
    EXPECT_EQ(text(actions[0]->objectName()), "MenuYear_ToDay");
    EXPECT_EQ(menu->defaultAction(), actions[0]);
    EXPECT_EQ(text(actions[1]->objectName()), "MenuYear_ToDay_1");
    EXPECT_EQ(text(actions[3]->objectName()), "MenuYear_ToDay_2");

    // 历史日期 holds 19 century submenus captioned 0 to 1800. Each has ten items whose data run from
    // the caption plus 10 to the caption plus 100, e.g. 1810 to 1900 for 1800.
    QMenu *history = actions[2]->menu();
    ASSERT_TRUE(history);
    EXPECT_EQ(text(history->title()), "历史日期");
    EXPECT_EQ(text(history->objectName()), "MenuYear_History");
    const QList<QAction *> centuries = history->actions();
    ASSERT_EQ(centuries.size(), 19);
    const struct
    {
        int index;
        const char *caption;
        int first;
        int last;
    } centuryCases[] = {{0, "0", 10, 100}, {1, "100", 110, 200}, {18, "1800", 1810, 1900}};
    for (const auto &c : centuryCases) {
        QMenu *century = centuries[c.index]->menu();
        ASSERT_TRUE(century) << c.caption;
        EXPECT_EQ(text(century->title()), c.caption);
        EXPECT_EQ(text(century->objectName()), std::string("MenuYear_History_") + c.caption);
        const QList<QAction *> years = century->actions();
        ASSERT_EQ(years.size(), 10) << c.caption;
        EXPECT_EQ(years.first()->data().toInt(), c.first) << c.caption;
        EXPECT_EQ(years.last()->data().toInt(), c.last) << c.caption;
        EXPECT_EQ(text(years.last()->objectName()), "MenuYear_History_" + std::to_string(c.last));
    }

    const struct
    {
        int index;
        const char *caption;
    } decadeCases[] = {{4, "1900"}, {13, "1990"}, {23, "2090"}};
    // Each decade lists ten years, from the caption year (the first item's text) up to the caption
    // year plus 9 (the last item's data and name).
    for (const auto &c : decadeCases) {
        QMenu *decade = actions[c.index]->menu();
        ASSERT_TRUE(decade) << c.caption;
        EXPECT_EQ(text(decade->title()), c.caption);
        EXPECT_EQ(text(decade->objectName()), std::string("MenuYear_") + c.caption);
        const QList<QAction *> years = decade->actions();
        ASSERT_EQ(years.size(), 10);
        EXPECT_EQ(text(years.first()->text()), c.caption);
        EXPECT_EQ(years.last()->data().toInt(), std::stoi(c.caption) + 9);
        EXPECT_EQ(text(years.last()->objectName()), "MenuYear_" + std::to_string(std::stoi(c.caption) + 9));
    }

    // A year item keeps month and day, stepping the day back (1900 is no leap year).
    shown.calendar->setDateTime(QDate(2024, 2, 29));
    // The first item of the 1900 decade is 1900. From 29 February 2024 the day steps back to the
    // 28th, because 1900 is not a leap year.
    actions[4]->menu()->actions()[0]->trigger(); // 1900
    EXPECT_EQ(shown.calendar->dateTime(), QDate(1900, 2, 28));
    // The first item of the century 0 is year 10. Month and day are kept from the current date, 28
    // February.
    centuries[0]->menu()->actions()[0]->trigger(); // 10
    EXPECT_EQ(shown.calendar->dateTime(), QDate(10, 2, 28));
}

// The month label and its unit label open the month menu; the year label and its unit open the
// year menu. The other menu must stay hidden, and the open one is closed before the case ends.
TEST(CalendarNavigation, TitleLabelsOpenTheirMenusAndGoToToday)
{
    const struct
    {
        const char *label;
        bool yearMenu;
    } cases[] = {{"lblMonth", false}, {"lblMonthUnit", false}, {"lblYear", true}, {"lblYearUnit", true}};
    for (const auto &c : cases) {
        ShownCalendar shown;
        auto *label = shown.calendar->findChild<TitleLabel *>(QString::fromLatin1(c.label));
        ASSERT_TRUE(label) << c.label;
        QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
        QMenu *expected = c.yearMenu ? shown.calendar->yearMenu() : shown.calendar->monthMenu();
        QMenu *other = c.yearMenu ? shown.calendar->monthMenu() : shown.calendar->yearMenu();
        EXPECT_TRUE(expected->isVisible()) << c.label;
        EXPECT_FALSE(other->isVisible()) << c.label;
        expected->close();
    }

    // The 今天 label jumps from a far date to the current day.
    ShownCalendar shown;
    shown.calendar->setDateTime(QDate(2001, 1, 1));
    auto *today = shown.calendar->findChild<TitleLabel *>(QStringLiteral("lblToday"));
    QTest::mouseClick(today, Qt::LeftButton, {}, today->rect().center());
    EXPECT_EQ(shown.calendar->dateTime(), QDate::currentDate());
}

TEST(CalendarNavigation, ClickOnTheControlOutsideTheGridIsOnClick)
{
    ShownCalendar shown;
    QSignalSpy clicks(shown.calendar, &TChnCalendar::OnClick);
    QSignalSpy changes(shown.calendar, &TChnCalendar::OnChange);
    // The point (3, 120) in the control's own coordinates is taken to be left of the grid. A click
    // there counts as OnClick but chooses no date.
    QTest::mouseClick(shown.calendar, Qt::LeftButton, {}, QPoint(3, 120)); // left of the grid
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(changes.count(), 0);
}

// An OnChange handler may set another date while the click that fired it is still being handled.
// The grid must then end on the handler's date, not on the clicked one.
TEST(CalendarNavigation, OnChangeHandlerThatMovesTheDateAgainKeepsTheGridOnIt)
{
    ShownCalendar shown;
    TChnCalendar *calendar = shown.calendar;
    calendar->setDateTime(QDate(2024, 6, 15));
    // A page that refuses the 12th and shows the 20th instead.
    QObject::connect(calendar, &TChnCalendar::OnChange, calendar, [calendar] {
        // Only the 12th is redirected, so the handler's own setDateTime to the 20th, which fires
        // OnChange again, does not recurse further.
        if (calendar->dateTime() == QDate(2024, 6, 12))
            calendar->setDateTime(QDate(2024, 6, 20));
    });
    const QPoint twelfth = cellOfDay(QDate(2024, 6, 12));
    clickCell(calendar, twelfth.x(), twelfth.y());
    EXPECT_EQ(calendar->dateTime(), QDate(2024, 6, 20));
    EXPECT_EQ(calendar->currentColumn(), cellOfDay(QDate(2024, 6, 20)).x());
    EXPECT_EQ(calendar->currentRow(), cellOfDay(QDate(2024, 6, 20)).y());
}
