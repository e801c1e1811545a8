/*
 * Walks forward day by day from a date to find the next festival, the next solar term, or the next
 * run of official days off. FindAhead drives the first two with a callback that names a day, and
 * stops at the first name that is not empty. nextHolidayPeriod walks the days itself through
 * officialArrangement. It first skips a run already under way and stops at the first year whose
 * arrangements are not announced.
 */
#include "calendar/UpcomingEvents.h"

#include "calendar/Festivals.h"
#include "calendar/LunarDate.h"
#include "calendar/OfficialHolidays.h"

namespace qelvio::calendar {

namespace {

template <class NameOf> UpcomingEvent FindAhead(const CivilDate &from, int maxDays, NameOf nameOf)
{
    UpcomingEvent event;
    if (!isValidGregorianDate(from.year, from.month, from.day))
        return event;
    CivilDate date = from;
    // It checks ahead = 0..maxDays inclusive, so maxDays 0 looks at `from` alone and a negative
    // maxDays finds nothing. The walk also stops once the year passes 2100.
    for (int ahead = 0; ahead <= maxDays && date.year <= kLastLunarYear; ++ahead) {
        std::string name = nameOf(date);
        if (!name.empty()) {
            event.date = date;
            event.name = std::move(name);
            event.daysAhead = ahead;
            return event;
        }
        date = addGregorianDays(date, 1);
    }
    return event;
}

} // namespace

UpcomingEvent nextFestival(const CivilDate &from, int maxDays)
{
    return FindAhead(from, maxDays, [](const CivilDate &date) {
        std::string name;
        LunarDate lunar;
        // When GregorianToLunar fails, the lunar part stays empty and only a Gregorian festival
        // can name the day.
        if (GregorianToLunar(date.year, date.month, date.day, lunar))
            name = LunarFestivalOf(lunar, date);
        const std::string gregorian = GregorianFestivalOf(date.day, date);
        if (!gregorian.empty())
            name = name.empty() ? gregorian : name + "、" + gregorian;
        return name;
    });
}

UpcomingEvent nextSolarTerm(const CivilDate &from, int maxDays)
{
    return FindAhead(from, maxDays, [](const CivilDate &date) { return SolarTermLabelOf(date); });
}

HolidayPeriod nextHolidayPeriod(const CivilDate &from, int maxDays)
{
    HolidayPeriod period;
    if (!isValidGregorianDate(from.year, from.month, from.day))
        return period;
    const auto isDayOff = [](const CivilDate &date) {
        return officialArrangement(date).kind == Arrangement::DayOff;
    };
    CivilDate date = from;
    int ahead = 0;
    // A run that began before `from` is the one being taken, not the next.
    if (isDayOff(addGregorianDays(from, -1))) {
        // This walks past the rest of that run and counts its days in `ahead`. If the run outlasts
        // maxDays, the search loop below never runs and nothing is found.
        while (ahead <= maxDays && isDayOff(date)) {
            date = addGregorianDays(date, 1);
            ++ahead;
        }
    }
    for (; ahead <= maxDays; ++ahead, date = addGregorianDays(date, 1)) {
        // The search ends at the first unannounced year, since no day of that year can be marked
        // 休.
        if (!isArrangementAnnounced(date.year)) {
            // Before the first announced year there is simply nothing to count down to.
            if (date.year > firstAnnouncedYear())
                period.unannouncedYear = date.year;
            return period;
        }
        if (!isDayOff(date))
            continue;
        period.first = date;
        period.daysAhead = ahead;
        for (;;) {
            const char *holiday = officialArrangement(date).holiday;
            // A holiday already in the name is not added again, so a seven-day 春节 run reads "春节"
            // once; a different adjoining holiday is joined with "、".
            if (period.name.find(holiday) == std::string::npos)
                period.name += (period.name.empty() ? "" : "、") + std::string(holiday);
            period.last = date;
            ++period.days;
            date = addGregorianDays(date, 1);
            // The run is followed to its end even past maxDays or into an unannounced year.
            if (!isDayOff(date))
                return period;
        }
    }
    return period;
}

} // namespace qelvio::calendar
