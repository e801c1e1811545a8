// 导入放假安排… as a user runs it: the options menu opened and the item clicked with the
// mouse on the real window, the file chosen and the question answered through the test's
// dialogs; and the kept arrangements put in place at start.
#include "app/HolidayImport.h"
#include "app/ScreenSize.h"
#include "app/StartUp.h"
#include "app/TMainForm.h"
#include "app/TodayPage.h"
#include "calendar/OfficialHolidays.h"
#include "control/ChnCalendarPicker.h"
#include "pages/DeskPage.h"
#include "pages/MonthGridView.h"
#include "store/TDM.h"
#include "support/DataFolder.h"
#include "tests/app/FrameTest.h"
#include "tests/helpers/TestDialogs.h"
#include "tests/helpers/TestFiles.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace qelvio::app;
using namespace qelvio::control;
using namespace qelvio::pages;
using namespace qelvio::store;
using namespace qelvio::support;

namespace {

// Counts the paint events of a widget.
struct PaintCounter : QObject
{
    // Paint events seen since the filter was installed.
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false passes every event, paints included, on to the widget.
        return false;
    }
};

// Built on FrameTest; each test steers the message answer and the file chooser through answer and
// chosen.
class HolidayImportTest : public FrameTest
{
  protected:
    void SetUp() override
    {
        // The hooks are set before FrameTest::SetUp and open(), so messages shown while the window
        // starts are caught too; each is recorded whole and answered with the current answer.
        testdialogs::answers().onMessage = [this](const qelvio::widgets::Message &message) {
            messages.push_back(message);
            return answer;
        };
        // The file chooser returns chosen; an empty string acts as a cancelled choice.
        testdialogs::answers().onHolidayFile = [this] { return chosen; };
        FrameTest::SetUp();
        open();
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        // The window goes first, then the installed arrangements are removed, so nothing imported
        // here is seen by the next test.
        FrameTest::TearDown();
        qelvio::calendar::removeInstalledArrangements();
        testdialogs::answers().onMessage = {};
        testdialogs::answers().onHolidayFile = {};
    }

    // 选项 clicked, then 导入放假安排… in the menu that opens.
    void importFromMenu()
    {
        // Clicking the lblSet label must open optionsMenu.
        auto *options = form->findChild<QLabel *>(QStringLiteral("lblSet"));
        ASSERT_TRUE(options);
        QTest::mouseClick(options, Qt::LeftButton);
        QMenu *menu = form->optionsMenu();
        ASSERT_TRUE(menu->isVisible());
        auto *item = form->findChild<QAction *>(QStringLiteral("N_ImportHolidays"));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->text(), QStringLiteral("导入放假安排…"));
        // The item is clicked at the centre of its place in the menu, as a user would, rather than
        // triggered directly; the menu must then close.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        EXPECT_FALSE(menu->isVisible());
    }

    // Path of the 2027 arrangements file fixed at build time.
    QString holidays2027() const { return QStringLiteral(QELVIO_HOLIDAYS_2027); }

    // Empty means the chooser is cancelled.
    QString chosen;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    std::vector<qelvio::widgets::Message> messages;
};

} // namespace

TEST_F(HolidayImportTest, ConfirmedArrangementsAreKeptInstalledAndDrawn)
{
    EXPECT_FALSE(qelvio::calendar::isArrangementAnnounced(2027));
    PaintCounter painted;
    MonthGridView *grid = form->deskPage()->grid();
    // Counting paints on the grid shows that the import makes it redraw.
    grid->installEventFilter(&painted);
    // The navigator shows February 2027; Monday the 8th is cell 9 (the 1st is a Monday).
    TChnCalendar *navigator = form->navigator();
    navigator->setDateTime(QDate(2027, 2, 10));
    // Reads cell 9's mark afresh on each call, so it reflects whatever arrangements are installed
    // at that moment.
    const auto markOfThe8th = [navigator] { return navigator->cellInfo(9).arrangementMark; };
    EXPECT_EQ(markOfThe8th(), QString());
    chosen = holidays2027();

    importFromMenu();
    // Exactly one question is asked, with the counts taken from the file, and it is answered Yes.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, QMessageBox::Question);
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("2027 年放假安排：休 18 天，班 3 天")))
        << messages[0].text.toStdString();
    // The kept file holds tab-separated lines of date, kind and name, as the 班 line for 2027-02-14
    // shows.
    EXPECT_TRUE(testfiles::readAll(folder.holidaysFile()).contains("\n2027-02-14\t班\t春节\n"));
    // Masking with 0x0FFF drops Qt's owner flags, leaving the user, group and other ones; only
    // user read and write may be set.
    EXPECT_EQ(QFile::permissions(folder.holidaysFile()) & 0x0FFF, QFile::ReadUser | QFile::WriteUser);
    EXPECT_TRUE(qelvio::calendar::isArrangementAnnounced(2027));
    EXPECT_EQ(qelvio::calendar::officialArrangement({2027, 2, 8}).kind,
              qelvio::calendar::Arrangement::DayOff);
    // Today's page counts down with the imported year too (at the end of 2026 it said that
    // 2027 was not announced).
    QTextDocument today;
    // The expected page is built for today and compared with the shown browser as plain text.
    today.setHtml(buildTodayPage(QDate::currentDate()));
    EXPECT_EQ(form->findChild<QTextBrowser *>(QStringLiteral("webLink"))->toPlainText(), today.toPlainText());
    QCoreApplication::processEvents();
    EXPECT_GT(painted.count, 0);
    grid->removeEventFilter(&painted);
    EXPECT_EQ(markOfThe8th(), QStringLiteral("休"));

    // Another file of the same year later replaces it, and says so.
    messages.clear();
    // The later file holds only October 1st, so the February day off must go.
    const QString later = directory.filePath(QStringLiteral("2027.tsv"));
    testfiles::writeAll(later, "2027-10-01\t休\t国庆节\n");
    chosen = later;
    importFromMenu();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains(
        QStringLiteral("2027 年放假安排：休 1 天，班 0 天（代替现有的 2027 年安排）")))
        << messages[0].text.toStdString();
    // Replacing the year drops the day off on February 8th, and the navigator's mark with it.
    EXPECT_EQ(qelvio::calendar::officialArrangement({2027, 2, 8}).kind, qelvio::calendar::Arrangement::None);
    EXPECT_EQ(markOfThe8th(), QString());
    EXPECT_FALSE(testfiles::readAll(folder.holidaysFile()).contains("春节"));
}

