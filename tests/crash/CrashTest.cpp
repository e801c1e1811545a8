// What a user typed is on disk after any crash: a child process saves pages
// through the data module as typing does and is killed with SIGKILL at random
// moments, again and again, on the same database. After every kill the file
// passes SQLite's integrity check, and every save the child reported as
// committed is there, byte for byte; the one save that was under way when the
// kill came is either wholly there or wholly absent.
//
// QELVIO_CRASH_KILLS sets the number of kills (40 by default; `make crash-test`
// runs 500), QELVIO_CRASH_SEED repeats a run.
#include "store/TDM.h"
#include "tests/crash/ChildProcess.h"
#include "tests/crash/CrashPayload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>

using namespace qelvio::store;

namespace {

int killsWanted()
{
    bool ok = false;
    const int kills = qEnvironmentVariableIntValue("QELVIO_CRASH_KILLS", &ok);
    return ok && kills > 0 ? kills : 40;
}

quint64 seedWanted()
{
    bool ok = false;
    const quint64 seed = qEnvironmentVariable("QELVIO_CRASH_SEED").toULongLong(&ok);
    return ok ? seed : std::random_device{}();
}

// What the parent knows: the last committed save of every row.
struct Ledger
{
    std::map<QString, quint64> committed;
    quint64 nextSequence = 1;
};

struct Figures
{
    int kills = 0;
    int killsDuringOpen = 0;
    int killsDuringSave = 0;
    int unacknowledgedButCommitted = 0;
    quint64 acknowledgedSaves = 0;
    int checkedInPlace = 0;
};

// The database as the killed child left it, with its write-ahead log, copied
// so the next child finds the original untouched and must recover it itself.
QString copyForChecking(const QString &database, const QString &folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString copy = folder + QStringLiteral("/CalendarD.db");
    for (const QString &suffix : {QString(), QStringLiteral("-wal")})
        if (QFileInfo::exists(database + suffix))
            QFile::copy(database + suffix, copy + suffix);
    return copy;
}

struct RawCheck
{
    QString integrity;
    std::map<QString, qint64> rowCounts;
};

RawCheck rawCheck(const QString &file)
{
    RawCheck check;
    sqlite3 *handle = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        check.integrity = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_close(handle);
        return check;
    }
    const auto query = [&](const char *sql) {
        QStringList rows;
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) != SQLITE_OK)
            return QStringList{QString::fromUtf8(sqlite3_errmsg(handle))};
        while (sqlite3_step(statement) == SQLITE_ROW)
            rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return rows;
    };
    check.integrity = query("PRAGMA integrity_check").join(QLatin1Char('\n'));
    for (const char *table : {"DeskNote", "TailiNew_day", "LineNote", "YearNote", "beiwanglu"})
        check.rowCounts[QString::fromLatin1(table)] =
            query(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)).toUtf8().constData())
                .value(0)
                .toLongLong();
    sqlite3_close(handle);
    return check;
}

// The rows each table must hold, from the ledger alone.
std::map<QString, qint64> expectedRowCounts(const Ledger &ledger)
{
    // Every save writes a whole set: 42 desk notes, 42 lines or 12 year notes.
    std::map<QString, qint64> counts{{QStringLiteral("DeskNote"), 0},
                                     {QStringLiteral("TailiNew_day"), 0},
                                     {QStringLiteral("LineNote"), 0},
                                     {QStringLiteral("YearNote"), 0},
                                     {QStringLiteral("beiwanglu"), 1}};
    for (const auto &[row, sequence] : ledger.committed) {
        if (sequence == 0)
            continue;
        const QString kind = row.section(QLatin1Char(':'), 0, 0);
        if (kind == QLatin1String("month"))
            counts[QStringLiteral("DeskNote")] += TDM::CellCount;
        else if (kind == QLatin1String("day"))
            ++counts[QStringLiteral("TailiNew_day")];
        else if (kind == QLatin1String("general"))
            counts[QStringLiteral("LineNote")] += 42;
        else if (kind == QLatin1String("calendar"))
            counts[QStringLiteral("LineNote")] += 42;
        else if (kind == QLatin1String("year"))
            counts[QStringLiteral("YearNote")] += TDM::MonthCount;
    }
    return counts;
}

