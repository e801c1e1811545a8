// Speed of the calendar engine: single lunar conversions next to ICU's Chinese
// calendar, the uncached formulas, and describing every day of 1901..2100 with
// TChnCal as the calendar control does (alone, and with each day's holiday
// arrangement).
#include "calendar/ChnCal.h"
#include "calendar/CivilDate.h"
#include "calendar/LunarDate.h"
#include "calendar/OfficialHolidays.h"

#include <benchmark/benchmark.h>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>
#include <vector>

namespace {

using qelvio::calendar::CivilDate;

const std::vector<CivilDate> &DaysOf1901To2100()
{
    static const std::vector<CivilDate> days = [] {
        std::vector<CivilDate> all;
        for (CivilDate date{1901, 1, 1}; date.year <= 2100;
             date = qelvio::calendar::addGregorianDays(date, 1))
            all.push_back(date);
        return all;
    }();
    return days;
}

// The argument of a conversion benchmark is the step between consecutive dates:
// 1 walks day by day (as a month view does), 37 jumps so that consecutive
// conversions never share a month and no memory of the last answer helps.
std::size_t NextIndex(std::size_t index, std::size_t count, std::size_t step)
{
    index += step;
    return index >= count ? index - count : index;
}

void WarmEngineTables()
{
    qelvio::calendar::LunarDate lunar;
    for (const CivilDate &date : DaysOf1901To2100())
        qelvio::calendar::GregorianToLunar(date.year, date.month, date.day, lunar);
}

void BM_GregorianToLunar_Qelvio(benchmark::State &state)
{
    WarmEngineTables();
    const auto &days = DaysOf1901To2100();
    const auto step = static_cast<std::size_t>(state.range(0));
    std::size_t index = 0;
    qelvio::calendar::LunarDate lunar;
    for (auto _ : state) {
        const CivilDate &date = days[index];
        benchmark::DoNotOptimize(qelvio::calendar::GregorianToLunar(date.year, date.month, date.day, lunar));
        benchmark::DoNotOptimize(lunar);
        index = NextIndex(index, days.size(), step);
    }
}
BENCHMARK(BM_GregorianToLunar_Qelvio)->Arg(1)->Arg(37);

void BM_GregorianToLunar_Icu(benchmark::State &state)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone("Asia/Shanghai"));
    std::unique_ptr<icu::Calendar> chinese(
        icu::Calendar::createInstance(zone->clone(), icu::Locale("zh_CN@calendar=chinese"), status));
    if (U_FAILURE(status)) {
        state.SkipWithError("ICU Chinese calendar unavailable");
        return;
    }
    // Noon, Beijing time, of every day as ICU's milliseconds since 1970.
    const auto &days = DaysOf1901To2100();
    const int epoch = qelvio::calendar::gregorianSerial({1970, 1, 1});
    std::vector<UDate> instants;
    instants.reserve(days.size());
    for (const CivilDate &date : days)
        instants.push_back((qelvio::calendar::gregorianSerial(date) - epoch) * 86400000.0 + 4 * 3600000.0);
    for (const UDate instant : instants) { // let ICU fill its own caches first, as ours are filled
        chinese->setTime(instant, status);
        chinese->get(UCAL_DATE, status);
    }
    const auto step = static_cast<std::size_t>(state.range(0));
    std::size_t index = 0;
    for (auto _ : state) {
        chinese->setTime(instants[index], status);
        benchmark::DoNotOptimize(chinese->get(UCAL_EXTENDED_YEAR, status));
        benchmark::DoNotOptimize(chinese->get(UCAL_MONTH, status));
        benchmark::DoNotOptimize(chinese->get(UCAL_IS_LEAP_MONTH, status));
        benchmark::DoNotOptimize(chinese->get(UCAL_DATE, status));
        index = NextIndex(index, instants.size(), step);
    }
    if (U_FAILURE(status))
        state.SkipWithError("ICU conversion failed");
}
BENCHMARK(BM_GregorianToLunar_Icu)->Arg(1)->Arg(37);

void BM_GregorianToLunar_Uncached(benchmark::State &state)
{
    const auto &days = DaysOf1901To2100();
    const auto step = static_cast<std::size_t>(state.range(0));
    std::size_t index = 0;
    qelvio::calendar::LunarDate lunar;
    for (auto _ : state) {
        const CivilDate &date = days[index];
        benchmark::DoNotOptimize(
            qelvio::calendar::reference::GregorianToLunar(date.year, date.month, date.day, lunar));
        index = NextIndex(index, days.size(), step);
    }
}
BENCHMARK(BM_GregorianToLunar_Uncached)->Arg(37);

// One iteration describes all 73,049 days of 1901..2100.
void BM_ComputeDayInfo_1901To2100(benchmark::State &state)
{
    WarmEngineTables();
    const auto &days = DaysOf1901To2100();
    for (auto _ : state) {
        qelvio::calendar::TChnCal info;
        for (const CivilDate &date : days)
            benchmark::DoNotOptimize(info.ComputeDayInfo(date));
        benchmark::DoNotOptimize(info.CnDay);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * days.size()));
}
BENCHMARK(BM_ComputeDayInfo_1901To2100)->Unit(benchmark::kMillisecond);

// One iteration describes all 73,049 days of 1901..2100 and looks up each day's
// holiday arrangement, as qelvio-cal --tsv does over the whole range. Goal: under
// 50 ms an iteration.
void BM_ComputeDayInfoAndArrangement_1901To2100(benchmark::State &state)
{
    WarmEngineTables();
    const auto &days = DaysOf1901To2100();
    for (auto _ : state) {
        qelvio::calendar::TChnCal info;
        for (const CivilDate &date : days) {
            benchmark::DoNotOptimize(info.ComputeDayInfo(date));
            benchmark::DoNotOptimize(qelvio::calendar::officialArrangement(date));
        }
        benchmark::DoNotOptimize(info.CnHoliday);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * days.size()));
    state.SetLabel("goal: under 50 ms");
}
BENCHMARK(BM_ComputeDayInfoAndArrangement_1901To2100)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
