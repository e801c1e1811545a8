#include "calendar/AstronomicalCore.h"

#include "calendar/EngineFormulas.h"
#include "calendar/EngineMath.h"
#include "calendar/YearTables.h"

#include <cmath>

namespace qelvio::calendar {

namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr double kDegreesPerRadian = 57.29577951308232;

// Mean angle of the new-moon series at lunation k. Arguments arrive rounded to
// double and the result is stored as double; the sum itself runs in extended
// precision, the precision the series was fitted in.
double MeanAngle(double a, double b, double c, double rate, int k, double t)
{
    const long double tt = static_cast<long double>(t);
    const long double turns = Frac(static_cast<long double>(rate) * k);
    return static_cast<double>(turns * 2 * kPi + c - b * tt * tt - a * tt * tt * tt);
}

double ToDouble(long double x)
{
    return static_cast<double>(x);
}

// Instant of solar term j of `year` as a fractional day of year, Beijing time.
long double SolarTermInstant(int year, int termNumber)
{
    int a = year;
    if (a <= 0)
        a = a + 1;
    const long double la = a;
    const long double b = termNumber;
    const long double offset = la - 100;
    const long double A = la * (365.2423112L - 6.4e-14L * offset * offset - 3.047e-8L * offset) +
                          15.218427L * b + 1721050.71301L;
    const long double E = 0.0003L * la - 0.372781384L - 0.2617913325L * b;
    const long double C = (1.945L * std::sin(E) - 0.01206L * std::sin(2 * E)) * (1.048994L - 2.583e-5L * la);
    const long double D = -0.0018L * std::sin(2.313908653L * la - 0.439822951L - 3.0443L * b);
    return A + C + D - DayNumber(a, 1, 0) - 1721425;
}

// Solar terms whose series instant lands on the wrong civil day: the true instant
// lies on the other side of midnight, Beijing time. Each entry gives the civil
// date the term really falls on. The series errs by seconds to minutes, so only
// terms close to midnight need an entry, for instance
//   1923 雨水: 23:59:40 on 02-19, where the series says 00:04:19 on the 20th;
//   1979 大寒: 23:59:54 on 01-20, where the series says 00:00:09 on the 21st.
struct SolarTermCorrection
{
    int year;
    int slot; // 0 = 小寒 .. 23 = 冬至
    int month;
    int day;
};

constexpr SolarTermCorrection kSolarTermCorrections[] = {
    {1923, 3, 2, 19},  // 雨水
    {1979, 1, 1, 20},  // 大寒
    {2016, 12, 7, 7},  // 小暑
    {2020, 22, 12, 7}, // 大雪
    {2037, 17, 9, 23}, // 秋分
    {2040, 18, 10, 8}, // 寒露
    {2042, 13, 7, 23}, // 大暑
    {2051, 5, 3, 20},  // 春分
    {2059, 3, 2, 19},  // 雨水
    {2083, 2, 2, 3},   // 立春: 2083-02-03 already belongs to 癸卯
    {2084, 5, 3, 19},  // 春分
    {2085, 0, 1, 4},   // 小寒
    {2097, 8, 5, 5},   // 立夏
};

} // namespace

int CalendarKind(int year, int month, int day)
{
    if (year < 1582 || (year == 1582 && month < 10) || (year == 1582 && month == 10 && day <= 4))
        return 1;
    if (year == 1582 && month == 10 && day >= 5 && day <= 14)
        return 0;
    return 2;
}

bool EngineLeapYear(int year)
{
    if (CalendarKind(year, 1, 1) == 2)
        return Mod(year, 4) == 0 && (Mod(year, 100) != 0 || Mod(year, 400) == 0);
    if (year >= 0)
        return Mod(year, 4) == 0;
    return Mod(year - 3, 4) == 0;
}

