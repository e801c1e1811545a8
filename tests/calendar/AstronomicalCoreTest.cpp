// Day numbers, the Julian/Gregorian switch, the new-moon series with its fixed
// corrections, and the solar-term series with its date corrections.
#include "calendar/AstronomicalCore.h"
#include "calendar/Festivals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qelvio::calendar;

namespace {

// One date and an expected integer whose meaning depends on the test: a day number in one test, a
// lunar day in another.
struct DateCase
{
    int year, month, day;
    int expected;
};

TEST(AstronomicalCore, DayNumbersFollowTheJulianAndGregorianReadings)
{
    // 1582-10-04 and 1582-10-15 get consecutive numbers, and the ten dates between give 0. Worked:
    // 730120 − 693595 = 36525, which is 100 × 365 plus 24 Gregorian leap days for 1904–1996, plus
    // one.
    const DateCase cases[] = {
        {1582, 10, 4, 577735}, {1582, 10, 15, 577736}, {1899, 12, 31, 693595}, {2000, 1, 1, 730120},
        {1, 1, 1, -1},         {1582, 10, 5, 0},       {1582, 10, 14, 0},      {1582, 10, 10, 0},
    };
    for (const DateCase &c : cases)
        EXPECT_EQ(DayNumber(c.year, c.month, c.day), c.expected) << c.year << "-" << c.month << "-" << c.day;
}

TEST(AstronomicalCore, CalendarKindSeparatesTheTenDroppedDays)
{
    // Expected kinds: 1 for Julian dates up to 1582-10-04, 0 for the ten dropped days, 2 from
    // 1582-10-15 on.
    EXPECT_EQ(CalendarKind(1582, 10, 4), 1);
    EXPECT_EQ(CalendarKind(1582, 9, 30), 1);
    EXPECT_EQ(CalendarKind(1581, 12, 31), 1);
    EXPECT_EQ(CalendarKind(1582, 10, 5), 0);
    EXPECT_EQ(CalendarKind(1582, 10, 14), 0);
    EXPECT_EQ(CalendarKind(1582, 10, 15), 2);
    EXPECT_EQ(CalendarKind(1583, 1, 1), 2);
}

TEST(AstronomicalCore, LeapYearsUseTheJulianRuleBefore1583)
{
    // Julian rule: 1500 and 1580 are leap years, while 1582 is not, since it is not a multiple of
    // 4.
    EXPECT_TRUE(EngineLeapYear(1500));
    EXPECT_TRUE(EngineLeapYear(1582 - 2));
    EXPECT_FALSE(EngineLeapYear(1582));
    // From 1583 the Gregorian rule applies: century years are leap years only when divisible by
    // 400.
    EXPECT_FALSE(EngineLeapYear(1700));
    EXPECT_TRUE(EngineLeapYear(1600));
    EXPECT_TRUE(EngineLeapYear(2000));
    EXPECT_FALSE(EngineLeapYear(2100));
    EXPECT_TRUE(EngineLeapYear(0));
    EXPECT_TRUE(EngineLeapYear(-1)); // (y - 3) mod 4 for negative years
    EXPECT_EQ(MonthLength(1500, 2), 29);
    EXPECT_EQ(MonthLength(1700, 2), 28);
    // Months outside 1..12 give length 0 rather than an error.
    EXPECT_EQ(MonthLength(2024, 0), 0);
    EXPECT_EQ(MonthLength(2024, 13), 0);
    EXPECT_EQ(MonthLength(2024, 4), 30);
    // 2024 is a leap year: 31 + 29 + 1 = 61.
    EXPECT_EQ(DayOfYear(2024, 3, 1), 61);
    // 1500 is a Julian leap year, so its last day is day 366.
    EXPECT_EQ(DayOfYear(1500, 12, 31), 366);
}

TEST(AstronomicalCore, DateOfDayNumberInvertsModernDayNumbers)
{
    int y = 0, m = 0, d = 0;
    ASSERT_TRUE(DateOfDayNumber(DayNumber(2002, 1, 1), y, m, d));
    EXPECT_EQ(y, 2002);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(d, 1);
    ASSERT_TRUE(DateOfDayNumber(730120, y, m, d));
    EXPECT_EQ(y * 10000 + m * 100 + d, 20000101);
    // 577736 is the first Gregorian day, so the inverse steps over the dropped dates straight to
    // 1582-10-15.
    ASSERT_TRUE(DateOfDayNumber(577736, y, m, d));
    EXPECT_EQ(y * 10000 + m * 100 + d, 15821015);
    // A negative day number has no date, so the call returns false.
    EXPECT_FALSE(DateOfDayNumber(-1, y, m, d));
}

TEST(AstronomicalCore, DateOfDayNumberKeepsItsQuirkNearJulianCenturyYears)
{
    // The year walk counts 1500 with 365 days while the month walk gives
    // February 29 days, so the Julian 1500-12-31 is never produced.
    int y = 0, m = 0, d = 0;
    ASSERT_TRUE(DateOfDayNumber(DayNumber(1500, 12, 31), y, m, d));
    // Only the correct date is ruled out; which date is produced instead is left unchecked.
    EXPECT_FALSE(y == 1500 && m == 12 && d == 31);
}

TEST(AstronomicalCore, LunarDayFollowsTheNewMoonSeries)
{
    // Day 1 marks the day of a new moon. The value on the day before gives the previous month's
    // length: 30 before 2024-02-10, 29 before 1924-03-05.
    const DateCase cases[] = {{2024, 2, 10, 1},
                              {2024, 2, 9, 30},
                              {2023, 3, 22, 1},
                              {2023, 3, 21, 30},
                              // The 1924 and 2018 windows move the first day of one month each.
                              {1924, 3, 5, 1},
                              {1924, 3, 4, 29},
                              {1924, 4, 3, 30},
                              {1924, 4, 4, 1},
                              {2018, 11, 7, 30},
                              {2018, 11, 8, 1},
                              {2018, 12, 6, 29},
                              {2018, 12, 7, 1},
                              // 2025 needs no correction: the new moon falls on 2025-04-28 at 03:31
                              // Beijing time, so the fourth month begins on the 28th.
                              {2025, 4, 27, 30},
                              {2025, 4, 28, 1},
                              {2025, 5, 26, 29},
                              {2025, 5, 27, 1},
                              // The ten dropped days have no lunar day.
                              {1582, 10, 5, -1},
                              {1582, 10, 14, -1}};
    // Both the engine and the reference module must give the same lunar day, so a change to either
    // shows up here.
    for (const DateCase &c : cases) {
        EXPECT_EQ(LunarDayOf(c.year, c.month, c.day), c.expected) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(reference::LunarDayOf(c.year, c.month, c.day), c.expected)
            << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(AstronomicalCore, SolarTermDateGivesTheCivilDayOfEachSlot)
{
    int month = 0, day = 0;
    // Slots run from 0 to 23; 24 and −1 below fail instead of wrapping.
    ASSERT_TRUE(SolarTermDate(2024, 2, month, day)); // 立春
    EXPECT_EQ(month, 2);
    EXPECT_EQ(day, 4);
    ASSERT_TRUE(SolarTermDate(2024, 23, month, day)); // 冬至
    EXPECT_EQ(month, 12);
    EXPECT_EQ(day, 21);
    EXPECT_FALSE(SolarTermDate(2024, 24, month, day));
    EXPECT_FALSE(SolarTermDate(2024, -1, month, day));
    // SolarTermDayOfYear is indexed one above the slot: index 3 is slot 2, 立春. Worked: 31 January
    // days + 4 = 35.
    EXPECT_EQ(std::floor(SolarTermDayOfYear(2024, 3)), 35.0); // 4 February is day 35
}

struct TermCorrection
{
    int year;
    const char *name;
    int month, day;
};

TEST(AstronomicalCore, CorrectedSolarTermsLandOnTheirTrueCivilDay)
{
    const TermCorrection cases[] = {
        {1923, "雨水", 2, 19}, {1979, "大寒", 1, 20}, {2016, "小暑", 7, 7},  {2020, "大雪", 12, 7},
        {2037, "秋分", 9, 23}, {2040, "寒露", 10, 8}, {2042, "大暑", 7, 23}, {2051, "春分", 3, 20},
        {2059, "雨水", 2, 19}, {2083, "立春", 2, 3},  {2084, "春分", 3, 19}, {2085, "小寒", 1, 4},
        {2097, "立夏", 5, 5},
    };
    for (const TermCorrection &c : cases) {
        int slot = -1;
        // slot stays −1 when no slot's name matches, and the assert below then stops the case.
        for (int i = 0; i < 24; ++i)
            if (solarTermName(solarTermNameIndexOfSlot(i)) == c.name)
                slot = i;
        ASSERT_GE(slot, 0);
        int month = 0, day = 0;
        ASSERT_TRUE(SolarTermDate(c.year, slot, month, day)) << c.year << c.name;
        // Month and day compared at once, e.g. 2 and 19 become 219.
        EXPECT_EQ(month * 100 + day, c.month * 100 + c.day) << c.year << c.name;
        // The reference module must apply the same correction.
        ASSERT_TRUE(reference::SolarTermDate(c.year, slot, month, day));
        EXPECT_EQ(month * 100 + day, c.month * 100 + c.day) << c.year << c.name;
        // The bare series puts each of them on a neighbouring day.
        const int seriesDay = static_cast<int>(std::floor(SolarTermDayOfYear(c.year, slot + 1)));
        // A difference of exactly one day shows the corrected date differs from the raw series.
        EXPECT_EQ(std::abs(seriesDay - DayOfYear(c.year, c.month, c.day)), 1) << c.year << c.name;
        // The label lookup by civil date must also see the corrected day.
        EXPECT_EQ(SolarTermLabelOf({c.year, c.month, c.day}), c.name) << c.year << c.name;
    }
}

TEST(AstronomicalCore, TermsOfJulianYearsNeverFallOnDayZero)
{
    // In Julian years the terms drift toward month ends; a term late on a
    // month's last day stays on that day.
    for (int year = 1; year < 1583; ++year) {
        // Every slot of every year up to 1582; a false return is skipped, but any date given must
        // lie within its month.
        for (int slot = 0; slot < 24; ++slot) {
            int month = 0, day = 0;
            if (SolarTermDate(year, slot, month, day)) {
                ASSERT_GE(day, 1) << year << " slot " << slot;
                ASSERT_LE(day, MonthLength(year, month)) << year << " slot " << slot;
                // The month/day form and the day-of-year form of the same term must agree.
                ASSERT_EQ(DayOfYear(year, month, day), solarTermDay(year, slot));
            }
        }
    }
}

} // namespace
