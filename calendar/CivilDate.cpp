#include "calendar/CivilDate.h"

namespace qelvio::calendar {

namespace {

bool IsGregorianLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysBeforeYear(int year)
{
    const int y = year - 1;
    return 365 * y + y / 4 - y / 100 + y / 400;
}

} // namespace

int gregorianMonthLength(int year, int month)
{
    static constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && IsGregorianLeapYear(year))
        return 29;
    return kLengths[month - 1];
}

bool isValidGregorianDate(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= gregorianMonthLength(year, month);
}

int gregorianSerial(const CivilDate &date)
{
    int serial = DaysBeforeYear(date.year);
    for (int m = 1; m < date.month; ++m)
        serial += gregorianMonthLength(date.year, m);
    return serial + date.day;
}

CivilDate gregorianDateOfSerial(int serial)
{
    // Start from an estimate and correct it; the estimate is never more than a
    // year off, so at most a couple of steps run.
    int year = static_cast<int>(static_cast<long long>(serial) * 400 / 146097) + 1;
    while (year > 1 && DaysBeforeYear(year) >= serial)
        --year;
    while (DaysBeforeYear(year + 1) < serial)
        ++year;
    int rest = serial - DaysBeforeYear(year);
    int month = 1;
    while (month < 12 && rest > gregorianMonthLength(year, month)) {
        rest -= gregorianMonthLength(year, month);
        ++month;
    }
    return {year, month, rest};
}

CivilDate addGregorianDays(const CivilDate &date, int days)
{
    // The common case, the next day, avoids the serial round trip.
    if (days == 1) {
        if (date.day < gregorianMonthLength(date.year, date.month))
            return {date.year, date.month, date.day + 1};
        if (date.month < 12)
            return {date.year, date.month + 1, 1};
        return {date.year + 1, 1, 1};
    }
    return gregorianDateOfSerial(gregorianSerial(date) + days);
}

int gregorianWeekday(const CivilDate &date)
{
    // Serial 1 (0001-01-01) is a Monday in the proleptic Gregorian calendar.
    const int serial = gregorianSerial(date);
    return ((serial % 7) + 7) % 7;
}

const char *weekdayName(int weekday)
{
    static constexpr const char *names[] = {"日", "一", "二", "三", "四", "五", "六"};
    return weekday >= 0 && weekday < 7 ? names[weekday] : "";
}

int firstCellOffset(int year, int month)
{
    return gregorianWeekday({year, month, 1});
}

} // namespace qelvio::calendar
