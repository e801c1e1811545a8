// The pixels the control paints, read back from a grabbed image: the background
// picture's blend, placement and key colour, the selection gradient and frame,
// the draw events, the large year and month and the frame.
#include "tests/control/CalendarTestSupport.h"

#include <QAccessible>
#include <QPainter>

using namespace qelvio::control;

using namespace control_test;

namespace {

const QColor White(255, 255, 255);

// A calendar on plain white, so a blended pixel shows the blend alone.
void clearBackground(TChnCalendar *calendar)
{
    calendar->setShowBackYearMonth(false);
    calendar->setShowFrame(false);
}

QImage filled(QSize size, const QColor &color, const QColor &topLeft)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    image.setPixelColor(0, 0, topLeft);
    return image;
}

// The largest difference of one colour channel between two images of one size.
int largestChannelDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 255;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

std::string rgb(const QColor &color)
{
    return std::to_string(color.red()) + "," + std::to_string(color.green()) + "," +
           std::to_string(color.blue());
}

} // namespace

TEST(CalendarPainting, PictureBlendsWithAlphaBlendModulo100)
{
    const QColor picture(10, 100, 200);
    const QColor key(255, 0, 0);
    const struct
    {
        int alphaBlend;
        QColor expected;
    } cases[] = {
        {50, QColor(132, 177, 227)}, // each channel (50 * 255 + 50 * p) div 100
        {150, QColor(132, 177, 227)},
        {30, QColor(181, 208, 238)},
        {255, QColor(120, 169, 224)}, // 55 percent
        {100, White},
        {0, White},
    };
    for (const auto &c : cases) {
        ShownCalendar shown;
        TChnCalendar *calendar = shown.calendar;
        calendar->setDateTime(QDate(2024, 6, 1));
        clearBackground(calendar);
        QImage image = filled(calendar->size(), picture, key);
        // A patch of the key colour in the left margin.
        QPainter(&image).fillRect(QRect(0, 190, 8, 20), key);
        calendar->setBackGround(image);
        calendar->setAlphaBlend(c.alphaBlend);

        const QImage grabbed = grab(calendar);
        // Left of the grid, and inside an empty grid cell (37, after the 30th).
        const QPoint empty = calendar->cellRect(2, 6).center();
        EXPECT_EQ(rgb(pixel(grabbed, 3, 120)), rgb(c.expected)) << "alpha " << c.alphaBlend;
        EXPECT_EQ(rgb(pixel(grabbed, empty.x(), empty.y())), rgb(c.expected)) << "alpha " << c.alphaBlend;
        EXPECT_EQ(rgb(pixel(grabbed, 3, 200)), rgb(White)) << "key colour, alpha " << c.alphaBlend;
        EXPECT_EQ(rgb(pixel(grabbed, 0, 0)), rgb(White)) << "key colour, alpha " << c.alphaBlend;
    }
}

TEST(CalendarPainting, PicturesThatAddNothingLeaveTheBackgroundExactly)
{
    const struct
    {
        const char *what;
        QColor fill;
        int alphaBlend;
    } cases[] = {
        {"AlphaBlend 100", QColor(0, 0, 255), 100},
        {"white picture keyed out by its white top-left pixel", White, 50},
    };
    ShownCalendar plain;
    plain.calendar->setDateTime(QDate(2024, 6, 15));
    const QImage expected = grab(plain.calendar);
    for (const auto &c : cases) {
        ShownCalendar shown;
        shown.calendar->setDateTime(QDate(2024, 6, 15));
        shown.calendar->setBackGround(filled(shown.calendar->size(), c.fill, c.fill));
        shown.calendar->setAlphaBlend(c.alphaBlend);
        const QImage got = grab(shown.calendar);
        // Drawing the same large glyph twice may shade an antialiased edge pixel one
        // step differently (the font engine keeps a glyph's outline from its first
        // use); any blending moves pixels much further.
        EXPECT_LE(largestChannelDifference(got, expected), 1) << c.what;
    }
}

