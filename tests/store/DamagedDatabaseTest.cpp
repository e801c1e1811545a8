// Files that cannot serve as the note database: each is reported, every
// operation then fails with StoreError, and the file is never changed.
#include "store/NoteSchema.h"
#include "store/TDM.h"
#include "tests/crash/OrdinaryUser.h"
#include "tests/helpers/TestFiles.h"
#include "tests/store/RawDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace qelvio::store;

namespace {

// A real note database with enough notes to span many pages.
QByteArray soundDatabase(const QString &folder)
{
    // Twelve months of 42 cells of 300 bytes make about 151 KB of note text, so the file spans
    // dozens of pages; month m fills its cells with the letter 'a' + m, so March holds 'd'.
    const QString file = folder + QStringLiteral("/sound.db");
    {
        // The store is scoped to this block so it is closed, and its file complete, before the
        // bytes are read back.
        TDM store(file);
        std::array<QByteArray, 42> cells;
        for (int month = 1; month <= 12; ++month) {
            cells.fill(QByteArray(300, char('a' + month)));
            store.saveMonthCells(TDM::monthKey(2010, month), cells);
        }
    }
    const QByteArray bytes = testfiles::readAll(file);
    // Removed so the folder holds only what each test writes itself; callers get the bytes alone.
    QFile::remove(file);
    return bytes;
}

// Runs each load, save and backup call with fixed keys against a store that failed to open; every
// one must throw StoreError instead of returning an empty or default result.
void expectEveryOperationFails(TDM &store)
{
    const std::function<void()> operations[] = {
        [&] { store.loadMonthCells(TDM::monthKey(2010, 5)); },
        [&] { store.saveMonthCells(TDM::monthKey(2010, 5), {}); },
        [&] { store.saveDeskPage(TDM::monthKey(2010, 5), {}, TDM::dayKey(2010, 5, 3), {}); },
        [&] { store.loadDayPlan(TDM::dayKey(2010, 5, 3)); },
        [&] { store.saveDayPlan(TDM::dayKey(2010, 5, 3), {}); },
        [&] { store.loadYearNotes(2010); },
        [&] { store.saveYearNotes(2010, {}); },
        [&] { store.loadGeneralNotes(TDM::monthKey(2010, 5)); },
        [&] { store.saveGeneralNotes(TDM::monthKey(2010, 5), {}); },
        [&] { store.loadCalendarNotes(); },
        [&] { store.saveCalendarNotes({}); },
        [&] { store.loadMemo(); },
        [&] { store.saveMemoLine(1, QStringLiteral("x")); },
        [&] { store.backupTo(QDir::tempPath() + QStringLiteral("/never.db")); },
    };
    for (const auto &operation : operations)
        EXPECT_THROW(operation(), StoreError);
}

TEST(DamagedDatabase, IsReportedAndLeftByteForByteUnchanged)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray sound = soundDatabase(folder.path());
    // More than eight 4096-byte pages, so a cut to three whole pages, or 1000 bytes short of the
    // end, leaves a real but incomplete database; SQLite files are whole pages, so size - 1000
    // falls inside a page.
    ASSERT_GT(sound.size(), 8 * 4096);
    QByteArray randomBytes(8192, '\0');
    // A fixed seed gives the same random bytes on every run, so a failure can be reproduced.
    QRandomGenerator generator(1234);
    for (char &byte : randomBytes)
        byte = char(generator.bounded(256));
    QByteArray badHeader = sound;
    // SQLite accepts only a power of two from 512 to 65536 as the page size, so this one header
    // field becomes invalid while every page stays intact.
    badHeader[16] = 3; // page size 0x0310

    // Databases that SQLite reads happily but that are not ours.
    const auto makeForeign = [&](const QString &sql) {
        const QString file = folder.filePath(QStringLiteral("foreign.db"));
        // The RawDatabase temporary is destroyed at the end of this statement, closing its
        // connection before the bytes are read.
        RawDatabase(file).execute(sql);
        const QByteArray bytes = testfiles::readAll(file);
        QFile::remove(file);
        return bytes;
    };
    const QByteArray otherProgram =
        makeForeign(QStringLiteral("CREATE TABLE t(x); INSERT INTO t VALUES(1);"));
    const QByteArray newerVersion = makeForeign(QStringLiteral("CREATE TABLE t(x); PRAGMA user_version=99;"));
    // Carries the current NoteSchema::Version, so only the lack of the other tables can make it
    // fail.
    const QByteArray missingTable = makeForeign(
        QStringLiteral(
            "CREATE TABLE DeskNote(monthKey TEXT, number INTEGER, content BLOB); PRAGMA user_version=%1;")
            .arg(NoteSchema::Version));

