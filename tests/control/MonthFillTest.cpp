// What the control fills in for a month: where the days sit, their texts and
// colours, the information cells, the week numbers and the status line.
#include "control/CalendarText.h"
#include "control/TitleLabel.h"
#include "tests/control/CalendarTestSupport.h"

#include <QSignalSpy>

using namespace qelvio::control;

using namespace control_test;
using qelvio::control::colorFromTColor;

namespace {

QColor red()
{
    return QColor(255, 0, 0);
}

} // namespace

TEST(CalendarMonthFill, June2024CellLayout)
{
    ShownCalendar shown;
    TChnCalendar *calendar = shown.calendar;
    calendar->setDateTime(QDate(2024, 6, 1));

    // 1 June 2024 is a Saturday; the 30th is a Sunday.
    const struct
    {
        int cell;
        bool valid;
        int day;
        const char *dayText;
        const char *lunarLine;
    } cases[] = {
        {1, false, 0, "", ""},
        {6, false, 0, "", ""},
        {7, true, 1, "1", "儿童节"},
        {8, true, 2, "2", "廿六"},
        {12, true, 6, "6", "五月"},
        {16, true, 10, "10", "端午节"},
        {36, true, 30, "30", "廿五"},
        {37, false, 0, "", ""},
        {38, false, 0, "", ""},
        {39, false, 0, "", ""},
        // The information cells of the selected date, after 立春 2024.
        {40, true, 0, "双子", ""},
        {41, true, 0, "甲辰", ""},
        {42, true, 0, "龙年", ""},
    };
    for (const auto &c : cases) {
        const TcnDateInf &cell = calendar->cellInfo(c.cell);
        EXPECT_EQ(cell.valid, c.valid) << "cell " << c.cell;
        EXPECT_EQ(cell.day, c.day) << "cell " << c.cell;
        EXPECT_EQ(text(cell.dayText), c.dayText) << "cell " << c.cell;
        EXPECT_EQ(text(cell.lunarLine), c.lunarLine) << "cell " << c.cell;
        EXPECT_EQ(cell.selected, c.cell == 7) << "cell " << c.cell;
    }
    // The grid's current cell is the selected day: row 1, Saturday.
    EXPECT_EQ(calendar->currentColumn(), 7);
    EXPECT_EQ(calendar->currentRow(), 1);
    EXPECT_EQ(text(calendar->cnMonth()), "四月");
    EXPECT_EQ(text(calendar->cnDay()), "廿五");
    EXPECT_EQ(text(calendar->cnDate()), "四月廿五");
}

TEST(CalendarMonthFill, InformationCellsFollowTheSelectedDate)
{
    // The stem-branch year changes at 立春 (4 February 2024), the animal at the
    // lunar new year (10 February 2024).
    const struct
    {
        QDate date;
        const char *constellation;
        const char *ganZhi;
        const char *animalYear;
    } cases[] = {
        {QDate(2024, 2, 3), "宝瓶", "癸卯", "兔年"},  {QDate(2024, 2, 5), "宝瓶", "甲辰", "兔年"},
        {QDate(2024, 2, 10), "宝瓶", "甲辰", "龙年"}, {QDate(2024, 12, 25), "摩羯", "甲辰", "龙年"},
        {QDate(1884, 2, 5), "宝瓶", "甲申", "猴年"},
    };
    ShownCalendar shown;
    for (const auto &c : cases) {
        shown.calendar->setDateTime(c.date);
        EXPECT_EQ(text(shown.calendar->cellInfo(40).dayText), c.constellation) << text(c.date);
        EXPECT_EQ(text(shown.calendar->cellInfo(41).dayText), c.ganZhi) << text(c.date);
        EXPECT_EQ(text(shown.calendar->cellInfo(42).dayText), c.animalYear) << text(c.date);
    }
}