TEST(CalendarPainting, PicturePlacementFollowsCenterAndStretch)
{
    // 40 x 20, white top-left pixel, blue elsewhere; blue blends to 127,127,255.
    const QImage picture = filled(QSize(40, 20), QColor(0, 0, 255), White);
    const QColor blended(127, 127, 255);
    const struct
    {
        bool center;
        bool stretch;
        QPoint blendedAt;
        QPoint whiteAt;
    } cases[] = {
        {false, false, QPoint(3, 10), QPoint(3, 30)},    // own size at the top left
        {true, false, QPoint(137, 117), QPoint(3, 120)}, // own size at (136, 116)
        {false, true, QPoint(3, 150), QPoint(3, 160)},   // fitted: 313 x 156 at the top left
        {true, true, QPoint(3, 200), QPoint(3, 40)},     // fitted and centred: rows 48 to 203
        {true, true, QPoint(3, 60),
         QPoint(3, 206)}, // (the top-left white pixel, magnified, covers rows 48 to 55)
    };
    for (const auto &c : cases) {
        ShownCalendar shown;
        shown.calendar->setDateTime(QDate(2024, 6, 30));
        clearBackground(shown.calendar);
        shown.calendar->setCenter(c.center);
        shown.calendar->setStretch(c.stretch);
        shown.calendar->setBackGround(picture);
        const QImage grabbed = grab(shown.calendar);
        const std::string what = std::string("center ") + (c.center ? "on" : "off") + ", stretch " +
                                 (c.stretch ? "on" : "off") + " at " + std::to_string(c.blendedAt.y());
        EXPECT_EQ(rgb(pixel(grabbed, c.blendedAt.x(), c.blendedAt.y())), rgb(blended)) << what;
        EXPECT_EQ(rgb(pixel(grabbed, c.whiteAt.x(), c.whiteAt.y())), rgb(White)) << what;
    }
}

TEST(CalendarPainting, SelectionGradientBands)
{
    ShownCalendar shown;
    TChnCalendar *calendar = shown.calendar;
    calendar->setDateTime(QDate(2024, 6, 15)); // row 3, Saturday
    calendar->setColorSelectedStart(QColor(255, 0, 0));
    calendar->setColorSelectedEnd(QColor(0, 0, 255));
    // Leave only the gradient in the cell.
    auto noText = [](TChnCalendar *, int, QPainter &, const QRect &, bool, QString &, bool &defaultDraw) {
        defaultDraw = false;
    };
    calendar->setOnDrawDateCell(noText);
    calendar->setOnDrawCnDateCell(noText);
    const QRect cell = calendar->cellRect(7, 3);
    ASSERT_EQ(cell.height(), 27);

    // 256 bands over 27 rows: row r shows the last band starting on or before it,
    // band j in start + Round(j * (end - start) / 256). The first band (start
    // colour) and the last (end colour) cover no whole row.
    const struct
    {
        int row;
        QColor color;
    } cases[] = {
        {0, QColor(250, 0, 5)},    // band 5
        {1, QColor(240, 0, 15)},   // band 15
        {13, QColor(127, 0, 128)}, // band 128
        {25, QColor(14, 0, 241)},  // band 242
        {26, QColor(4, 0, 251)},   // band 252
    };
    const QImage grabbed = grab(calendar);
    for (const auto &c : cases) {
        for (int x : {cell.left(), cell.center().x(), cell.right()})
            EXPECT_EQ(rgb(pixel(grabbed, x, cell.top() + c.row)), rgb(c.color))
                << "row " << c.row << " x " << x;
    }
}

