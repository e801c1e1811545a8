// Speed of a month change in the calendar control: the month fill (42 cells with
// their day information), the background rebuild and a full repaint of the
// control, for every month from January 1901 to December 2100 in turn, at the
// default size and at a large size; and the same for the months of the years whose
// holiday arrangements are known (2002-2026), where the cells carry 休 and 班 marks.
// Each iteration is one month; the counters give the median and the slowest month.
#include "calendar/ChnCal.h"
#include "control/CalendarMonth.h"
#include "control/ChnCalendarPicker.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <vector>

using namespace qelvio::control;

namespace {

constexpr int FirstYear = 1901;
constexpr int LastYear = 2100;
constexpr int MonthCount = (LastYear - FirstYear + 1) * 12;
constexpr int FirstArrangedYear = 2002;
constexpr int LastArrangedYear = 2026;
constexpr int ArrangedMonthCount = (LastArrangedYear - FirstArrangedYear + 1) * 12;

QDate monthOf(int index, int firstYear = FirstYear)
{
    // The 15th: every month change also moves the selected cell.
    return QDate(firstYear + index / 12, index % 12 + 1, 15);
}

// Wall-clock and this thread's processor time of one month change: on a machine
// busy with other work the wall clock also counts time spent waiting for a core.
struct MonthTimes
{
    std::vector<double> wall;
    std::vector<double> cpu;
};

double threadCpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

template <typename Change>
void timeMonths(benchmark::State &state, Change change, int firstYear = FirstYear,
                int monthCount = MonthCount)
{
    MonthTimes times;
    times.wall.reserve(MonthCount);
    times.cpu.reserve(MonthCount);
    int index = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        const double cpuStart = threadCpuMicroseconds();
        timer.start();
        change(monthOf(index, firstYear));
        times.wall.push_back(timer.nsecsElapsed() / 1000.0);
        times.cpu.push_back(threadCpuMicroseconds() - cpuStart);
        index = (index + 1) % monthCount;
    }
    if (times.wall.empty())
        return;
    std::sort(times.wall.begin(), times.wall.end());
    std::sort(times.cpu.begin(), times.cpu.end());
    state.counters["median_us"] = times.wall[times.wall.size() / 2];
    state.counters["median_cpu_us"] = times.cpu[times.cpu.size() / 2];
    state.counters["max_us"] = times.wall.back();
}

// setDateTime to the next month, then repaint the whole control into its window
// at once, as the screen would show it.
void BM_MonthChangeWithRepaint(benchmark::State &state)
{
    TChnCalendar calendar;
    calendar.resize(int(state.range(0)), int(state.range(1)));
    calendar.show();
    QApplication::processEvents();
    timeMonths(state, [&](const QDate &month) {
        calendar.setDateTime(month);
        calendar.repaint();
    });
}
BENCHMARK(BM_MonthChangeWithRepaint)
    ->Args({313, 253})
    ->Args({700, 560})
    ->Iterations(MonthCount)
    ->Unit(benchmark::kMicrosecond);

// The months whose days carry holiday marks, 2002-2026, changed and repainted.
void BM_ArrangedMonthChangeWithRepaint(benchmark::State &state)
{
    TChnCalendar calendar;
    calendar.resize(int(state.range(0)), int(state.range(1)));
    calendar.show();
    QApplication::processEvents();
    timeMonths(
        state,
        [&](const QDate &month) {
            calendar.setDateTime(month);
            calendar.repaint();
        },
        FirstArrangedYear, ArrangedMonthCount);
}
BENCHMARK(BM_ArrangedMonthChangeWithRepaint)
    ->Args({313, 253})
    ->Args({700, 560})
    ->Iterations(4 * ArrangedMonthCount)
    ->Unit(benchmark::kMicrosecond);

// The same paint into an image the size of the control, without a window: what
// the cell painter and the background cost on their own.
void BM_MonthChangeRenderedToImage(benchmark::State &state)
{
    TChnCalendar calendar;
    calendar.resize(int(state.range(0)), int(state.range(1)));
    QImage image(calendar.size(), QImage::Format_RGB32);
    timeMonths(state, [&](const QDate &month) {
        calendar.setDateTime(month);
        calendar.render(&image);
    });
}
BENCHMARK(BM_MonthChangeRenderedToImage)
    ->Args({313, 253})
    ->Args({700, 560})
    ->Iterations(MonthCount)
    ->Unit(benchmark::kMicrosecond);

// The month fill alone: 42 cell records from the day information of each day.
void BM_MonthFill(benchmark::State &state)
{
    qelvio::control::CalendarMonth month;
    qelvio::control::MonthColors colors;
    qelvio::calendar::TChnCal info;
    timeMonths(state, [&](const QDate &date) { benchmark::DoNotOptimize(month.fill(date, colors, info)); });
}
BENCHMARK(BM_MonthFill)->Iterations(MonthCount)->Unit(benchmark::kMicrosecond);

} // namespace
