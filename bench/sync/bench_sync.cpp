// The sync folder's costs, each beside what it must stay within:
// - the first switch-on: a whole 200-year notebook (every day cell and day plan
//   written, about 1 KB each) exported to the folder, goal under 30 s;
// - a start with a folder of 100,000 unchanged files: reading the records on
//   the window's thread and the worker's scan, goal under 1 s together;
// - a keystroke's save (one day note, a durable commit) with the sync folder on,
//   beside the same save with it off and a bare one-row commit: p99 within
//   1.2 x the bare commit.
//
// Files go to $QELVIO_BENCH_DIR, or the current folder: run on a real disk.
#include "bench/common/NoteBenchData.h"
#include "notes/DeskMonthDocument.h"
#include "sync/SyncFolder.h"

#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

using namespace qelvio::notes;
using namespace qelvio::store;
using namespace qelvio::sync;
using namespace benchdata;

namespace {

std::map<std::string, double> results;

// Runs the window thread's event loop, idle as the program's is, until `signal`
// came (or ten minutes passed).
template <typename Signal> bool waitFor(SyncFolder &sync, Signal signal)
{
    bool came = false;
    QEventLoop loop;
    const auto connection = QObject::connect(&sync, signal, &loop, [&came, &loop] {
        came = true;
        loop.quit();
    });
    QTimer::singleShot(600'000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return came;
}

void BM_FillFolder200Years(benchmark::State &state)
{
    QTemporaryDir data(benchParent() + QStringLiteral("/bench_sync-XXXXXX"));
    const QString file = data.filePath(QStringLiteral("CalendarD.db"));
    // 200 years of desk months and of day plans, every note filled.
    fillNoteDatabase(file, 200 * 12, int(QDate(1900, 1, 1).daysTo(QDate(2100, 1, 1))), 1900, 1900);
    TDM store(file);
    for (auto _ : state) {
        QTemporaryDir folder(benchParent() + QStringLiteral("/bench_sync_folder-XXXXXX"));
        SyncFolder sync(store);
        QString error;
        int written = 0;
        QObject::connect(&sync, &SyncFolder::filled, [&written](int done) { written = done; });
        const double seconds = timed([&] {
            if (!sync.start(folder.path(), true, &error) || !waitFor(sync, &SyncFolder::filled))
                state.SkipWithError("the folder was not filled");
            sync.stop();
        });
        state.SetIterationTime(seconds);
        state.counters["notes"] = written;
        state.counters["seconds"] = seconds;
        results["fill"] = seconds;
    }
}

void BM_StartWith100kUnchangedFiles(benchmark::State &state)
{
    QTemporaryDir data(benchParent() + QStringLiteral("/bench_sync-XXXXXX"));
    const QString file = data.filePath(QStringLiteral("CalendarD.db"));
    fillNoteDatabase(file, 1500, 37000, 1900, 1900); // 63,000 day cells and 37,000 day plans
    QTemporaryDir folder(benchParent() + QStringLiteral("/bench_sync_folder-XXXXXX"));
    {
        TDM store(file);
        SyncFolder sync(store);
        QString error;
        if (!sync.start(folder.path(), true, &error) || !waitFor(sync, &SyncFolder::filled)) {
            state.SkipWithError("the folder was not filled");
            return;
        }
    }
    const qsizetype files = QDir(folder.path()).entryList(QDir::Files).size();
    for (auto _ : state) {
        TDM store(file);
        SyncFolder sync(store);
        QString error;
        double startSeconds = 0;
        const double seconds = timed([&] {
            startSeconds = timed([&] { sync.start(folder.path(), false, &error); });
            if (!waitFor(sync, &SyncFolder::scanned))
                state.SkipWithError("no scan");
        });
        state.SetIterationTime(seconds);
        state.counters["files"] = double(files);
        state.counters["window_thread_ms"] = startSeconds * 1e3;
        state.counters["total_ms"] = seconds * 1e3;
        results["scan"] = seconds;
    }
}

struct Latencies
{
    double median = 0;
    double p99 = 0;
};

Latencies keystrokes(benchmark::State &state, bool syncOn)
{
    QTemporaryDir data(benchParent() + QStringLiteral("/bench_sync-XXXXXX"));
    const QString file = data.filePath(QStringLiteral("CalendarD.db"));
    fillNoteDatabase(file);
    QTemporaryDir folder(benchParent() + QStringLiteral("/bench_sync_folder-XXXXXX"));
    TDM store(file);
    SyncFolder sync(store);
    QString error;
    if (syncOn)
        sync.start(folder.path(), false, &error);
    DeskMonthDocument month(store);
    sync.watch(&month);
    month.load(TDM::monthKey(2000, 6));
    QByteArray note = shortRtfCell();
    std::vector<double> seconds;
    int keystroke = 0;
    for (auto _ : state) {
        note[note.size() - 12] = char('a' + keystroke++ % 26);
        month.setNote(keystroke % 42, note);
        const double elapsed = timed([&] { month.save(); });
        state.SetIterationTime(elapsed);
        seconds.push_back(elapsed);
        // Between keystrokes the window runs its events: the folder's records are stored then.
        QCoreApplication::processEvents();
    }
    sync.stop();
    const Latencies latencies{percentile(seconds, 0.5) * 1e6, percentile(seconds, 0.99) * 1e6};
    state.counters["median_us"] = latencies.median;
    state.counters["p99_us"] = latencies.p99;
    return latencies;
}

void BM_KeystrokeSyncOn(benchmark::State &state)
{
    const Latencies latencies = keystrokes(state, true);
    results["on_p99"] = latencies.p99;
}

void BM_KeystrokeSyncOff(benchmark::State &state)
{
    const Latencies latencies = keystrokes(state, false);
    results["off_p99"] = latencies.p99;
}

void BM_BareCommit(benchmark::State &state)
{
    QTemporaryDir data(benchParent() + QStringLiteral("/bench_sync-XXXXXX"));
    BareCommit bare(data.filePath(QStringLiteral("bare.db")));
    std::vector<double> seconds;
    for (auto _ : state) {
        const double elapsed = timed([&] { bare.commitOne(); });
        state.SetIterationTime(elapsed);
        seconds.push_back(elapsed);
    }
    results["bare_p99"] = percentile(seconds, 0.99) * 1e6;
    state.counters["p99_us"] = results["bare_p99"];
}

} // namespace

BENCHMARK(BM_BareCommit)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeSyncOff)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeSyncOn)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartWith100kUnchangedFiles)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillFolder200Years)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (results.count("on_p99") && results.count("bare_p99"))
        std::printf(
            "keystroke save with sync on / bare commit, p99: %.2fx (goal: at most 1.2x); sync off: %.2fx\n",
            results["on_p99"] / results["bare_p99"], results["off_p99"] / results["bare_p99"]);
    if (results.count("scan"))
        std::printf("start with 100,000 unchanged files: %.0f ms (goal: under 1000 ms)\n",
                    results["scan"] * 1e3);
    if (results.count("fill"))
        std::printf("200-year notebook written to the folder: %.1f s (goal: under 30 s)\n", results["fill"]);
    return 0;
}
