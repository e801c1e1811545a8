// The one line of lunar information a calendar cell shows under the day number,
// with what kind of text it is (the calendar control colours each kind).
#pragma once

#include <string>

namespace qelvio::calendar {

enum class LunarLineKind {
    LunarDay,          // "初二" .. "三十" (empty for a day without lunar day)
    MonthStart,        // the lunar month text on 初一: "正月", "闰四"
    GregorianFestival, // "国庆节"
    SolarTerm,         // "清明"
    LunarFestival,     // "春节", "除夕"
};

struct LunarLine
{
    std::string text;
    LunarLineKind kind = LunarLineKind::LunarDay;
};

} // namespace qelvio::calendar