// Checks the database after a kill and brings the ledger up to date with a
// save that committed without being acknowledged.
void verify(const QString &file, Ledger &ledger, quint64 inFlight, Figures &figures)
{
    if (!QFileInfo::exists(file)) {
        // Killed before the new database was complete: then nothing was saved yet.
        for (const auto &[row, sequence] : ledger.committed)
            ASSERT_EQ(sequence, 0u) << "database missing although " << row.toStdString() << " was saved";
        return;
    }
    const RawCheck raw = rawCheck(file);
    ASSERT_EQ(raw.integrity, QStringLiteral("ok"));

    std::map<QString, quint64> stored;
    {
        TDM store(file, TDM::Creation::RequireExisting);
        ASSERT_TRUE(store.isOpen()) << store.openError().toStdString();
        std::set<QString> rows;
        for (const auto &entry : ledger.committed)
            rows.insert(entry.first);
        const QStringList inFlightRows = inFlight ? crash::rowsOf(crash::saveFor(inFlight)) : QStringList();
        rows.insert(inFlightRows.begin(), inFlightRows.end());
        for (const QString &row : rows) {
            try {
                stored[row] = crash::storedSequence(store, row);
            } catch (const std::exception &error) {
                FAIL() << error.what();
            }
        }

        int inFlightRowsStored = 0;
        for (const QString &row : rows) {
            const quint64 committed = ledger.committed.count(row) ? ledger.committed.at(row) : 0;
            if (stored[row] == committed)
                continue;
            ASSERT_TRUE(inFlight && stored[row] == inFlight && inFlightRows.contains(row))
                << row.toStdString() << " holds save " << stored[row] << ", the last committed save was "
                << committed << ", the save under way " << inFlight;
        }
        for (const QString &row : inFlightRows)
            inFlightRowsStored += stored[row] == inFlight;
        // A page save is one transaction: all of its rows or none.
        ASSERT_TRUE(inFlightRowsStored == 0 || inFlightRowsStored == inFlightRows.size())
            << "save " << inFlight << " reached " << inFlightRowsStored << " of its " << inFlightRows.size()
            << " rows";
        if (inFlight && inFlightRowsStored) {
            ++figures.unacknowledgedButCommitted;
            for (const QString &row : inFlightRows)
                ledger.committed[row] = inFlight;
        }
    }
    EXPECT_EQ(raw.rowCounts, expectedRowCounts(ledger));
}

TEST(CrashTest, EveryAcknowledgedSaveSurvivesSigkill)
{
    const int kills = killsWanted();
    const quint64 seed = seedWanted();
    std::printf("crash test: %d kills, QELVIO_CRASH_SEED=%llu\n", kills,
                static_cast<unsigned long long>(seed));
    std::mt19937_64 random(seed);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString database = folder.filePath(QStringLiteral("DB3/CalendarD.db"));
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("DB3"))));
    const QString checkFolder = folder.filePath(QStringLiteral("check"));

    Ledger ledger;
    Figures figures;
    for (int round = 0; round < kills; ++round) {
        SCOPED_TRACE(
            QStringLiteral("kill %1 of %2, seed %3").arg(round + 1).arg(kills).arg(seed).toStdString());
        ChildProcess child(QStringLiteral(QELVIO_STORE_CHILD),
                           {QStringLiteral("save"), database, QString::number(ledger.nextSequence)});
        QList<QByteArray> lines;
        // Half the kills come at a random time after the start, which also
        // catches the child while it opens and recovers the database; the
        // others a moment after a given number of saves, inside the next one.
        if (random() % 2 == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 150000));
        } else {
            const int acknowledgements = 1 + int(random() % 30);
            int seen = 0;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (seen < acknowledgements && std::chrono::steady_clock::now() < deadline) {
                const auto line = child.readLine(1000);
                if (!line)
                    break;
                lines.append(*line);
                seen += line->startsWith("A ");
            }
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        }
        child.kill();
        const int status = child.wait();
        while (const auto line = child.readLine(0))
            lines.append(*line);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended by itself: " << (lines.isEmpty() ? "" : lines.last().toStdString());
        ++figures.kills;

        bool opened = false;
        quint64 inFlight = 0;
        for (const QByteArray &line : lines) {
            if (line == "O") {
                opened = true;
            } else if (line.startsWith("T ")) {
                inFlight = line.mid(2).toULongLong();
                ledger.nextSequence = inFlight + 1;
            } else if (line.startsWith("A ")) {
                const quint64 sequence = line.mid(2).toULongLong();
                ASSERT_EQ(sequence, inFlight);
                for (const QString &row : crash::rowsOf(crash::saveFor(sequence)))
                    ledger.committed[row] = sequence;
                ++figures.acknowledgedSaves;
                inFlight = 0;
            }
        }
        figures.killsDuringOpen += !opened;
        figures.killsDuringSave += inFlight != 0;

        // Mostly checked on a copy, so that the next child has to recover the
        // log the killed one left; now and then in place, so the next child
        // also starts on a file whose log was checkpointed by someone else.
        const bool inPlace = round % 8 == 7;
        figures.checkedInPlace += inPlace;
        verify(inPlace ? database : copyForChecking(database, checkFolder), ledger, inFlight, figures);
        if (HasFatalFailure())
            return;
    }
    std::printf(
        "crash test: %d kills survived (%d while opening, %d during a save, of which %d had committed "
        "before the kill); %llu acknowledged saves, all found; %d checks in place\n",
        figures.kills, figures.killsDuringOpen, figures.killsDuringSave, figures.unacknowledgedButCommitted,
        static_cast<unsigned long long>(figures.acknowledgedSaves), figures.checkedInPlace);
    EXPECT_GT(figures.acknowledgedSaves, 0u);
}

} // namespace
