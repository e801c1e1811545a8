// Latency of saving one whole desk page (42 rich-text cells of about 1 KB and
// the day plan, one transaction) into a database that already holds 1,200
// months, beside the latency of a bare one-row SQLite commit on the same disk
// with the same settings. Every save is a durable commit (synchronous=FULL),
// so the disk's sync time sets the floor; the goal is a page save within
// twice the bare commit.
//
// The files go to $QELVIO_BENCH_DIR, or the current folder: run it on a real
// disk, not on a tmpfs /tmp where a sync costs nothing.
#include "bench/common/NoteBenchData.h"
#include "store/TDM.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qelvio::store;

namespace {

using namespace benchdata;

class BenchFolder
{
  public:
    BenchFolder() : m_folder(benchParent() + QStringLiteral("/bench_store-XXXXXX"))
    {
        if (!m_folder.isValid())
            throw std::runtime_error("cannot create the benchmark folder");
        fillNoteDatabase();
    }

    QString noteDatabase() const { return m_folder.filePath(QStringLiteral("CalendarD.db")); }
    QString bareDatabase() const { return m_folder.filePath(QStringLiteral("bare.db")); }
    double openMilliseconds() const { return m_openMilliseconds; }

  private:
    void fillNoteDatabase()
    {
        benchdata::fillNoteDatabase(noteDatabase());
        QElapsedTimer timer;
        timer.start();
        TDM reopen(noteDatabase());
        m_openMilliseconds = double(timer.nsecsElapsed()) / 1e6;
        if (!reopen.isOpen())
            throw std::runtime_error(reopen.openError().toStdString());
    }

    QTemporaryDir m_folder;
    double m_openMilliseconds = 0;
};

BenchFolder &folder()
{
    static BenchFolder instance;
    return instance;
}

struct Summary
{
    double median = 0;
    double p99 = 0;
};
std::map<std::string, Summary> summaries;

void reportLatencies(benchmark::State &state, const std::vector<double> &seconds, const std::string &name)
{
    if (seconds.empty())
        return;
    const Summary summary{percentile(seconds, 0.5) * 1e6, percentile(seconds, 0.99) * 1e6};
    state.counters["median_us"] = summary.median;
    state.counters["p99_us"] = summary.p99;
    state.counters["max_us"] = *std::max_element(seconds.begin(), seconds.end()) * 1e6;
    summaries[name] = summary;
}

void BM_SaveDeskPage(benchmark::State &state)
{
    TDM store(folder().noteDatabase());
    if (!store.isOpen()) {
        state.SkipWithError(store.openError().toStdString().c_str());
        return;
    }
    // A month in the middle of the filled range: its row exists, as after the
    // first keystroke of a month.
    const QString monthKey = TDM::monthKey(2000, 6);
    const QString dayKey = TDM::dayKey(2000, 6, 15);
    std::array<QByteArray, TDM::CellCount> cells;
    for (int cell = 0; cell < TDM::CellCount; ++cell)
        cells[cell] = rtfCell(7 * cell);
    QByteArray plan = rtfCell(99);
    std::vector<double> seconds;
    seconds.reserve(std::size_t(state.max_iterations));
    int keystroke = 0;
    for (auto _ : state) {
        // One keystroke changes one cell; the whole page is written anyway.
        QByteArray &cell = cells[keystroke % TDM::CellCount];
        cell[cell.size() - 10] = char('a' + keystroke % 26);
        ++keystroke;
        const double elapsed = timed([&] { store.saveDeskPage(monthKey, cells, dayKey, plan); });
        state.SetIterationTime(elapsed);
        seconds.push_back(elapsed);
    }
    reportLatencies(state, seconds, "page");
    state.counters["open_ms"] = folder().openMilliseconds();
}

void BM_BareCommit(benchmark::State &state)
{
    BareCommit bare(folder().bareDatabase());
    std::vector<double> seconds;
    seconds.reserve(std::size_t(state.max_iterations));
    for (auto _ : state) {
        const double elapsed = timed([&] { bare.commitOne(); });
        state.SetIterationTime(elapsed);
        seconds.push_back(elapsed);
    }
    reportLatencies(state, seconds, "bare");
}

} // namespace

BENCHMARK(BM_BareCommit)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveDeskPage)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto bare = summaries.find("bare");
    const auto page = summaries.find("page");
    if (bare != summaries.end() && page != summaries.end())
        std::printf("desk page save / bare commit: median %.2fx, 99th percentile %.2fx (goal: at most 2x)\n",
                    page->second.median / bare->second.median, page->second.p99 / bare->second.p99);
    return 0;
}
