// What a user feels, and what the disk takes: the time from a key press in a day
// editor to the note's durable commit, typed through the real widget into a database
// holding 1,200 months of 42 notes of about 1 KB, beside a bare one-row commit on the
// same disk in the same run; the bytes each such keystroke appends to the
// write-ahead log; a month change of the desk page (load and paint); and the time
// from starting the program to its first shown window.
//
// Files go to $QELVIO_BENCH_DIR, or the current folder (use a real disk).
#include "bench/common/NoteBenchData.h"
#include "pages/DeskPage.h"
#include "pages/richtext/RichNoteEdit.h"
#include "pages/richtext/RtfReader.h"
#include "store/TDM.h"

#include <QApplication>
#include <QClipboard>
#include <QProcess>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

using namespace qelvio::pages;
using namespace qelvio::richtext;
using namespace qelvio::store;

using qelvio::richtext::RichNoteEdit;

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

// The desk page over the filled database, showing a month of the filled range, with
// the caret at the end of a short note that still takes typing.
class TypingSetUp
{
  public:
    static constexpr int TypedCell = 18;

    TypingSetUp() : m_database(benchFolder().filePath(QStringLiteral("CalendarD.db"))), m_page(m_database)
    {
        if (!m_database.isOpen())
            return;
        const QString key = TDM::monthKey(m_shown.year(), m_shown.month());
        auto cells = m_database.loadMonthCells(key);
        cells[TypedCell] = shortRtfCell();
        m_database.saveMonthCells(key, cells);
        m_page.resize(790, 564);
        m_page.show();
        QApplication::setActiveWindow(&m_page);
        m_page.LayoutTaiLiPage();
        m_page.showMonth(m_shown);
        m_page.showDayEditors();
        m_page.setSavesEdits(true);
        RichNoteEdit *editor = m_page.dayEditor(TypedCell);
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        editor->moveCursor(QTextCursor::End);
    }

    // False, with the benchmark skipped and told why, when the database did not open.
    bool readyFor(benchmark::State &state) const
    {
        if (!m_database.isOpen())
            state.SkipWithError(m_database.openError().toStdString().c_str());
        return m_database.isOpen();
    }
    DeskPage &page() { return m_page; }
    QString logFile() const { return m_database.fileName() + QStringLiteral("-wal"); }

    // A letter, then Backspace: the note stays short of its length limit, and each
    // key press changes the text and so saves it.
    void keystroke()
    {
        RichNoteEdit *editor = m_page.dayEditor(TypedCell);
        if (m_keystrokes++ % 2 == 0)
            QTest::keyClick(editor, char('a' + m_keystrokes % 26));
        else
            QTest::keyClick(editor, Qt::Key_Backspace);
    }

  private:
    const QDate m_shown{2000, 6, 15};
    TDM m_database;
    DeskPage m_page;
    int m_keystrokes = 0;
};

// Each iteration a keystroke and a bare one-row commit on the same disk, one right
// after the other, so both meet the same state of the disk: its sync times wander by
// a factor of two from one minute to the next.
void BM_KeystrokeToCommittedSave(benchmark::State &state)
{
    TypingSetUp typing;
    if (!typing.readyFor(state))
        return;
    BareCommit bare(benchFolder().filePath(QStringLiteral("bare.db")));
    std::vector<double> keystrokes;
    std::vector<double> commits;
    keystrokes.reserve(std::size_t(state.max_iterations));
    commits.reserve(std::size_t(state.max_iterations));
    bool bareFirst = true;
    for (auto _ : state) {
        // Which goes first alternates: a sync right after another waits for the disk
        // more often than one after a pause.
        if (bareFirst)
            commits.push_back(timed([&] { bare.commitOne(); }));
        const double elapsed = timed([&] { typing.keystroke(); });
        if (!bareFirst)
            commits.push_back(timed([&] { bare.commitOne(); }));
        bareFirst = !bareFirst;
        state.SetIterationTime(elapsed);
        keystrokes.push_back(elapsed);
    }
    if (typing.page().hasUnsavedNotes())
        state.SkipWithError("a save failed");
    report(state, keystrokes, "keystroke", 1e3);
    summaries["bare"] = {percentile(commits, 0.5) * 1e3, percentile(commits, 0.99) * 1e3};
}

// The same keystrokes with the page's save switch off: the editor's own handling of
// the key (layout included) and the note taken into its document, but no write. The
// difference to the keystroke above is what the save adds.
void BM_KeystrokeWithoutSave(benchmark::State &state)
{
    TypingSetUp typing;
    if (!typing.readyFor(state))
        return;
    typing.page().setSavesEdits(false);
    std::vector<double> seconds;
    seconds.reserve(std::size_t(state.max_iterations));
    for (auto _ : state) {
        const double elapsed = timed([&] { typing.keystroke(); });
        state.SetIterationTime(elapsed);
        seconds.push_back(elapsed);
    }
    report(state, seconds, "unsaved", 1e3);
}

// Read from the log file itself between keystrokes: the frames each commit added.
void BM_LogBytesPerKeystroke(benchmark::State &state)
{
    TypingSetUp typing;
    if (!typing.readyFor(state))
        return;
    std::vector<double> bytes;
    bytes.reserve(std::size_t(state.max_iterations));
    for (auto _ : state) {
        const LogFrames before = readLogFrames(typing.logFile());
        const double elapsed = timed([&] { typing.keystroke(); });
        bytes.push_back(double(appendedBytes(before, readLogFrames(typing.logFile()))));
        state.SetIterationTime(elapsed);
    }
    double total = 0;
    for (double value : bytes)
        total += value;
    state.counters["mean_bytes"] = total / double(bytes.size());
    state.counters["max_bytes"] = *std::max_element(bytes.begin(), bytes.end());
    summaries["log_mean"] = {total / double(bytes.size()), 0};
    summaries["log_max"] = {*std::max_element(bytes.begin(), bytes.end()), 0};
    summaries["log_median"] = {percentile(bytes, 0.5), percentile(bytes, 0.99)};
}

