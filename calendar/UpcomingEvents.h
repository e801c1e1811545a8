// Look-ahead helpers for "what comes next" displays such as the side panel:
// the next festival and the next solar term on or after a date, with the number
// of days to go. Pure and thread-safe.
#pragma once

#include "calendar/CivilDate.h"

#include <string>

namespace chncal {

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

} // namespace chncal
