// A notebook of 200 years (1901-2100: 2,400 desk months of 42 notes of about 1 KB and
// 73,049 day plans, about 212 MB): the program's cold start against an empty notebook's
// and against one holding only this year (the same month and day plan on the screen, so
// the difference is what the notebook's size costs, not what showing 43 full notes
// costs), with the database file dropped from the page cache before each start, and how long
// the window stops answering while the daily check and copy run, on their worker and,
// for comparison, on the window's own thread as before.
//
// Files go to $QELVIO_BENCH_DIR, or the current folder (use a real disk: on a tmpfs
// nothing is ever cold).
#include "bench/common/NoteBenchData.h"
#include "store/Backup.h"
#include "store/TDM.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>

using namespace qelvio::store;

namespace {

using namespace benchdata;

std::map<std::string, double> figures;

QTemporaryDir &benchFolder()
{
    static QTemporaryDir folder(benchParent() + QStringLiteral("/bench_large-XXXXXX"));
    return folder;
}

// Runs the program over the data folder under `home` until its first window is shown;
// the seconds it took.
double startProgram(const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QELVIO_QUIT_WHEN_SHOWN"), QStringLiteral("1"));
    QProcess program;
    program.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    program.start(QStringLiteral(QELVIO_BINARY), {});
    if (!program.waitForFinished(60000) || program.exitCode() != 0)
        throw std::runtime_error("the program did not start");
    return double(clock.nsecsElapsed()) / 1e9;
}

// A data folder the program has seeded (its first start), holding a notebook of
// `years` years from firstYear (none: an empty notebook).
QString seededHome(const QString &name, int years, int firstYear = 1901)
{
    const QString home = benchFolder().filePath(name);
    startProgram(home);
    if (years > 0) {
        const QString database = home + QStringLiteral("/qelvio/DB3/CalendarD.db");
        QFile::remove(database);
        const int days = int(QDate(firstYear, 1, 1).daysTo(QDate(firstYear + years, 1, 1)));
        fillNoteDatabase(database, years * 12, days, firstYear, firstYear);
    }
    return home;
}

// Drops the file's pages from the page cache (written back first): the next read
// comes from the disk, as after a reboot, without needing the right to drop them all.
void makeCold(const QString &file)
{
    const int descriptor = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    if (descriptor < 0)
        return;
    ::fdatasync(descriptor);
    ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED);
    ::close(descriptor);
}

double coldStart(const QString &home)
{
    const QString db3 = home + QStringLiteral("/qelvio/DB3/");
    for (const char *name : {"CalendarD.db", "CalendarD.db-wal", "CalendarD.db-shm"})
        makeCold(db3 + QLatin1String(name));
    return startProgram(home);
}

void BM_ColdStart(benchmark::State &state, int years)
{
    // One year: this one.
    const QString home = seededHome(QStringLiteral("home-%1").arg(years), years,
                                    years == 1 ? QDate::currentDate().year() : 1901);
    std::vector<double> seconds;
    for (auto _ : state) {
        const double elapsed = coldStart(home);
        state.SetIterationTime(elapsed);
        seconds.push_back(elapsed);
    }
    figures["start" + std::to_string(years)] = percentile(seconds, 0.5) * 1e3;
}

// The longest the window's thread goes without handling its events while the daily
// check and copy run, saving a note every 20 ms meanwhile as typing does.
double longestStall(TDM &store, const std::function<void()> &startCare, const std::function<bool()> &done)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    int saves = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
        if (now / 20'000'000 > saves) {
            ++saves;
            store.saveMemoLine(1, QStringLiteral("第 %1 次保存").arg(saves));
            last = clock.nsecsElapsed();
        }
    });
    clock.start();
    tick.start();
    QTimer::singleShot(0, startCare);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return double(longest) / 1e6;
}

QString largeDatabase()
{
    static const QString file = [] {
        const QString home = seededHome(QStringLiteral("home-backup"), 200);
        return home + QStringLiteral("/qelvio/DB3/CalendarD.db");
    }();
    return file;
}

// onWorker: through DailyCare, as the program does; otherwise on the window's own thread,
// as it did before, for comparison. Each iteration copies a day of its own from the cold file.
void BM_DailyBackupStall(benchmark::State &state, bool onWorker)
{
    const QString file = largeDatabase();
    const QString backups = QFileInfo(file).absolutePath() + QStringLiteral("/backup");
    TDM store(file);
    std::vector<double> stalls;
    QDate today = onWorker ? QDate(2030, 1, 1) : QDate(2040, 1, 1);
    for (auto _ : state) {
        today = today.addDays(1);
        DailyCare care(file, backups);
        QSignalSpy finished(&care, &DailyCare::finished);
        bool done = false;
        makeCold(file);
        const double stall = longestStall(
            store,
            [&] {
                if (onWorker) {
                    care.start(today);
                } else {
                    makeDailyBackup(store, backups, today);
                    done = true;
                }
            },
            [&] { return done || !finished.isEmpty(); });
        state.SetIterationTime(stall / 1e3);
        stalls.push_back(stall);
    }
    figures[onWorker ? "worker" : "window"] = *std::max_element(stalls.begin(), stalls.end());
}

} // namespace

BENCHMARK_CAPTURE(BM_ColdStart, empty, 0)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ColdStart, this_year, 1)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ColdStart, years200, 200)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DailyBackupStall, worker, true)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DailyBackupStall, window_thread, false)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (figures.count("start0") && figures.count("start1") && figures.count("start200"))
        std::printf("cold start to first window (median): empty notebook %.1f ms, this year only %.1f ms, "
                    "200 years %.1f ms (%.2fx the empty one, %.2fx this year's; goal: at most 1.5x)\n",
                    figures["start0"], figures["start1"], figures["start200"],
                    figures["start200"] / figures["start0"], figures["start200"] / figures["start1"]);
    if (figures.count("worker"))
        std::printf("longest stall of the window's thread during the daily check and copy: %.1f ms on the "
                    "worker (goal: at most 16 ms)",
                    figures["worker"]);
    if (figures.count("window"))
        std::printf(", %.1f ms on the window's thread", figures["window"]);
    std::printf("\n");
    return 0;
}
