// A notebook written by the earlier store (one wide row per month, year and
// sheet) opened by this one: upgraded in one step after a copy is put aside,
// every value kept as it was stored, and a file of a newer program refused
// without a byte written.
#include "store/Backup.h"
#include "store/NoteSchema.h"
#include "store/TDM.h"
#include "tests/helpers/TestFiles.h"
#include "tests/store/StoredValues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace qelvio::store;

namespace {

class UpgradeTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("DB3")));
        useFixture(QELVIO_V1_FIXTURE);
    }

    // The notebook becomes a copy of a fixture, writable as a user's file is.
    void useFixture(const char *fixture)
    {
        QFile::remove(databaseFile());
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(fixture), databaseFile()));
        QFile::setPermissions(databaseFile(), QFile::ReadOwner | QFile::WriteOwner);
    }

    QString databaseFile() const { return m_folder.filePath(QStringLiteral("DB3/CalendarD.db")); }
    QString backupFolder() const { return m_folder.filePath(QStringLiteral("DB3/backup")); }

    QTemporaryDir m_folder;
};

TEST_F(UpgradeTest, EveryStoredValueIsKeptByteForByte)
{
    const StoredValues before = storedValues(databaseFile());
    ASSERT_EQ(schemaVersion(databaseFile()), 1);
    // The fixture holds every kind of note: RTF in code page 936, plain text,
    // an empty note, a year before 1000, system colours, the memo.
    for (const char *name : {"desk/20105/3", "desk/20105/7", "desk/20105/11", "desk/20105/42",
                             "desk/020111/1", "day/2010-5-12", "year/2010/3", "general-text/20105/1",
                             "general-colour/20105/42", "calendar-text/ihtt9646/5", "memo/bwl/11"})
        EXPECT_TRUE(before.count(QLatin1String(name))) << name;

    {
        TDM store(databaseFile());
        ASSERT_TRUE(store.isOpen()) << store.openError().toStdString();
        EXPECT_EQ(
            store.loadMonthCells(QStringLiteral("20105"))[6],
            QByteArray("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\qc\\li200\\strike "
                       "centred\\strike0\\par}"));
        EXPECT_EQ(store.loadGeneralNotes(QStringLiteral("20105")).colours[41], qint32(0x80000008));
        EXPECT_EQ(store.loadCalendarNotes().texts[4], QStringLiteral("日历第五行"));
        EXPECT_EQ(store.loadYearNotes(2010)[0], QByteArray()); // a NULL stays no note
        EXPECT_FALSE(store.upgradeBackup().isEmpty());
    }
    EXPECT_EQ(schemaVersion(databaseFile()), NoteSchema::Version);
    EXPECT_EQ(storedValues(databaseFile()), before);
}

// A version 2 notebook gains the anniversaries and the sync folder's records, empty,
// and keeps every note.
TEST_F(UpgradeTest, AVersion2NotebookGainsTheNewTablesAndKeepsEveryNote)
{
    useFixture(QELVIO_V2_FIXTURE);
    ASSERT_EQ(schemaVersion(databaseFile()), 2);
    const StoredValues before = storedValues(databaseFile());
    ASSERT_FALSE(before.empty());
    {
        TDM store(databaseFile());
        ASSERT_TRUE(store.isOpen()) << store.openError().toStdString();
        EXPECT_TRUE(store.loadSyncRecords().empty());
        EXPECT_TRUE(store.loadAnniversaries().empty());
        AnniversaryRow row;
        row.title = QStringLiteral("生日");
        row.year = 1990;
        row.month = 5;
        row.day = 1;
        store.saveAnniversary(row);
        EXPECT_GT(row.id, 0);
        NoteWrites writes;
        writes.syncRecords.push_back(
            {QStringLiteral("a.ics"), QStringLiteral("memo/1"), "h", QStringLiteral("1:2")});
        store.write(writes);
        ASSERT_EQ(store.loadSyncRecords().size(), 1u);
        EXPECT_EQ(store.loadSyncRecords()[0].place, QStringLiteral("memo/1"));
        EXPECT_FALSE(store.upgradeBackup().isEmpty());
    }
    EXPECT_EQ(schemaVersion(databaseFile()), NoteSchema::Version);
    EXPECT_EQ(storedValues(databaseFile()), before);
}

