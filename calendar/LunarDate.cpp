/*
 * Converts Gregorian dates to lunar dates and names lunar months and days in Chinese. Each public
 * query first tries the per-year caches from cachedYear and cachedNewYear. When those have no
 * entry, it falls back to the reference versions, which derive the month from
 * reference::LunarDayOf through lunarMonthFromLunarDay. Throughout, a negative signed month marks
 * a leap month. Leap months for years 1..2100 come from a one-character-per-year table, and their
 * running count corrects the lunation arithmetic. A date's lunar year is its Gregorian year, less
 * one when the date falls before that year's lunar new year.
 */
#include "calendar/LunarDate.h"

#include "calendar/AstronomicalCore.h"
#include "calendar/EngineFormulas.h"
#include "calendar/EngineMath.h"
#include "calendar/YearTables.h"

#include <array>
#include <string_view>

namespace qelvio::calendar {

namespace {

// One character per year 1..2100: "0" no leap month, "1".."9" and "a".."c" the
// leap month 1..12.
constexpr std::string_view kLeapMonthTable = "080050010a008005001090050020a0060030c0080040010a00"
                                             "60030c0090050010a0070030b0080050010a0070030b008005"
                                             "001090070040c0080050020a0060030c0080040010a0060030"
                                             "c0090050010a0070030b008005001090070040c0080050020a"
                                             "0060030c0080040010a0060030c0090050010a0060030c0090"
                                             "050010a0070030b008005001090070040c0080050020a00600"
                                             "30c0080040010a0070030b0080050010a0070040c008005002"
                                             "0a0060030c0080040010a0070030c0090050010a0070030b00"
                                             "80050020a0060030c0080040010a0060030c0090050050020a"
                                             "0060030c0090050010b0070030c0090050010a0070040c0080"
                                             "040020a0060030c0080050020a0060030c0090050010a00700"
                                             "30b0080040020a0060040c0090050020b0070030c00a005001"
                                             "0a0070030b0090050020a0070030c0080040020a0060030c00"
                                             "90050010a0070030c0090050030b007005001090050020a007"
                                             "004001090060020c0070050c0090060030b0080040020a0060"
                                             "030b0080040010a0060030b0080050010a0050040c00800500"
                                             "10a0060030c0080050010b0070030c007005001090070030b0"
                                             "070040020a0060030c0080040020a0070030b0090050010a00"
                                             "60040c0080050020a0060040c0080050010b0070030c007005"
                                             "001090070030c0080050020a0070030c0090050020a0070030"
                                             "c0090050020a0060040c0090050020a0060040c0090050010b"
                                             "0070030c0080050030b007004001090060020c008004002090"
                                             "060020a008004001090050030b0080040020a0060040b00800"
                                             "40c00a0060020b007005001090060030b0070050020a006002"
                                             "0c008004002090070030c008005002090070040c0080040020"
                                             "a0060040b0090050010a0060030b0080050020a0060040c008"
                                             "0050010b00700300108005001090070030c0080050020a0070"
                                             "03001090050030a0070030b0090050020a0060040c00900500"
                                             "30b0070040c0090050010c0070040c0080060020b00700400a"
                                             "090060020b007003002090060020a005004001090050030b00"
                                             "7004001090050040c0080040c00a0060020c00700500109006"
                                             "0030b0070050020a0060020c008004002090060030b0080040"
                                             "02090060030b0080040020a0060040b0080040010b0060030b"
                                             "0070050010a006004002070050030800600400307005003070"
                                             "06004003070050030800600400307005004090060040030700"
                                             "500409006005002070050030a0060050030700500400206004"
                                             "00206005003002060040030700500409006004003070050040"
                                             "8007005003080050040a006005003070050040020600500308"
                                             "00500400206005002070050040020600500307006004002070"
                                             "050030800600400307005004080060040a0060050030800500"
                                             "40020700500409006004002060050030b00600500207005003"
                                             "08006004003070050040800600400307005004080060040020";

// This ties the table to exactly one character per year 1..2100, so the year - 1 indexing in
// LeapMonthOf and BuildLeapMonthCounts stays inside it.
static_assert(kLeapMonthTable.size() == 2100);

// '0'..'9' map to 0..9 and 'a'..'c' map to 10..12, so 'c' gives 12; any other character gives -1.
constexpr int LeapMonthOfCharacter(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'c')
        return c - 'a' + 10;
    return -1;
}

// Prefix counts of years with a leap month, built at compile time.
constexpr std::array<int, 2101> BuildLeapMonthCounts()
{
    // counts[y] is counts[0] plus the number of years 1..y whose character is not '0'. For
    // example, if years 1 to 3 held '0', '5', '0', the entries would be 311, 312, 312.
    std::array<int, 2101> counts{};
    // The same base value that LeapMonthCount returns for every year before 1.
    counts[0] = 311;
    for (int year = 1; year <= 2100; ++year)
        counts[year] = counts[year - 1] + (LeapMonthOfCharacter(kLeapMonthTable[year - 1]) != 0 ? 1 : 0);
    return counts;
}

constexpr std::array<int, 2101> kLeapMonthCounts = BuildLeapMonthCounts();

constexpr const char *kLunarMonthNames[] = {"正", "二", "三", "四", "五", "六",
                                            "七", "八", "九", "十", "冬", "腊"};
constexpr const char *kDigitNames[] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
constexpr const char *kTensPrefixes[] = {"初", "十", "廿"};

// Months the lunation count is shifted by, a history of calendar reforms
// condensed into year ranges.
int HistoricalMonthOffset(int year)
{
    // Each condition that holds adjusts the offset, so earlier years collect more terms. For
    // example, 2024 gives -3, 239 gives -2, 100 gives -3, 10 gives -2 and 5 gives -3.
    int offset = 0;
    if (year <= 240)
        offset += 1;
    if (year <= 237)
        offset -= 1;
    if (year < 24)
        offset += 1;
    if (year < 9)
        offset -= 1;
    if (year <= -255)
        offset += 1;
    if (year <= -256)
        offset += 2;
    if (year <= -722)
        offset += 1;
    return offset - 3;
}

// The comparison is CivilDate's own ordering.
bool IsBefore(int year, int month, int day, const CivilDate &date)
{
    return CivilDate{year, month, day} < date;
}

} // namespace

