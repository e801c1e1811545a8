// A civil date as plain year/month/day numbers, plus the few operations of the
// host's date type (the proleptic Gregorian calendar that QDate also uses) that the
// engine needs: validity, weekday and stepping by days. The engine itself reads
// the same numbers as a Julian date before 15 October 1582; see AstronomicalCore.h.
#pragma once

// Qt's moc reads this header through the widgets that show dates, and it cannot parse
// the C++20 library headers <compare> pulls in; it needs nothing from them.
#ifndef Q_MOC_RUN
#include <compare>
#endif

namespace qelvio::calendar {

struct CivilDate
{
    int year = 0;
    int month = 0;
    int day = 0;

    friend auto operator<=>(const CivilDate &, const CivilDate &) = default;
};

// True when the numbers form a date of the proleptic Gregorian calendar
// (year 1..9999, the range of the host's date type).
bool isValidGregorianDate(int year, int month, int day);

// Days in a month of the proleptic Gregorian calendar; 0 for a month outside 1..12.
int gregorianMonthLength(int year, int month);

// Serial day number in the proleptic Gregorian calendar, 1 = 0001-01-01.
// Consecutive host dates have consecutive serials.
int gregorianSerial(const CivilDate &date);

// Inverse of gregorianSerial for serials >= 1.
CivilDate gregorianDateOfSerial(int serial);

// The host date `days` days after (or before, when negative) `date`.
CivilDate addGregorianDays(const CivilDate &date, int days);

// Weekday of a host date: 0 = Sunday .. 6 = Saturday.
int gregorianWeekday(const CivilDate &date);

// The one-character Chinese name of a weekday, 0 = Sunday .. 6 = Saturday, in UTF-8:
// "日", "一" .. "六" (星期 + the name is the long form). Empty outside 0..6.
const char *weekdayName(int weekday);

// The place of the 1st of a month in a month grid whose weeks start on Sunday, 0..6:
// the number of cells of the month before that come first. Every month grid of the
// program (the desk page, the navigator, the wallpaper, qelvio-cal) starts this way.
int firstCellOffset(int year, int month);

} // namespace qelvio::calendar