int MonthLength(int year, int month)
{
    switch (month) {
    case 2:
        return EngineLeapYear(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return 31;
    default:
        return 0;
    }
}

int DayOfYear(int year, int month, int day)
{
    static constexpr int kDaysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    if (month >= 1 && month <= 12)
        return kDaysBefore[month - 1] + day + (month > 2 && EngineLeapYear(year) ? 1 : 0);
    int result = day;
    for (int i = 1; i <= month - 1 && i <= 12; ++i)
        result += MonthLength(year, i);
    return result;
}

int DayNumber(int year, int month, int day)
{
    const int y = year - 1;
    switch (CalendarKind(year, month, day)) {
    case 1:
        return DayOfYear(year, month, day) + 365 * y + Div(y, 4) - 2;
    case 2:
        return DayOfYear(year, month, day) + 365 * y + Div(y, 4) - Div(y, 100) + Div(y, 400);
    default:
        return 0;
    }
}

bool DateOfDayNumber(int dayNumber, int &year, int &month, int &day)
{
    if (dayNumber < 0)
        return false;
    int n = dayNumber;
    if (n <= 577735)
        n = n + Div(n, 146000) - Div(n, 36500) + 2;
    int y = 1;
    for (;;) {
        const bool gregorianLeap = Mod(y, 4) == 0 && (Mod(y, 100) != 0 || Mod(y, 400) == 0);
        const int length = gregorianLeap ? 366 : 365;
        if (n <= length)
            break;
        n -= length;
        ++y;
    }
    int m = 1;
    while (m < 12 && MonthLength(y, m) < n) {
        n -= MonthLength(y, m);
        ++m;
    }
    year = y;
    month = m;
    day = n;
    return true;
}

bool isEngineDate(int year, int month, int day)
{
    return month >= 1 && month <= 12 && day >= 1 && day <= MonthLength(year, month);
}

double SolarTermDayOfYear(int year, int termNumber)
{
    return ToDouble(SolarTermInstant(year, termNumber));
}

namespace detail {

NewMoonFloors newMoonDayFloors(int year)
{
    const double t = ToDouble((year - 1899.5L) / 100);
    const int k = static_cast<int>(Floor((year - 1900) * 12.3685L));
    const double R = kDegreesPerRadian;
    const double f = MeanAngle(1.55e-7, 0.0002172, 0.75933, 0, k, t);
    const double M0 = MeanAngle(ToDouble(3.47e-6L / R), ToDouble(3.33e-5L / R), ToDouble(359.2242L / R),
                                0.08084821133, k, t);
    const double Mm0 = MeanAngle(ToDouble(-1.236e-5L / R), ToDouble(-0.0107306L / R), ToDouble(306.0253L / R),
                                 0.07171366128, k, t);
    const double F0 = MeanAngle(ToDouble(2.39e-6L / R), ToDouble(0.0016528L / R), ToDouble(21.2964L / R),
                                0.08519585128, k, t);
    const double s = ToDouble(0.1734L - 0.000393L * t);
    // 8/24: Beijing is 8 hours ahead of the series' time; 0.5 moves the count
    // from noon-based to midnight-based days.
    const double q = ToDouble(f + 0.53058868L * k - 0.000837L * t + 8.0L / 24 + 0.5L);
    const double base = 29.0 * k + 693595;
    NewMoonFloors floors{};
    // The series is also defined at half lunations (full moons), but only whole
    // lunations decide a lunar day, so only those are evaluated.
    for (int i = 0; i < 15; ++i) {
        const long double v = i - 1;
        const double M = ToDouble(M0 + 0.507984293L * v);
        const double Mm = ToDouble(Mm0 + 6.73377553L * v);
        const double F = ToDouble(F0 + 6.818486628L * v);
        const long double lM = M, lMm = Mm, lF = F;
        long double x = s * std::sin(lM);
        x = x + (q + 1.53058868L * v);
        x = x - 0.4068L * std::sin(lMm);
        x = x + 0.0021L * std::sin(2 * lM);
        x = x + 0.0161L * std::sin(2 * lMm);
        x = x + 0.0104L * std::sin(2 * lF);
        x = x - 0.0074L * std::sin(lM - lMm);
        x = x - 0.0051L * std::sin(lM + lMm);
        const double storedX = ToDouble(x);
        const double J = ToDouble(28 * v + base + storedX);
        floors[i] = static_cast<int>(std::floor(J));
    }
    return floors;
}

int lunarDayFromFloors(const NewMoonFloors &floors, int year, int month, int day)
{
    const int n = DayNumber(year, month, day);
    int result = -1;
    // A later lunation overwrites an earlier one: on the day one month ends after
    // 29 days and the next begins, the new month's day 1 wins.
    for (const int floorOfInstant : floors) {
        const int age = n - floorOfInstant;
        if (age >= 0 && age <= 29)
            result = age + 1;
    }
    // Fixed corrections. Each window is one lunar month whose first day the series
    // puts one day off the day the new moon actually falls on in Beijing time.
    const int monthDay = month * 100 + day;
    if (year == 1924 && monthDay >= 305 && monthDay <= 403) {
        result += 1;
        if (result > 30)
            result -= 30;
    }
    if (year == 2018 && monthDay >= 1107 && monthDay <= 1206) {
        result -= 1;
        if (result < 1)
            result += 30;
    }
    // No correction for 2025: the new moon of the fourth month falls on 2025-04-28
    // at 03:31 Beijing time, so 2025-04-27 is 三月三十 and 2025-04-28 is 四月初一,
    // which the uncorrected series already gives.
    return result;
}

int solarTermDayFromSeries(int year, int slot)
{
    if (slot < 0 || slot >= 24)
        return 0;
    for (const SolarTermCorrection &c : kSolarTermCorrections)
        if (c.year == year && c.slot == slot)
            return DayOfYear(year, c.month, c.day);
    // The floor sees the extended-precision instant, not a double rounded near
    // midnight.
    return static_cast<int>(Floor(SolarTermInstant(year, slot + 1)));
}

bool dateOfDayOfYear(int year, int dayOfYear, int &month, int &day)
{
    // Walks whole days: a term instant late on a month's last day belongs to that
    // day, not to "day 0" of the next month.
    if (dayOfYear < 1)
        return false;
    int rest = dayOfYear;
    for (int m = 1; m <= 12; ++m) {
        const int length = MonthLength(year, m);
        if (rest <= length) {
            month = m;
            day = rest;
            return true;
        }
        rest -= length;
    }
    return false;
}

} // namespace detail

namespace reference {

int LunarDayOf(int year, int month, int day)
{
    return detail::lunarDayFromFloors(detail::newMoonDayFloors(year), year, month, day);
}

int solarTermDay(int year, int slot)
{
    return detail::solarTermDayFromSeries(year, slot);
}

bool SolarTermDate(int year, int slot, int &month, int &day)
{
    if (slot < 0 || slot >= 24)
        return false;
    return detail::dateOfDayOfYear(year, solarTermDay(year, slot), month, day);
}

} // namespace reference

int LunarDayOf(int year, int month, int day)
{
    if (isEngineDate(year, month, day))
        if (const detail::YearTable *table = detail::cachedYear(year))
            return table->lunarDay[DayOfYear(year, month, day)];
    return reference::LunarDayOf(year, month, day);
}

int solarTermDay(int year, int slot)
{
    if (slot < 0 || slot >= 24)
        return 0;
    if (const detail::YearTable *table = detail::cachedYear(year))
        return table->termDay[slot];
    return reference::solarTermDay(year, slot);
}

bool SolarTermDate(int year, int slot, int &month, int &day)
{
    if (slot < 0 || slot >= 24)
        return false;
    return detail::dateOfDayOfYear(year, solarTermDay(year, slot), month, day);
}

} // namespace qelvio::calendar