int LeapMonthOf(int year)
{
    // Years outside the table count as having no leap month.
    if (year < 1 || year > 2100)
        return 0;
    return LeapMonthOfCharacter(kLeapMonthTable[year - 1]);
}

int LeapMonthCount(int year)
{
    // The count is clamped at both ends: years before 1 get the base, and years after 2100 get the
    // total through 2100.
    if (year < 1)
        return 311;
    if (year > 2100)
        return kLeapMonthCounts[2100];
    return kLeapMonthCounts[year];
}

namespace detail {

int lunarMonthFromLunarDay(int year, int month, int day, int lunarDay)
{
    // -1 (no new moon) becomes 99, 1..30 stay.
    const int e = lunarDay - 100 * static_cast<int>(Floor(lunarDay / 100.0L));
    // Subtracting e steps back to the start of the current lunar month before dividing into
    // lunations.
    const long double lunations = (DayNumber(year, month, day) + 310443 - e) / 29.530588L;
    // The rounded lunation number is reduced by the leap months counted so far, so that leap
    // months do not advance the month name.
    int n = static_cast<int>(Round(lunations)) - LeapMonthCount(year);
    n += HistoricalMonthOffset(year);
    int v = Mod(n, 12) + 1;
    // A date of early January still in the leap month the previous lunar year
    // added in December.
    if (LeapMonthOf(year - 1) == v && month == 1 && day < e)
        return -v;
    const int leap = LeapMonthOf(year);
    if (leap == v) {
        // Outside January and February, or when the leap month is 12, the date lies in the leap
        // month itself and gets a negative result. Otherwise it belongs to the ordinary month
        // after it.
        if ((month != 1 && month != 2) || leap == 12)
            return -v;
        return v + 1;
    }
    // A leap month later than v, or any leap month in a year where the date's Gregorian month is
    // before v, shifts the month up by one. The Mod then wraps 13 back to 1.
    if (leap > v || (month < v && leap > 0))
        v = v + 1;
    return Mod(v - 1, 12) + 1;
}

int compareLunar(int yearA, int monthA, int dayA, bool leapA, int yearB, int monthB, int dayB, bool leapB)
{
    // The order is year, then month number, then leap flag, then day. A leap month sorts after the
    // ordinary month of the same number, whatever the days.
    if (yearA != yearB)
        return yearA < yearB ? -1 : 1;
    if (monthA != monthB)
        return monthA < monthB ? -1 : 1;
    if (leapA == leapB) {
        if (dayA == dayB)
            return 0;
        return dayA < dayB ? -1 : 1;
    }
    return leapA ? 1 : -1;
}

} // namespace detail