// A version 5 notebook (anniversaries, a reminder shown, a sync record) gives each
// anniversary a uid of its own and keeps everything else as it was.
TEST_F(UpgradeTest, AVersion5NotebookNamesEveryAnniversaryAndKeepsTheRest)
{
    useFixture(QELVIO_V5_FIXTURE);
    ASSERT_EQ(schemaVersion(databaseFile()), 5);
    const StoredValues before = storedValues(databaseFile());
    TDM store(databaseFile());
    ASSERT_TRUE(store.isOpen()) << store.openError().toStdString();
    const std::vector<AnniversaryRow> rows = store.loadAnniversaries();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].title, QStringLiteral("妈妈生日"));
    EXPECT_EQ(rows[0].lunarMonth, 7);
    EXPECT_EQ(rows[0].lunarDay, 15);
    EXPECT_EQ(rows[0].notes, QStringLiteral("订蛋糕"));
    EXPECT_EQ(rows[2].remindMinute, 23 * 60);
    QSet<QString> uids;
    for (const AnniversaryRow &row : rows) {
        EXPECT_EQ(row.uid.size(), 32) << row.uid.toStdString();
        uids.insert(row.uid);
    }
    EXPECT_EQ(uids.size(), 3);
    EXPECT_TRUE(store.reminderShown(rows[0].id, QStringLiteral("2026-09-22")));
    ASSERT_EQ(store.loadSyncRecords().size(), 1u);
    EXPECT_EQ(store.loadSyncRecords()[0].place, QStringLiteral("dayplan/2010-5-3"));
    EXPECT_FALSE(store.loadDayPlan(QStringLiteral("2010-5-3")).isEmpty());
    EXPECT_EQ(schemaVersion(databaseFile()), NoteSchema::Version);
    EXPECT_EQ(storedValues(databaseFile()), before);
}

TEST_F(UpgradeTest, TheCopyTakenFirstIsTheOldFileAndTheDailyRotationKeepsIt)
{
    const StoredValues before = storedValues(databaseFile());
    QString copy;
    {
        TDM store(databaseFile());
        ASSERT_TRUE(store.isOpen()) << store.openError().toStdString();
        copy = store.upgradeBackup();
        EXPECT_EQ(QFileInfo(copy).absolutePath(), QFileInfo(backupFolder()).absoluteFilePath());
        // A week and more of daily copies, keeping only the newest two.
        for (int day = 0; day < 9; ++day)
            makeDailyBackup(store, backupFolder(), QDate(2026, 12, 1).addDays(day), 2);
    }
    ASSERT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(schemaVersion(copy), 1);
    EXPECT_EQ(storedValues(copy), before);
    EXPECT_EQ(QDir(backupFolder()).entryList(QDir::Files).size(), 3)
        << QDir(backupFolder()).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();

    // Opened again, an upgraded file takes no second copy.
    TDM again(databaseFile());
    ASSERT_TRUE(again.isOpen());
    EXPECT_TRUE(again.upgradeBackup().isEmpty());
}

TEST_F(UpgradeTest, NoCopyNoUpgrade)
{
    // A file where the backup folder should be: the copy cannot be made.
    QFile blocker(backupFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray before = testfiles::readAll(databaseFile());
    {
        TDM store(databaseFile());
        EXPECT_FALSE(store.isOpen());
        EXPECT_TRUE(store.openError().contains(QStringLiteral("备份"))) << store.openError().toStdString();
    }
    EXPECT_EQ(testfiles::readAll(databaseFile()), before);
    EXPECT_EQ(schemaVersion(databaseFile()), 1);
}

TEST_F(UpgradeTest, AFileOfANewerProgramIsRefusedAndNeverWritten)
{
    {
        TDM store(databaseFile());
        ASSERT_TRUE(store.isOpen());
    }
    // The version after ours, as a later program would write it: the header field alone.
    useFixture(QELVIO_V1_FIXTURE);
    {
        QFile file(databaseFile());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(60); // user_version, big-endian
        const quint32 newer = qToBigEndian(quint32(NoteSchema::Version + 1));
        file.write(reinterpret_cast<const char *>(&newer), sizeof newer);
    }
    const QByteArray before = testfiles::readAll(databaseFile());
    const int copiesBefore = int(QDir(backupFolder()).entryList(QDir::Files).size());
    {
        TDM store(databaseFile());
        EXPECT_FALSE(store.isOpen());
        EXPECT_TRUE(store.openError().contains(QStringLiteral("更新版本")))
            << store.openError().toStdString();
        EXPECT_THROW(store.saveMemoLine(1, QStringLiteral("x")), StoreError);
    }
    EXPECT_EQ(testfiles::readAll(databaseFile()), before);
    EXPECT_EQ(QDir(backupFolder()).entryList(QDir::Files).size(), copiesBefore);
}

} // namespace
