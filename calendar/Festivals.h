// Texts describing a single day beyond its lunar date: Gregorian festivals
// ("劳动节", "母亲节"), lunar festivals ("春节", "中秋节", "除夕") and the name of a
// solar term falling on the day ("立春"). Pure and thread-safe.
#pragma once

#include "calendar/CivilDate.h"
#include "calendar/LunarDate.h"

#include <string>

namespace qelvio::calendar {

// "立春" (0), "雨水", ... "冬至" (21), "小寒" (22), "大寒" (23); empty outside 0..23.
std::string solarTermName(int index);

// Name index (into solarTermName) of term slot i of SolarTermDate: (i + 22) % 24.
int solarTermNameIndexOfSlot(int slot);

// Gregorian festival of day `day` of the month of `date` (the day normally is
// date.day). Fixed dates plus 母亲节 (second Sunday of May), 父亲节 (third Sunday
// of June) and 感恩节 (fourth Thursday of November), weekdays taken from the
// host's proleptic Gregorian calendar. Empty when none.
std::string GregorianFestivalOf(int day, const CivilDate &date);

// Lunar festival of the lunar date `lunar` of civil date `date`: 春节, 元宵节, 龙抬头
// (2-2), 上巳节 (3-3), 端午节, 七夕节, 中元节 (7-15), 中秋节, 重阳节, 寒衣节 (10-1),
// 下元节 (10-15), 腊八节, 小年 (12-23) and 除夕. A leap month keeps none of them: the
// festival belongs to the ordinary month of its number. 除夕 is the exception, as it
// is the eve of the new year rather than a day of a month: the last day (29th or
// 30th) of month 12, leap or not, when the next host day is lunar 1-1.
std::string LunarFestivalOf(const LunarDate &lunar, const CivilDate &date);

// Name of the solar term falling on `date` (with the known corrections), or empty.
std::string SolarTermLabelOf(const CivilDate &date);

// Name index 0..23 of the term on `date`, or -1.
int solarTermIndexOf(const CivilDate &date);

namespace reference {

// SolarTermLabelOf computed from the series on every call.
std::string SolarTermLabelOf(const CivilDate &date);

} // namespace reference

} // namespace qelvio::calendar