namespace reference {

int LunarMonthOf(int year, int month, int day)
{
    // Computes the lunar day first and passes it in, so the signed month always matches that day.
    return detail::lunarMonthFromLunarDay(year, month, day, reference::LunarDayOf(year, month, day));
}

bool LunarNewYearDate(int lunarYear, CivilDate &result)
{
    // searchNewYear receives a probe that gives the reference month and day for any date, and it
    // fills result only through that search.
    return detail::searchNewYear(
        lunarYear,
        [](int y, int m, int d) {
            return detail::ProbeResult{reference::LunarMonthOf(y, m, d), reference::LunarDayOf(y, m, d)};
        },
        result);
}

bool GregorianToLunar(int year, int month, int day, LunarDate &result)
{
    if (year < kFirstLunarYear || year > kLastLunarYear || !isEngineDate(year, month, day))
        return false;
    // The signed month is split into a positive month and the isLeap flag.
    const int signedMonth = reference::LunarMonthOf(year, month, day);
    result.day = reference::LunarDayOf(year, month, day);
    result.month = signedMonth < 0 ? -signedMonth : signedMonth;
    result.isLeap = signedMonth < 0;
    result.year = year;
    CivilDate newYear;
    // If no new year is found, the lunar year stays equal to the Gregorian year.
    if (reference::LunarNewYearDate(year, newYear) && IsBefore(year, month, day, newYear))
        result.year = year - 1;
    return true;
}

} // namespace reference

int LunarMonthOf(int year, int month, int day)
{
    // Cached tables are indexed by day of year. A date outside the engine range, or a year with no
    // cached table, takes the reference path.
    if (isEngineDate(year, month, day))
        if (const detail::YearTable *table = detail::cachedYear(year))
            return table->signedMonth[DayOfYear(year, month, day)];
    return reference::LunarMonthOf(year, month, day);
}

bool LunarNewYearDate(int lunarYear, CivilDate &result)
{
    // A cached entry is final even when it records that no new year was found. result is written
    // only when one was found.
    if (const detail::NewYearEntry *entry = detail::cachedNewYear(lunarYear)) {
        if (entry->found)
            result = entry->date;
        return entry->found;
    }
    return reference::LunarNewYearDate(lunarYear, result);
}

bool GregorianToLunar(int year, int month, int day, LunarDate &result)
{
    if (year < kFirstLunarYear || year > kLastLunarYear || !isEngineDate(year, month, day))
        return false;
    const detail::YearTable *table = detail::cachedYear(year);
    const detail::NewYearEntry *entry = detail::cachedNewYear(year);
    // The cache is used only when both the year table and the new-year entry exist. Otherwise the
    // whole conversion is redone by the reference path, so the two paths are never mixed.
    if (table == nullptr || entry == nullptr)
        return reference::GregorianToLunar(year, month, day, result);
    const int dayOfYear = DayOfYear(year, month, day);
    const int signedMonth = table->signedMonth[dayOfYear];
    result.day = table->lunarDay[dayOfYear];
    result.month = signedMonth < 0 ? -signedMonth : signedMonth;
    result.isLeap = signedMonth < 0;
    result.year = (entry->found && IsBefore(year, month, day, entry->date)) ? year - 1 : year;
    return true;
}

std::string LunarMonthText(int month, bool isLeap)
{
    if (month < 1 || month > 12)
        return {};
    // A leap month gets the "闰" prefix and no "月": (4, true) gives "闰四", while (4, false) gives
    // "四月" and 12 gives "腊月".
    if (isLeap)
        return std::string("闰") + kLunarMonthNames[month - 1];
    return std::string(kLunarMonthNames[month - 1]) + "月";
}

std::string LunarDayText(int day)
{
    if (day < 1 || day > 30)
        return {};
    // The prefix comes from day / 10 and the digit from day % 10, so 7 gives "初七", 15 gives "十五"
    // and 23 gives "廿三". The multiples of ten are handled separately because their digit name is
    // empty, and 30 / 10 would reach past the three prefixes.
    switch (day) {
    case 10:
        return "初十";
    case 20:
        return "二十";
    case 30:
        return "三十";
    default:
        return std::string(kTensPrefixes[day / 10]) + kDigitNames[day % 10];
    }
}

} // namespace qelvio::calendar
