/*
 * Tests the month grid model and its view. MonthGrid maps each cell index to a date counted from
 * the Sunday on or before the 1st, and keeps a selection that cell 0 can never join. MonthGridView
 * turns mouse clicks into that selection, places a title strip and an editor in each cell, and
 * paints day titles, holiday badges and anniversary marks. The paint tests grab the view as an
 * image and sample pixels at fixed offsets from titleStripRect, so they depend on where the badge
 * and marks sit inside the strip.
 */
#include "pages/MonthGrid.h"
#include "pages/MonthGridView.h"

#include "calendar/OfficialHolidays.h"

#include <QApplication>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace qelvio::pages;

TEST(MonthGrid, CellsStartOnTheSundayOnOrBeforeTheFirst)
{
    // Cell n is the grid's first Sunday plus n days. For example, 25 April plus 36 days is 31 May,
    // and 1 August plus 41 days is 11 September.
    const struct
    {
        QDate shown;
        int cell;
        QDate date;
        bool inMonth;
    } cases[] = {
        // May 2010 starts on a Saturday.
        {QDate(2010, 5, 12), 0, QDate(2010, 4, 25), false},
        {QDate(2010, 5, 12), 5, QDate(2010, 4, 30), false},
        {QDate(2010, 5, 12), 6, QDate(2010, 5, 1), true},
        {QDate(2010, 5, 12), 36, QDate(2010, 5, 31), true},
        {QDate(2010, 5, 12), 37, QDate(2010, 6, 1), false},
        {QDate(2010, 5, 12), 41, QDate(2010, 6, 5), false},
        // August 2010 starts on a Sunday: cell 0 is the 1st.
        {QDate(2010, 8, 31), 0, QDate(2010, 8, 1), true},
        {QDate(2010, 8, 31), 30, QDate(2010, 8, 31), true},
        {QDate(2010, 8, 31), 31, QDate(2010, 9, 1), false},
        {QDate(2010, 8, 31), 41, QDate(2010, 9, 11), false},
        // February 2015 fills rows 0 to 3 exactly.
        {QDate(2015, 2, 1), 27, QDate(2015, 2, 28), true},
        {QDate(2015, 2, 1), 28, QDate(2015, 3, 1), false},
    };
    MonthGrid grid;
    for (const auto &c : cases) {
        grid.setDisplayDate(c.shown);
        // Failure messages name the shown date and the cell, since one loop checks every case.
        EXPECT_EQ(grid.cellDate(c.cell), c.date) << c.shown.toString().toStdString() << " cell " << c.cell;
        EXPECT_EQ(grid.isInShownMonth(c.cell), c.inMonth)
            << c.shown.toString().toStdString() << " cell " << c.cell;
    }
}

TEST(MonthGrid, SelectionRulesAndCurrentDay)
{
    // Walks the selection through its rules on the May 2010 grid, whose cell 0 is 25 April.
    MonthGrid grid;
    grid.setDisplayDate(QDate(2010, 5, 1));

    // Nothing selected: the current day is cell 0's date.
    EXPECT_EQ(grid.currentDay(), QDate(2010, 4, 25));

    // Cell 0 never enters the selection, even when it is today.
    grid.selectDate(QDate(2010, 4, 25), false);
    EXPECT_FALSE(grid.isSelected(0));
    EXPECT_EQ(grid.currentDay(), QDate(2010, 4, 25));

    // Two cells added: the current day is the higher index, whichever came last.
    grid.selectCell(20, false);
    grid.selectCell(10, false);
    EXPECT_EQ(grid.currentCell(), 20);
    // Toggling cell 20 off leaves only cell 10, which becomes the current cell.
    grid.toggleCell(20);
    EXPECT_EQ(grid.currentCell(), 10);

    // Replace on cell 0 empties the selection.
    grid.selectCell(0, true);
    EXPECT_TRUE(grid.selectedCells().isEmpty());

    // A selected date that leaves the grid selects nothing.
    grid.selectCell(12, true);
    // Cell 12 of the May grid is 7 May. The July grid starts on 27 June, so that date is not shown
    // and nothing is selected. Returning to May shows cell 12 selected again, so the selection is
    // kept by date, not by index.
    grid.setDisplayDate(QDate(2010, 7, 1));
    EXPECT_TRUE(grid.selectedCells().isEmpty());
    EXPECT_EQ(grid.currentDay(), grid.firstCellDate());
    grid.setDisplayDate(QDate(2010, 5, 1));
    EXPECT_EQ(grid.selectedCells(), QList<int>({12}));
}