TEST(CalendarPainting, LunarLineHandlerThatClearsDefaultDrawLeavesOutTextAndFrame)
{
    const QColor fill(0, 200, 0);
    const QColor frame(0, 0, 0);
    for (bool clears : {true, false}) {
        ShownCalendar shown;
        TChnCalendar *calendar = shown.calendar;
        calendar->setDateTime(QDate(2024, 6, 10)); // 端午节, row 3, Monday
        calendar->setColorSelectedStart(fill);
        calendar->setColorSelectedEnd(fill);
        calendar->setColorSelectedFrame(frame);
        struct Call
        {
            int day;
            QRect rect;
            bool selected;
            QString text;
        };
        std::vector<Call> calls;
        calendar->setOnDrawCnDateCell([&](TChnCalendar *sender, int day, QPainter &, const QRect &rect,
                                          bool selected, QString &text, bool &defaultDraw) {
            EXPECT_EQ(sender, calendar);
            calls.push_back({day, rect, selected, text});
            if (day == 10)
                defaultDraw = !clears;
        });
        const QRect cell = calendar->cellRect(2, 3);
        const QImage grabbed = grab(calendar);

        const auto call = std::find_if(calls.begin(), calls.end(), [](const Call &c) { return c.day == 10; });
        ASSERT_NE(call, calls.end());
        EXPECT_EQ(call->rect, QRect(QPoint(0, 0), cell.size()));
        EXPECT_TRUE(call->selected);
        EXPECT_EQ(text(call->text), "端午节");
        EXPECT_EQ(calls.size(), 30u) << "one call per day of June";

        int textPixels = 0;
        for (int y = cell.top() + cell.height() / 2; y < cell.bottom(); ++y)
            for (int x = cell.left() + 1; x < cell.right(); ++x)
                textPixels += pixel(grabbed, x, y) != fill;
        const QColor edge = pixel(grabbed, cell.left(), cell.center().y());
        if (clears) {
            EXPECT_EQ(textPixels, 0);
            EXPECT_EQ(rgb(edge), rgb(fill));
        } else {
            EXPECT_GT(textPixels, 20);
            EXPECT_EQ(rgb(edge), rgb(frame));
        }
        // The day number is drawn either way.
        int dayPixels = 0;
        for (int y = cell.top() + 1; y < cell.top() + cell.height() / 2; ++y)
            for (int x = cell.left() + 1; x < cell.right(); ++x)
                dayPixels += pixel(grabbed, x, y) != fill;
        EXPECT_GT(dayPixels, 10) << "clears " << clears;
    }
}

TEST(CalendarPainting, YearAndMonthBehindTheGridInTheirBands)
{
    const QColor year(255, 0, 255);
    const QColor month(0, 255, 255);
    for (bool show : {true, false}) {
        ShownCalendar shown;
        TChnCalendar *calendar = shown.calendar;
        calendar->setDateTime(QDate(2024, 6, 30));
        calendar->setColorBackYear(year);
        calendar->setColorBackMonth(month);
        calendar->setShowBackYearMonth(show);
        const QImage grabbed = grab(calendar);
        const QRect grid = calendar->gridWidget()->geometry();
        const int half = (grid.top() + grid.height()) / 2; // 113
        int yearInBand = 0, yearElsewhere = 0, monthInBand = 0, monthElsewhere = 0;
        for (int y = 0; y < grabbed.height(); ++y) {
            for (int x = 0; x < grabbed.width(); ++x) {
                const QColor c = pixel(grabbed, x, y);
                if (c == year)
                    (y >= grid.top() + 6 && y < half + 6 ? yearInBand : yearElsewhere)++;
                else if (c == month)
                    (y >= half && y <= grid.bottom() ? monthInBand : monthElsewhere)++;
            }
        }
        EXPECT_EQ(yearElsewhere, 0);
        EXPECT_EQ(monthElsewhere, 0);
        if (show) {
            EXPECT_GT(yearInBand, 500);
            EXPECT_GT(monthInBand, 500);
        } else {
            EXPECT_EQ(yearInBand + monthInBand, 0);
        }
    }
}

TEST(CalendarPainting, FrameAroundTheControl)
{
    const QColor frame(200, 0, 0);
    for (bool show : {true, false}) {
        ShownCalendar shown;
        shown.calendar->setColorShowFrame(frame);
        shown.calendar->setShowFrame(show);
        const QImage grabbed = grab(shown.calendar);
        const QColor expected = show ? frame : White;
        for (const QPoint &at : {QPoint(0, 0), QPoint(312, 100), QPoint(150, 252), QPoint(0, 252)})
            EXPECT_EQ(rgb(pixel(grabbed, at.x(), at.y())), rgb(expected)) << "shown " << show;
    }
}

TEST(CalendarPainting, TodayLabelIsUnderlined)
{
    ShownCalendar shown;
    auto *today = shown.calendar->findChild<QWidget *>(QStringLiteral("lblToday"));
    ASSERT_TRUE(today);
    const QImage grabbed = grab(shown.calendar);
    const QRect area = today->geometry();
    // The underline is the one row that runs unbroken under both characters,
    // across the gap between them.
    int unbrokenRows = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool unbroken = true;
        for (int x = area.left() + 1; x < area.right() && unbroken; ++x)
            unbroken = pixel(grabbed, x, y) != White;
        unbrokenRows += unbroken;
    }
    EXPECT_GE(unbrokenRows, 1);
}

