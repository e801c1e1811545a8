// Search in a notebook of 200 years: every day's desk note about 1 KB of Chinese text,
// every day plan, every month's general notes and every year note filled. Measures
// queries of one, two and three Chinese characters and of a Latin word from the query
// to the result list's model filled (goal: 99th percentile under 20 ms), the index's
// size beside the plain text (goal: at most 1.5 times), and a keystroke's durable
// save of a desk note, its RTF written and read back for the index, beside a bare
// commit on the same disk (goal: 99th percentile within 1.2 times).
//
// The notebook is built once into $QELVIO_BENCH_DIR (or the current folder) as
// bench_search-200y.db and kept for later runs; delete it to build it again. Run on
// a real disk, not on a tmpfs /tmp where a sync costs nothing.
#include "bench/common/NoteBenchData.h"
#include "pages/SearchResultModel.h"
#include "pages/richtext/RtfReader.h"
#include "pages/richtext/RtfWriter.h"
#include "store/SearchText.h"
#include "store/TDM.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <random>

using namespace qelvio::store;
using namespace benchdata;

namespace {

constexpr int FirstYear = 1826;
constexpr int Years = 200;

// Words of everyday notes, drawn with falling frequency (the first most often), so
// that single characters range from found in almost every note to rare, as in life.
const char *const Words[] = {
    "的",     "了",    "今天", "我们",   "一个", "没有",  "时候", "工作", "下午", "上午", "晚上", "孩子",
    "老师",   "学校",  "医院", "复查",   "血压", "开会",  "朋友", "电话", "天气", "下雨", "准备", "买菜",
    "公司",   "项目",  "计划", "检查",   "身体", "锻炼",  "跑步", "读书", "写字", "周末", "出差", "北京",
    "上海",   "火车",  "飞机", "银行",   "还款", "生日",  "礼物", "妈妈", "爸爸", "春节", "中秋", "端午",
    "会议",   "纪要",  "报告", "总结",   "客户", "合同",  "预算", "采购", "维修", "搬家", "装修", "邻居",
    "散步",   "公园",  "花草", "浇水",   "做饭", "洗衣",  "打扫", "看病", "吃药", "体检", "牙医", "眼镜",
    "考试",   "作业",  "家长", "班主任", "数学", "语文",  "英语", "钢琴", "画画", "游泳", "足球", "篮球",
    "电影",   "音乐",  "旅行", "照片",   "相机", "手机",  "电脑", "网络", "软件", "更新", "备份", "密码",
    "Qelvio", "email", "PDF",  "Linux",  "WiFi", "Excel",
};
constexpr int WordCount = int(sizeof Words / sizeof *Words);

QString noteText(std::mt19937 &random, int characters)
{
    // Zipf-like: the chance of the word of rank r falls as 1 / (r + 2).
    static const std::vector<double> weights = [] {
        std::vector<double> w;
        for (int rank = 0; rank < WordCount; ++rank)
            w.push_back(1.0 / (rank + 2));
        return w;
    }();
    std::discrete_distribution<int> pick(weights.begin(), weights.end());
    std::uniform_int_distribution<int> punctuation(0, 7);
    QString text;
    while (text.size() < characters) {
        text += QString::fromUtf8(Words[pick(random)]);
        const int mark = punctuation(random);
        if (mark == 0)
            text += QStringLiteral("，");
        else if (mark == 1)
            text += QStringLiteral("。");
        else if (mark == 2)
            text += QLatin1Char(' ');
    }
    return text;
}

QString notebookFile()
{
    return benchParent() + QStringLiteral("/bench_search-200y.db");
}

struct NotebookFacts
{
    double buildSeconds = 0;
    qint64 plainBytes = 0;
    qint64 textTableBytes = 0;
    qint64 indexBytes = 0;
    qint64 notes = 0;
};

qint64 queryInteger(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), db);
    qint64 value = 0;
    if (sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

// The UTF-8 size of every note's plain text, as SearchText gives it back.
qint64 plainTextBytes(sqlite3 *db)
{
    sqlite3_stmt *statement = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT text FROM SearchText", -1, &statement, nullptr), db);
    qint64 bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const int size = sqlite3_column_bytes(statement, 0);
        if (sqlite3_column_type(statement, 0) != SQLITE_BLOB) {
            bytes += size;
            continue;
        }
        const QByteArray stored(static_cast<const char *>(sqlite3_column_blob(statement, 0)), size);
        const std::optional<QByteArray> utf8 = searchtext::inflated(stored);
        if (!utf8)
            throw std::runtime_error("a damaged text in SearchText");
        bytes += utf8->size();
    }
    sqlite3_finalize(statement);
    return bytes;
}

