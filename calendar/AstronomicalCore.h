// The arithmetic floor of the Chinese calendar engine: day numbers for civil
// dates, and the two astronomical series (new moons and the 24 solar terms) in
// Beijing time.
//
// Dates are plain numbers. Before 15 October 1582 they are read as Julian dates
// (the engine's own calendar reform); 1582-10-05..14 do not exist for the engine.
// A caller holding a proleptic Gregorian date (QDate) passes its year(), month()
// and day() unchanged, exactly as the calendar control does.
//
// All functions are pure and thread-safe. LunarDayOf and SolarTermDate answer from
// per-year tables built once on first use; the formulas behind them are kept in
// qelvio::calendar::reference, and the two always agree.
#pragma once

namespace qelvio::calendar {

// 1 = Julian (before 1582-10-05), 0 = one of the ten dropped days
// (1582-10-05..14), 2 = Gregorian (from 1582-10-15).
int CalendarKind(int year, int month, int day);

// Leap year of the engine's calendar: Gregorian rule from 1583, Julian rule before
// (so 1500 is a leap year and 1582 follows the Julian rule).
bool EngineLeapYear(int year);

// Days in the month by the engine's calendar; 0 for month 0 or month > 12.
int MonthLength(int year, int month);

// 1-based ordinal of the day within its year (engine calendar).
int DayOfYear(int year, int month, int day);

// Day number: 1 = 0001-01-01 proleptic Gregorian. Julian 1582-10-04 is 577735,
// Gregorian 1582-10-15 is 577736, 2000-01-01 is 730120, Julian 0001-01-01 is -1.
// The ten dropped days give 0.
int DayNumber(int year, int month, int day);

// Converts a day number back to a date; false for a negative day number. Only the
// new-year search relies on it. It is not an exact inverse of DayNumber for Julian
// dates near century years: the year is found with the Gregorian leap rule and
// the month with the engine's, which the new-year search was tuned against.
bool DateOfDayNumber(int dayNumber, int &year, int &month, int &day);

// True when 1 <= month <= 12 and 1 <= day <= MonthLength(year, month).
bool isEngineDate(int year, int month, int day);

// Lunar day 1..30 from the new-moon series, or -1 when no new moon fits the date
// (always -1 for the ten dropped days).
int LunarDayOf(int year, int month, int day);

// Fractional day of year of the instant of solar term j (1 = 小寒, 2 = 大寒,
// 3 = 立春 ... 24 = 冬至) of `year`, Beijing time. Its floor is the day of year of
// the term by the bare series; SolarTermDate applies the known corrections.
double SolarTermDayOfYear(int year, int termNumber);

// Civil month and day of term slot i (0 = 小寒 .. 23 = 冬至; the slot's name is
// SolarTermNames[(i + 22) % 24]). False for i outside 0..23, and when the term does
// not fall inside that civil year (this happens for 小寒 in Julian years, where
// the term falls in the December before).
bool SolarTermDate(int year, int slot, int &month, int &day);

// Day of year of term slot i with the corrections applied; 0 when slot is out of
// range. SolarTermDate and the 立春 boundary of the year's stem-branch use it.
int solarTermDay(int year, int slot);

namespace reference {

// The same operations computed from the formulas on every call, without the
// per-year tables. Slow; kept so tests can prove the tables change nothing.
int LunarDayOf(int year, int month, int day);
bool SolarTermDate(int year, int slot, int &month, int &day);
int solarTermDay(int year, int slot);

} // namespace reference

} // namespace qelvio::calendar