TEST(MonthGridView, MouseSelectsAsAUserExpects)
{
    MonthGridView view;
    view.resize(700, 500);
    view.setDisplayDate(QDate(2010, 5, 1));
    QSignalSpy clicks(&view, &MonthGridView::clicked);
    // Clicks land at the centre of each cell's title strip.
    auto centre = [&](int cell) { return view.titleStripRect(cell).center(); };

    // A plain click replaces the selection and Ctrl toggles one cell. Shift then extends from the
    // plainly clicked cell 8 to cell 11.
    QTest::mouseClick(&view, Qt::LeftButton, {}, centre(10));
    EXPECT_EQ(view.grid().selectedCells(), QList<int>({10}));
    QTest::mouseClick(&view, Qt::LeftButton, Qt::ControlModifier, centre(3));
    EXPECT_EQ(view.grid().selectedCells(), QList<int>({3, 10}));
    QTest::mouseClick(&view, Qt::LeftButton, Qt::ControlModifier, centre(10));
    EXPECT_EQ(view.grid().selectedCells(), QList<int>({3}));

    QTest::mouseClick(&view, Qt::LeftButton, {}, centre(8));
    QTest::mouseClick(&view, Qt::LeftButton, Qt::ShiftModifier, centre(11));
    EXPECT_EQ(view.grid().selectedCells(), QList<int>({8, 9, 10, 11}));

    // A click on cell 0 changes nothing but is still reported.
    QTest::mouseClick(&view, Qt::LeftButton, {}, centre(0));
    EXPECT_EQ(view.grid().selectedCells(), QList<int>({8, 9, 10, 11}));
    // Six clicks were made in all, and clicked is emitted for each one, including the click on
    // cell 0.
    EXPECT_EQ(clicks.count(), 6);
}

TEST(MonthGridView, EditorsSitInsideTheirCellsBelowTheDayStrip)
{
    MonthGridView view;
    // At three sizes, the static editorRect of each cell must lie within its cellRect and start no
    // higher than the bottom of its title strip.
    for (const QSize size : {QSize(700, 500), QSize(1003, 641), QSize(1200, 800)}) {
        view.resize(size);
        for (int cell = 0; cell < MonthGrid::CellCount; ++cell) {
            const QRect editor = MonthGridView::editorRect(cell, size);
            const QRect cellRect = view.cellRect(cell);
            EXPECT_TRUE(cellRect.contains(editor)) << cell;
            EXPECT_GE(editor.top(), view.titleStripRect(cell).bottom()) << cell;
        }
    }
}

TEST(MonthGridView, DayTitlesNameTheMonthOnForeignFirstDays)
{
    MonthGridView view;
    // In May 2010, cell 0 (25 April) and cell 37 (1 June) carry their month in the title, while 26
    // April and 1 May show only the day.
    view.setDisplayDate(QDate(2010, 5, 1));
    EXPECT_EQ(view.dayTitle(0), QStringLiteral("4月 25"));
    EXPECT_EQ(view.dayTitle(1), QStringLiteral("26"));
    EXPECT_EQ(view.dayTitle(6), QStringLiteral("1"));
    EXPECT_EQ(view.dayTitle(37), QStringLiteral("6月 1"));
}

