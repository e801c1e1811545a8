// Reminders as desktop notifications, sent over a private session bus to a
// recording notification service: a due reminder once, what a locked notebook
// shows, a missed reminder at the next start, no repeat after a restart, and a
// click naming the day. The clock is set by the test.
#include "notes/AnniversaryDocument.h"
#include "reminders/Notifier.h"
#include "reminders/ReminderScheduler.h"
#include "store/TDM.h"
#include "tests/helpers/AnniversaryRows.h"
#include "tests/reminders/PrivateBus.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace qelvio::notes;
using namespace qelvio::reminders;
using namespace qelvio::store;

namespace {

const QDateTime Added(QDate(2026, 12, 1), QTime(20, 0));
// 平安夜 2026-12-24, three days ahead at 09:00.
const QDateTime Due(QDate(2026, 12, 21), QTime(9, 0));

AnniversaryRow christmasEve(int remindDays = 3)
{
    AnniversaryRow row =
        testrows::anniversary(QStringLiteral("平安夜聚会"), QDate(2020, 12, 24), 1, remindDays);
    row.remindMinute = 9 * 60;
    return row;
}

class ReminderTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_bus.address().isEmpty()) << "dbus-daemon did not start";
        ASSERT_TRUE(m_store.isOpen());
        ASSERT_TRUE(m_document.save(christmasEve(), Added));
    }

    // A run of the program from `startedAt`: a document read afresh and a scheduler.
    std::unique_ptr<ReminderScheduler> run(const QDateTime &startedAt)
    {
        m_now = startedAt;
        m_runDocument = std::make_unique<AnniversaryDocument>(m_store);
        EXPECT_TRUE(m_runDocument->load());
        auto scheduler = std::make_unique<ReminderScheduler>(*m_runDocument, m_store, m_notifier,
                                                             [this] { return m_now; });
        scheduler->setLocked([this] { return m_locked; });
        return scheduler;
    }

    bool waitForShown(std::size_t count)
    {
        return QTest::qWaitFor([&] { return m_bus.notifications.shown.size() >= count; });
    }

    privatebus::PrivateBus m_bus;
    QTemporaryDir m_folder;
    TDM m_store{m_folder.filePath(QStringLiteral("CalendarD.db"))};
    AnniversaryDocument m_document{m_store};
    DesktopNotifier m_notifier{m_bus.client()};
    std::unique_ptr<AnniversaryDocument> m_runDocument;
    QDateTime m_now;
    bool m_locked = false;
};

TEST_F(ReminderTest, ADueReminderIsShownOnceAndNotAgainAfterARestart)
{
    auto scheduler = run(Due.addSecs(-3600));
    scheduler->start();
    EXPECT_EQ(scheduler->check(), 0);
    m_now = Due.addSecs(30);
    EXPECT_EQ(scheduler->check(), 1);
    ASSERT_TRUE(waitForShown(1));
    const privatebus::Shown &shown = m_bus.notifications.shown.front();
    EXPECT_EQ(shown.appName, QStringLiteral("Qelvio"));
    EXPECT_EQ(shown.icon, QStringLiteral("io.qelvio.Qelvio"));
    EXPECT_EQ(shown.summary, QStringLiteral("平安夜聚会"));
    EXPECT_EQ(shown.body, QStringLiteral("3天后（12月24日 星期四），6周年"));
    EXPECT_TRUE(shown.actions.contains(QStringLiteral("default")));
    m_now = Due.addSecs(600);
    EXPECT_EQ(scheduler->check(), 0);

    scheduler = run(Due.addSecs(3600));
    scheduler->start();
    EXPECT_EQ(scheduler->check(), 0);
    EXPECT_EQ(m_bus.notifications.shown.size(), 1u);
}

TEST_F(ReminderTest, AReminderMissedWhileNotRunningIsShownAtTheNextStart)
{
    auto scheduler = run(Due.addDays(1));
    scheduler->start();
    ASSERT_TRUE(waitForShown(1));
    EXPECT_EQ(m_bus.notifications.shown.front().summary, QStringLiteral("错过的提醒：平安夜聚会"));
    EXPECT_EQ(m_bus.notifications.shown.front().body, QStringLiteral("2天后（12月24日 星期四），6周年"));

    scheduler = run(Due.addDays(2));
    scheduler->start();
    EXPECT_EQ(scheduler->check(), 0);
}

TEST_F(ReminderTest, ALockedNotebookSaysOnlyThatThereIsAReminder)
{
    m_locked = true;
    auto scheduler = run(Due.addSecs(-60));
    scheduler->start();
    m_now = Due;
    EXPECT_EQ(scheduler->check(), 1);
    ASSERT_TRUE(waitForShown(1));
    EXPECT_EQ(m_bus.notifications.shown.front().summary, QStringLiteral("有一条提醒"));
    EXPECT_FALSE(m_bus.notifications.shown.front().body.contains(QStringLiteral("平安夜")));
}

TEST_F(ReminderTest, OneAddedAfterItsTimeTodayIsShownAtOnceAndOlderOnesNever)
{
    const QDateTime noon(QDate(2026, 12, 24), QTime(12, 0));
    auto scheduler = run(noon.addSecs(-3600));
    scheduler->start(); // the party's own reminder is past: missed
    ASSERT_TRUE(waitForShown(1));
    // Added at noon, reminding on the day at 09:00: shown at once, as a reminder, not a missed one.
    AnniversaryRow today = christmasEve(0);
    today.title = QStringLiteral("结婚纪念日");
    m_now = noon;
    ASSERT_TRUE(m_runDocument->save(today, noon));
    ASSERT_TRUE(waitForShown(2));
    EXPECT_EQ(m_bus.notifications.shown.back().summary, QStringLiteral("结婚纪念日"));
    EXPECT_EQ(m_bus.notifications.shown.back().body, QStringLiteral("今天（12月24日 星期四），6周年"));
    // One added after its day this year is not reminded of last year's.
    AnniversaryRow past = christmasEve(0);
    past.month = 12;
    past.day = 1;
    ASSERT_TRUE(m_runDocument->save(past, noon));
    EXPECT_EQ(scheduler->check(), 0);
}

TEST_F(ReminderTest, AnAnniversaryAnotherProgramAddedIsRemindedOf)
{
    auto scheduler = run(Due.addSecs(-60));
    scheduler->start();
    // An import beside the running program: its own connection to the file.
    {
        TDM importer(m_folder.filePath(QStringLiteral("CalendarD.db")));
        ASSERT_TRUE(importer.isOpen());
        AnniversaryRow imported = christmasEve();
        imported.title = QStringLiteral("导入的纪念日");
        imported.remindFrom = Added;
        importer.saveAnniversary(imported);
    }
    m_now = Due;
    EXPECT_EQ(scheduler->check(), 2);
    EXPECT_EQ(m_runDocument->entries().size(), 2u);
    ASSERT_TRUE(waitForShown(2));
}

TEST_F(ReminderTest, AClickOnTheNotificationNamesItsDay)
{
    QSignalSpy activated(&m_notifier, &Notifier::activated);
    auto scheduler = run(Due);
    scheduler->start();
    ASSERT_TRUE(waitForShown(1));
    // The notifier learns the notification's number from the server's answer.
    QTest::qWait(0);
    m_bus.click(1);
    ASSERT_TRUE(activated.wait());
    EXPECT_EQ(activated.front().front().toDate(), QDate(2026, 12, 24));
}

} // namespace
