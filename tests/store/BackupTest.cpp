// The daily copies of the note database: one per day, the newest seven kept,
// each a database that opens with every note, and a failed copy harming
// nothing: not the database, not the older copies, not the start.
#include "store/Backup.h"
#include "store/TDM.h"
#include "tests/crash/OrdinaryUser.h"
#include "tests/helpers/TestFiles.h"
#include "tests/store/RawDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qelvio::store;

namespace {

// Each cell gets a small RTF value naming the tag and the cell index. Cells of one tag differ by
// index, and whole arrays of different tags differ, so a loaded array shows which save it came
// from.
std::array<QByteArray, TDM::CellCount> cellsTagged(const QByteArray &tag)
{
    std::array<QByteArray, TDM::CellCount> cells;
    for (int i = 0; i < TDM::CellCount; ++i)
        cells[size_t(i)] = "{\\rtf1\\ansi\\ansicpg936 " + tag + " \\'d6\\'d0 " + QByteArray::number(i) + "}";
    return cells;
}

// Captures the warnings written to the log while it lives.
class WarningLog
{
  public:
    // Installs this handler and keeps the one it replaced. The destructor puts that handler back,
    // so capture lasts exactly as long as the object.
    WarningLog() { m_previous = qInstallMessageHandler(&WarningLog::handle); }
    ~WarningLog() { qInstallMessageHandler(m_previous); }
    // A single list shared by every WarningLog, because a Qt message handler is a plain function
    // and cannot reach an instance. Tests clear it before each check.
    static QStringList &lines()
    {
        static QStringList lines;
        return lines;
    }

  private:
    // Only warnings are recorded; other message types are dropped and are not passed to the
    // previous handler.
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type == QtWarningMsg)
            lines() << text;
    }
    QtMessageHandler m_previous = nullptr;
};

const QDate Day1(2010, 5, 3);

class DailyBackup : public ::testing::Test
{
  protected:
    // Each test starts with DB3 created, the store open, and one desk page for May 2010 saved with
    // tag "first", which later tests look for in copies.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        WarningLog::lines().clear();
        ASSERT_TRUE(QDir().mkpath(m_folder.filePath(QStringLiteral("DB3"))));
        m_store = std::make_unique<TDM>(databaseFile());
        ASSERT_TRUE(m_store->isOpen()) << m_store->openError().toStdString();
        m_store->saveDeskPage(TDM::monthKey(2010, 5), cellsTagged("first"), TDM::dayKey(2010, 5, 3), "plan");
    }

    QString databaseFile() const { return m_folder.filePath(QStringLiteral("DB3/CalendarD.db")); }
    QString backupFolder() const { return m_folder.filePath(QStringLiteral("DB3/backup")); }
    QString copyOf(QDate day) const { return backupFolder() + QLatin1Char('/') + dailyBackupFileName(day); }
    // Hidden entries are listed too, and the list is sorted by name, so it can be compared
    // directly with a sorted list of expected names.
    QStringList backupEntries() const
    {
        return QDir(backupFolder())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
    // Copies of these days, made as the program makes them.
    void makeCopies(const QList<QDate> &days)
    {
        // A keep count of 1000 stops these setup copies from pruning one another, so every day
        // asked for is on disk.
        for (const QDate &day : days)
            ASSERT_EQ(makeDailyBackup(*m_store, backupFolder(), day, 1000).outcome,
                      BackupResult::Outcome::Made);
    }

    // The folder is declared first so it is destroyed last: the store is closed and the log
    // handler restored before the temporary files go.
    QTemporaryDir m_folder;
    WarningLog m_log;
    std::unique_ptr<TDM> m_store;
};