TEST(MonthGridView, ArrangedDaysCarryTheirBadgeAndTheColourOfWhatTheyAre)
{
    MonthGridView view;
    view.resize(1003, 641);
    // February 2024: Sunday the 4th and Sunday the 18th are worked, the 10th to the 17th are off.
    view.setDisplayDate(QDate(2024, 2, 20));
    // The February 2024 grid starts on 28 January, so 4, 14, 21 and 25 February are cells 7, 17,
    // 24 and 28.
    const QImage image = view.grab().toImage();
    // Returns the pixel of lowest lightness in the area, starting from white, so an area with
    // nothing drawn gives white.
    const auto darkest = [&](const QRect &area) {
        QColor best(Qt::white);
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (QColor c(image.pixel(x, y)); c.lightness() < best.lightness())
                    best = c;
        return best;
    };
    const struct
    {
        int cell;
        const char *what;
        QColor badge; // invalid: no badge
        bool weekendNumber;
    } cases[] = {
        {7, "Sunday 4, worked", QColor(90, 100, 112), false},
        {17, "Wednesday 14, off", QColor(222, 61, 45), true},
        {28, "Sunday 25, ordinary", QColor(), true},
        {24, "Wednesday 21, ordinary", QColor(), false},
    };
    for (const auto &c : cases) {
        const QRect strip = view.titleStripRect(c.cell);
        // The badge's fill at its left edge, away from the character.
        const QColor atBadge(image.pixel(strip.right() - 3 - 15 + 2, strip.center().y()));
        // A cell without a badge must be pure white at the sample point, lightness 255.
        if (c.badge.isValid())
            EXPECT_EQ(atBadge, c.badge) << c.what;
        else
            EXPECT_EQ(atBadge.lightness(), 255) << c.what;
        // Finds the darkest pixel of the day number in a 14-pixel-wide area at the strip's left.
        // Blue above red by more than 60 counts as the weekend colour: the worked Sunday 4th fails
        // this test and the day-off Wednesday 14th passes it.
        const QColor number = darkest(QRect(strip.left() + 4, strip.top() + 3, 14, strip.height() - 6));
        EXPECT_EQ(number.blue() > number.red() + 60, c.weekendNumber) << c.what;
    }
}

TEST(MonthGridView, InstalledArrangementsAreDrawnAtTheNextPaint)
{
    MonthGridView view;
    view.resize(1003, 641);
    // Before any install, the badge point is white. After installArrangements marks that day
    // DayOff, the next grab shows the day-off colour, and removeInstalledArrangements brings the
    // white back. So the view reads the installed set at each paint.
    view.setDisplayDate(QDate(2027, 2, 20));
    // Monday 8 February 2027 is cell 8 (the month starts on a Monday).
    const auto badgePixel = [&view] {
        const QRect strip = view.titleStripRect(8);
        return QColor(view.grab().toImage().pixel(strip.right() - 3 - 15 + 2, strip.center().y()));
    };
    EXPECT_EQ(badgePixel().lightness(), 255);
    qelvio::calendar::YearArrangements arrangements;
    arrangements.years = {2027};
    arrangements.days = {{{2027, 2, 8}, qelvio::calendar::Arrangement::DayOff, "春节"}};
    qelvio::calendar::installArrangements(arrangements);
    EXPECT_EQ(badgePixel(), QColor(222, 61, 45));
    qelvio::calendar::removeInstalledArrangements();
    EXPECT_EQ(badgePixel().lightness(), 255);
}

TEST(MonthGridView, AnniversariesAreMarkedBesideTheBadgeAndNamedByTheTooltip)
{
    MonthGridView view;
    view.resize(1003, 641);
    // February 2024: the 14th is off (休 badge), the 21st ordinary.
    view.setDisplayDate(QDate(2024, 2, 20));
    // The 14th has a badge and one name, the 21st has no badge and two names, and the 22nd (cell
    // 25) has none.
    view.setAnniversaries({{QDate(2024, 2, 14), {QStringLiteral("情人节")}},
                           {QDate(2024, 2, 21), {QStringLiteral("生日"), QStringLiteral("纪念日")}}});
    const QImage image = view.grab().toImage();
    // A pixel counts as the mark colour when red is above 180, green below 120 and blue above 90.
    const auto hasMarkColour = [&](const QRect &area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (QColor c(image.pixel(x, y)); c.red() > 180 && c.green() < 120 && c.blue() > 90)
                    return true;
        return false;
    };
    for (const auto &[cell, marked, badge] :
         {std::tuple{17, true, true}, std::tuple{24, true, false}, std::tuple{25, false, false}}) {
        const QRect strip = view.titleStripRect(cell);
        // Left of the badge's place when there is one, else at the right end.
        const int right = strip.right() - 3 - (badge ? 15 + 3 : 0);
        EXPECT_EQ(hasMarkColour(QRect(QPoint(right - 10, strip.top()), QPoint(right, strip.bottom()))),
                  marked)
            << cell;
    }
    const QPoint at = view.titleStripRect(24).center();
    // A tooltip event at the 21st's strip must show both names joined by a newline. hideText keeps
    // the tooltip from lingering into later tests.
    QHelpEvent help(QEvent::ToolTip, at, view.mapToGlobal(at));
    QApplication::sendEvent(&view, &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("生日\n纪念日"));
    QToolTip::hideText();
}