TEST(CalendarMonthFill, LunarLineAndDayColours)
{
    ShownCalendar shown;
    TChnCalendar *calendar = shown.calendar;
    // Distinct colours so each rule shows which one won.
    const QColor cnDate(1, 2, 3), date(4, 5, 6), holiday(7, 8, 9), lunarHoliday(10, 11, 12),
        cnHoliday(13, 14, 15);
    calendar->setColorCnDate(cnDate);
    calendar->setColorDate(date);
    calendar->setColorHoliday(holiday);
    calendar->setColorLunarHolDay(lunarHoliday);
    calendar->setColorCnHolDay(cnHoliday);

    const struct
    {
        QDate date;
        const char *line;
        QColor lineColor;
        QColor dayColor;
    } cases[] = {
        {QDate(2024, 6, 4), "廿八", cnDate, date},         // a plain lunar day, Tuesday
        {QDate(2024, 6, 6), "五月", red(), date},          // 初一 shows the month
        {QDate(2024, 6, 1), "儿童节", holiday, red()},     // Gregorian festival, Saturday
        {QDate(2024, 6, 5), "芒种", lunarHoliday, date},   // solar term
        {QDate(2024, 6, 10), "端午节", cnHoliday, red()},  // lunar festival, a Monday off
        {QDate(2024, 6, 30), "廿五", cnDate, red()},       // Sunday
        {QDate(2009, 6, 21), "夏至", lunarHoliday, red()}, // solar term over 父亲节
        {QDate(2010, 2, 14), "春节", cnHoliday, red()},    // lunar festival over 情人节 and 初一
        {QDate(2000, 2, 4), "除夕", cnHoliday, date},      // lunar festival over 立春
    };
    for (const auto &c : cases) {
        calendar->setDateTime(c.date);
        const QPoint at = cellOfDay(c.date);
        const TcnDateInf &cell =
            calendar->cellInfo(qelvio::control::CalendarMonth::cellIndex(at.y(), at.x()));
        EXPECT_EQ(cell.day, c.date.day()) << text(c.date);
        EXPECT_EQ(text(cell.lunarLine), c.line) << text(c.date);
        EXPECT_EQ(cell.lunarColor, c.lineColor) << text(c.date);
        EXPECT_EQ(cell.dayColor, c.dayColor) << text(c.date);
    }
}

TEST(CalendarMonthFill, ColourChangeRefillsTheShownMonthAtOnce)
{
    ShownCalendar shown;
    TChnCalendar *calendar = shown.calendar;
    calendar->setDateTime(QDate(2024, 6, 1));
    QSignalSpy changes(calendar, &TChnCalendar::OnChange);
    const QColor blue(0, 0, 200);
    calendar->setColorDate(blue);
    calendar->setColorCnDate(blue);
    EXPECT_EQ(calendar->cellInfo(9).dayColor, blue);   // Monday 3 June
    EXPECT_EQ(calendar->cellInfo(9).lunarColor, blue); // 廿七
    EXPECT_EQ(calendar->cellInfo(8).dayColor, red());  // Sunday stays red
    EXPECT_EQ(changes.count(), 0);                     // the date did not change
    EXPECT_EQ(calendar->dateTime(), QDate(2024, 6, 1));
}

TEST(CalendarMonthFill, WeekNumbersAreIsoWeeksOfTheDaysInOrder)
{
    const struct
    {
        QDate month;
        const char *weeks[6];
    } cases[] = {
        // Starts on a Sunday: the 1st is still in week 48, and the sixth distinct
        // week (1, for 30 and 31 December) lands on row 6, which holds no day.
        {QDate(2024, 12, 1), {"48", "49", "50", "51", "52", "1"}},
        // 1 to 3 January 2021 belong to week 53 of 2020.
        {QDate(2021, 1, 1), {"53", "1", "2", "3", "4", ""}},
        // February 2015: Sunday 1st, four full weeks after it.
        {QDate(2015, 2, 1), {"5", "6", "7", "8", "9", ""}},
    };
    ShownCalendar shown;
    shown.calendar->setShowWeekNum(true);
    for (const auto &c : cases) {
        shown.calendar->setDateTime(c.month);
        for (int row = 1; row <= 6; ++row)
            EXPECT_EQ(text(shown.calendar->weekNumberText(row)), c.weeks[row - 1])
                << text(c.month) << " row " << row;
    }
}

TEST(CalendarMonthFill, StatusLineShowsTheReignEraBefore1949)
{
    const struct
    {
        QDate date;
        const char *status;
    } cases[] = {
        {QDate(2024, 6, 1), "2024-06-01 农历四月廿五"},
        {QDate(1949, 1, 1), "1949-01-01 农历腊月初三"},
        {QDate(1948, 12, 31), "[近、现代]中华民国  民国37年 农历腊月初二"},
        {QDate(1884, 2, 5), "[清]清德宗 载湉 光绪10年 农历正月初九"},
        {QDate(1, 1, 1), "[西汉]汉平帝 刘衎 元始元年 农历冬月十九"},
    };
    ShownCalendar shown;
    for (const auto &c : cases) {
        shown.calendar->setDateTime(c.date);
        EXPECT_EQ(text(shown.calendar->statusText()), c.status) << text(c.date);
    }
}

TEST(CalendarMonthFill, TitleShowsTheYearAndMonthOfTheDate)
{
    ShownCalendar shown;
    shown.calendar->setDateTime(QDate(987, 3, 9));
    auto *year = shown.calendar->findChild<TitleLabel *>(QStringLiteral("lblYear"));
    auto *month = shown.calendar->findChild<TitleLabel *>(QStringLiteral("lblMonth"));
    ASSERT_TRUE(year && month);
    EXPECT_EQ(text(year->text()), "987");
    EXPECT_EQ(text(month->text()), "3");
    EXPECT_EQ(shown.calendar->yearSpin()->position(), 987);
    EXPECT_EQ(shown.calendar->monthSpin()->position(), 3);
}
