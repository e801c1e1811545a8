// Properties over whole ranges of days: the shape of every lunar month and year
// from 1901 to 2100, the lunar festivals of each year, and agreement of the
// per-year tables with the formulas on every day of several centuries.
#include "calendar/AstronomicalCore.h"
#include "calendar/ChnCal.h"
#include "calendar/Festivals.h"
#include "calendar/LunarDate.h"
#include "calendar/Sexagenary.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace qelvio::calendar;

namespace {

// Walks every day of 1901 to 2100 once. It checks that lunar days run from 1 to 30 and rise by one
// within a month, that each completed month lasts 29 or 30 days, and that 春节 lies only in month 1.
// Along the way it counts the 春节 and 除夕 days of each lunar year.
TEST(WholeRange, EveryLunarMonthOf1901To2100HasTwentyNineOrThirtyDays)
{
    TChnCal info;
    std::map<int, int> newYearDays, newYearEves;
    // Zero until the first day is read, so that day skips the rise-by-one check.
    int previousDay = 0;
    int monthLength = 0;
    // The month already running on 1901-01-01 began before the range, so lengths are checked only
    // from the second day 1 onward.
    bool firstMonthSeen = false;
    for (CivilDate date{1901, 1, 1}; date.year <= 2100; date = addGregorianDays(date, 1)) {
        ASSERT_TRUE(info.ComputeDayInfo(date));
        ASSERT_TRUE(info.HasLunarDate());
        const int day = info.LunarDay;
        ASSERT_GE(day, 1);
        ASSERT_LE(day, 30);
        // On a day 1, monthLength still holds the length of the month just ended, before it
        // restarts at 1.
        if (day == 1) {
            if (firstMonthSeen) {
                ASSERT_TRUE(monthLength == 29 || monthLength == 30)
                    << "month ending " << date.year << "-" << date.month << "-" << date.day << ": "
                    << monthLength;
            }
            firstMonthSeen = true;
            monthLength = 1;
        } else {
            if (previousDay != 0) {
                ASSERT_EQ(day, previousDay + 1) << date.year << "-" << date.month << "-" << date.day;
            }
            ++monthLength;
        }
        previousDay = day;
        if (info.CnHoliday == "春节") {
            ++newYearDays[info.LunarYear];
            ASSERT_EQ(info.LunarMonth, 1);
        }
        // 除夕 is counted under the lunar year it ends.
        if (info.CnHoliday == "除夕")
            ++newYearEves[info.LunarYear];
    }
    // Lunar years 1901..2099 lie wholly inside the range (2100's eve is in 2101).
    for (int year = 1901; year <= 2099; ++year) {
        EXPECT_EQ(newYearDays[year], 1) << year;
        EXPECT_EQ(newYearEves[year], 1) << year;
    }
    // Lunar year 2100 has only its new year inside the range, and lunar year 1900 only its eve,
    // which falls in early 1901.
    EXPECT_EQ(newYearDays[2100], 1);
    EXPECT_EQ(newYearEves[1900], 1);
}

// Counts each festival name per lunar year. It also collects any day, other than 除夕, that carries
// a festival while lying in a leap month.
TEST(WholeRange, LunarFestivalsFallOnceAYearAndNeverInALeapMonth)
{
    TChnCal info;
    // Lunar year -> festival -> days, and the festivals found on leap-month days.
    std::map<int, std::map<std::string, int>> festivalDays;
    std::vector<std::string> leapMonthFestivals;
    for (CivilDate date{1901, 1, 1}; date.year <= 2100; date = addGregorianDays(date, 1)) {
        ASSERT_TRUE(info.ComputeDayInfo(date));
        if (info.CnHoliday.empty())
            continue;
        ++festivalDays[info.LunarYear][info.CnHoliday];
        if (info.IsLeap && info.CnHoliday != "除夕")
            leapMonthFestivals.push_back(std::to_string(date.year) + "-" + std::to_string(date.month) + "-" +
                                         std::to_string(date.day) + " " + info.CnHoliday);
    }
    // Comparing with an empty vector makes a single failure print every offending day.
    EXPECT_EQ(leapMonthFestivals, std::vector<std::string>{});
    // Lunar years 1901..2099 lie wholly inside the range, and each has all 14.
    for (int year = 1901; year <= 2099; ++year) {
        const std::map<std::string, int> &days = festivalDays[year];
        // Fourteen distinct names per year, each counted once, means no festival is missing or
        // repeated.
        EXPECT_EQ(days.size(), 14u) << year;
        for (const auto &[name, count] : days)
            EXPECT_EQ(count, 1) << year << " " << name;
    }
}

// Compares the table-backed operations with the formulas on every day of
// [firstYear, lastYear].
void ExpectTablesMatchFormulas(int firstYear, int lastYear)
{
    for (int year = firstYear; year <= lastYear; ++year) {
        CivilDate referenceNewYear, tableNewYear;
        const bool referenceFound = reference::LunarNewYearDate(year, referenceNewYear);
        // Table and reference must first agree on whether a new year exists in this Gregorian
        // year; only then are the dates compared.
        ASSERT_EQ(LunarNewYearDate(year, tableNewYear), referenceFound) << year;
        if (referenceFound) {
            ASSERT_EQ(tableNewYear, referenceNewYear) << year;
        }
        for (int slot = 0; slot < 24; ++slot)
            ASSERT_EQ(solarTermDay(year, slot), reference::solarTermDay(year, slot)) << year << " " << slot;
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= MonthLength(year, month); ++day) {
                // reference::LunarMonthOf marks a leap month with a negative number. The expected
                // LunarDate below splits it into magnitude and leap flag, so −4 becomes month 4
                // with leap set.
                const int lunarDay = reference::LunarDayOf(year, month, day);
                const int lunarMonth = reference::LunarMonthOf(year, month, day);
                ASSERT_EQ(LunarDayOf(year, month, day), lunarDay) << year << "-" << month << "-" << day;
                ASSERT_EQ(LunarMonthOf(year, month, day), lunarMonth) << year << "-" << month << "-" << day;
                LunarDate fromTables;
                ASSERT_TRUE(GregorianToLunar(year, month, day, fromTables));
                // Days before this Gregorian year's lunar new year still belong to the previous
                // lunar year. With a new year on 2024-02-10, for example, 2024-02-09 expects lunar
                // year 2023. When no new year is found, the year is kept.
                const int expectedYear =
                    referenceFound && CivilDate{year, month, day} < referenceNewYear ? year - 1 : year;
                ASSERT_EQ(fromTables, (LunarDate{expectedYear, lunarMonth < 0 ? -lunarMonth : lunarMonth,
                                                 lunarDay, lunarMonth < 0}))
                    << year << "-" << month << "-" << day;
                // The year stem-branch and the solar-term label are compared on every day, not
                // only at their turning points.
                ASSERT_EQ(YearStemBranchOf(year, month, day), reference::YearStemBranchOf(year, month, day));
                ASSERT_EQ(SolarTermLabelOf({year, month, day}),
                          reference::SolarTermLabelOf({year, month, day}));
            }
        }
        // The whole reference conversion, search included, on a few days a year.
        for (const CivilDate date : {CivilDate{year, 1, 1}, CivilDate{year, 2, 1}, CivilDate{year, 2, 20},
                                     CivilDate{year, 12, 31}}) {
            LunarDate expected, actual;
            // Unlike the per-day field checks, these four days compare the two full conversions as
            // whole LunarDate values.
            ASSERT_TRUE(reference::GregorianToLunar(date.year, date.month, date.day, expected));
            ASSERT_TRUE(GregorianToLunar(date.year, date.month, date.day, actual));
            ASSERT_EQ(actual, expected) << date.year << "-" << date.month << "-" << date.day;
        }
    }
}

// Each century runs as its own test. An ASSERT failing inside the helper returns from it at the
// first bad day and still marks this test failed.
TEST(WholeRange, TablesMatchFormulasOnEveryDayOfTheFirstCentury)
{
    ExpectTablesMatchFormulas(1, 100);
}

TEST(WholeRange, TablesMatchFormulasOnEveryDayOfTheSixteenthCentury)
{
    ExpectTablesMatchFormulas(1501, 1600); // includes the calendar reform of 1582
}

TEST(WholeRange, TablesMatchFormulasOnEveryDayOfTheTwentyFirstCentury)
{
    ExpectTablesMatchFormulas(2001, 2100);
}

} // namespace
