// Anniversaries in the note database: rows read back as written, a set saved all
// or none, and a reminder noted as shown only once.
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

} // namespace
