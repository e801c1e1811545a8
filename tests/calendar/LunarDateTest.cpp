// Civil to lunar dates: month numbering with leap months, the lunar year from
// the new-year search, the leap-month table and the month and day texts.
#include "calendar/LunarDate.h"
#include "calendar/AstronomicalCore.h"

#include <gtest/gtest.h>

using namespace qelvio::calendar;

namespace {

// One civil date with its expected lunar year, month, day and leap flag, plus the expected month
// and day texts.
struct LunarCase
{
    int year, month, day;
    int lunarYear, lunarMonth, lunarDay;
    bool leap;
    const char *monthText;
    const char *dayText;
};

// Lunar years end at the new year, not on 31 December. 2024-02-09 and 1900-01-30 still belong to
// the lunar years before, and the leap eleventh month of 2033 runs into January 2034 without
// changing the lunar year.
TEST(LunarDate, ConvertsTheDocumentedDates)
{
    const LunarCase cases[] = {
        {2024, 2, 9, 2023, 12, 30, false, "腊月", "三十"},
        {2024, 2, 10, 2024, 1, 1, false, "正月", "初一"},
        {2023, 3, 21, 2023, 2, 30, false, "二月", "三十"},
        {2023, 3, 22, 2023, 2, 1, true, "闰二", "初一"},
        {2023, 4, 20, 2023, 3, 1, false, "三月", "初一"},
        {2020, 5, 23, 2020, 4, 1, true, "闰四", "初一"},
        {2020, 6, 21, 2020, 5, 1, false, "五月", "初一"},
        {2033, 12, 22, 2033, 11, 1, true, "闰冬", "初一"},
        {2034, 1, 1, 2033, 11, 11, true, "闰冬", "十一"},
        {2034, 1, 20, 2033, 12, 1, false, "腊月", "初一"},
        {1900, 1, 30, 1899, 12, 30, false, "腊月", "三十"},
        {1900, 1, 31, 1900, 1, 1, false, "正月", "初一"},
        {2100, 2, 9, 2100, 1, 1, false, "正月", "初一"},
        {2100, 12, 31, 2100, 12, 1, false, "腊月", "初一"},
        {1924, 3, 5, 1924, 2, 1, false, "二月", "初一"},
        {2018, 11, 8, 2018, 10, 1, false, "十月", "初一"},
        {2025, 4, 27, 2025, 3, 30, false, "三月", "三十"},
        {2025, 4, 28, 2025, 4, 1, false, "四月", "初一"},
        {1300, 1, 23, 1300, 1, 1, false, "正月", "初一"},
        {1499, 2, 10, 1499, 1, 1, false, "正月", "初一"},
    };
    for (const LunarCase &c : cases) {
        // Each case goes through both the table-based conversion and the reference one, and both
        // must give the same lunar date.
        for (const bool useTables : {true, false}) {
            LunarDate lunar;
            const bool ok = useTables ? GregorianToLunar(c.year, c.month, c.day, lunar)
                                      : reference::GregorianToLunar(c.year, c.month, c.day, lunar);
            ASSERT_TRUE(ok) << c.year << "-" << c.month << "-" << c.day;
            EXPECT_EQ(lunar, (LunarDate{c.lunarYear, c.lunarMonth, c.lunarDay, c.leap}))
                << c.year << "-" << c.month << "-" << c.day << (useTables ? " tables" : " reference");
            EXPECT_EQ(LunarMonthText(lunar.month, lunar.isLeap), c.monthText);
            EXPECT_EQ(LunarDayText(lunar.day), c.dayText);
        }
    }
}

// Supported civil years run from 1 to 2100; year 0 and 2101 fail, as do impossible dates.
// 1500-02-29 exists because dates before the 1582 reform follow the Julian rule, under which 1500
// is a leap year.
TEST(LunarDate, DatesOutsideTheSupportedYearsHaveNoLunarDate)
{
    LunarDate lunar;
    EXPECT_FALSE(GregorianToLunar(2101, 1, 1, lunar));
    EXPECT_FALSE(GregorianToLunar(2101, 6, 15, lunar));
    EXPECT_FALSE(GregorianToLunar(0, 6, 15, lunar));
    EXPECT_FALSE(GregorianToLunar(2024, 2, 30, lunar));
    EXPECT_FALSE(GregorianToLunar(2024, 13, 1, lunar));
    EXPECT_FALSE(GregorianToLunar(2024, 1, 0, lunar));
    EXPECT_TRUE(GregorianToLunar(1, 1, 1, lunar));
    EXPECT_TRUE(GregorianToLunar(1500, 2, 29, lunar)); // a Julian leap day
}

// 1582-10-10 falls among the days skipped at the Gregorian reform. The conversion still succeeds,
// with a day of -1 and an empty day text.
TEST(LunarDate, DroppedDaysOf1582HaveAMonthButNoDay)
{
    LunarDate lunar;
    ASSERT_TRUE(GregorianToLunar(1582, 10, 10, lunar));
    EXPECT_EQ(lunar.day, -1);
    EXPECT_EQ(LunarDayText(lunar.day), "");
}

// LeapMonthOf gives the number of the doubled month, or 0 when a year has none. LeapMonthCount
// rises by one exactly in years that have a leap month: 1 adds nothing and 2 adds one. It stops
// rising after 2100.
TEST(LunarDate, LeapMonthTableNamesTheDoubledMonth)
{
    EXPECT_EQ(LeapMonthOf(2023), 2);
    EXPECT_EQ(LeapMonthOf(2033), 11);
    EXPECT_EQ(LeapMonthOf(1900), 8);
    EXPECT_EQ(LeapMonthOf(2024), 0);
    EXPECT_EQ(LeapMonthOf(1), 0);
    EXPECT_EQ(LeapMonthOf(2), 8);
    EXPECT_EQ(LeapMonthOf(10), 10);
    EXPECT_EQ(LeapMonthOf(0), 0);
    EXPECT_EQ(LeapMonthOf(1640), 1);
    EXPECT_EQ(LeapMonthCount(0), 311);
    EXPECT_EQ(LeapMonthCount(1), 311);
    EXPECT_EQ(LeapMonthCount(2), 312);
    EXPECT_EQ(LeapMonthCount(2100) - LeapMonthCount(2099), 0);
    EXPECT_EQ(LeapMonthCount(2101), LeapMonthCount(2100));
}

// The first day after 1 February 1640 whose lunar day is 1 starts the doubled first month. The
// loop stops as soon as that day is found.
TEST(LunarDate, LeapFirstMonthIsMonthTwoInFebruaryAndLeapOneFromMarch)
{
    // 1640 doubles its first month; the leap month begins in February.
    int leapStartMonth = 0, leapStartDay = 0;
    for (int day = 1; day <= 29 && leapStartMonth == 0; ++day)
        if (LunarDayOf(1640, 2, day) == 1 && day > 1)
            leapStartMonth = 2, leapStartDay = day;
    ASSERT_EQ(leapStartMonth, 2);
    // In February 1640 LunarMonthOf reports the leap first month as 2, up to the month's last day.
    // From 1 March it reports -1, and the reference implementation agrees.
    EXPECT_EQ(LunarMonthOf(1640, 2, leapStartDay), 2);
    EXPECT_EQ(LunarMonthOf(1640, 2, MonthLength(1640, 2)), 2);
    EXPECT_EQ(LunarMonthOf(1640, 3, 1), -1);
    EXPECT_EQ(reference::LunarMonthOf(1640, 3, 1), -1);
}

// The search works from the civil year alone. Some years from 1200 to 1499 get no new year from
// it, and some get one in mid-January.
TEST(LunarDate, NewYearSearchFollowsItsOwnRulesInTheMiddleAges)
{
    CivilDate newYear;
    ASSERT_TRUE(LunarNewYearDate(1300, newYear));
    EXPECT_EQ(newYear, (CivilDate{1300, 1, 23}));
    ASSERT_TRUE(LunarNewYearDate(1499, newYear));
    EXPECT_EQ(newYear, (CivilDate{1499, 2, 10}));
    // Not every year of 1200..1499 gets a late-January or February new year
    // from the search: some find none, some land in mid-January.
    EXPECT_FALSE(LunarNewYearDate(1202, newYear));
    EXPECT_FALSE(reference::LunarNewYearDate(1202, newYear));
    ASSERT_TRUE(LunarNewYearDate(1469, newYear));
    EXPECT_EQ(newYear, (CivilDate{1469, 1, 13}));
    // Without a new-year date the lunar year is the civil year all year long.
    LunarDate lunar;
    // With no new-year date found for 1202, even 2 January counts as lunar year 1202.
    ASSERT_TRUE(GregorianToLunar(1202, 1, 2, lunar));
    EXPECT_EQ(lunar.year, 1202);
}

// Days 1 to 10 take 初, 11 to 19 take 十, 20 is 二十, 21 to 29 take 廿, and 30 is 三十. Anything outside
// 1..30, including -1, gives an empty text.
TEST(LunarDate, DayTextsUseTheTensPrefixes)
{
    const std::pair<int, const char *> cases[] = {
        {1, "初一"},  {9, "初九"},  {10, "初十"}, {11, "十一"}, {19, "十九"}, {20, "二十"},
        {21, "廿一"}, {29, "廿九"}, {30, "三十"}, {0, ""},      {31, ""},     {-1, ""},
    };
    for (const auto &[day, text] : cases)
        EXPECT_EQ(LunarDayText(day), text) << day;
}

// Months 11 and 12 have their own names. A leap month is written 闰 plus the month's name, and
// numbers outside 1..12 give an empty text, whatever the leap flag.
TEST(LunarDate, MonthTextsMarkLeapMonths)
{
    EXPECT_EQ(LunarMonthText(1, false), "正月");
    EXPECT_EQ(LunarMonthText(11, false), "冬月");
    EXPECT_EQ(LunarMonthText(12, false), "腊月");
    EXPECT_EQ(LunarMonthText(4, true), "闰四");
    EXPECT_EQ(LunarMonthText(11, true), "闰冬");
    EXPECT_EQ(LunarMonthText(0, false), "");
    EXPECT_EQ(LunarMonthText(13, true), "");
}

} // namespace