    const std::pair<const char *, QByteArray> cases[] = {
        {"random bytes", randomBytes},
        {"empty file", QByteArray()},
        {"text file", QByteArray("年度记事\r\n")},
        {"truncated inside the header", sound.left(60)},
        {"truncated to whole pages", sound.left(3 * 4096)},
        {"truncated mid-page", sound.left(sound.size() - 1000)},
        {"impossible page size", badHeader},
        {"another program's database", otherProgram},
        {"made by a newer version", newerVersion},
        {"lacks a table", missingTable},
    };
    // Each case is written to this same name, overwriting the last one.
    const QString file = folder.filePath(QStringLiteral("CalendarD.db"));
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        testfiles::writeAll(file, bytes);
        {
            TDM store(file);
            EXPECT_FALSE(store.isOpen());
            // The message must name the file with the platform's own separators, so the user can
            // find it.
            EXPECT_TRUE(store.openError().contains(QDir::toNativeSeparators(file)))
                << store.openError().toStdString();
            // Said in the user's words, not in the engine's English.
            for (const char *english : {"database", "malformed", "table", "disk image", "error"})
                EXPECT_FALSE(store.openError().contains(QLatin1String(english), Qt::CaseInsensitive))
                    << store.openError().toStdString();
            expectEveryOperationFails(store);
        }
        // The bytes must survive exactly: the open may not repair, truncate or initialise the
        // file, not even the empty one.
        EXPECT_EQ(testfiles::readAll(file), bytes);
        // Only the database itself may remain; a journal, log or any other side file left by the
        // open would show here, hidden ones included.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("CalendarD.db")});
    }
}

TEST(DamagedDatabase, SoundFileOpensAfterTheChecks)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("CalendarD.db"));
    testfiles::writeAll(file, soundDatabase(folder.path()));
    TDM store(file);
    ASSERT_TRUE(store.isOpen()) << store.openError().toStdString();
    // Cell 41 of March holds 300 'd' bytes, since month 3 is filled with 'a' + 3; the same bytes
    // that pass here were rejected above once damaged.
    EXPECT_EQ(store.loadMonthCells(TDM::monthKey(2010, 3))[41], QByteArray(300, 'd'));
}

TEST(UnusableFolder, IsReportedAndNothingIsCreated)
{
    QTemporaryDir folder;
    const QString plainFile = folder.filePath(QStringLiteral("plain.txt"));
    testfiles::writeAll(plainFile, "x");
    // Three paths where no database can be made: a parent folder that does not exist, a parent
    // that is a plain file, and a path that is the folder itself.
    const std::pair<const char *, QString> cases[] = {
        {"missing folder", folder.filePath(QStringLiteral("missing/DB3/CalendarD.db"))},
        {"folder is a file", plainFile + QStringLiteral("/CalendarD.db")},
        {"the name is a folder", folder.path()},
    };
    for (const auto &[name, file] : cases) {
        SCOPED_TRACE(name);
        TDM store(file);
        EXPECT_FALSE(store.isOpen());
        EXPECT_FALSE(store.openError().isEmpty());
        expectEveryOperationFails(store);
    }
    // With RequireExisting a missing file is an error, not a new database, and the message must
    // contain the given phrase.
    TDM required(folder.filePath(QStringLiteral("CalendarD.db")), TDM::Creation::RequireExisting);
    EXPECT_FALSE(required.isOpen());
    EXPECT_TRUE(required.openError().contains(QStringLiteral("文件不存在")));
    // Folders are listed too, so a created missing/DB3 chain or a new database file would be
    // caught.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("plain.txt")});
}

TEST(UnusableFolder, ReadOnlyFolderOrFileIsReportedAndLeftAlone)
{
    QELVIO_RUN_AS_ORDINARY_USER();
    QTemporaryDir folder;
    const QString readOnly = folder.filePath(QStringLiteral("DB3"));
    ASSERT_TRUE(QDir().mkdir(readOnly));
    const QString readOnlyFile = folder.filePath(QStringLiteral("CalendarD.db"));
    const QByteArray sound = soundDatabase(folder.path());
    testfiles::writeAll(readOnlyFile, sound);
    // The owner may read and enter the folder but not write in it, so no database can be created
    // there; the file beside it is made read-only.
    const auto readable = QFile::ReadOwner | QFile::ExeOwner;
    QFile::setPermissions(readOnly, readable);
    QFile::setPermissions(readOnlyFile, QFile::ReadOwner);
    for (const QString &file : {readOnly + QStringLiteral("/CalendarD.db"), readOnlyFile}) {
        SCOPED_TRACE(file.toStdString());
        TDM store(file);
        EXPECT_FALSE(store.isOpen());
        EXPECT_FALSE(store.openError().isEmpty());
    }
    // Write permission is restored before the checks; the folder must still be empty and the
    // read-only file unchanged.
    QFile::setPermissions(readOnly, readable | QFile::WriteOwner);
    EXPECT_TRUE(QDir(readOnly).isEmpty());
    EXPECT_EQ(testfiles::readAll(readOnlyFile), sound);
    // The sound.db made by soundDatabase was already removed, so only the read-only file may
    // remain.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("CalendarD.db")});
}

} // namespace
