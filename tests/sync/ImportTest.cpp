// A calendar file read into the notebook: our journals back to their place,
// events that repeat or remind as anniversaries, other journals, to-dos and
// events as lines of the day plan of their date; nothing stored overwritten,
// nothing added twice, all or nothing.
#include "store/TDM.h"
#include "sync/IcsTransfer.h"
#include "sync/SyncStore.h"
#include "tests/helpers/AnniversaryRows.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace qelvio::store;
using namespace qelvio::sync;

namespace {

QByteArray calendar(const QByteArray &components)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//Other//EN\r\n" + components +
           "END:VCALENDAR\r\n";
}

class ImportTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        store = std::make_unique<TDM>(data.filePath(QStringLiteral("CalendarD.db")));
        ASSERT_TRUE(store->isOpen());
    }

    ImportResult import(const QByteArray &text)
    {
        ImportResult result;
        QString error;
        EXPECT_TRUE(importCalendar(*store, text, &result, &error)) << error.toStdString();
        return result;
    }

    QString plan(const char *day) { return plainTextOf(store->loadDayPlan(QString::fromLatin1(day))); }

    QTemporaryDir data;
    std::unique_ptr<TDM> store;
};

const QByteArray others =
    calendar("BEGIN:VTODO\r\nUID:t1\r\nSUMMARY:交电费\r\nDUE;VALUE=DATE:20100503\r\nEND:VTODO\r\n"
             "BEGIN:VEVENT\r\nUID:e1\r\nSUMMARY:开会\r\nDTSTART:20100503T093000\r\n"
             "DTEND:20100503T103000\r\nEND:VEVENT\r\n"
             "BEGIN:VEVENT\r\nUID:e2\r\nSUMMARY:假日\r\nDTSTART;VALUE=DATE:20100504\r\nEND:VEVENT\r\n"
             "BEGIN:VJOURNAL\r\nUID:j1\r\nDTSTART;VALUE=DATE:20100503\r\nSUMMARY:日记\r\n"
             "DESCRIPTION:今天很好\r\nEND:VJOURNAL\r\n"
             "BEGIN:VEVENT\r\nUID:e3\r\nSUMMARY:没有日期\r\nEND:VEVENT\r\n");

TEST_F(ImportTest, OtherCalendarsItemsBecomeLinesOfTheirDayPlanOnce)
{
    store->saveDayPlan(QStringLiteral("2010-5-3"), QStringLiteral("已有的计划").toUtf8());
    ImportResult first = import(others);
    EXPECT_EQ(first.added, 4);
    EXPECT_EQ(first.skipped, 1);
    EXPECT_EQ(plan("2010-5-3"), QStringLiteral("已有的计划\n待办：交电费\n09:30 开会\n今天很好"));
    EXPECT_EQ(plan("2010-5-4"), QStringLiteral("假日"));

    const ImportResult second = import(others);
    EXPECT_EQ(second.added, 0);
    EXPECT_EQ(second.unchanged, 4);
    EXPECT_EQ(plan("2010-5-3"), QStringLiteral("已有的计划\n待办：交电费\n09:30 开会\n今天很好"));
}

TEST_F(ImportTest, OurJournalsGoBackToTheirPlaceWithoutOverwritingAnything)
{
    store->saveMemoLine(2, QStringLiteral("mine"));
    const QByteArray exported =
        exportNotes(*store, {*NotePlace::parse(QStringLiteral("memo/2"))}); // holds "mine"
    store->saveMemoLine(2, QString());
    QTemporaryDir other;
    TDM source(other.filePath(QStringLiteral("CalendarD.db")));
    source.saveMonthNotes(QStringLiteral("20105"), {{8, "{\\rtf1 {\\b bold} day}"}});
    source.saveMemoLine(5, QStringLiteral("theirs"));
    source.saveMemoLine(2, QStringLiteral("other text"));
    int count = 0;
    const QByteArray all = exportAllNotes(source.fileName(), &count);
    EXPECT_EQ(count, 3);

    store->saveMemoLine(5, QStringLiteral("here"));
    EXPECT_EQ(import(exported).added, 1);
    EXPECT_EQ(import(all).added, 3);
    EXPECT_EQ(store->loadMonthCells(QStringLiteral("20105"))[8], QByteArray("{\\rtf1 {\\b bold} day}"));
    EXPECT_EQ(store->loadMemo()[4],
              QStringLiteral("here ") + QString::fromUtf8(OtherComputerLine) + QStringLiteral(" theirs"));
    EXPECT_EQ(import(all).added, 0);
}