// Writes the notes directly (plain text values, read by the RTF reader as plain
// text), then lets the store build its index as it does for an older notebook.
NotebookFacts buildNotebook()
{
    NotebookFacts facts;
    const QString file = notebookFile();
    if (!QFileInfo::exists(file)) {
        const QString building = file + QStringLiteral(".building");
        QFile::remove(building);
        {
            TDM create(building);
            if (!create.isOpen())
                throw std::runtime_error(create.openError().toStdString());
        }
        sqlite3 *db = nullptr;
        check(sqlite3_open(building.toUtf8().constData(), &db), db);
        check(sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN; DELETE FROM SearchState", nullptr, nullptr,
                           nullptr),
              db);
        sqlite3_stmt *desk = nullptr, *day = nullptr, *year = nullptr, *line = nullptr;
        check(sqlite3_prepare_v2(db, "INSERT INTO DeskNote VALUES(?1, ?2, ?3)", -1, &desk, nullptr), db);
        check(sqlite3_prepare_v2(db, "INSERT INTO TailiNew_day VALUES(?1, ?2)", -1, &day, nullptr), db);
        check(sqlite3_prepare_v2(db, "INSERT INTO YearNote VALUES(?1, ?2, ?3)", -1, &year, nullptr), db);
        check(sqlite3_prepare_v2(db, "INSERT INTO LineNote VALUES('general', ?1, ?2, ?3, 0)", -1, &line,
                                 nullptr),
              db);
        std::mt19937 random(18);
        const auto bindText = [](sqlite3_stmt *statement, int index, const QString &text) {
            const QByteArray bytes = text.toUtf8();
            sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        };
        const auto run = [db](sqlite3_stmt *statement) {
            check(sqlite3_step(statement), db);
            sqlite3_reset(statement);
        };
        for (int y = FirstYear; y < FirstYear + Years; ++y) {
            for (int m = 1; m <= 12; ++m) {
                const QString monthKey = TDM::monthKey(y, m);
                const QDate first(y, m, 1);
                const int offset = int(first.dayOfWeek() % 7);
                for (int d = 1; d <= first.daysInMonth(); ++d) {
                    bindText(desk, 1, monthKey);
                    sqlite3_bind_int(desk, 2, offset + d);
                    bindText(desk, 3, noteText(random, 340));
                    run(desk);
                    bindText(day, 1, TDM::dayKey(y, m, d));
                    bindText(day, 2, noteText(random, 100));
                    run(day);
                }
                for (int number = 1; number <= 42; ++number) {
                    sqlite3_bind_text(line, 1, monthKey.toUtf8().constData(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_int(line, 2, number);
                    sqlite3_bind_text(line, 3, noteText(random, 16).toUtf8().constData(), -1,
                                      SQLITE_TRANSIENT);
                    run(line);
                }
                sqlite3_bind_int(year, 1, y);
                sqlite3_bind_int(year, 2, m);
                bindText(year, 3, noteText(random, 200));
                run(year);
            }
        }
        for (sqlite3_stmt *statement : {desk, day, year, line})
            sqlite3_finalize(statement);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
        sqlite3_close(db);
        {
            TDM store(building);
            QElapsedTimer timer;
            timer.start();
            store.buildSearchIndex();
            facts.buildSeconds = double(timer.nsecsElapsed()) / 1e9;
        }
        QFile::rename(building, file);
    }
    sqlite3 *db = nullptr;
    check(sqlite3_open(file.toUtf8().constData(), &db), db);
    facts.plainBytes = plainTextBytes(db);
    facts.notes = queryInteger(db, "SELECT count(*) FROM SearchText");
    facts.indexBytes = queryInteger(db, "SELECT sum(pgsize) FROM dbstat WHERE name LIKE 'SearchIndex%'");
    facts.textTableBytes = queryInteger(db, "SELECT sum(pgsize) FROM dbstat WHERE name='SearchText'");
    sqlite3_close(db);
    return facts;
}

NotebookFacts &notebook()
{
    static NotebookFacts facts = [] {
        TDM::setPlainTextReader(&qelvio::richtext::RtfReader::plainText);
        return buildNotebook();
    }();
    return facts;
}

void reportLatencies(benchmark::State &state, const std::vector<double> &seconds)
{
    state.counters["median_ms"] = percentile(seconds, 0.5) * 1e3;
    state.counters["p99_ms"] = percentile(seconds, 0.99) * 1e3;
    state.counters["max_ms"] = *std::max_element(seconds.begin(), seconds.end()) * 1e3;
}

std::map<std::string, double> p99s;

void BM_Query(benchmark::State &state, const char *query)
{
    notebook();
    TDM store(notebookFile());
    if (!store.isOpen() || store.searchIndexNeedsBuilding()) {
        state.SkipWithError("the notebook did not open with its index");
        return;
    }
    qelvio::pages::SearchResultModel model;
    std::vector<double> seconds;
    int total = 0;
    for (auto _ : state) {
        const double elapsed = timed([&] {
            model.setResult(store.search(QString::fromUtf8(query), qelvio::pages::SearchResultModel::Limit));
        });
        total = model.summary().size();
        state.SetIterationTime(elapsed);
        seconds.push_back(elapsed);
    }
    reportLatencies(state, seconds);
    state.counters["rows"] = model.rowCount();
    state.SetLabel(model.summary().toStdString());
    benchmark::DoNotOptimize(total);
    p99s[query] = percentile(seconds, 0.99) * 1e3;
}

void BM_IndexSize(benchmark::State &state)
{
    const NotebookFacts &facts = notebook();
    for (auto _ : state) {
    }
    state.counters["notes"] = double(facts.notes);
    state.counters["plain_MB"] = double(facts.plainBytes) / 1e6;
    state.counters["index_MB"] = double(facts.indexBytes) / 1e6;
    state.counters["index_x_plain"] = double(facts.indexBytes) / double(facts.plainBytes);
    state.counters["with_text_x_plain"] =
        double(facts.indexBytes + facts.textTableBytes) / double(facts.plainBytes);
    if (facts.buildSeconds > 0)
        state.counters["build_s"] = facts.buildSeconds;
}

// The same notebook with its index not built: saves then leave the index alone, as
// they did before there was one.
QString notebookWithoutIndex()
{
    const QString file = benchParent() + QStringLiteral("/bench_search-200y-unindexed.db");
    if (!QFileInfo::exists(file)) {
        QFile::copy(notebookFile(), file);
        sqlite3 *db = nullptr;
        check(sqlite3_open(file.toUtf8().constData(), &db), db);
        check(sqlite3_exec(db, "DELETE FROM SearchState", nullptr, nullptr, nullptr), db);
        sqlite3_close(db);
    }
    return file;
}

// One keystroke in a desk note of about 1 KB: the editor's RTF written, saved as the
// page saves it (which reads the RTF back for the index), committed durably.
void BM_KeystrokeSave(benchmark::State &state, bool indexed)
{
    notebook();
    TDM store(indexed ? notebookFile() : notebookWithoutIndex());
    QTextDocument document;
    std::mt19937 random(7);
    document.setPlainText(noteText(random, 340));
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    const QString monthKey = TDM::monthKey(2020, 6);
    std::vector<double> seconds;
    int keystroke = 0;
    qint64 logBytes = 0;
    const QString log = store.fileName() + QStringLiteral("-wal");
    for (auto _ : state) {
        cursor.insertText(QString(QChar(0x4E00 + keystroke++ % 2000)));
        const LogFrames before = readLogFrames(log);
        const double elapsed = timed([&] {
            store.saveMonthNotes(monthKey, {{9, qelvio::richtext::RtfWriter::write(document)}});
        });
        logBytes += appendedBytes(before, readLogFrames(log));
        state.SetIterationTime(elapsed);
        seconds.push_back(elapsed);
    }
    state.counters["log_KB_per_save"] = double(logBytes) / 1024.0 / double(seconds.size());
    reportLatencies(state, seconds);
    if (const auto bare = p99s.find("bare"); bare != p99s.end())
        state.counters["p99_x_bare"] = percentile(seconds, 0.99) * 1e3 / bare->second;
}

void BM_BareCommit(benchmark::State &state)
{
    BareCommit bare(benchParent() + QStringLiteral("/bench_search-bare.db"));
    std::vector<double> seconds;
    for (auto _ : state) {
        const double elapsed = timed([&] { bare.commitOne(); });
        state.SetIterationTime(elapsed);
        seconds.push_back(elapsed);
    }
    reportLatencies(state, seconds);
    p99s["bare"] = percentile(seconds, 0.99) * 1e3;
}

} // namespace

BENCHMARK(BM_IndexSize)->Iterations(1);
// Each query its own benchmark, BM_Query/<name>: a character in most notes, a rarer one,
// a word of two characters, of three (checked in the texts), of three whose pairs also
// occur apart, a Latin word, and two words.
const bool queriesRegistered = [] {
    const std::pair<const char *, const char *> queries[] = {
        {"one_character_common", "的"},       {"one_character", "院"},
        {"two_characters", "医院"},           {"three_characters", "班主任"},
        {"three_characters_apart", "医院复"}, {"latin_word", "qelvio"},
        {"two_words", "医院 Qelvio"},
    };
    for (const auto &[name, query] : queries)
        benchmark::RegisterBenchmark((std::string("BM_Query/") + name).c_str(), BM_Query, query)
            ->Iterations(200)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    return true;
}();
BENCHMARK(BM_BareCommit)->Iterations(500)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeystrokeSave, indexed, true)
    ->Iterations(500)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeystrokeSave, without_index, false)
    ->Iterations(500)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