// Each case must give one message with the expected icon and text, and leave no kept file and no
// 2027 arrangement.
TEST_F(HolidayImportTest, RefusedOrDeclinedFilesChangeNothing)
{
    const struct
    {
        const char *name;
        QByteArray file; // empty: the 2027 file of the tests
        QMessageBox::StandardButton answer;
        QMessageBox::Icon icon;
        const char *text;
    } cases[] = {
        {"declined", {}, QMessageBox::No, QMessageBox::Question, "2027 年放假安排：休 18 天，班 3 天"},
        {"damaged", R"({"year": 2027, "days": [{"name": "元旦", "date": "2027-01-01")", QMessageBox::Yes,
         QMessageBox::Warning, "不是放假安排文件：JSON 第 1 行"},
        {"foreign", R"({"name": "qelvio", "version": 2})", QMessageBox::Yes, QMessageBox::Warning,
         "缺少年份“year”"},
        {"a bad kind", "2027-01-01\t假\t元旦\n", QMessageBox::Yes, QMessageBox::Warning, "不是“休”或“班”"},
    };
    // A case with no bytes uses the shipped 2027 file; the others write their bytes to a file
    // named import in the temporary directory.
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        messages.clear();
        answer = test.answer;
        chosen = holidays2027();
        if (!test.file.isEmpty()) {
            chosen = directory.filePath(QStringLiteral("import"));
            testfiles::writeAll(chosen, test.file);
        }
        importFromMenu();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].icon, test.icon);
        EXPECT_TRUE(messages[0].text.contains(QString::fromUtf8(test.text)))
            << messages[0].text.toStdString();
        // No refused or declined import may create the kept holidays file.
        EXPECT_FALSE(QFile::exists(folder.holidaysFile()));
        EXPECT_FALSE(qelvio::calendar::isArrangementAnnounced(2027));
    }
    // Cancelling the file chooser asks nothing.
    messages.clear();
    chosen.clear();
    importFromMenu();
    // With no file chosen, no message box is shown at all.
    EXPECT_TRUE(messages.empty());
}

TEST_F(HolidayImportTest, KeptArrangementsThatCannotBeReadAreNeverReplaced)
{
    // A line with only two tab-separated fields, so the kept file cannot be read.
    const QByteArray damaged("2027-10-01\t休\n");
    testfiles::writeAll(folder.holidaysFile(), damaged);
    chosen = holidays2027();
    importFromMenu();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("为免覆盖它，这次没有导入")))
        << messages[0].text.toStdString();
    // The unreadable kept file keeps its exact bytes.
    EXPECT_EQ(testfiles::readAll(folder.holidaysFile()), damaged);
    EXPECT_FALSE(qelvio::calendar::isArrangementAnnounced(2027));
}

TEST_F(HolidayImportTest, TheKeptArrangementsArePutInPlaceAtStart)
{
    QString error;
    EXPECT_TRUE(holidayimport::installStored(folder, &error)); // none kept: nothing to do
    EXPECT_FALSE(qelvio::calendar::isArrangementAnnounced(2027));

    // The kept 2024 lines replace the shipped 2024 year, so February 10th 2024 is no longer a day
    // off.
    testfiles::writeAll(folder.holidaysFile(), "2024-10-01\t休\t国庆节\n2027-01-01\t休\t元旦\n");
    ASSERT_TRUE(holidayimport::installStored(folder, &error)) << error.toStdString();
    EXPECT_TRUE(qelvio::calendar::isArrangementAnnounced(2027));
    EXPECT_EQ(qelvio::calendar::officialArrangement({2024, 2, 10}).kind,
              qelvio::calendar::Arrangement::None); // 2024 replaced

    qelvio::calendar::removeInstalledArrangements();
    // Month 13 on the second line makes the whole file fail; the error names the file and the
    // line, nothing from it is installed, and 2024 falls back to the shipped day off.
    testfiles::writeAll(folder.holidaysFile(), "2027-01-01\t休\t元旦\n2027-13-01\t休\t元旦\n");
    EXPECT_FALSE(holidayimport::installStored(folder, &error));
    EXPECT_TRUE(error.contains(folder.holidaysFile())) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("第 2 行的日期“2027-13-01”无效"))) << error.toStdString();
    EXPECT_FALSE(qelvio::calendar::isArrangementAnnounced(2027));
    EXPECT_EQ(qelvio::calendar::officialArrangement({2024, 2, 10}).kind,
              qelvio::calendar::Arrangement::DayOff);
}
