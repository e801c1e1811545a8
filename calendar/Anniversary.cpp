/*
 * Finds the days that solar, lunar and one-off anniversaries fall on, and words their rule and age
 * in Chinese. Lunar dates go through monthsOf, a lazily built per-lunar-year table of month start
 * serials, which lunarToCivil indexes by month and leap flag. nextOccurrence tries the lunar or
 * civil year of its start day and then the year after. occurrencesBetween calls nextOccurrence
 * again from the day after each hit. The year table is the only shared state, and call_once builds
 * each year once.
 */
#include "calendar/Anniversary.h"

#include "calendar/LunarDate.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace qelvio::calendar {

namespace {

// The engine reads dates before 1582-10-15 as Julian while the serials here step in
// the proleptic Gregorian calendar; lunar repeats start after the switch.
constexpr int kFirstRepeatYear = 1583;

// The civil serials of the months of one lunar year in order (a leap month after
// its ordinary month) and of the next 正月初一: worked out once per year with 13
// probes of the engine, since the next occurrences of many anniversaries ask the
// same two years again and again.
struct LunarYearMonths
{
    // known stays false when the year's 正月初一 cannot be found. starts holds count + 1 serials, the
    // last being the next year's 正月初一, so every month's length is the gap between neighbours.
    bool known = false;
    int leapMonth = 0;
    int count = 0;
    std::array<int, 14> starts{};
    // False for a month whose length the engine cannot say (the last ones of 2100).
    std::array<bool, 13> lengthKnown{};
};

const LunarYearMonths &monthsOf(int lunarYear)
{
    // Indexed directly by lunar year, so callers must keep the year in 0..kLastLunarYear, as
    // lunarToCivil does.
    static std::array<LunarYearMonths, kLastLunarYear + 1> years;
    static std::array<std::once_flag, kLastLunarYear + 1> built;
    std::call_once(built[size_t(lunarYear)], [lunarYear] {
        LunarYearMonths &months = years[size_t(lunarYear)];
        CivilDate newYear;
        // Returning here still completes the call_once, so a year without a new year date is never
        // probed again and stays unknown.
        if (!LunarNewYearDate(lunarYear, newYear))
            return;
        months.leapMonth = LeapMonthOf(lunarYear);
        months.count = months.leapMonth ? 13 : 12;
        months.starts[0] = gregorianSerial(newYear);
        for (int i = 0; i < months.count; ++i) {
            LunarDate probe;
            // Probes the 30th day of month i. If the engine reads it as lunar day 30, the month
            // has 30 days; otherwise that day already opens the next month and the month has 29.
            // For example, a month starting at serial S whose S + 29 reads day 30 makes the next
            // start S + 30.
            const CivilDate day30 = gregorianDateOfSerial(months.starts[size_t(i)] + 29);
            const bool read = GregorianToLunar(day30.year, day30.month, day30.day, probe);
            months.lengthKnown[size_t(i)] = read;
            // An unreadable probe counts as 29 days, and lengthKnown records that the length was
            // guessed.
            months.starts[size_t(i) + 1] = months.starts[size_t(i)] + (read && probe.day == 30 ? 30 : 29);
        }
        months.known = true;
    });
    return years[size_t(lunarYear)];
}

int lunarYearOf(const CivilDate &date)
{
    LunarDate lunar;
    // A year of 0 signals that the engine could not read the date, and the callers treat it as
    // failure.
    if (!GregorianToLunar(date.year, date.month, date.day, lunar))
        return 0;
    return lunar.year;
}

bool isLeapYear(int year)
{
    return gregorianMonthLength(year, 2) == 29;
}

std::string number(int value)
{
    return std::to_string(value);
}

} // namespace

bool setLunarFromDate(Anniversary &anniversary)
{
    const CivilDate &date = anniversary.date;
    LunarDate lunar;
    // A lunar day below 1 is also treated as no lunar date.
    if (!GregorianToLunar(date.year, date.month, date.day, lunar) || lunar.day < 1)
        return false;
    anniversary.lunarMonth = lunar.month;
    anniversary.lunarDay = lunar.day;
    anniversary.lunarLeap = lunar.isLeap;
    return true;
}

