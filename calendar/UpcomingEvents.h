// Look-ahead helpers for "what comes next" displays such as the side panel:
// the next festival and the next solar term on or after a date, with the number
// of days to go. Pure and thread-safe.
#pragma once

#include "calendar/CivilDate.h"

#include <string>

namespace qelvio::calendar {

struct UpcomingEvent
{
    CivilDate date;     // the day of the event
    std::string name;   // "中秋节", "立冬"; a day with two festivals: "中秋节、国庆节"
    int daysAhead = -1; // 0 = on `from` itself; -1 = nothing found
    bool Found() const { return daysAhead >= 0; }
};

// The first day on or after `from` (a host date, stepped in the proleptic
// Gregorian calendar) that has a Gregorian or lunar festival, looking at most
// `maxDays` days ahead and not beyond 2100. The lunar festival comes first in the
// name when a day has both.
UpcomingEvent nextFestival(const CivilDate &from, int maxDays = 400);

// The first day on or after `from` on which a solar term falls, within `maxDays`.
UpcomingEvent nextSolarTerm(const CivilDate &from, int maxDays = 400);

// A run of official days off (休): a holiday as people take it, weekends inside it included.
// Days off of two holidays that touch (中秋节 and 国庆节 in 2023) are one run with both names.
struct HolidayPeriod
{
    CivilDate first;
    CivilDate last;
    int days = 0;
    std::string name;   // "春节", "中秋节、国庆节" (UTF-8)
    int daysAhead = -1; // from `from` to `first`; -1 = none found
    bool Found() const { return daysAhead >= 0; }
    // When none is found: the first year whose arrangements are not announced, if the search
    // reached it (the caller says "2027年放假安排尚未收录" instead of guessing); else 0.
    int unannouncedYear = 0;
};

// The first run of days off that begins on or after `from` (a run already under way on `from`
// is not "next"), within `maxDays`.
HolidayPeriod nextHolidayPeriod(const CivilDate &from, int maxDays = 400);

} // namespace qelvio::calendar
