// Per-year tables of the calendar engine. Everything that depends only on the
// civil year (new-moon days, lunar month of each day, solar-term days, the date of
// 正月初一) is computed once per year on first use and then read without locks.
// Internal to the calendar library; the public functions consult it.
#pragma once

#include "calendar/CivilDate.h"

#include <cstdint>

namespace qelvio::calendar::detail {

// Years with tables. 2101 is included because the new-year search of 2100 probes
// dates of 2101.
inline constexpr int kFirstTableYear = 1;
inline constexpr int kLastTableYear = 2101;

struct YearTable
{
    // Indexed by the engine's day of year 1..366; index 0 unused.
    std::int8_t lunarDay[367];
    std::int8_t signedMonth[367];
    // Corrected day of year of each term slot (0 = 小寒 .. 23 = 冬至).
    std::int16_t termDay[24];
};

struct NewYearEntry
{
    bool found;
    CivilDate date;
};

// Table of a civil year, or nullptr outside kFirstTableYear..kLastTableYear.
const YearTable *cachedYear(int year);

// 正月初一 of a lunar year, or nullptr outside 1..2100.
const NewYearEntry *cachedNewYear(int lunarYear);

} // namespace qelvio::calendar::detail