bool lunarToCivil(int lunarYear, int month, int day, bool leap, CivilDate &result)
{
    if (lunarYear < kFirstRepeatYear || lunarYear > kLastLunarYear || month < 1 || month > 12 || day < 1 ||
        day > 30)
        return false;
    const LunarYearMonths &months = monthsOf(lunarYear);
    if (!months.known)
        return false;
    // The leap flag only counts in a year whose leap month is this month; in any other year the
    // ordinary month of that number is used.
    const bool inLeap = leap && months.leapMonth == month;
    // With leap month 4, ordinary 四月 has index 3, 闰四月 index 4 and 五月 index 5. In a year without a
    // leap month the index is just month - 1.
    const int index = month - 1 + (months.leapMonth && (month > months.leapMonth || inLeap) ? 1 : 0);
    const int start = months.starts[size_t(index)];
    const int length = months.starts[size_t(index) + 1] - start;
    // A day past a known month length is clamped to the last day (day 30 of a 29-day month gives
    // day 29). Past a guessed length it fails.
    if (day > length && !months.lengthKnown[size_t(index)])
        return false;
    result = gregorianDateOfSerial(start + std::min(day, length) - 1);
    return result.year <= kLastLunarYear;
}

CivilDate solarOccurrence(const Anniversary &anniversary, int year)
{
    const CivilDate &date = anniversary.date;
    if (date.month == 2 && date.day == 29 && !isLeapYear(year))
        return {year, 2, 28};
    return {year, date.month, date.day};
}

bool nextOccurrence(const Anniversary &anniversary, const CivilDate &from, CivilDate &result)
{
    // Starting from the later of from and date keeps every result on or after the first
    // occurrence.
    const CivilDate start = std::max(from, anniversary.date);
    switch (anniversary.repeat) {
    case Repeat::Once:
        // The result is set even when false is returned for a day already past.
        result = anniversary.date;
        return anniversary.date >= from;
    case Repeat::Solar:
        // If this year's day falls before start, next year's comes after it. For 10 March starting
        // from 2024-05-01, 2024-03-10 is too early and 2025-03-10 is returned.
        for (int year = start.year; year <= start.year + 1; ++year) {
            const CivilDate day = solarOccurrence(anniversary, year);
            if (day >= start && isValidGregorianDate(day.year, day.month, day.day)) {
                result = day;
                return true;
            }
        }
        return false;
    case Repeat::Lunar: {
        const int lunarYear = lunarYearOf(start);
        if (lunarYear == 0)
            return false;
        // The following lunar year covers a day already past in the lunar year that start falls
        // in.
        for (int year = lunarYear; year <= lunarYear + 1; ++year) {
            CivilDate day;
            if (lunarToCivil(year, anniversary.lunarMonth, anniversary.lunarDay, anniversary.lunarLeap,
                             day) &&
                day >= start) {
                result = day;
                return true;
            }
        }
        return false;
    }
    }
    return false;
}

std::vector<CivilDate> occurrencesBetween(const Anniversary &anniversary, const CivilDate &first,
                                          const CivilDate &last)
{
    std::vector<CivilDate> days;
    CivilDate from = first;
    CivilDate day;
    while (from <= last && nextOccurrence(anniversary, from, day) && day <= last) {
        days.push_back(day);
        // Searching again from the day after each hit moves past it. For a one-off, the next call
        // fails because date is now before from.
        from = addGregorianDays(day, 1);
    }
    return days;
}

int yearsSince(const Anniversary &anniversary, const CivilDate &day)
{
    switch (anniversary.repeat) {
    case Repeat::Once:
        return -1;
    case Repeat::Solar:
        return day.year - anniversary.date.year;
    case Repeat::Lunar: {
        const int now = lunarYearOf(day);
        const int then = lunarYearOf(anniversary.date);
        // Either year unreadable gives -1.
        return now && then ? now - then : -1;
    }
    }
    return -1;
}

std::string ruleText(const Anniversary &anniversary)
{
    const CivilDate &date = anniversary.date;
    switch (anniversary.repeat) {
    case Repeat::Lunar:
        return "每年农历" + LunarMonthText(anniversary.lunarMonth, anniversary.lunarLeap) +
               (anniversary.lunarLeap ? "月" : "") + LunarDayText(anniversary.lunarDay);
    case Repeat::Solar:
        return "每年公历" + number(date.month) + "月" + number(date.day) + "日";
    case Repeat::Once:
        return number(date.year) + "年" + number(date.month) + "月" + number(date.day) + "日（一次）";
    }
    return {};
}

std::string ageText(const Anniversary &anniversary, const CivilDate &occurrence)
{
    const int years = yearsSince(anniversary, occurrence);
    // No age for a one-off (-1), for the first day itself (0), or for an unreadable lunar year.
    if (years <= 0)
        return {};
    const std::string &title = anniversary.title;
    // A plain byte search in the UTF-8 title: 生日 or 诞辰 gives, for example, "30岁", and any other
    // title gives "30周年".
    const bool birthday = title.find("生日") != std::string::npos || title.find("诞辰") != std::string::npos;
    return number(years) + (birthday ? "岁" : "周年");
}

} // namespace qelvio::calendar
