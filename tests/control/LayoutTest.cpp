// Where the control puts its grid, rows, columns, title and status line at the
// default, the navigator's and large sizes, and that no text is cut or overlaps.
#include "control/CalendarBackground.h"
#include "control/CalendarText.h"
#include "control/CellPainter.h"
#include "control/GridLayout.h"
#include "control/TitleLabel.h"
#include "tests/control/CalendarTestSupport.h"

#include <QFontMetricsF>

#include <vector>

using namespace qelvio::control;

using namespace control_test;
using namespace qelvio::control;

namespace {

// Widths of the GridLayout::ColumnCount columns as cellRect gives them on row 1. rowHeights does
// the same for the rows down column 1.
std::vector<int> columnWidths(TChnCalendar *calendar)
{
    std::vector<int> widths;
    for (int column = 0; column < GridLayout::ColumnCount; ++column)
        widths.push_back(calendar->cellRect(column, 1).width());
    return widths;
}

std::vector<int> rowHeights(TChnCalendar *calendar)
{
    std::vector<int> heights;
    for (int row = 0; row < GridLayout::RowCount; ++row)
        heights.push_back(calendar->cellRect(1, row).height());
    return heights;
}

// The pixels a label's text covers, in control coordinates, as TitleLabel draws
// it: on the baseline of its line box, right-aligned when it grows to the left.
QRect inkRect(const TitleLabel *label)
{
    const QFontMetricsF metrics(label->font());
    const qreal advance = metrics.horizontalAdvance(label->text());
    // Only lblMonth grows to the left, so its text ends at the right edge of its box; every other
    // label starts at the left edge.
    const bool right = label->objectName() == QStringLiteral("lblMonth");
    const QRect box = label->textBox();
    const QPointF origin(box.x() + (right ? box.width() - advance : 0),
                         box.y() + lineMetrics(label->font()).ascent);
    // tightBoundingRect is relative to the baseline origin, so the box top plus the line ascent
    // places it where the label paints.
    return metrics.tightBoundingRect(label->text()).translated(origin).toAlignedRect();
}

std::string rectText(const QRect &r)
{
    // Formats a rectangle as "x,y wxh" so failing comparisons print readable values.
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

} // namespace

TEST(CalendarLayout, GridRowsAndColumns)
{
    // Columns and rows sum to the grid's size: 6 + 7 × 40 + 12 = 298 wide and 18 + 5 × 27 + 33 =
    // 186 tall at the default size. Week numbers widen the first column to 18, taking one pixel
    // from each day column and 5 from the last: 18 + 7 × 39 + 7 = 298. At 700 × 560 the factor is
    // 560 / 253 ≈ 2.21, so the 18-pixel header row becomes 40.
    const struct
    {
        QSize size;
        bool showTitle;
        bool showWeekNum;
        QRect grid;
        std::vector<int> columns;
        std::vector<int> rows;
    } cases[] = {
        {QSize(313, 253),
         true,
         false,
         QRect(8, 40, 298, 186),
         {6, 40, 40, 40, 40, 40, 40, 40, 12},
         {18, 27, 27, 27, 27, 27, 33}},
        {QSize(313, 253),
         true,
         true,
         QRect(8, 40, 298, 186),
         {18, 39, 39, 39, 39, 39, 39, 39, 7},
         {18, 27, 27, 27, 27, 27, 33}},
        {QSize(313, 253),
         false,
         false,
         QRect(2, 2, 309, 249),
         {6, 42, 42, 42, 42, 42, 42, 42, 9},
         {18, 37, 37, 37, 37, 37, 46}},
        // The navigator shows only the title: the grid has no room at all.
        {QSize(242, 42),
         true,
         false,
         QRect(8, 40, 227, 0),
         {6, 30, 30, 30, 30, 30, 30, 30, 11},
         {0, 0, 0, 0, 0, 0, 0}},
        // Large: the design magnified by min(700 / 313, 560 / 253).
        {QSize(700, 560),
         true,
         false,
         QRect(18, 89, 667, 412),
         {13, 92, 92, 92, 92, 92, 92, 92, 10},
         {40, 61, 61, 61, 61, 61, 67}},
    };
    // Each case gets a fresh control. The spin arrows must be visible exactly when the title is.
    for (const auto &c : cases) {
        ShownCalendar shown(c.size);
        shown.calendar->setShowTitle(c.showTitle);
        shown.calendar->setShowWeekNum(c.showWeekNum);
        const std::string what = std::to_string(c.size.width()) + "x" + std::to_string(c.size.height()) +
                                 (c.showTitle ? " title" : "") + (c.showWeekNum ? " weeks" : "");
        EXPECT_EQ(rectText(shown.calendar->gridWidget()->geometry()), rectText(c.grid)) << what;
        EXPECT_EQ(columnWidths(shown.calendar), c.columns) << what;
        EXPECT_EQ(rowHeights(shown.calendar), c.rows) << what;
        EXPECT_EQ(shown.calendar->monthSpin()->isVisible(), c.showTitle) << what;
        EXPECT_EQ(shown.calendar->yearSpin()->isVisible(), c.showTitle) << what;
    }
}

TEST(CalendarLayout, TitleSitsWhereTheDesignPutsIt)
{
    ShownCalendar shown;
    const struct
    {
        const char *name;
        QPoint topLeft; // top right for the right-justified month number
        bool right;
    } cases[] = {
        {"lblToday", QPoint(272, 18), false},    {"lblMonth", QPoint(45, 3), true},
        {"lblMonthUnit", QPoint(45, 20), false}, {"lblYear", QPoint(120, 0), false},
        {"lblYearUnit", QPoint(205, 18), false}, {"lblSelected", QPoint(10, 236), false},
    };
    for (const auto &c : cases) {
        auto *label = shown.calendar->findChild<TitleLabel *>(QString::fromLatin1(c.name));
        ASSERT_TRUE(label) << c.name;
        const QRect box = label->textBox();
        // QRect::right() is x + width - 1, so the month number's top-right corner is right() + 1.
        const QPoint corner = c.right ? QPoint(box.right() + 1, box.top()) : box.topLeft();
        EXPECT_EQ(corner, c.topLeft) << c.name;
    }
    EXPECT_EQ(shown.calendar->monthSpin()->geometry(), QRect(60, 10, 15, 22));
    EXPECT_EQ(shown.calendar->yearSpin()->geometry(), QRect(220, 10, 15, 22));
}

TEST(CalendarLayout, NothingIsCutOrOverlapsAtAnySize)
{
    // Default, large, and sizes that are wider or taller than the design.
    const QSize sizes[] = {QSize(313, 253), QSize(700, 560), QSize(900, 300), QSize(313, 600),
                           QSize(1400, 1100)};
    for (const QSize &size : sizes) {
        ShownCalendar shown(size);
        TChnCalendar *calendar = shown.calendar;
        calendar->setDateTime(QDate(1884, 2, 5)); // the longest status line: a reign era
        const std::string what = std::to_string(size.width()) + "x" + std::to_string(size.height());
        const QRect control = calendar->rect();
        const QRect grid = calendar->gridWidget()->geometry();

        // What shows of the title: the arrows and the ink of each label's text.
        std::vector<std::pair<std::string, QRect>> title = {{"udMonth", calendar->monthSpin()->geometry()},
                                                            {"udYear", calendar->yearSpin()->geometry()}};
        // Labels are found by type, not by name, so every TitleLabel child is checked.
        for (TitleLabel *label : calendar->findChildren<TitleLabel *>()) {
            const QRect ink = inkRect(label);
            title.emplace_back(text(label->objectName()), ink);
            // The label's own widget does not clip its text.
            EXPECT_TRUE(label->geometry().contains(ink))
                << what << " " << text(label->objectName()) << " " << rectText(label->geometry()) << " ink "
                << rectText(ink);
        }
        // j starts at i + 1, so each pair of title parts is compared once and none against itself.
        for (size_t i = 0; i < title.size(); ++i) {
            const auto &[name, area] = title[i];
            EXPECT_TRUE(control.contains(area)) << what << " " << name;
            EXPECT_FALSE(area.intersects(grid)) << what << " " << name;
            for (size_t j = i + 1; j < title.size(); ++j)
                EXPECT_FALSE(area.intersects(title[j].second))
                    << what << " " << name << " / " << title[j].first;
        }

        // Every day number and lunar line fits its cell at the magnified fonts.
        const qreal scale = calendar->layoutScale();
        const QFont dateFont = scaledFont(calendar->fontDate(), scale);
        const QFont lunarFont = scaledFont(calendar->fontCnDate(), scale);
        // cellOfDay gives index first-weekday % 7 + day, at most 6 + 31 = 37. Cells not holding a
        // day of the month are invalid and skipped.
        for (int index = 1; index <= 37; ++index) {
            const TcnDateInf &cell = calendar->cellInfo(index);
            if (!cell.valid)
                continue;
            const QRect r =
                calendar->cellRect(CalendarMonth::columnOfCell(index), CalendarMonth::rowOfCell(index));
            // The day number keeps a 4-pixel margin and must fit the top half of the cell; the
            // lunar line must fit below it in the bottom half.
            EXPECT_LE(textWidth(dateFont, cell.dayText), r.width() - 4) << what << " cell " << index;
            EXPECT_LE(textWidth(lunarFont, cell.lunarLine), r.width()) << what << " cell " << index;
            EXPECT_LE(lineMetrics(dateFont).height, r.height() / 2) << what;
            EXPECT_LE(r.height() / 2 + lineMetrics(lunarFont).height, r.height()) << what;
        }
    }
}

TEST(CalendarLayout, FittedRectKeepsThePictureProportions)
{
    const struct
    {
        QSize picture;
        bool center;
        QRect expected;
    } cases[] = {
        {QSize(200, 100), false, QRect(0, 0, 313, 156)},
        {QSize(200, 100), true, QRect(0, 48, 313, 156)},
        {QSize(100, 200), false, QRect(0, 0, 126, 253)},
        {QSize(100, 200), true, QRect(93, 0, 126, 253)},
        {QSize(100, 100), true, QRect(30, 0, 253, 253)},
        // Wider than the area's proportions but too tall once fitted to the width.
        {QSize(600, 500), false, QRect(0, 0, 303, 253)},
        {QSize(10, 1000), false, QRect(0, 0, 2, 253)},
    };
    // Against a 313 × 253 area, 200 × 100 fits the width at 313 × 156.5, kept as 156, and centring
    // puts it at (253 - 156) / 2 = 48. 100 × 200 fits the height at 126 wide, centred at x = 93.
    // 600 × 500 is bound by the height: 253 × 600 / 500 = 303.6, kept as 303.
    for (const auto &c : cases)
        EXPECT_EQ(rectText(CalendarBackground::fittedRect(c.picture, QSize(313, 253), c.center)),
                  rectText(c.expected))
            << c.picture.width() << "x" << c.picture.height() << (c.center ? " centred" : "");
}

TEST(CalendarLayout, WeekdayTitleNeedsMoreThan36Pixels)
{
    const struct
    {
        int column;
        int width;
        const char *title;
    } cases[] = {
        {1, 36, "日"}, {1, 37, "星期日"}, {2, 20, "一"}, {2, 80, "星期一"}, {7, 36, "六"}, {7, 37, "星期六"},
    };
    // A width of up to 36 gives the one-character title and 37 or more the three-character one, in
    // any column.
    for (const auto &c : cases)
        EXPECT_EQ(text(weekdayTitle(c.column, c.width)), c.title) << c.column << " " << c.width;
}

TEST(CalendarLayout, PointsMapToCellsUpToTheirLastPixel)
{
    // A 298 × 186 grid with the hidden week column, matching the default case above. Column 0
    // spans x 0..5 and column 1 x 6..45; row 0 spans y 0..17 and row 1 y 18..44, so (6, 18) is the
    // first pixel of cell (1, 1).
    const GridLayout layout(QSize(298, 186), GridLayout::WeekColumnHiddenWidth);
    const struct
    {
        QPoint point;
        bool inside;
        int column;
        int row;
    } cases[] = {
        {QPoint(0, 0), true, 0, 0},      {QPoint(5, 17), true, 0, 0},     {QPoint(6, 18), true, 1, 1},
        {QPoint(45, 44), true, 1, 1},    {QPoint(46, 45), true, 2, 2},    {QPoint(297, 185), true, 8, 6},
        {QPoint(298, 100), false, 0, 0}, {QPoint(100, 186), false, 0, 0}, {QPoint(-1, 5), false, 0, 0},
    };
    // x 298, y 186 and x -1 are the first pixels past each edge and must count as outside.
    for (const auto &c : cases) {
        int column = -1, row = -1;
        EXPECT_EQ(layout.cellAt(c.point, column, row), c.inside) << c.point.x() << "," << c.point.y();
        if (c.inside) {
            EXPECT_EQ(column, c.column) << c.point.x() << "," << c.point.y();
            EXPECT_EQ(row, c.row) << c.point.x() << "," << c.point.y();
        }
    }
}

TEST(CalendarLayout, StatusLineFitsForEveryReignEra)
{
    // The reign era depends on the year alone; the longest ones name a ruler of
    // several characters and a long era.
    ShownCalendar shown;
    auto *status = shown.calendar->findChild<TitleLabel *>(QStringLiteral("lblSelected"));
    ASSERT_TRUE(status);
    int widest = 0;
    // Every year up to 1949 is tried on the 20th of December. ASSERT ends the test at the first
    // year whose status text is wider than its box, or whose label passes the control's right
    // edge.
    for (int year = 1; year <= 1949; ++year) {
        shown.calendar->setDateTime(QDate(year, 12, 20));
        const int width = textWidth(status->font(), status->text());
        widest = std::max(widest, width);
        ASSERT_GE(status->textBox().width(), width) << year << " " << text(status->text());
        ASSERT_LE(status->geometry().right(), shown.calendar->width() - 1) << year;
    }
    EXPECT_GT(widest, 250); // the loop did meet the long ones
}