// Typing at the end of a day plan of the most a long note holds (LongNoteMaxLength
// characters of Chinese in lines of 50), key press to committed save; and the same
// key without its save, the editor's own share.
void keystrokesIntoLongPlan(benchmark::State &state, bool saved, const char *name)
{
    TypingSetUp typing;
    if (!typing.readyFor(state))
        return;
    DeskPage &page = typing.page();
    RichNoteEdit *plan = page.memday();
    plan->show();
    static const QString text = [] {
        QString text;
        for (int line = 0; text.size() < RichNoteEdit::LongNoteMaxLength - 60; ++line) {
            for (int index = 0; index < 49; ++index)
                text += QChar(0x4e00 + (line * 49 + index) * 37 % 0x5000);
            text += u'\n';
        }
        return text;
    }();
    QTest::mouseClick(plan->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    plan->selectAll();
    QGuiApplication::clipboard()->setText(text);
    plan->paste();
    plan->moveCursor(QTextCursor::End);
    if (plan->textLength() < RichNoteEdit::LongNoteMaxLength - 100) {
        state.SkipWithError("the long plan did not go in");
        return;
    }
    page.setSavesEdits(saved);
    std::vector<double> seconds;
    int keystrokes = 0;
    for (auto _ : state) {
        const double elapsed = timed([&] {
            if (keystrokes++ % 2 == 0)
                QTest::keyClick(plan, char('a' + keystrokes % 26));
            else
                QTest::keyClick(plan, Qt::Key_Backspace);
        });
        state.SetIterationTime(elapsed);
        seconds.push_back(elapsed);
    }
    if (page.hasUnsavedNotes())
        state.SkipWithError("a save failed");
    report(state, seconds, name, 1e3);
}

void BM_KeystrokeIntoLongPlan(benchmark::State &state)
{
    keystrokesIntoLongPlan(state, true, "long");
}

void BM_KeystrokeIntoLongPlanWithoutSave(benchmark::State &state)
{
    keystrokesIntoLongPlan(state, false, "long_unsaved");
}

// The month changes on the desk page: its 42 notes and the day's plan read and
// shown, and the page painted.
void BM_MonthChange(benchmark::State &state)
{
    TypingSetUp typing;
    if (!typing.readyFor(state))
        return;
    std::vector<double> seconds;
    seconds.reserve(std::size_t(state.max_iterations));
    QDate month(1990, 1, 1);
    for (auto _ : state) {
        month = month.addMonths(7);
        const double elapsed = timed([&] {
            typing.page().showMonth(month);
            typing.page().repaint();
        });
        state.SetIterationTime(elapsed);
        seconds.push_back(elapsed);
    }
    report(state, seconds, "month", 1e3);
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
    QFile::setPermissions(benchFolder().filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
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

BENCHMARK(BM_KeystrokeToCommittedSave)->Iterations(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeWithoutSave)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogBytesPerKeystroke)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeIntoLongPlan)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeIntoLongPlanWithoutSave)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthChange)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToFirstWindow)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // As the main window does: every save also indexes its notes' text for search.
    if (!qEnvironmentVariableIsSet("QELVIO_BENCH_WITHOUT_INDEX"))
        qelvio::store::TDM::setPlainTextReader(&qelvio::richtext::RtfReader::plainText);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto bare = summaries.find("bare");
    const auto keystroke = summaries.find("keystroke");
    if (bare != summaries.end() && keystroke != summaries.end())
        std::printf("keystroke to committed save: median %.3f ms, 99th percentile %.3f ms "
                    "(%.2fx the bare commit's 99th percentile %.3f ms; median %.3f ms; goal: at most 1.2x)\n",
                    keystroke->second.median, keystroke->second.p99, keystroke->second.p99 / bare->second.p99,
                    bare->second.p99, bare->second.median);
    if (summaries.count("unsaved"))
        std::printf("the same keystroke without its save: median %.3f ms, 99th percentile %.3f ms\n",
                    summaries["unsaved"].median, summaries["unsaved"].p99);
    if (summaries.count("log_mean"))
        std::printf("write-ahead log per keystroke: mean %.0f bytes, median %.0f, 99th percentile %.0f, "
                    "most %.0f (goal: at most 12360, 3 pages)\n",
                    summaries["log_mean"].median, summaries["log_median"].median, summaries["log_median"].p99,
                    summaries["log_max"].median);
    if (summaries.count("long"))
        std::printf("keystroke into a day plan of %d characters: median %.3f ms, 99th percentile %.3f ms "
                    "(goal: under 5 ms)",
                    RichNoteEdit::LongNoteMaxLength, summaries["long"].median, summaries["long"].p99);
    if (summaries.count("long_unsaved"))
        std::printf("; without its save: median %.3f ms, 99th percentile %.3f ms",
                    summaries["long_unsaved"].median, summaries["long_unsaved"].p99);
    if (summaries.count("long") || summaries.count("long_unsaved"))
        std::printf("\n");
    if (summaries.count("month"))
        std::printf(
            "month change on the desk page: median %.3f ms, 99th percentile %.3f ms (goal: under 16 ms)\n",
            summaries["month"].median, summaries["month"].p99);
    const auto start = summaries.find("start");
    if (start != summaries.end())
        std::printf("start to first shown window: median %.1f ms\n", start->second.median);
    return 0;
}
