// Lunar (Chinese) dates: a civil date's lunar year, month, day and leap flag, the
// leap-month table, and the texts of lunar months and days ("闰四", "腊月", "初一").
//
// The lunar day comes from the new-moon series (AstronomicalCore.h); the month
// number from a count of lunations corrected by the built-in leap-month table; the
// lunar year from a search for the date of 正月初一. Supported civil years:
// 1..2100. Everything is pure and thread-safe; the results come from per-year
// tables built once on first use (qelvio::calendar::reference recomputes them).
#pragma once

#include "calendar/CivilDate.h"

#include <string>

namespace qelvio::calendar {

struct LunarDate
{
    int year = 0;  // lunar year: the civil year or one less
    int month = 0; // 1..12
    int day = 0;   // 1..30, or -1 when the new-moon series has no day (1582-10-05..14)
    bool isLeap = false;

    friend bool operator==(const LunarDate &, const LunarDate &) = default;
};

// First and last civil year with lunar dates.
inline constexpr int kFirstLunarYear = 1;
inline constexpr int kLastLunarYear = 2100;

// Leap month of a lunar year: 0 = none, 1..12 = that month is doubled.
// Year 0 gives 0; years outside 0..2100 give 0.
int LeapMonthOf(int year);

// 311 + the number of years 1..year that have a leap month: the number of leap
// months since the counting epoch (21 January of year -849) up to the end of
// `year`. Years before 1 give 311 and years after 2100 the value of 2100.
int LeapMonthCount(int year);

// Lunar month of a civil date: 1..12, negated for a leap month.
int LunarMonthOf(int year, int month, int day);

// Civil date of 正月初一 of lunar year `lunarYear`, found by the engine's bisection.
// False when the search finds no date (it happens in some years before 1500;
// the lunar year then equals the civil year for the whole civil year).
bool LunarNewYearDate(int lunarYear, CivilDate &result);

// Lunar date of a civil date (read as Julian before 1582-10-15). False for a year
// outside 1..2100 or numbers that form no date of the engine's calendar.
bool GregorianToLunar(int year, int month, int day, LunarDate &result);

// "闰" + month name for a leap month ("闰四", "闰冬"), otherwise month name + "月"
// ("正月", "冬月", "腊月"). Empty for a month outside 1..12.
std::string LunarMonthText(int month, bool isLeap);

// "初一".."初十", "十一".."十九", "二十", "廿一".."廿九", "三十"; empty outside 1..30.
std::string LunarDayText(int day);

namespace reference {

// Uncached versions computed from the formulas on every call (slow).
int LunarMonthOf(int year, int month, int day);
bool LunarNewYearDate(int lunarYear, CivilDate &result);
bool GregorianToLunar(int year, int month, int day, LunarDate &result);

} // namespace reference

} // namespace qelvio::calendar
