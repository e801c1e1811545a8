// Anniversaries in the note database: rows read back as written, a set saved all
// or none, a reminder noted as shown only once, and each row's own uid, by which
// the sync folder replaces and removes it.
#include "store/TDM.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qelvio::store;

namespace {

AnniversaryRow birthday()
{
    AnniversaryRow row;
    row.title = QStringLiteral("妈妈生日");
    row.repeat = 0;
    row.year = 1960;
    row.month = 9;
    row.day = 5;
    row.lunarMonth = 7;
    row.lunarDay = 15;
    row.lunarLeap = true;
    row.notes = QStringLiteral("订蛋糕");
    row.remindDays = 3;
    row.remindMinute = 8 * 60 + 30;
    row.remindFrom = QDateTime(QDate(2026, 12, 13), QTime(10, 0));
    return row;
}

class AnniversaryStoreTest : public ::testing::Test
{
  protected:
    QTemporaryDir m_folder;
    TDM m_store{m_folder.filePath(QStringLiteral("CalendarD.db"))};
};

TEST_F(AnniversaryStoreTest, RowsReadBackAsWrittenAndChangeInPlace)
{
    ASSERT_TRUE(m_store.isOpen());
    AnniversaryRow row = birthday();
    m_store.saveAnniversary(row);
    ASSERT_GT(row.id, 0);
    ASSERT_EQ(m_store.loadAnniversaries().size(), 1u);
    EXPECT_EQ(m_store.loadAnniversaries().front(), row);

    row.title = QStringLiteral("母亲生日");
    row.remindDays = -1;
    m_store.saveAnniversary(row);
    ASSERT_EQ(m_store.loadAnniversaries().size(), 1u);
    EXPECT_EQ(m_store.loadAnniversaries().front(), row);

    m_store.deleteAnniversary(row.id);
    EXPECT_TRUE(m_store.loadAnniversaries().empty());
}

TEST_F(AnniversaryStoreTest, ASetIsSavedWholeOrNotAtAll)
{
    AnniversaryRow gone = birthday();
    gone.id = 999; // no longer stored: its update fails, and the new one before it is not kept
    std::vector<AnniversaryRow> rows{birthday(), gone};
    EXPECT_THROW(m_store.saveAnniversaries(rows), StoreError);
    EXPECT_EQ(rows.front().id, 0);
    EXPECT_TRUE(m_store.loadAnniversaries().empty());
}

TEST_F(AnniversaryStoreTest, AReminderIsNotedShownOnceAndGoesWithItsAnniversary)
{
    AnniversaryRow row = birthday();
    m_store.saveAnniversary(row);
    const QString day = QStringLiteral("2026-12-24");
    const QDateTime now(QDate(2026, 12, 21), QTime(8, 30));
    EXPECT_FALSE(m_store.reminderShown(row.id, day));
    EXPECT_TRUE(m_store.markReminderShown(row.id, day, now));
    EXPECT_FALSE(m_store.markReminderShown(row.id, day, now));
    EXPECT_TRUE(m_store.reminderShown(row.id, day));
    m_store.deleteAnniversary(row.id);
    EXPECT_FALSE(m_store.reminderShown(row.id, day));
}

TEST_F(AnniversaryStoreTest, EachRowKeepsAUidOfItsOwnByWhichTheSyncFolderWritesIt)
{
    AnniversaryRow first = birthday();
    AnniversaryRow second = birthday();
    std::vector<AnniversaryRow> rows{first, second};
    m_store.saveAnniversaries(rows);
    first = rows[0];
    second = rows[1];
    EXPECT_FALSE(first.uid.isEmpty());
    EXPECT_NE(first.uid, second.uid);
    // An update that carries no uid keeps the row's.
    AnniversaryRow edited = first;
    edited.uid.clear();
    edited.title = QStringLiteral("母亲生日");
    m_store.saveAnniversary(edited);
    EXPECT_EQ(m_store.loadAnniversaries().front().uid, first.uid);
    EXPECT_TRUE(
        m_store.markReminderShown(first.id, QStringLiteral("2026-12-24"), QDateTime::currentDateTime()));

    // From the sync folder: the row of a uid is replaced in place (its reminders shown
    // kept), an unknown uid is added, and a removal goes by uid.
    NoteWrites writes;
    AnniversaryRow theirs = birthday();
    theirs.uid = first.uid;
    theirs.title = QStringLiteral("来自另一台电脑");
    AnniversaryRow added = birthday();
    added.uid = QStringLiteral("0123456789abcdef0123456789abcdef");
    writes.syncedAnniversaries = {theirs, added};
    writes.removedAnniversaries = {second.uid, QStringLiteral("not-there")};
    m_store.write(writes);
    const std::vector<AnniversaryRow> stored = m_store.loadAnniversaries();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].id, first.id);
    EXPECT_EQ(stored[0].title, theirs.title);
    EXPECT_EQ(stored[0].uid, first.uid);
    EXPECT_TRUE(m_store.reminderShown(first.id, QStringLiteral("2026-12-24")));
    EXPECT_EQ(stored[1].uid, added.uid);

    // Two rows of one uid cannot be.
    AnniversaryRow twin = birthday();
    twin.uid = added.uid;
    EXPECT_THROW(m_store.saveAnniversary(twin), StoreError);
}

} // namespace
