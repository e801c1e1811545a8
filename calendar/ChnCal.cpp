/*
 * Describes one civil date by filling TChnCal's public texts from the lunar conversion, the
 * stem-branch, era and festival helpers, and picks the one line shown under a day number. The
 * year, animal, era and month texts are rebuilt only when their input differs from the previous
 * successful call, using the m_ fields as that memory. A failed conversion returns before any
 * field is touched, so the fields always describe the last successful date.
 */
#include "calendar/ChnCal.h"

#include "calendar/EraTable.h"
#include "calendar/Festivals.h"
#include "calendar/LunarDate.h"
#include "calendar/Sexagenary.h"

namespace qelvio::calendar {

bool TChnCal::ComputeDayInfo(const CivilDate &date)
{
    return ComputeDayInfo(date.year, date.month, date.day);
}

bool TChnCal::ComputeDayInfo(int year, int month, int day)
{
    LunarDate lunar;
    if (!GregorianToLunar(year, month, day, lunar))
        return false;
    // Read before m_described is set at the end, so the first successful call builds every text
    // regardless of the remembered inputs.
    const bool reuse = m_described;
    Date = {year, month, day};
    LunarYear = lunar.year;
    LunarMonth = lunar.month;
    LunarDay = lunar.day;
    IsLeap = lunar.isLeap;

    // The stem-branch index already encodes the civil year and the side of 立春.
    const int ganZhiIndex = YearStemBranchOf(year, month, day);
    if (!reuse || ganZhiIndex != m_ganZhiIndex)
        YearGanZhi = SexagenaryName(ganZhiIndex);
    m_ganZhiIndex = ganZhiIndex;

    if (!reuse || lunar.year != m_animalLunarYear)
        Animal = AnimalName(AnimalIndex(lunar.year));
    m_animalLunarYear = lunar.year;

    if (!reuse || year != m_eraYear)
        Era = EraYearText(year);
    m_eraYear = year;

    // A leap month gets the negated number, so leap month 2 (key -2) and ordinary month 2 (key 2)
    // never share a cached month text.
    const int monthKey = lunar.isLeap ? -lunar.month : lunar.month;
    if (!reuse || monthKey != m_monthKey)
        CnMonth = LunarMonthText(lunar.month, lunar.isLeap);
    m_monthKey = monthKey;
    // The day text changes on nearly every call, so it is rebuilt each time without a cache check.
    CnDay = LunarDayText(lunar.day);

    Constellation = ConstellationName(ConstellationIndex(month, day));
    Holiday = GregorianFestivalOf(day, Date);
    CnHoliday = LunarFestivalOf(lunar, Date);
    SolarTerm = SolarTermLabelOf(Date);
    m_described = true;
    return true;
}

bool TChnCal::HasLunarDate() const
{
    return m_described && LunarDay >= 1;
}

// Later assignments win, so the priority runs lunar festival, then solar term, then Gregorian
// festival, then the day or month-start text.
LunarLine TChnCal::LunarLineText() const
{
    LunarLine line;
    if (CnDay != "初一") {
        line = {CnDay, LunarLineKind::LunarDay};
    } else {
        line = {CnMonth, LunarLineKind::MonthStart};
    }
    if (!Holiday.empty())
        line = {Holiday, LunarLineKind::GregorianFestival};
    if (!SolarTerm.empty())
        line = {SolarTerm, LunarLineKind::SolarTerm};
    if (!CnHoliday.empty())
        line = {CnHoliday, LunarLineKind::LunarFestival};
    return line;
}

} // namespace qelvio::calendar
