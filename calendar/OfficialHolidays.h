// The State Council's holiday arrangements (放假安排): the days off (休) of each public holiday
// and the weekend days that are working days instead (班, 调休), from the notices of 2002-2026.
// Shipped in the program as a table; a year without a notice is "not announced", and no day of
// it is marked. A later year's notice, or a corrected one, comes as a file the user imports
// (HolidayFile.h); its years are installed here and take the place of the shipped ones.
#pragma once

#include "calendar/CivilDate.h"

#include <string>
#include <string_view>
#include <vector>

namespace qelvio::calendar {

enum class Arrangement {
    None,    // an ordinary day (or one of a year not announced)
    DayOff,  // 休
    WorkDay, // 班: a Saturday or Sunday worked in exchange for a day off
};

struct ArrangedDay
{
    Arrangement kind = Arrangement::None;
    // The holiday the day belongs to ("春节" ...); empty for an ordinary day. UTF-8. Valid for
    // the whole run, whatever is installed later.
    const char *holiday = "";
};

// The arrangement of a day. A day listed by the notice of the following year (a 班 before
// 元旦) is marked like the others.
ArrangedDay officialArrangement(const CivilDate &date);

// Whether the arrangements of the year are known: 2002-2026 and the installed years.
bool isArrangementAnnounced(int year);
int firstAnnouncedYear();
int lastAnnouncedYear();

// "休", "班" or "" (UTF-8).
const char *arrangementMark(Arrangement kind);

// Whether a day is numbered as a day of rest: a day off, or a Saturday or Sunday that is not
// worked (`weekday` 0 = Sunday .. 6 = Saturday). A worked Sunday is a weekday, a Wednesday off
// a holiday: every calendar colours the day number by what the day is, not by its column.
constexpr bool isRestDay(int weekday, Arrangement kind)
{
    return kind == Arrangement::DayOff || ((weekday == 0 || weekday == 6) && kind != Arrangement::WorkDay);
}

// The year whose notice lists a day: its own, except a 元旦 day in December, which the
// notice of the following year lists (2001-12-29 班 belongs to 2002). Every notice since 2002
// keeps to this, so a file of days alone tells which years it covers.
int arrangementYear(const CivilDate &date, std::string_view holiday);

// One day of a notice as a file gives it.
struct NoticeDay
{
    CivilDate date;
    Arrangement kind = Arrangement::None;
    std::string holiday; // UTF-8
};

// The notices of whole years: every day of `years` (in the sense of arrangementYear) that
// `days` does not list is an ordinary day.
struct YearArrangements
{
    std::vector<int> years;      // ascending
    std::vector<NoticeDay> days; // ascending by date, each date once
};

// Puts `arrangements` in the place of the shipped ones for the years they cover, and in the
// place of whatever an earlier call installed. Safe while other threads look days up: they
// see the old arrangements or the new ones, never a mixture.
void installArrangements(const YearArrangements &arrangements);
// Back to the shipped arrangements alone.
void removeInstalledArrangements();
// Changes with every installation or removal, so that what was worked out from the
// arrangements (a month's marks) can tell it is out of date.
int arrangementsGeneration();

} // namespace qelvio::calendar
