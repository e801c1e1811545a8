// What a user feels: the time from a key press in a day editor to the note's durable
// commit, typed through the real widget into a database holding 1,200 months, beside
// a bare one-row commit on the same disk in the same run; and the time from starting
// the program to its first shown window.
//
// Files go to $QELVIO_BENCH_DIR, or the current folder (use a real disk).
#include "../common/NoteBenchData.h"
#include "DeskPage.h"
#include "RichNoteEdit.h"
#include "SaveGuard.h"
#include "TDM.h"

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

using namespace benchdata;

struct Summary
{
    double median = 0;
    double p99 = 0;
};
std::map<std::string, Summary> summaries;

void report(benchmark::State &state, const std::vector<double> &seconds, const std::string &name, double unit)
{
    if (seconds.empty())
        return;
    const Summary summary{percentile(seconds, 0.5) * unit, percentile(seconds, 0.99) * unit};
    state.counters["median"] = summary.median;
    state.counters["p99"] = summary.p99;
    summaries[name] = summary;
}

QTemporaryDir &benchFolder()
{
    static QTemporaryDir folder(benchParent() + QStringLiteral("/bench_app-XXXXXX"));
    static const bool filled = [] {
        fillNoteDatabase(folder.filePath(QStringLiteral("CalendarD.db")));
        return true;
    }();
    Q_UNUSED(filled);
    return folder;
}

void BM_KeystrokeToCommittedSave(benchmark::State &state)
{
    TDM database(benchFolder().filePath(QStringLiteral("CalendarD.db")));
    if (!database.isOpen()) {
        state.SkipWithError(database.openError().toStdString().c_str());
        return;
    }
    // A month of the filled range, so every keystroke rewrites a full page.
    const QDate shown(2000, 6, 15);
    DeskPage page(database, [shown] { return shown; });
    page.resize(790, 564);
    page.show();
    QApplication::setActiveWindow(&page);
    page.LayoutTaiLiPage();
    page.showMonth(shown);
    page.showDayEditors();
    page.setFTaiLiReady(true);
    RichNoteEdit *editor = page.dayEditor(18);
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    editor->moveCursor(QTextCursor::End);

    std::vector<double> seconds;
    seconds.reserve(std::size_t(state.max_iterations));
    int keystroke = 0;
    for (auto _ : state) {
        // A letter, then Backspace: the cell never reaches its length limit, and each
        // key press changes the text and so saves the page.
        const bool letter = keystroke++ % 2 == 0;
        const double elapsed = timed([&] {
            if (letter)
                QTest::keyClick(editor, char('a' + keystroke % 26));
            else
                QTest::keyClick(editor, Qt::Key_Backspace);
        });
        state.SetIterationTime(elapsed);
        seconds.push_back(elapsed);
    }
    if (page.hasUnsavedNotes())
        state.SkipWithError("a save failed");
    report(state, seconds, "keystroke", 1e3);
}

void BM_BareCommit(benchmark::State &state)
{
    BareCommit bare(benchFolder().filePath(QStringLiteral("bare.db")));
    std::vector<double> seconds;
    seconds.reserve(std::size_t(state.max_iterations));
    for (auto _ : state) {
        const double elapsed = timed([&] { bare.commitOne(); });
        state.SetIterationTime(elapsed);
        seconds.push_back(elapsed);
    }
    report(state, seconds, "bare", 1e3);
}

// The whole program, from exec to its first shown window (it quits there when asked
// to by QELVIO_QUIT_WHEN_SHOWN), with an existing data folder as on every start but
// the first.
void BM_StartToFirstWindow(benchmark::State &state)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), benchFolder().filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), benchFolder().filePath(QStringLiteral("run")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QELVIO_QUIT_WHEN_SHOWN"), QStringLiteral("1"));
    QDir().mkpath(benchFolder().filePath(QStringLiteral("run")));
    QFile::setPermissions(benchFolder().filePath(QStringLiteral("run")), QFileDevice::ReadOwner |
                                                                             QFileDevice::WriteOwner |
                                                                             QFileDevice::ExeOwner);
    const auto start = [&] {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(QELVIO_BINARY), {});
        return program.waitForFinished(30000) && program.exitCode() == 0;
    };
    if (!start()) { // the first start seeds the data folder
        state.SkipWithError("the program did not start");
        return;
    }
    std::vector<double> seconds;
    for (auto _ : state) {
        bool started = false;
        const double elapsed = timed([&] { started = start(); });
        if (!started) {
            state.SkipWithError("the program did not start");
            return;
        }
        state.SetIterationTime(elapsed);
        seconds.push_back(elapsed);
    }
    report(state, seconds, "start", 1e3);
}

} // namespace

BENCHMARK(BM_BareCommit)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeToCommittedSave)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToFirstWindow)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto bare = summaries.find("bare");
    const auto keystroke = summaries.find("keystroke");
    if (bare != summaries.end() && keystroke != summaries.end())
        std::printf("keystroke to committed save: median %.3f ms, 99th percentile %.3f ms "
                    "(%.2fx the bare commit's 99th percentile %.3f ms; goals: under 5 ms and at most 2x)\n",
                    keystroke->second.median, keystroke->second.p99, keystroke->second.p99 / bare->second.p99,
                    bare->second.p99);
    const auto start = summaries.find("start");
    if (start != summaries.end())
        std::printf("start to first shown window: median %.1f ms\n", start->second.median);
    return 0;
}
