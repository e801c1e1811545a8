/*
 * Keeps per-year tables that are built lazily. For each civil year they hold the lunar day and
 * signed lunar month of every day plus its 24 solar-term days. For each lunar year they hold the
 * civil date of 正月初一. Each entry is built the first time it is asked for and afterwards read
 * without a lock. New-year entries are found by probing lunar month and day, which reads the year
 * tables.
 */
#include "calendar/YearTables.h"

#include "calendar/AstronomicalCore.h"
#include "calendar/EngineFormulas.h"
#include "calendar/LunarDate.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace qelvio::calendar::detail {

namespace {

constexpr int kYearCount = kLastTableYear - kFirstTableYear + 1;

// Each slot is filled once under its once_flag; `ready` lets later readers skip
// call_once with a single acquire load.
template <class Entry> struct LazySlot
{
    std::atomic<bool> ready{false};
    std::once_flag once;
    Entry entry;
};

struct Tables
{
    LazySlot<YearTable> years[kYearCount];
    LazySlot<NewYearEntry> newYears[kYearCount];
};

Tables &TheTables()
{
    // This function-local static is created once in a thread-safe way; every slot lives in the
    // single heap block it owns.
    static const std::unique_ptr<Tables> tables = std::make_unique<Tables>();
    return *tables;
}

void BuildYear(int year, YearTable &table)
{
    // The new-moon floors are worked out once per year and shared by every day's lookup.
    const NewMoonFloors floors = newMoonDayFloors(year);
    // Index 0 is unused because the day of the year counts from 1.
    table.lunarDay[0] = 0;
    table.signedMonth[0] = 0;
    int dayOfYear = 1;
    for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= MonthLength(year, month); ++day, ++dayOfYear) {
            const int lunarDay = lunarDayFromFloors(floors, year, month, day);
            table.lunarDay[dayOfYear] = static_cast<std::int8_t>(lunarDay);
            table.signedMonth[dayOfYear] =
                static_cast<std::int8_t>(lunarMonthFromLunarDay(year, month, day, lunarDay));
        }
    }
    // A common year ends at day 365, so slot 366 is zeroed and never holds a stale value.
    for (; dayOfYear <= 366; ++dayOfYear) {
        table.lunarDay[dayOfYear] = 0;
        table.signedMonth[dayOfYear] = 0;
    }
    for (int slot = 0; slot < 24; ++slot)
        table.termDay[slot] = static_cast<std::int16_t>(solarTermDayFromSeries(year, slot));
}

void BuildNewYear(int lunarYear, NewYearEntry &entry)
{
    // Probes read the year tables (of this year, the next, and whatever year
    // DateOfDayNumber lands in), which never need a new-year entry themselves.
    CivilDate date;
    entry.found = searchNewYear(
        lunarYear,
        [](int y, int m, int d) {
            return ProbeResult{LunarMonthOf(y, m, d), LunarDayOf(y, m, d)};
        },
        date);
    // A failed search leaves a default date next to found = false.
    entry.date = entry.found ? date : CivilDate{};
}

template <class Entry, class Builder> const Entry *Get(LazySlot<Entry> &slot, int year, Builder build)
{
    // On the fast path, once ready reads true with acquire, the release store below makes the
    // built entry visible, so call_once is skipped. call_once makes concurrent first callers wait
    // until the single build has finished.
    if (!slot.ready.load(std::memory_order_acquire)) {
        std::call_once(slot.once, [&] {
            build(year, slot.entry);
            slot.ready.store(true, std::memory_order_release);
        });
    }
    return &slot.entry;
}

} // namespace

const YearTable *cachedYear(int year)
{
    if (year < kFirstTableYear || year > kLastTableYear)
        return nullptr;
    return Get(TheTables().years[year - kFirstTableYear], year, BuildYear);
}

const NewYearEntry *cachedNewYear(int lunarYear)
{
    // Returns null outside lunar years 1..2100.
    if (lunarYear < kFirstLunarYear || lunarYear > kLastLunarYear)
        return nullptr;
    return Get(TheTables().newYears[lunarYear - kFirstTableYear], lunarYear, BuildNewYear);
}

} // namespace qelvio::calendar::detail
