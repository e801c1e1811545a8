// Building blocks of the engine's formulas, shared by the per-year tables and by
// the uncached reference functions so both run the very same arithmetic.
// Internal to the calendar library.
#pragma once

#include "calendar/CivilDate.h"

#include <array>

namespace qelvio::calendar::detail {

// Floor of the instant (day number, Beijing time) of lunations k-1 .. k+13, where k
// is the lunation count near the start of `year`.
using NewMoonFloors = std::array<int, 15>;
NewMoonFloors newMoonDayFloors(int year);

// Lunar day of a date from its year's new-moon floors, with the fixed corrections.
int lunarDayFromFloors(const NewMoonFloors &floors, int year, int month, int day);

// Signed lunar month (negative = leap month) of a date whose lunar day is known.
int lunarMonthFromLunarDay(int year, int month, int day, int lunarDay);

// Term slot 0..23 -> corrected day of year.
int solarTermDayFromSeries(int year, int slot);

// Month and day of a day of year; false when it lies outside the year.
bool dateOfDayOfYear(int year, int dayOfYear, int &month, int &day);

// Signed lunar month and lunar day of a probe date of the new-year search.
struct ProbeResult
{
    int signedMonth;
    int lunarDay;
};

// Bisection for 正月初一 of lunar year `lunarYear`. `probe(y, m, d)` gives the
// probe's lunar month and day. Returns false when no probe hits the new year.
template <class Probe> bool searchNewYear(int lunarYear, Probe probe, CivilDate &result);

int compareLunar(int yearA, int monthA, int dayA, bool leapA, int yearB, int monthB, int dayB, bool leapB);

} // namespace qelvio::calendar::detail

#include "calendar/AstronomicalCore.h"
#include "calendar/EngineMath.h"

namespace qelvio::calendar::detail {

template <class Probe> bool searchNewYear(int lunarYear, Probe probe, CivilDate &result)
{
    int low = DayNumber(lunarYear, 1, 1);
    int high = DayNumber(lunarYear + 1, 12, 31);
    bool near = false;
    enum class Move { None, Up, Down } lastMove = Move::None;
    int trackedYear = lunarYear;
    int previousMonth = 0;
    // A pair of neighbouring day numbers that straddles the new year without
    // hitting it makes the search probe the same day again and again; the probe
    // limit ends that.
    for (int probes = 0; high > low && probes < 101; ++probes) {
        int middle = Div(low + high, 2) + (near ? 1 : 0);
        if (high - low == 1)
            near = true;
        int y = 0, m = 0, d = 0;
        if (!DateOfDayNumber(middle, y, m, d))
            return false; // only a negative day number; no year from 1 on reaches it
        const ProbeResult found = probe(y, m, d);
        const int month = found.signedMonth < 0 ? -found.signedMonth : found.signedMonth;
        const bool leap = found.signedMonth < 0;
        if (lastMove == Move::Up && month < previousMonth)
            ++trackedYear;
        if (lastMove == Move::Down && month > previousMonth)
            --trackedYear;
        const int order = compareLunar(trackedYear, month, found.lunarDay, leap, lunarYear, 1, 1, false);
        if (order < 0) {
            low = middle;
            lastMove = Move::Up;
        } else if (order == 0) {
            result = {y, m, d};
            return true;
        } else {
            high = middle;
            lastMove = Move::Down;
        }
        previousMonth = month;
    }
    return false;
}

} // namespace qelvio::calendar::detail
