// What the note benchmarks share: a database filled like years of use, the latency of
// a bare durable SQLite commit on the same disk, and latency summaries.
//
// Files go to $QELVIO_BENCH_DIR, or the current folder: run on a real disk, not on a
// tmpfs /tmp where a sync costs nothing.
#pragma once

#include "store/TDM.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace benchdata {

constexpr int FilledMonths = 1200;
constexpr int FilledDays = 3650;

// About 1 KB of what an editor writes: header, font and colour tables, and Chinese
// text as code page 936 escapes.
inline QByteArray rtfCell(int seed)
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

// A day note as the editor writes it: 56 Chinese characters (a day editor takes
// at most 64 by typing) in four coloured runs, about 700 bytes.
inline QByteArray shortRtfCell()
{
    QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\r\n"
        "{\\colortbl ;\\red200\\green0\\blue0;\\red0\\green120\\blue0;}\r\n\\pard\\f0\\fs20 ";
    for (int run = 0; run < 4; ++run) {
        rtf += "{\\cf" + QByteArray::number(1 + run % 2) + " ";
        for (int index = 0; index < 14; ++index)
            rtf += "\\'" + QByteArray::number(0xb0 + (run * 14 + index) % 0x40, 16) + "\\'" +
                   QByteArray::number(0xa1 + (run * 14 + index) * 7 % 0x5e, 16);
        rtf += "}";
    }
    rtf += "\\par\r\n}\r\n";
    return rtf;
}

// The frames a database's write-ahead log holds now: those after the log's
// header whose salts are the header's (a log that was started again keeps
// older frames behind the new ones until they are overwritten).
struct LogFrames
{
    quint32 salt1 = 0;
    quint32 salt2 = 0;
    qint64 frames = 0;
    qint64 pageSize = 0;
};

inline LogFrames readLogFrames(const QString &logFile)
{
    LogFrames log;
    QFile file(logFile);
    if (!file.open(QIODevice::ReadOnly))
        return log;
    const QByteArray bytes = file.readAll();
    const auto word = [&](qsizetype at) {
        return quint32(uchar(bytes[at])) << 24 | quint32(uchar(bytes[at + 1])) << 16 |
               quint32(uchar(bytes[at + 2])) << 8 | quint32(uchar(bytes[at + 3]));
    };
    if (bytes.size() < 32)
        return log;
    log.pageSize = word(8);
    log.salt1 = word(16);
    log.salt2 = word(20);
    for (qsizetype at = 32; at + 24 + log.pageSize <= bytes.size(); at += 24 + log.pageSize) {
        if (word(at + 8) != log.salt1 || word(at + 12) != log.salt2)
            break;
        ++log.frames;
    }
    return log;
}

// Bytes a commit appended to the log, from its state before and after.
inline qint64 appendedBytes(const LogFrames &before, const LogFrames &after)
{
    const bool restarted = before.salt1 != after.salt1 || before.salt2 != after.salt2;
    const qint64 frames = restarted ? after.frames : after.frames - before.frames;
    return frames * (24 + after.pageSize);
}

inline void check(int result, sqlite3 *db)
{
    if (result != SQLITE_OK && result != SQLITE_DONE && result != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

inline QString benchParent()
{
    return qEnvironmentVariableIsEmpty("QELVIO_BENCH_DIR") ? QDir::currentPath()
                                                           : qEnvironmentVariable("QELVIO_BENCH_DIR");
}

// Fills a new note database with `months` desk months from January of firstYear and
// `days` day plans from the first of January of firstDayYear, directly and without
// syncs: only the size of the file matters.
inline void fillNoteDatabase(const QString &file, int months = FilledMonths, int days = FilledDays,
                             int firstYear = 1950, int firstDayYear = 2000)
{
    {
        qelvio::store::TDM create(file);
        if (!create.isOpen())
            throw std::runtime_error(create.openError().toStdString());
    }
    sqlite3 *db = nullptr;
    check(sqlite3_open(file.toUtf8().constData(), &db), db);
    check(sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt *month = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO DeskNote(monthKey, number, content) VALUES(?1, ?2, ?3)", -1,
                             &month, nullptr),
          db);
    for (int index = 0; index < months; ++index) {
        const QByteArray key = qelvio::store::TDM::monthKey(firstYear + index / 12, 1 + index % 12).toUtf8();
        for (int cell = 0; cell < qelvio::store::TDM::CellCount; ++cell) {
            const QByteArray value = rtfCell(index * 42 + cell);
            sqlite3_bind_text(month, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(month, 2, cell + 1);
            sqlite3_bind_blob(month, 3, value.constData(), int(value.size()), SQLITE_TRANSIENT);
            check(sqlite3_step(month), db);
            sqlite3_reset(month);
        }
    }
    sqlite3_finalize(month);
    sqlite3_stmt *day = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO TailiNew_day VALUES(?1, ?2)", -1, &day, nullptr), db);
    const QDate first(firstDayYear, 1, 1);
    for (int index = 0; index < days; ++index) {
        const QDate date = first.addDays(index);
        const QByteArray key = qelvio::store::TDM::dayKey(date.year(), date.month(), date.day()).toUtf8();
        const QByteArray value = rtfCell(-index);
        sqlite3_bind_text(day, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(day, 2, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(day), db);
        sqlite3_reset(day);
    }
    sqlite3_finalize(day);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

template <typename Work> double timed(Work &&work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const auto index = std::min(values.size() - 1, std::size_t(fraction * double(values.size() - 1) + 0.5));
    return values[index];
}

// A durable one-row commit (WAL, synchronous=FULL), as the note database does it.
class BareCommit
{
  public:
    explicit BareCommit(const QString &file)
    {
        check(sqlite3_open(file.toUtf8().constData(), &m_db), m_db);
        check(sqlite3_exec(m_db,
                           "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA busy_timeout=2000;"
                           "CREATE TABLE IF NOT EXISTS t(id INTEGER PRIMARY KEY, v INTEGER)",
                           nullptr, nullptr, nullptr),
              m_db);
        check(sqlite3_prepare_v2(m_db, "BEGIN IMMEDIATE", -1, &m_begin, nullptr), m_db);
        check(sqlite3_prepare_v2(m_db, "INSERT INTO t(v) VALUES(?1)", -1, &m_insert, nullptr), m_db);
        check(sqlite3_prepare_v2(m_db, "COMMIT", -1, &m_commit, nullptr), m_db);
    }
    ~BareCommit()
    {
        sqlite3_finalize(m_begin);
        sqlite3_finalize(m_insert);
        sqlite3_finalize(m_commit);
        sqlite3_close(m_db);
    }
    BareCommit(const BareCommit &) = delete;
    BareCommit &operator=(const BareCommit &) = delete;

    void commitOne()
    {
        check(sqlite3_step(m_begin), m_db);
        sqlite3_reset(m_begin);
        sqlite3_bind_int(m_insert, 1, ++m_value);
        check(sqlite3_step(m_insert), m_db);
        sqlite3_reset(m_insert);
        check(sqlite3_step(m_commit), m_db);
        sqlite3_reset(m_commit);
    }

  private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_begin = nullptr;
    sqlite3_stmt *m_insert = nullptr;
    sqlite3_stmt *m_commit = nullptr;
    int m_value = 0;
};

} // namespace benchdata