// One file of both worlds: the birthday (lunar, a leap month) and the yearly
// meeting with an alarm become anniversaries, the plain event a line; imported
// again, nothing is added, and a file with nothing to import is refused.
TEST_F(ImportTest, EventsThatRepeatOrRemindBecomeAnniversariesOnce)
{
    const QByteArray mixed =
        calendar("BEGIN:VEVENT\r\nUID:a1\r\nSUMMARY:奶奶生日\r\nDTSTART;VALUE=DATE:20200623\r\n"
                 "RRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=4L;BYMONTHDAY=2\r\nEND:VEVENT\r\n"
                 "BEGIN:VEVENT\r\nUID:a2\r\nSUMMARY:体检\r\nDTSTART;VALUE=DATE:20270310\r\n"
                 "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-P3D\r\nEND:VALARM\r\nEND:VEVENT\r\n"
                 "BEGIN:VEVENT\r\nUID:e1\r\nSUMMARY:看电影\r\nDTSTART;VALUE=DATE:20100504\r\nEND:VEVENT\r\n");
    const ImportResult first = import(mixed);
    EXPECT_EQ(first.added, 3);
    EXPECT_EQ(first.anniversaries, 2);
    EXPECT_EQ(plan("2010-5-4"), QStringLiteral("看电影"));
    const std::vector<AnniversaryRow> rows = store->loadAnniversaries();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].title, QStringLiteral("奶奶生日"));
    EXPECT_EQ(rows[0].repeat, 0); // by the lunar date
    EXPECT_EQ(rows[0].lunarMonth, 4);
    EXPECT_TRUE(rows[0].lunarLeap);
    EXPECT_EQ(rows[1].title, QStringLiteral("体检"));
    EXPECT_EQ(rows[1].repeat, 2); // once
    EXPECT_EQ(rows[1].remindDays, 3);

    const ImportResult second = import(mixed);
    EXPECT_EQ(second.added, 0);
    EXPECT_EQ(second.unchanged, 3);
    EXPECT_EQ(store->loadAnniversaries().size(), 2u);

    ImportResult result;
    QString error;
    EXPECT_FALSE(importCalendar(*store, calendar(""), &result, &error));
    EXPECT_FALSE(error.isEmpty());
}

// The whole notebook's export holds its anniversaries as the sync folder writes
// them: imported elsewhere, each keeps its uid (so the two notebooks' folders know
// it as one), is handed on to the sync folder, and comes in once.
TEST_F(ImportTest, AnExportedAnniversaryKeepsItsNameInTheNotebookItGoesTo)
{
    QTemporaryDir other;
    TDM source(other.filePath(QStringLiteral("CalendarD.db")));
    AnniversaryRow row = testrows::anniversary(QStringLiteral("外婆生日"), QDate(1940, 3, 1), 0);
    source.saveAnniversary(row);
    int count = 0;
    const QByteArray all = exportAllNotes(source.fileName(), &count);
    EXPECT_EQ(count, 1);

    const ImportResult first = import(all);
    EXPECT_EQ(first.anniversaries, 1);
    ASSERT_EQ(store->loadAnniversaries().size(), 1u);
    EXPECT_EQ(store->loadAnniversaries().front().uid, row.uid);
    ASSERT_EQ(first.written.size(), 1u);
    EXPECT_EQ(first.written.front().first.text(), QStringLiteral("anniversary/") + row.uid);
    EXPECT_EQ(import(all).added, 0);
}

TEST_F(ImportTest, ADamagedFileImportsNothing)
{
    QByteArray damaged = others;
    damaged.replace("DTSTART;VALUE=DATE:20100504", "DTSTART;VALUE=DATE:2010-not-a-date");
    ImportResult result;
    QString error;
    EXPECT_FALSE(importCalendar(*store, damaged, &result, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(store->loadDayPlan(QStringLiteral("2010-5-3")).isEmpty());
}

} // namespace
