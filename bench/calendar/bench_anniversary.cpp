// Speed of the anniversaries' occurrences: the coming year's occurrences of 1,000
// anniversaries (half lunar, some leap-month and day-30 dates, the rest solar and
// one-off), as the reminders and the today panel ask for them. Goal: under 5 ms.
#include "calendar/Anniversary.h"
#include "calendar/CivilDate.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using namespace qelvio::calendar;

std::vector<Anniversary> ThousandAnniversaries()
{
    std::vector<Anniversary> all;
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> serial(gregorianSerial({1940, 1, 1}), gregorianSerial({2026, 12, 31}));
    while (all.size() < 1000) {
        Anniversary anniversary;
        anniversary.title = "纪念日";
        anniversary.date = gregorianDateOfSerial(serial(random));
        const int kind = int(all.size() % 10);
        anniversary.repeat = kind < 5 ? Repeat::Lunar : kind < 9 ? Repeat::Solar : Repeat::Once;
        if (anniversary.repeat == Repeat::Lunar && !setLunarFromDate(anniversary))
            continue;
        all.push_back(anniversary);
    }
    return all;
}

void BM_ComingYearOf1000Anniversaries(benchmark::State &state)
{
    const std::vector<Anniversary> anniversaries = ThousandAnniversaries();
    const CivilDate from{2026, 12, 13};
    const CivilDate last = addGregorianDays(from, 365);
    std::size_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const Anniversary &anniversary : anniversaries)
            found += occurrencesBetween(anniversary, from, last).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["occurrences"] = double(found);
}
BENCHMARK(BM_ComingYearOf1000Anniversaries)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
