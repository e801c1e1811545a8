// The database failing under the data module while the program runs: a full
// disk, write and sync errors, unreadable sectors, another process holding the
// lock, a damaged file. Every failure reaches the caller as a StoreError, what
// was stored before stays exactly as it was, and once the cause is gone the
// same connection saves again (the pages retry at the next keystroke).
#include "store/Backup.h"
#include "store/TDM.h"
#include "tests/crash/ChildProcess.h"
#include "tests/crash/OrdinaryUser.h"
#include "tests/helpers/TestFiles.h"
#include "tests/store/StoredValues.h"
#include "tests/store_faults/FaultVfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>

using namespace qelvio::store;

namespace {

std::array<QByteArray, TDM::CellCount> cellsTagged(const QByteArray &tag, int size = 200)
{
    std::array<QByteArray, TDM::CellCount> cells;
    for (int i = 0; i < TDM::CellCount; ++i)
        cells[size_t(i)] = "{\\rtf1\\ansi\\ansicpg936 " + tag + " " + QByteArray::number(i) + " " +
                           QByteArray(size, char('a' + i % 26)) + "}";
    return cells;
}

std::array<QByteArray, TDM::MonthCount> monthsTagged(const QByteArray &tag)
{
    std::array<QByteArray, TDM::MonthCount> months;
    for (int i = 0; i < TDM::MonthCount; ++i)
        months[size_t(i)] = "{\\rtf1 " + tag + " month " + QByteArray::number(i + 1) + "}";
    return months;
}

LineNotes linesTagged(const QString &tag)
{
    LineNotes notes;
    for (int i = 0; i < 42; ++i) {
        notes.texts[size_t(i)] = QStringLiteral("%1 第%2行").arg(tag).arg(i + 1);
        notes.colours[size_t(i)] = qint32(0x010203u * unsigned(i + 1)) ^ qint32(tag.size());
    }
    return notes;
}

QString integrityOf(const QString &file)
{
    sqlite3 *handle = nullptr;
    QString result;
    if (sqlite3_open_v2(file.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(handle, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                result +=
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    if (result.isEmpty())
        result = QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_close(handle);
    return result;
}

void executeRaw(const QString &file, const char *sql)
{
    sqlite3 *handle = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(handle, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(handle);
    sqlite3_close(handle);
}

// The database file and its write-ahead log as they lie on disk at one moment.
struct Snapshot
{
    QByteArray database;
    QByteArray log;

    static Snapshot of(const QString &file)
    {
        return {testfiles::readAll(file), testfiles::readAll(file + QStringLiteral("-wal"))};
    }

    void restore(const QString &file) const
    {
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(file + suffix);
        testfiles::writeAll(file, database);
        if (!log.isEmpty())
            testfiles::writeAll(file + QStringLiteral("-wal"), log);
    }
};

enum class State { Old, New, Neither };

const char *name(State state)
{
    return state == State::Old ? "old" : state == State::New ? "new" : "neither old nor new";
}

// One kind of save, with what the page holds before and after it.
struct Scenario
{
    const char *name;
    std::function<void(TDM &)> prepare; // leaves the "old" notes
    std::function<void(TDM &)> save;    // writes the "new" notes
    std::function<State(TDM &)> state;
};

const QString May = TDM::monthKey(2010, 5);
const QString June = TDM::monthKey(2010, 6);
const QString Day = TDM::dayKey(2010, 5, 3);

State deskState(TDM &store, const QString &month)
{
    const auto cells = store.loadMonthCells(month);
    const QByteArray plan = store.loadDayPlan(Day);
    if (cells == cellsTagged("new") && plan == "new plan")
        return State::New;
    const bool oldCells = month == May ? cells == cellsTagged("old") : cells == decltype(cells){};
    return oldCells && plan == "old plan" ? State::Old : State::Neither;
}

template <typename T> State compare(const T &stored, const T &oldValue, const T &newValue)
{
    return stored == newValue ? State::New : stored == oldValue ? State::Old : State::Neither;
}

void prepareCommon(TDM &store)
{
    store.saveDeskPage(May, cellsTagged("old"), Day, "old plan");
    store.saveGeneralNotes(May, linesTagged(QStringLiteral("old")));
    store.saveYearNotes(2010, monthsTagged("old"));
    store.saveMemoLine(3, QStringLiteral("old line"));
}

std::vector<Scenario> scenarios()
{
    return {
        {"desk page of a month with a row", prepareCommon,
         [](TDM &store) { store.saveDeskPage(May, cellsTagged("new"), Day, "new plan"); },
         [](TDM &store) { return deskState(store, May); }},
        {"desk page of a month without a row", prepareCommon,
         [](TDM &store) { store.saveDeskPage(June, cellsTagged("new"), Day, "new plan"); },
         [](TDM &store) { return deskState(store, June); }},
        {"general notes", prepareCommon,
         [](TDM &store) { store.saveGeneralNotes(May, linesTagged(QStringLiteral("new"))); },
         [](TDM &store) {
             return compare(store.loadGeneralNotes(May), linesTagged(QStringLiteral("old")),
                            linesTagged(QStringLiteral("new")));
         }},
        {"year notes", prepareCommon, [](TDM &store) { store.saveYearNotes(2010, monthsTagged("new")); },
         [](TDM &store) {
             return compare(store.loadYearNotes(2010), monthsTagged("old"), monthsTagged("new"));
         }},
        {"memo line", prepareCommon, [](TDM &store) { store.saveMemoLine(3, QStringLiteral("new line")); },
         [](TDM &store) {
             return compare(store.loadMemo()[2], QStringLiteral("old line"), QStringLiteral("new line"));
         }},
        // The log is a few pages short of the automatic checkpoint, so this
        // save also copies the log into the database file.
        {"desk page that starts a checkpoint",
         [](TDM &store) {
             prepareCommon(store);
             // SQLite checkpoints after the commit that brings the log to
             // 1000 pages; the log file only grows until then.
             const QString log = store.fileName() + QStringLiteral("-wal");
             const auto pagesInLog = [&] { return (QFileInfo(log).size() - 32) / (4096 + 24); };
             int round = 0;
             for (; pagesInLog() < 980; ++round)
                 store.saveMonthCells(TDM::monthKey(2011, 1 + round % 12),
                                      cellsTagged("filler " + QByteArray::number(round), 700));
             for (; pagesInLog() < 997; ++round)
                 store.saveMemoLine(11, QStringLiteral("filler %1").arg(round));
             store.saveMemoLine(11, QString());
         },
         [](TDM &store) { store.saveDeskPage(May, cellsTagged("new"), Day, "new plan"); },
         [](TDM &store) { return deskState(store, May); }},
    };
}

class StoreFaults : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    // A fresh database file prepared by the scenario, captured with its log
    // while the connection is still open, as a running program leaves it.
    Snapshot prepared(const Scenario &scenario)
    {
        const QString file = freshFile();
        TDM store(file);
        EXPECT_TRUE(store.isOpen()) << store.openError().toStdString();
        scenario.prepare(store);
        return Snapshot::of(file);
    }

    QString freshFile()
    {
        const QString folder = m_folder.filePath(QStringLiteral("run%1").arg(++m_runs));
        QDir().mkpath(folder);
        return folder + QStringLiteral("/CalendarD.db");
    }

    QTemporaryDir m_folder;
    int m_runs = 0;
};

// Runs the scenario's save with the fault armed, then checks the outcome:
// failed saves leave the old notes (seen by the same and by a new connection)
// and succeed when retried on the same connection once the fault is gone.
// `mayLandAfterFailure`: a failed sync cannot tell whether the log reached
// the disk, so after reopening the notes may be old or new, never a mix.
void runWithFault(const Scenario &scenario, const Snapshot &snapshot, const QString &file, FaultVfs &vfs,
                  const std::function<void()> &arm, bool mayLandAfterFailure, bool *failed)
{
    snapshot.restore(file);
    {
        TDM store(file);
        ASSERT_TRUE(store.isOpen()) << store.openError().toStdString();
        ASSERT_EQ(scenario.state(store), State::Old);
        arm();
        bool saved = false;
        try {
            scenario.save(store);
            saved = true;
        } catch (const StoreError &error) {
            EXPECT_FALSE(error.text().isEmpty());
        }
        vfs.heal();
        *failed = !saved;
        if (!saved) {
            EXPECT_EQ(scenario.state(store), State::Old);
            {
                TDM other(file);
                ASSERT_TRUE(other.isOpen()) << other.openError().toStdString();
                const State seen = scenario.state(other);
                EXPECT_TRUE(seen == State::Old || (mayLandAfterFailure && seen == State::New)) << name(seen);
            }
            EXPECT_NO_THROW(scenario.save(store)) << "retry after the fault";
        }
        EXPECT_EQ(scenario.state(store), State::New);
    }
    EXPECT_EQ(integrityOf(file), QStringLiteral("ok"));
    TDM reopened(file);
    ASSERT_TRUE(reopened.isOpen()) << reopened.openError().toStdString();
    EXPECT_EQ(scenario.state(reopened), State::New);
}

// The disk fills up, or reports write errors, at every point of every kind of
// save: from the first byte to the last one the save writes.
TEST_F(StoreFaults, FullDiskOrWriteErrorAtAnyByteOfASave)
{
    FaultVfs vfs;
    for (const Scenario &scenario : scenarios()) {
        SCOPED_TRACE(scenario.name);
        const Snapshot snapshot = prepared(scenario);
        // How much the save writes when nothing goes wrong.
        qint64 total = 0;
        {
            const QString file = freshFile();
            snapshot.restore(file);
            TDM store(file);
            vfs.heal();
            scenario.save(store);
            total = vfs.bytesWritten();
        }
        ASSERT_GT(total, 0);
        std::set<qint64> budgets{0, 1, total - 1};
        for (int step = 1; step < 12; ++step)
            budgets.insert(total * step / 12 + step % 7);
        for (const int code : {SQLITE_FULL, SQLITE_IOERR_WRITE}) {
            QList<bool> failed;
            for (const qint64 budget : budgets) {
                SCOPED_TRACE(QStringLiteral("%1 after %2 of %3 bytes")
                                 .arg(code == SQLITE_FULL ? "disk full" : "write error")
                                 .arg(budget)
                                 .arg(total)
                                 .toStdString());
                bool failedHere = false;
                runWithFault(
                    scenario, snapshot, freshFile(), vfs, [&] { vfs.failWritesAfter(budget, code); }, false,
                    &failedHere);
                if (HasFatalFailure())
                    return;
                failed.append(failedHere);
            }
            // A save fails while the disk refuses any part of its log; once
            // the log is written, a checkpoint that runs out of space is no
            // failure of the save, whose notes are safe in the log.
            EXPECT_TRUE(failed.front());
            EXPECT_TRUE(std::is_sorted(failed.rbegin(), failed.rend())) << "a smaller budget succeeded first";
        }
    }
}

// The disk fills up, or reports write errors, at any point of the upgrade of
// a notebook of the earlier layout: the copy or the upgrade fails, the file
// keeps its version and every value byte for byte, and once there is room the
// next open upgrades it.
TEST_F(StoreFaults, FullDiskOrWriteErrorAtAnyPointOfTheUpgrade)
{
    const QString fixture = QStringLiteral(QELVIO_V1_FIXTURE);
    const QByteArray original = testfiles::readAll(fixture);
    const StoredValues values = [&] {
        const QString file = freshFile();
        QFile::copy(fixture, file);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        return storedValues(file);
    }();
    FaultVfs vfs;
    for (const int code : {SQLITE_FULL, SQLITE_IOERR_WRITE}) {
        int upgradeFailures = 0;
        bool upgraded = false;
        for (qint64 budget = 0; !upgraded; budget += 3000) {
            ASSERT_LT(budget, 8 * 1024 * 1024) << "the upgrade never went through";
            SCOPED_TRACE(QStringLiteral("fault after %1 bytes").arg(budget).toStdString());
            const QString file = freshFile();
            QFile::copy(fixture, file);
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
            vfs.failWritesAfter(budget, code);
            {
                TDM store(file);
                upgraded = store.isOpen();
                if (!upgraded) {
                    EXPECT_TRUE(store.openError().contains(QStringLiteral("备份")) ||
                                store.openError().contains(QStringLiteral("升级")))
                        << store.openError().toStdString();
                }
                if (store.openError().contains(QStringLiteral("未能升级")))
                    ++upgradeFailures;
            }
            vfs.heal();
            if (upgraded)
                break;
            EXPECT_EQ(testfiles::readAll(file), original);
            EXPECT_EQ(schemaVersion(file), 1);
            EXPECT_EQ(storedValues(file), values);
            TDM retried(file);
            ASSERT_TRUE(retried.isOpen()) << retried.openError().toStdString();
            if (HasFailure())
                return;
        }
        EXPECT_GT(upgradeFailures, 3) << "the faults reached the upgrade itself, not only the copy";
    }
}

TEST_F(StoreFaults, FailedSyncIsAnErrorAndNeverAMix)
{
    FaultVfs vfs;
    for (const Scenario &scenario : scenarios()) {
        SCOPED_TRACE(scenario.name);
        bool failed = false;
        runWithFault(
            scenario, prepared(scenario), freshFile(), vfs, [&] { vfs.failSyncs(SQLITE_IOERR_FSYNC); }, true,
            &failed);
        EXPECT_TRUE(failed);
    }
}

// Sectors of the database file that cannot be read (a failing disk): loads
// and saves raise StoreError; nothing is lost once the disk reads again.
TEST_F(StoreFaults, UnreadableDatabaseFile)
{
    FaultVfs vfs;
    const Scenario scenario = scenarios().front();
    const Snapshot snapshot = prepared(scenario);
    const QString file = freshFile();
    snapshot.restore(file);
    executeRaw(file, "PRAGMA wal_checkpoint(TRUNCATE)");
    {
        TDM store(file);
        ASSERT_TRUE(store.isOpen());
        // Another connection's change makes the data module's page cache stale,
        // so its next statement has to read the file.
        executeRaw(file, "UPDATE beiwanglu SET edt5 = 'elsewhere'");
        vfs.failDatabaseReads(SQLITE_IOERR_READ);
        EXPECT_THROW(store.loadMonthCells(May), StoreError);
        EXPECT_THROW(scenario.save(store), StoreError);
        EXPECT_THROW(store.loadMemo(), StoreError);
        EXPECT_GT(vfs.faultsRaised(), 0);
        vfs.heal();
        EXPECT_EQ(scenario.state(store), State::Old);
        EXPECT_EQ(store.loadMemo()[4], QStringLiteral("elsewhere"));
    }
    const QByteArray before = testfiles::readAll(file);
    vfs.failDatabaseReads(SQLITE_IOERR_READ);
    {
        TDM store(file);
        EXPECT_FALSE(store.isOpen());
        EXPECT_FALSE(store.openError().isEmpty());
    }
    vfs.heal();
    EXPECT_EQ(testfiles::readAll(file), before);
    TDM store(file);
    ASSERT_TRUE(store.isOpen());
    EXPECT_EQ(scenario.state(store), State::Old);
}

// A database damaged on disk while its log still holds the last saves (the
// program was killed, then the disk damaged the file): refused, and neither
// the file nor the log is touched, so nothing a repair tool could still save
// is checkpointed over or deleted.
TEST_F(StoreFaults, DamagedDatabaseWithALogIsLeftAsItIs)
{
    const Scenario scenario = scenarios().back(); // a log of many pages
    Snapshot snapshot = prepared(scenario);
    ASSERT_GT(snapshot.log.size(), 0);
    ASSERT_GT(snapshot.database.size(), 6 * 4096);
    // Every page but the header's: the log holds newer copies of some of them,
    // never of all.
    for (qsizetype i = 4096; i < snapshot.database.size(); ++i)
        snapshot.database[i] = char(i * 7);
    const QString file = freshFile();
    snapshot.restore(file);
    {
        TDM store(file);
        EXPECT_FALSE(store.isOpen());
        EXPECT_TRUE(store.openError().contains(QStringLiteral("损坏"))) << store.openError().toStdString();
        EXPECT_THROW(scenario.save(store), StoreError);
    }
    EXPECT_EQ(testfiles::readAll(file), snapshot.database);
    EXPECT_EQ(testfiles::readAll(file + QStringLiteral("-wal")), snapshot.log);
}

// The disk fills up while the daily copy is written: the copy fails quietly,
// leaves no partial file, keeps the older copies, and the notes go on saving.
TEST_F(StoreFaults, FullDiskDuringTheDailyBackup)
{
    FaultVfs vfs;
    const Scenario scenario = scenarios().front();
    const QString file = freshFile();
    prepared(scenario).restore(file);
    const QString backups = QFileInfo(file).absolutePath() + QStringLiteral("/backup");
    const QDate yesterday(2010, 5, 2);
    TDM store(file);
    ASSERT_TRUE(store.isOpen());
    ASSERT_EQ(makeDailyBackup(store, backups, yesterday).outcome, BackupResult::Outcome::Made);
    const QByteArray yesterdaysCopy =
        testfiles::readAll(backups + QLatin1Char('/') + dailyBackupFileName(yesterday));
    // How much a copy writes.
    vfs.heal();
    ASSERT_EQ(makeDailyBackup(store, QFileInfo(freshFile()).absolutePath(), yesterday).outcome,
              BackupResult::Outcome::Made);
    const qint64 total = vfs.bytesWritten();
    for (const qint64 budget : {qint64(0), qint64(100), total / 3, total - 1}) {
        SCOPED_TRACE(budget);
        vfs.failWritesAfter(budget, SQLITE_FULL);
        const BackupResult result = makeDailyBackup(store, backups, yesterday.addDays(1), 1);
        vfs.heal();
        EXPECT_EQ(result.outcome, BackupResult::Outcome::Failed);
        EXPECT_EQ(QDir(backups).entryList(QDir::Files | QDir::Hidden),
                  QStringList{dailyBackupFileName(yesterday)});
        EXPECT_EQ(testfiles::readAll(backups + QLatin1Char('/') + dailyBackupFileName(yesterday)),
                  yesterdaysCopy);
        EXPECT_EQ(scenario.state(store), State::Old);
    }
    EXPECT_NO_THROW(scenario.save(store));
    EXPECT_EQ(makeDailyBackup(store, backups, yesterday.addDays(1), 1).outcome, BackupResult::Outcome::Made);
    EXPECT_EQ(QDir(backups).entryList(QDir::Files | QDir::Hidden),
              QStringList{dailyBackupFileName(yesterday.addDays(1))});
    TDM copy(backups + QLatin1Char('/') + dailyBackupFileName(yesterday.addDays(1)));
    EXPECT_EQ(scenario.state(copy), State::New);
}

// Another process holding the database: a short hold only delays a save; a
// long one makes it fail with StoreError, and the save goes through once the
// other process lets go.
class LockedDatabase : public StoreFaults
{
  protected:
    struct Holder
    {
        std::unique_ptr<ChildProcess> process;
        void release()
        {
            process->closeInput();
            const int status = process->wait();
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
    };

    Holder hold(const QString &file, const char *mode)
    {
        Holder holder{std::make_unique<ChildProcess>(
            QStringLiteral(QELVIO_STORE_CHILD),
            QStringList{QStringLiteral("hold"), file, QString::fromLatin1(mode)})};
        const auto line = holder.process->readLine(10000);
        EXPECT_EQ(line.value_or("nothing"), QByteArray("H"));
        return holder;
    }

    QString preparedFile()
    {
        const QString file = freshFile();
        prepared(scenarios().front()).restore(file);
        return file;
    }
};

TEST_F(LockedDatabase, WriteTransactionOfAnotherProcess)
{
    const Scenario scenario = scenarios().front();
    const QString file = preparedFile();
    TDM store(file);
    ASSERT_TRUE(store.isOpen());
    Holder holder = hold(file, "write");
    try {
        scenario.save(store);
        FAIL() << "saved while another process held the write lock";
    } catch (const StoreError &error) {
        EXPECT_TRUE(error.text().contains(QStringLiteral("locked"))) << error.what();
    }
    // Readers are not kept out by a writer: the page still loads.
    EXPECT_EQ(scenario.state(store), State::Old);
    EXPECT_EQ(store.loadMemo()[0], QString());
    {
        // A program starting meanwhile opens the database too.
        TDM second(file);
        EXPECT_TRUE(second.isOpen()) << second.openError().toStdString();
    }
    holder.release();
    EXPECT_NO_THROW(scenario.save(store));
    EXPECT_EQ(scenario.state(store), State::New);
    EXPECT_EQ(store.loadMemo()[0], QString()) << "the other process's change was rolled back";
}

TEST_F(LockedDatabase, ShortHoldOnlyDelaysTheSave)
{
    const Scenario scenario = scenarios().front();
    const QString file = preparedFile();
    TDM store(file);
    ASSERT_TRUE(store.isOpen());
    Holder holder = hold(file, "write");
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder.process->closeInput();
    });
    EXPECT_NO_THROW(scenario.save(store));
    releaser.join();
    holder.release();
    EXPECT_EQ(scenario.state(store), State::New);
}

// Opening the database a second time in the same process (the daily backup,
// a check) must not cost the first connection its locks: POSIX locks go with
// the first close of any descriptor of the file. Without them, another program
// ending its session would take the log and its index away from under the
// running program, and the next open would find the file damaged.
TEST_F(LockedDatabase, SecondOpenInTheSameProcessKeepsTheFirstConnectionsLocks)
{
    const Scenario scenario = scenarios().front();
    const QString file = preparedFile();
    TDM store(file);
    ASSERT_TRUE(store.isOpen());
    {
        TDM second(file);
        ASSERT_TRUE(second.isOpen());
    }
    const QString backups = QFileInfo(file).absolutePath() + QStringLiteral("/backup");
    ASSERT_EQ(makeDailyBackup(file, backups, QDate(2010, 5, 3)).outcome, BackupResult::Outcome::Made);
    // Another program comes and goes; being the last to leave, it would
    // checkpoint and remove the log and its index.
    hold(file, "write").release();
    EXPECT_TRUE(QFileInfo::exists(file + QStringLiteral("-shm")));
    EXPECT_NO_THROW(scenario.save(store));
    EXPECT_EQ(scenario.state(store), State::New);
    TDM later(file);
    ASSERT_TRUE(later.isOpen()) << later.openError().toStdString();
    EXPECT_EQ(scenario.state(later), State::New);
    EXPECT_EQ(integrityOf(file), QStringLiteral("ok"));
}

// A program that keeps the file to itself (exclusive locking mode) while the
// data module starts: the open is refused with a message and changes nothing;
// once the other program has let go, the database opens as before.
TEST_F(LockedDatabase, ExclusiveLockOfAnotherProcessAtStart)
{
    const Scenario scenario = scenarios().front();
    const QString file = preparedFile();
    Holder holder = hold(file, "exclusive");
    {
        TDM store(file);
        EXPECT_FALSE(store.isOpen());
        EXPECT_TRUE(store.openError().contains(QStringLiteral("另一个程序占用")))
            << store.openError().toStdString();
        EXPECT_THROW(scenario.save(store), StoreError);
    }
    holder.release();
    TDM store(file);
    ASSERT_TRUE(store.isOpen()) << store.openError().toStdString();
    EXPECT_EQ(scenario.state(store), State::Old);
    EXPECT_EQ(store.loadMemo()[0], QString());
    EXPECT_NO_THROW(scenario.save(store));
    EXPECT_EQ(scenario.state(store), State::New);
}

// The data folder made read-only (by the user, a backup tool, a remount):
// the notes in the file are never at risk, and what cannot be saved is an error.
class ReadOnlyFolder : public StoreFaults
{
  protected:
    static constexpr auto Writable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    static constexpr auto ReadOnly = QFile::ReadOwner | QFile::ExeOwner;
};

// SQLite cannot make its log files there: the open is refused with a message
// that names the folder, and nothing in it changes.
TEST_F(ReadOnlyFolder, DatabaseInAReadOnlyFolder)
{
    QELVIO_RUN_AS_ORDINARY_USER();
    const Scenario scenario = scenarios().front();
    const QString file = freshFile();
    { // a database closed cleanly: no log files beside it
        TDM store(file);
        scenario.prepare(store);
    }
    const QString folder = QFileInfo(file).absolutePath();
    const QByteArray before = testfiles::readAll(file);
    ASSERT_TRUE(QFile::setPermissions(folder, ReadOnly));
    {
        TDM store(file);
        EXPECT_FALSE(store.isOpen());
        EXPECT_TRUE(store.openError().contains(QStringLiteral("只读"))) << store.openError().toStdString();
        EXPECT_TRUE(store.openError().contains(folder)) << store.openError().toStdString();
        EXPECT_THROW(scenario.save(store), StoreError);
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("CalendarD.db")});
    EXPECT_EQ(testfiles::readAll(file), before);
    ASSERT_TRUE(QFile::setPermissions(folder, Writable));
    TDM store(file);
    ASSERT_TRUE(store.isOpen()) << store.openError().toStdString();
    EXPECT_EQ(scenario.state(store), State::Old);
}

// The log files exist already, so saves go on; closing cannot remove them,
// which loses nothing: the next start reads the notes back from them.
TEST_F(ReadOnlyFolder, FolderTurnsReadOnlyWhileTheProgramRuns)
{
    QELVIO_RUN_AS_ORDINARY_USER();
    const Scenario scenario = scenarios().front();
    const QString file = freshFile();
    const QString folder = QFileInfo(file).absolutePath();
    {
        TDM store(file);
        scenario.prepare(store);
        ASSERT_TRUE(QFile::setPermissions(folder, ReadOnly));
        EXPECT_NO_THROW(scenario.save(store));
    }
    {
        TDM store(file);
        ASSERT_TRUE(store.isOpen()) << store.openError().toStdString();
        EXPECT_EQ(scenario.state(store), State::New);
    }
    ASSERT_TRUE(QFile::setPermissions(folder, Writable));
    {
        TDM store(file);
        ASSERT_TRUE(store.isOpen()) << store.openError().toStdString();
        EXPECT_EQ(scenario.state(store), State::New);
    }
    EXPECT_EQ(integrityOf(file), QStringLiteral("ok"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("CalendarD.db")});
}

} // namespace
