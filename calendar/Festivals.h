// Texts describing a single day beyond its lunar date: Gregorian festivals
// ("劳动节", "母亲节"), lunar festivals ("春节", "中秋节", "除夕") and the name of a
// solar term falling on the day ("立春"). Pure and thread-safe.
#pragma once

#include "calendar/CivilDate.h"

#include <string>

namespace chncal {

// "立春" (0), "雨水", ... "冬至" (21), "小寒" (22), "大寒" (23); empty outside 0..23.
std::string solarTermName(int index);

// Name index (into solarTermName) of term slot i of SolarTermDate: (i + 22) % 24.
int solarTermNameIndexOfSlot(int slot);

// Gregorian festival of day `day` of the month of `date` (the day normally is
// date.day). Fixed dates plus 母亲节 (second Sunday of May), 父亲节 (third Sunday
// of June) and 感恩节 (fourth Thursday of November), weekdays taken from the
// host's proleptic Gregorian calendar. Empty when none.
std::string GregorianFestivalOf(int day, const CivilDate &date);

// Lunar festival of lunar month `lunarMonth` (a leap month counts as its number),
// lunar day `lunarDay`, on civil date `date`. "除夕" is the last day of month 12
// when the next host day is lunar 1-1 (and the day is not 1, 5, 7, 8, 9 or 15).
std::string LunarFestivalOf(int lunarMonth, int lunarDay, const CivilDate &date);

// Name of the solar term falling on `date` (with the known corrections), or empty.
std::string SolarTermLabelOf(const CivilDate &date);

// Name index 0..23 of the term on `date`, or -1.
int solarTermIndexOf(const CivilDate &date);

namespace reference {

// SolarTermLabelOf computed from the series on every call.
std::string SolarTermLabelOf(const CivilDate &date);

} // namespace reference

} // namespace chncal