// The start checks only the header and the tables; a page that went bad inside is
// found by the check before the daily copy, which is then not made: the older,
// sound copies are what the user restores from. The file is only read.
TEST_F(DailyBackup, ADamagedPageOpensButIsFoundBeforeTheCopy)
{
    // Twelve months of 300-byte tags grow the file well past 20 pages, so a page far from the
    // start exists to damage.
    for (int month = 1; month <= 12; ++month)
        m_store->saveMonthCells(TDM::monthKey(2011, month), cellsTagged(QByteArray(300, char('a' + month))));
    makeCopies({Day1.addDays(-1)});
    // The store is closed so that the file can be read whole and then overwritten.
    m_store.reset();
    QByteArray bytes = testfiles::readAll(databaseFile());
    ASSERT_GT(bytes.size(), 20 * 4096);
    // A page deep inside, away from the first rows the open reads.
    bytes.replace(bytes.size() / 4096 * 3 / 4 * 4096, 4096, QByteArray(4096, '\x5a'));
    {
        QFile file(databaseFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // The listing taken before the attempt must be the same afterwards, so a failed check leaves
    // no partial copy and removes no older one.
    const QStringList before = backupEntries();

    // The copy fails and reports damage with a message of its own in Chinese rather than the
    // database's "malformed" wording. The damaged file keeps its bytes.
    const BackupResult result = makeDailyBackup(databaseFile(), backupFolder(), Day1, 7, 4);
    EXPECT_EQ(result.outcome, BackupResult::Outcome::Failed);
    EXPECT_TRUE(result.damaged);
    EXPECT_TRUE(result.error.contains(QStringLiteral("损坏"))) << result.error.toStdString();
    EXPECT_FALSE(result.error.contains(QLatin1String("malformed"))) << result.error.toStdString();
    EXPECT_EQ(backupEntries(), before);
    EXPECT_EQ(testfiles::readAll(databaseFile()), bytes);

    TDM store(databaseFile());
    EXPECT_TRUE(store.isOpen()) << store.openError().toStdString();
}

// On its worker the check and copy read one snapshot while the program goes on saving:
// the copy is sound and holds the notes as they were when it began. A copy told to
// stop leaves nothing behind.
TEST_F(DailyBackup, WorkerCopiesASnapshotWhileTheStoreSaves)
{
    for (int month = 1; month <= 12; ++month)
        m_store->saveMonthCells(TDM::monthKey(2011, month), cellsTagged("before"));
    {
        // The worker lives only inside this block, so it is gone before the copy is opened and
        // checked.
        DailyCare care(databaseFile(), backupFolder());
        QSignalSpy finished(&care, &DailyCare::finished);
        care.start(Day1);
        int saves = 0;
        // Saves keep going until the finished signal arrives. processEvents lets the signal reach
        // the spy, and at least one save must overlap the copy.
        while (finished.isEmpty()) {
            m_store->saveMonthCells(TDM::monthKey(2011, 1 + saves % 12), cellsTagged("during"));
            ++saves;
            QCoreApplication::processEvents();
        }
        // The result arrives as the first argument of the finished signal and is unpacked from its
        // QVariant.
        const auto result = finished.at(0).at(0).value<BackupResult>();
        EXPECT_EQ(result.outcome, BackupResult::Outcome::Made) << result.error.toStdString();
        EXPECT_FALSE(result.damaged);
        EXPECT_GT(saves, 0);
    }
    EXPECT_EQ(RawDatabase(copyOf(Day1)).value(QStringLiteral("PRAGMA integrity_check")).toString(),
              QStringLiteral("ok"));
    {
        TDM copy(copyOf(Day1));
        ASSERT_TRUE(copy.isOpen()) << copy.openError().toStdString();
        // May 2010 was never saved during the copy, so it still holds "first", and the copy as a
        // whole must pass the integrity check.
        EXPECT_EQ(copy.loadMonthCells(TDM::monthKey(2010, 5)), cellsTagged("first"));
    }

    // The stop flag is set before the call, so the copy gives up at once. It fails without
    // reporting damage, and the listing still holds only Day1's copy.
    const std::atomic_bool stop{true};
    const BackupResult stopped =
        makeDailyBackup(databaseFile(), backupFolder(), Day1.addDays(1), 7, 4, &stop);
    EXPECT_EQ(stopped.outcome, BackupResult::Outcome::Failed);
    EXPECT_FALSE(stopped.damaged);
    EXPECT_EQ(backupEntries(), QStringList{dailyBackupFileName(Day1)});
}

TEST(DailyBackupName, IsTheDateWithLeadingZeros)
{
    EXPECT_EQ(dailyBackupFileName(QDate(2010, 5, 3)), QStringLiteral("CalendarD-2010-05-03.db"));
    EXPECT_EQ(dailyBackupFileName(QDate(2100, 12, 31)), QStringLiteral("CalendarD-2100-12-31.db"));
}

TEST_F(DailyBackup, CopyOpensWithEveryNoteIncludingThoseStillInTheLog)
{
    // The connection is open, so the last save lies in the write-ahead log only.
    m_store->saveDeskPage(TDM::monthKey(2010, 5), cellsTagged("latest"), TDM::dayKey(2010, 5, 3),
                          "latest plan");
    m_store->saveMemoLine(2, QStringLiteral("备忘"));
    // A non-empty -wal file shows the last saves are not yet in the main file, so the copy must
    // take them from the log.
    ASSERT_GT(QFileInfo(databaseFile() + QStringLiteral("-wal")).size(), 0);

    const BackupResult result = makeDailyBackup(*m_store, backupFolder(), Day1);
    EXPECT_EQ(result.outcome, BackupResult::Outcome::Made);
    EXPECT_EQ(result.file, copyOf(Day1));
    EXPECT_TRUE(result.error.isEmpty());
    EXPECT_EQ(backupEntries(), QStringList{dailyBackupFileName(Day1)});
    EXPECT_EQ(RawDatabase(copyOf(Day1)).value(QStringLiteral("PRAGMA integrity_check")).toString(),
              QStringLiteral("ok"));
    {
        TDM copy(copyOf(Day1), TDM::Creation::RequireExisting);
        ASSERT_TRUE(copy.isOpen()) << copy.openError().toStdString();
        EXPECT_EQ(copy.loadMonthCells(TDM::monthKey(2010, 5)), cellsTagged("latest"));
        EXPECT_EQ(copy.loadDayPlan(TDM::dayKey(2010, 5, 3)), QByteArray("latest plan"));
        EXPECT_EQ(copy.loadMemo()[1], QStringLiteral("备忘"));
    }
    // A successful copy writes no warnings.
    EXPECT_TRUE(WarningLog::lines().isEmpty()) << WarningLog::lines().join('\n').toStdString();
    // The notes and their copies are readable by the user alone.
    const auto mode = [](const QString &path) {
        struct stat status
        {
        };
        // If stat fails, the lambda returns 0777, which matches none of the expected modes, so a
        // missing file fails the check.
        return stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 0777 : 0777u;
    };
    EXPECT_EQ(mode(databaseFile()), 0600u);
    EXPECT_EQ(mode(databaseFile() + QStringLiteral("-wal")), 0600u);
    EXPECT_EQ(mode(copyOf(Day1)), 0600u);
    EXPECT_EQ(mode(backupFolder()), 0700u);
}

TEST_F(DailyBackup, OneCopyPerDay)
{
    ASSERT_EQ(makeDailyBackup(*m_store, backupFolder(), Day1).outcome, BackupResult::Outcome::Made);
    const QByteArray morning = testfiles::readAll(copyOf(Day1));
    m_store->saveDeskPage(TDM::monthKey(2010, 5), cellsTagged("evening"), TDM::dayKey(2010, 5, 3), "plan");

    // A second call on the same day does not copy again: it reports AlreadyMadeToday, and the
    // morning's file keeps its bytes even though the store changed.
    const BackupResult again = makeDailyBackup(*m_store, backupFolder(), Day1);
    EXPECT_EQ(again.outcome, BackupResult::Outcome::AlreadyMadeToday);
    EXPECT_EQ(again.file, copyOf(Day1));
    EXPECT_EQ(testfiles::readAll(copyOf(Day1)), morning);

    EXPECT_EQ(makeDailyBackup(*m_store, backupFolder(), Day1.addDays(1)).outcome,
              BackupResult::Outcome::Made);
    {
        TDM copy(copyOf(Day1.addDays(1)));
        EXPECT_EQ(copy.loadMonthCells(TDM::monthKey(2010, 5)), cellsTagged("evening"));
    }
    EXPECT_EQ(backupEntries(),
              (QStringList{dailyBackupFileName(Day1), dailyBackupFileName(Day1.addDays(1))}));
}

// Traces: with days 0–6 and today at 40, day 0 goes and days 1–6 plus 40 remain, seven in all.
// With the clock set back, copies 10–16 and today (day 0) are kept, eight files. When today's copy
// of day 8 already exists among nine, days 2–8 remain.
TEST_F(DailyBackup, KeepsTheNewestSevenAndAlwaysToday)
{
    const auto days = [](int first, int last) {
        QList<QDate> list;
        for (int i = first; i <= last; ++i)
            list << Day1.addDays(i);
        return list;
    };
    struct Case
    {
        const char *name;
        QList<QDate> existing;
        QDate today;
        QList<QDate> kept;
    };
    const Case cases[] = {
        {"the eighth day removes the first", days(0, 6), Day1.addDays(7), days(1, 7)},
        {"after a month away", days(0, 6), Day1.addDays(40), days(1, 6) << Day1.addDays(40)},
        {"fewer than seven", days(0, 2), Day1.addDays(5), days(0, 2) << Day1.addDays(5)},
        // With the clock set back, the copies of the real recent days are kept.
        {"clock set back", days(10, 16), Day1, days(10, 16) << Day1},
        {"today's made already, nine in all", days(0, 8), Day1.addDays(8), days(2, 8)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is emptied before each case, so every case starts only from its own existing
        // copies.
        QDir(backupFolder()).removeRecursively();
        makeCopies(c.existing);
        const BackupResult result = makeDailyBackup(*m_store, backupFolder(), c.today);
        EXPECT_NE(result.outcome, BackupResult::Outcome::Failed);
        QStringList expected;
        for (const QDate &day : c.kept)
            expected << dailyBackupFileName(day);
        expected.sort();
        EXPECT_EQ(backupEntries(), expected);
        QStringList removed;
        for (const QDate &day : c.existing)
            if (!c.kept.contains(day))
                removed << copyOf(day);
        // result.removed holds full paths, so it is compared with copyOf paths of the days that
        // were dropped, both lists sorted.
        QStringList reported = result.removed;
        reported.sort();
        removed.sort();
        EXPECT_EQ(reported, removed);
    }
}

TEST_F(DailyBackup, FilesThatAreNotCopiesAreNeverDeleted)
{
    const QStringList others{
        QStringLiteral("notes.txt"),
        QStringLiteral("CalendarD.db"),
        QStringLiteral("CalendarD-2009-01-01.db.bak"),
        QStringLiteral("CalendarD-2009-02-30.db"), // no such day
        QStringLiteral("CalendarD-2009-1-5.db"),
        QStringLiteral("calendard-2009-01-06.db"),
        QStringLiteral("CalendarD-2009-01-07.db-wal"),
        QStringLiteral("CalendarD-2009-01-08.db.part"),
    };
    // A folder with a copy's name must not be taken for a copy or deleted.
    ASSERT_TRUE(QDir().mkpath(backupFolder() + QStringLiteral("/CalendarD-2009-01-09.db")));
    for (const QString &name : others) {
        QFile file(backupFolder() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    // A copy cut short by a crash is ours, and goes.
    QFile unfinished(backupFolder() + QStringLiteral("/CalendarD-2010-05-01.db.a1B2c3.part"));
    ASSERT_TRUE(unfinished.open(QIODevice::WriteOnly));
    unfinished.close();

    // With a keep count of 2, after ten daily runs only days 8 and 9 remain as copies. The
    // 2010-05-01 .part leftover also goes, while every file in others and the folder stay.
    for (int day = 0; day < 10; ++day)
        makeDailyBackup(*m_store, backupFolder(), Day1.addDays(day), 2);
    QStringList expected = others;
    expected << QStringLiteral("CalendarD-2009-01-09.db") << dailyBackupFileName(Day1.addDays(8))
             << dailyBackupFileName(Day1.addDays(9));
    expected.sort();
    EXPECT_EQ(backupEntries(), expected);
    for (const QString &name : others)
        EXPECT_EQ(testfiles::readAll(backupFolder() + QLatin1Char('/') + name), QByteArray("kept"))
            << name.toStdString();
}

// Every way the copy can fail: reported in the log, the database unchanged
// and still in use, the older copies all kept.
TEST_F(DailyBackup, FailedCopyHarmsNothing)
{
    // Eight copies are made with nothing pruned. After the successful copy at the end, -20 and -19
    // go and -18 to -13 stay.
    makeCopies({Day1.addDays(-20), Day1.addDays(-19), Day1.addDays(-18), Day1.addDays(-17), Day1.addDays(-16),
                Day1.addDays(-15), Day1.addDays(-14), Day1.addDays(-13)});
    m_store.reset();
    const QByteArray database = testfiles::readAll(databaseFile());

    // An empty file stands where a folder or a database is expected, for the "backup folder is a
    // file" and "closed store" cases.
    QFile blocker(m_folder.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A day whose name is taken by a folder: the copy cannot be renamed into place.
    ASSERT_TRUE(QDir().mkpath(copyOf(Day1.addDays(1)) + QStringLiteral("/x")));
    const QStringList withFolder = backupEntries();

    struct Case
    {
        const char *name;
        std::function<BackupResult()> backup;
        QStringList entries;
    };
    const Case cases[] = {
        {"backup folder is a file",
         [&] { return makeDailyBackup(databaseFile(), m_folder.filePath(QStringLiteral("file")), Day1); },
         withFolder},
        {"database missing",
         [&] { return makeDailyBackup(m_folder.filePath(QStringLiteral("none.db")), backupFolder(), Day1); },
         withFolder},
        {"closed store",
         [&] {
             TDM damaged(m_folder.filePath(QStringLiteral("file")));
             return makeDailyBackup(damaged, backupFolder(), Day1);
         },
         withFolder},
        {"today's name taken by a folder",
         [&] { return makeDailyBackup(databaseFile(), backupFolder(), Day1.addDays(1)); }, withFolder},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WarningLog::lines().clear();
        const BackupResult result = c.backup();
        EXPECT_EQ(result.outcome, BackupResult::Outcome::Failed);
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_TRUE(result.removed.isEmpty());
        // Each failure writes exactly one warning, and that warning contains the error text
        // returned.
        EXPECT_EQ(WarningLog::lines().size(), 1);
        EXPECT_TRUE(WarningLog::lines().value(0).contains(result.error));
        EXPECT_EQ(backupEntries(), c.entries);
        EXPECT_EQ(testfiles::readAll(databaseFile()), database);
    }
    // The blocker file is still empty, so neither the copy attempt nor opening a store on it wrote
    // into it.
    EXPECT_EQ(testfiles::readAll(m_folder.filePath(QStringLiteral("file"))), QByteArray());
    // And the next start makes its copy as usual.
    const BackupResult next = makeDailyBackup(databaseFile(), backupFolder(), Day1);
    EXPECT_EQ(next.outcome, BackupResult::Outcome::Made);
    QStringList expected{dailyBackupFileName(Day1), dailyBackupFileName(Day1.addDays(1))};
    for (int day = -18; day <= -13; ++day)
        expected << dailyBackupFileName(Day1.addDays(day));
    expected.sort();
    EXPECT_EQ(backupEntries(), expected) << "the seven newest and the folder in the way";
    TDM store(databaseFile());
    EXPECT_EQ(store.loadMonthCells(TDM::monthKey(2010, 5)), cellsTagged("first"));
}

TEST_F(DailyBackup, ReadOnlyBackupFolder)
{
    QELVIO_RUN_AS_ORDINARY_USER();
    makeCopies({Day1.addDays(-2), Day1.addDays(-1)});
    const QStringList before = backupEntries();
    // Only read and search are allowed on the folder, so writing a copy fails. A keep count of 1
    // would prune the older copies if the copy went ahead.
    ASSERT_TRUE(QFile::setPermissions(backupFolder(), QFile::ReadOwner | QFile::ExeOwner));
    const BackupResult result = makeDailyBackup(*m_store, backupFolder(), Day1, 1);
    EXPECT_EQ(result.outcome, BackupResult::Outcome::Failed);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(WarningLog::lines().size(), 1);
    // Write permission is restored so the temporary folder can be removed after the test.
    QFile::setPermissions(backupFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(backupEntries(), before);
    // The failed copy leaves the open store usable for saving.
    EXPECT_NO_THROW(m_store->saveMemoLine(1, QStringLiteral("still saving")));
}

} // namespace

// Under today's name only a sound database file of our own counts as today's copy: a
// link (whatever it points to) or a damaged file is replaced by a real copy, and a
// link's target is never touched.
TEST_F(DailyBackup, AnythingButASoundCopyUnderTodaysNameIsReplaced)
{
    m_store->saveMemoLine(1, QStringLiteral("today"));
    QDir().mkpath(backupFolder());
    const QString elsewhere = m_folder.filePath(QStringLiteral("elsewhere.db"));
    // A real copy is made in another folder and moved to elsewhere.db to serve as the link's
    // target.
    ASSERT_EQ(makeDailyBackup(*m_store, m_folder.filePath(QStringLiteral("other")), Day1).outcome,
              BackupResult::Outcome::Made);
    ASSERT_TRUE(
        QFile::rename(m_folder.filePath(QStringLiteral("other/")) + dailyBackupFileName(Day1), elsewhere));
    const QByteArray elsewhereBytes = testfiles::readAll(elsewhere);
    ASSERT_TRUE(QFile::link(elsewhere, copyOf(Day1)));

    // The link under today's name does not count as today's copy. A real file replaces it, and the
    // file it pointed to keeps its bytes.
    const BackupResult linked = makeDailyBackup(*m_store, backupFolder(), Day1);
    EXPECT_EQ(linked.outcome, BackupResult::Outcome::Made);
    EXPECT_FALSE(QFileInfo(copyOf(Day1)).isSymLink());
    EXPECT_EQ(testfiles::readAll(elsewhere), elsewhereBytes);

    QFile damaged(copyOf(Day1));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("not a database");
    damaged.close();
    // A file of the right name that is not a database is replaced too. The new copy opens and
    // holds the memo saved at the start.
    EXPECT_EQ(makeDailyBackup(*m_store, backupFolder(), Day1).outcome, BackupResult::Outcome::Made);
    TDM copy(copyOf(Day1), TDM::Creation::RequireExisting);
    ASSERT_TRUE(copy.isOpen()) << copy.openError().toStdString();
    EXPECT_EQ(copy.loadMemo()[0], QStringLiteral("today"));
}
