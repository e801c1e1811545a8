// The sync folder's costs, each beside what it must stay within:
// - the first switch-on: a whole 200-year notebook (every day cell and day plan
//   written, about 1 KB each) exported to the folder, goal under 30 s;
// - a start with a folder of 100,000 unchanged files: reading the records on
//   the window's thread and the worker's scan, goal under 1 s together;
// - a keystroke's save (one day note, a durable commit) with the sync folder on,
//   beside the same save with it off and a bare one-row commit, taking turns:
//   p99 within 1.2 x the bare commit.
//
// Files go to $QELVIO_BENCH_DIR, or the current folder: run on a real disk.
#include "bench/common/NoteBenchData.h"
#include "notes/DeskMonthDocument.h"
#include "pages/richtext/RtfReader.h"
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

// One typist: a notebook with the sync folder on, one with it off and a bare commit,
// each step taking its turn in a rotating order, so the disk's moods (its fsync
// varies by milliseconds from minute to minute) fall on all three alike.
struct Typist
{
    Typist(const QString &file, const QString &folder) : store(file), sync(store), month(store)
    {
        QString error;
        if (!folder.isEmpty())
            sync.start(folder, false, &error);
        sync.watch(&month);
        month.load(TDM::monthKey(2000, 6));
    }

    double type(int keystroke)
    {
        note[note.size() - 12] = char('a' + keystroke % 26);
        month.setNote(keystroke % 42, note);
        return timed([&] { month.save(); });
    }

    TDM store;
    SyncFolder sync;
    DeskMonthDocument month;
    QByteArray note = shortRtfCell();
};

void BM_KeystrokeSyncOnOffBare(benchmark::State &state)
{
    QTemporaryDir data(benchParent() + QStringLiteral("/bench_sync-XXXXXX"));
    QTemporaryDir folder(benchParent() + QStringLiteral("/bench_sync_folder-XXXXXX"));
    const QString onFile = data.filePath(QStringLiteral("on.db"));
    const QString offFile = data.filePath(QStringLiteral("off.db"));
    fillNoteDatabase(onFile);
    fillNoteDatabase(offFile);
    Typist on(onFile, folder.path());
    Typist off(offFile, QString());
    BareCommit bare(data.filePath(QStringLiteral("bare.db")));
    std::vector<double> onSeconds, offSeconds, bareSeconds;
    int keystroke = 0;
    for (auto _ : state) {
        ++keystroke;
        double elapsed = 0;
        for (int turn = 0; turn < 3; ++turn) {
            switch ((keystroke + turn) % 3) {
            case 0:
                onSeconds.push_back(on.type(keystroke));
                elapsed += onSeconds.back();
                break;
            case 1:
                offSeconds.push_back(off.type(keystroke));
                break;
            default:
                bareSeconds.push_back(timed([&] { bare.commitOne(); }));
                break;
            }
        }
        state.SetIterationTime(elapsed);
        // Between keystrokes the window runs its events: the folder's records are stored then.
        QCoreApplication::processEvents();
    }
    on.sync.stop();
    results["on_p99"] = percentile(onSeconds, 0.99) * 1e6;
    results["off_p99"] = percentile(offSeconds, 0.99) * 1e6;
    results["bare_p99"] = percentile(bareSeconds, 0.99) * 1e6;
    state.counters["on_median_us"] = percentile(onSeconds, 0.5) * 1e6;
    state.counters["on_p99_us"] = results["on_p99"];
    state.counters["off_p99_us"] = results["off_p99"];
    state.counters["bare_p99_us"] = results["bare_p99"];
}

} // namespace

BENCHMARK(BM_KeystrokeSyncOnOffBare)->Iterations(5000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartWith100kUnchangedFiles)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillFolder200Years)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // As the window does: each save writes its note's plain text to the search index.
    TDM::setPlainTextReader(&qelvio::richtext::RtfReader::plainText);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (results.count("on_p99") && results.count("bare_p99"))
        std::printf(
            "keystroke save p99: sync on %.0f us, sync off %.0f us, bare commit %.0f us; on / off %.2fx, "
            "on / bare %.2fx (goal: at most 1.2x)\n",
            results["on_p99"], results["off_p99"], results["bare_p99"],
            results["on_p99"] / results["off_p99"], results["on_p99"] / results["bare_p99"]);
    if (results.count("scan"))
        std::printf("start with 100,000 unchanged files: %.0f ms (goal: under 1000 ms)\n",
                    results["scan"] * 1e3);
    if (results.count("fill"))
        std::printf("200-year notebook written to the folder: %.1f s (goal: under 30 s)\n", results["fill"]);
    return 0;
}
