#include "calendar/UpcomingEvents.h"

#include "calendar/Festivals.h"
#include "calendar/LunarDate.h"

namespace chncal {

namespace {

template <class NameOf> UpcomingEvent FindAhead(const CivilDate &from, int maxDays, NameOf nameOf)
{
    UpcomingEvent event;
    if (!isValidGregorianDate(from.year, from.month, from.day))
        return event;
    CivilDate date = from;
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

} // namespace chncal