// The official arrangements: a small 休 or 班 in the cell's top-right corner, and the day
// number in the colour of what the day is rather than of its column.
TEST(CalendarPainting, ArrangedDaysAreMarkedAndNumberedByWhatTheyAre)
{
    ShownCalendar shown;
    TChnCalendar *calendar = shown.calendar;
    clearBackground(calendar);
    calendar->setDateTime(QDate(2024, 2, 1));
    const QColor weekday(0x4F, 0x4F, 0x4F), weekend(255, 0, 0);
    const qelvio::control::MonthColors marks;
    const QImage grabbed = grab(calendar);

    // The colour in the region nearest to `color`, as its largest channel difference.
    auto nearest = [&](const QRect &region, const QColor &color) {
        int best = 255;
        for (int y = region.top(); y <= region.bottom(); ++y)
            for (int x = region.left(); x <= region.right(); ++x) {
                const QColor p = pixel(grabbed, x, y);
                best = std::min(
                    best, std::max({std::abs(p.red() - color.red()), std::abs(p.green() - color.green()),
                                    std::abs(p.blue() - color.blue())}));
            }
        return best;
    };
    const struct
    {
        QDate date;
        const char *why;
        QColor number;
        QColor mark; // invalid: no mark
    } cases[] = {
        {QDate(2024, 2, 4), "a Sunday worked before the Spring Festival", weekday, marks.workDay},
        {QDate(2024, 2, 14), "a Wednesday of the Spring Festival holiday", weekend, marks.dayOff},
        {QDate(2024, 2, 25), "an ordinary Sunday", weekend, QColor()},
        {QDate(2024, 2, 20), "an ordinary Tuesday", weekday, QColor()},
    };
    for (const auto &c : cases) {
        const QPoint at = cellOfDay(c.date);
        const QRect cell = calendar->cellRect(at.x(), at.y());
        const int half = cell.height() / 2;
        const QRect corner(cell.right() - 10, cell.top(), 10, half);
        const QRect number(cell.left() + 6, cell.top(), cell.width() - 18, half);
        const QColor other = c.number == weekday ? weekend : weekday;
        EXPECT_LT(nearest(number, c.number), 40) << c.why;
        EXPECT_GT(nearest(number, other), 60) << c.why;
        if (c.mark.isValid())
            EXPECT_LT(nearest(corner, c.mark), 40) << c.why;
        else
            EXPECT_EQ(nearest(corner, QColor(0, 0, 0)), 255) << c.why << ": the corner stays empty";
    }
}

// A screen reader finds the grid as a table of six weeks by seven days whose cells read the
// whole date, its festivals and terms and the holiday arrangement, the selected day selected.
TEST(CalendarAccessibility, TheGridIsATableOfDaysThatReadTheirWholeDate)
{
    ShownCalendar shown;
    shown.calendar->setDateTime(QDate(2026, 2, 14));
    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(shown.calendar->gridWidget());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->role(), QAccessible::Table);
    QAccessibleTableInterface *table = grid->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 6);
    EXPECT_EQ(table->columnCount(), 7);
    EXPECT_EQ(table->columnDescription(6), QStringLiteral("星期六"));
    // February 2026 starts on a Sunday.
    const struct
    {
        int row;
        int column;
        const char *name;
        bool selected;
    } cases[] = {
        {1, 6, "2026年2月14日 星期六 农历腊月廿七 情人节 调休上班", true},
        {2, 2, "2026年2月17日 星期二 农历正月初一 春节 放假", false},
        {0, 3, "2026年2月4日 星期三 农历腊月十七 立春", false},
        {4, 1, "", false}, // 2 March: not a day of the shown month
    };
    for (const auto &c : cases) {
        QAccessibleInterface *cell = table->cellAt(c.row, c.column);
        ASSERT_NE(cell, nullptr) << c.name;
        EXPECT_EQ(cell->role(), QAccessible::Cell);
        EXPECT_EQ(cell->text(QAccessible::Name), QString::fromUtf8(c.name));
        EXPECT_EQ(cell->state().selected, c.selected) << c.name;
        EXPECT_EQ(cell->parent(), grid);
        EXPECT_EQ(grid->indexOfChild(cell), c.row * 7 + c.column);
    }
    EXPECT_EQ(table->selectedCellCount(), 1);
    // The cell under a point is the day drawn there.
    const QRect the17th = table->cellAt(2, 2)->rect();
    EXPECT_EQ(grid->childAt(the17th.center().x(), the17th.center().y()), table->cellAt(2, 2));
}
