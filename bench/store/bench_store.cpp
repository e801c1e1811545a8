// Latency of saving one whole desk page (42 rich-text cells of about 1 KB and
// the day plan, one transaction) into a database that already holds 1,200
// months, beside the latency of a bare one-row SQLite commit on the same disk
// with the same settings. Every save is a durable commit (synchronous=FULL),
// so the disk's sync time sets the floor; the goal is a page save within
// twice the bare commit.
//
// The files go to $QELVIO_BENCH_DIR, or the current folder: run it on a real
// disk, not on a tmpfs /tmp where a sync costs nothing.
#include "TDM.h"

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

namespace {

constexpr int FilledMonths = 1200;
constexpr int FilledDays = 3650;

// About 1 KB of what an editor writes: header, font and colour tables, and
// Chinese text as code page 936 escapes.
QByteArray rtfCell(int seed)
{
    QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fcharset134 "
        "\\'cb\\'ce\\'cc\\'e5;}}\r\n{\\colortbl ;\\red255\\green0\\blue0;}\r\n\\viewkind4\\uc1\\pard"
        "\\lang2052\\f0\\fs20 ";
    unsigned value = unsigned(seed) * 2654435761u;
    while (rtf.size() < 1000) {
        value = value * 1103515245u + 12345u;
        rtf += "\\'" + QByteArray::number(0xb0 + (value >> 8) % 0x40, 16) + "\\'" +
               QByteArray::number(0xa1 + (value >> 16) % 0x5e, 16);
    }
    rtf += "\\par\r\n}\r\n";
    return rtf;
}

void check(int result, sqlite3 *db)
{
    if (result != SQLITE_OK && result != SQLITE_DONE && result != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

class BenchFolder
{
  public:
    BenchFolder()
        : m_folder((qEnvironmentVariableIsEmpty("QELVIO_BENCH_DIR")
                        ? QDir::currentPath()
                        : qEnvironmentVariable("QELVIO_BENCH_DIR")) +
                   QStringLiteral("/bench_store-XXXXXX"))
    {
        if (!m_folder.isValid())
            throw std::runtime_error("cannot create the benchmark folder");
        fillNoteDatabase();
    }

    QString noteDatabase() const { return m_folder.filePath(QStringLiteral("CalendarD.db")); }
    QString bareDatabase() const { return m_folder.filePath(QStringLiteral("bare.db")); }
    double openMilliseconds() const { return m_openMilliseconds; }

  private:
    // Filled directly and without syncs: only the size of the file matters here.
    void fillNoteDatabase()
    {
        {
            TDM create(noteDatabase());
            if (!create.isOpen())
                throw std::runtime_error(create.openError().toStdString());
        }
        sqlite3 *db = nullptr;
        check(sqlite3_open(noteDatabase().toUtf8().constData(), &db), db);
        check(sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr), db);
        QByteArray sql = "INSERT INTO TailiNew VALUES(?1";
        for (int i = 0; i < TDM::CellCount; ++i)
            sql += ",?" + QByteArray::number(i + 2);
        sql += ")";
        sqlite3_stmt *month = nullptr;
        check(sqlite3_prepare_v2(db, sql.constData(), -1, &month, nullptr), db);
        for (int index = 0; index < FilledMonths; ++index) {
            const QByteArray key = TDM::monthKey(1950 + index / 12, 1 + index % 12).toUtf8();
            sqlite3_bind_text(month, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
            for (int cell = 0; cell < TDM::CellCount; ++cell) {
                const QByteArray value = rtfCell(index * 42 + cell);
                sqlite3_bind_blob(month, cell + 2, value.constData(), int(value.size()), SQLITE_TRANSIENT);
            }
            check(sqlite3_step(month), db);
            sqlite3_reset(month);
        }
        sqlite3_finalize(month);
        sqlite3_stmt *day = nullptr;
        check(sqlite3_prepare_v2(db, "INSERT INTO TailiNew_day VALUES(?1, ?2)", -1, &day, nullptr), db);
        const QDate first(2000, 1, 1);
        for (int index = 0; index < FilledDays; ++index) {
            const QDate date = first.addDays(index);
            const QByteArray key = TDM::dayKey(date.year(), date.month(), date.day()).toUtf8();
            const QByteArray value = rtfCell(-index);
            sqlite3_bind_text(day, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_blob(day, 2, value.constData(), int(value.size()), SQLITE_TRANSIENT);
            check(sqlite3_step(day), db);
            sqlite3_reset(day);
        }
        sqlite3_finalize(day);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
        sqlite3_close(db);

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

double percentile(std::vector<double> sorted, double fraction)
{
    std::sort(sorted.begin(), sorted.end());
    const auto index = std::min(sorted.size() - 1, std::size_t(fraction * double(sorted.size() - 1) + 0.5));
    return sorted[index];
}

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

template <typename Work> double timed(Work &&work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
    sqlite3 *db = nullptr;
    check(sqlite3_open(folder().bareDatabase().toUtf8().constData(), &db), db);
    check(sqlite3_exec(db,
                       "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA busy_timeout=2000;"
                       "CREATE TABLE IF NOT EXISTS t(id INTEGER PRIMARY KEY, v INTEGER)",
                       nullptr, nullptr, nullptr),
          db);
    sqlite3_stmt *begin = nullptr, *insert = nullptr, *commit = nullptr;
    check(sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr), db);
    check(sqlite3_prepare_v2(db, "INSERT INTO t(v) VALUES(?1)", -1, &insert, nullptr), db);
    check(sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr), db);
    std::vector<double> seconds;
    seconds.reserve(std::size_t(state.max_iterations));
    int value = 0;
    for (auto _ : state) {
        const double elapsed = timed([&] {
            check(sqlite3_step(begin), db);
            sqlite3_reset(begin);
            sqlite3_bind_int(insert, 1, ++value);
            check(sqlite3_step(insert), db);
            sqlite3_reset(insert);
            check(sqlite3_step(commit), db);
            sqlite3_reset(commit);
        });
        state.SetIterationTime(elapsed);
        seconds.push_back(elapsed);
    }
    sqlite3_finalize(begin);
    sqlite3_finalize(insert);
    sqlite3_finalize(commit);
    sqlite3_close(db);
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
