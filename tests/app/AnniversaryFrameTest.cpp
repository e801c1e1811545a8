// Anniversaries in the window: added from a day's menu of the calendar page, marked in
// both calendars and the desk grid with the title as tooltip text, listed in
// 纪念日与提醒… and deleted there, shown in today's panel; and the 开机后在后台运行
// option writing and removing the autostart entry.
#include "app/Autostart.h"
#include "app/WindowBringUp.h"
#include "control/ChnCalendarPicker.h"
#include "lock/LoginFile.h"
#include "lock/TLockLogin.h"
#include "notes/AnniversaryDocument.h"
#include "pages/AnniversaryDialogs.h"
#include "pages/CalendarNotesPage.h"
#include "pages/DeskPage.h"
#include "pages/MonthGridView.h"
#include "tests/app/FrameTest.h"
#include "tests/helpers/TestDialogs.h"
#include "tests/helpers/TestFiles.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>

using namespace qelvio::app;
using namespace qelvio::control;
using namespace qelvio::pages;

namespace {

class AnniversaryFrameTest : public FrameTest
{
  protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // The configuration folder is moved into the test directory so the autostart entry is
        // written there, which the background-option test checks.
        qputenv("XDG_CONFIG_HOME", directory.filePath(QStringLiteral("config")).toUtf8());
        open();
        // The window has to be active so the popup menu and modal dialogs opened later show up as
        // the application's active widgets.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void TearDown() override
    {
        // Clears the canned Yes answer so no later test inherits it.
        testdialogs::answers().onMessage = {};
        FrameTest::TearDown();
        qunsetenv("XDG_CONFIG_HOME");
    }

    // Opens the context menu of the calendar page's cell of `day` and chooses 添加纪念日…,
    // then types the title into the dialog that opens and presses 确定.
    void addFromCalendarPage(const QDate &day, const QString &title)
    {
        form->btnRiliClick();
        TChnCalendar *navigator = calendarPage()->chnRili();
        navigator->setDateTime(day);
        int index = 0;
        // The calendar shows at most 37 cells; the valid cell whose day number matches is chosen,
        // and 0 means the day was not shown.
        for (int i = 1; i <= 37; ++i)
            if (navigator->cellInfo(i).valid && navigator->cellInfo(i).day == day.day())
                index = i;
        ASSERT_GT(index, 0);
        // Cells run row by row, seven to a row: index 10 gives column 3, row 2.
        const QRect rect = navigator->cellRect((index - 1) % 7 + 1, (index - 1) / 7 + 1);
        QWidget *grid = navigator->gridWidget();
        // cellRect is in the navigator's coordinates, but the event goes to its grid widget, so
        // the point is mapped over.
        const QPoint at = grid->mapFrom(navigator, rect.center());
        bool dialogSeen = false;
        // sendEvent below returns only once the menu, and then the dialog opened from it, have
        // closed, so the steps that drive them are queued on zero timers and run inside their
        // event loops.
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_TRUE(menu);
            QAction *add = menu->findChild<QAction *>(QStringLiteral("N_AddAnniversary"));
            ASSERT_TRUE(add);
            QTimer::singleShot(0, [&] {
                auto *dialog = qobject_cast<AnniversaryEditDialog *>(QApplication::activeModalWidget());
                ASSERT_TRUE(dialog);
                dialogSeen = true;
                EXPECT_EQ(dialog->dateField()->date(), day);
                // Chinese comes from the input method, as one committed string.
                QInputMethodEvent typed;
                // Chinese text cannot be typed as key clicks, so it arrives as one committed
                // input-method string.
                typed.setCommitString(title);
                QApplication::sendEvent(dialog->titleField(), &typed);
                QTest::keyClick(dialog->titleField(), Qt::Key_Return);
            });
            menu->setActiveAction(add);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, grid->mapToGlobal(at));
        QApplication::sendEvent(grid, &request);
        // Checked after sendEvent returns, which shows the queued dialog step really ran.
        EXPECT_TRUE(dialogSeen);
    }

    CalendarNotesPage *calendarPage() const
    {
        return static_cast<CalendarNotesPage *>(form->page(TMainForm::CalendarPageIndex));
    }
};

TEST_F(AnniversaryFrameTest, AddedFromADaysMenuItIsMarkedListedAndShownInTodaysPanel)
{
    // Three days ahead, so today's panel has to read 3天后.
    const QDate day = QDate::currentDate().addDays(3);
    addFromCalendarPage(day, QStringLiteral("妈妈生日"));
    ASSERT_EQ(form->anniversaries().entries().size(), 1u);
    const auto &entry = form->anniversaries().entries().front();
    EXPECT_EQ(entry.row.title, QStringLiteral("妈妈生日"));
    // An anniversary added from a day's menu is expected to repeat by the lunar calendar.
    EXPECT_EQ(entry.rule.repeat, qelvio::calendar::Repeat::Lunar);

    // Marked in the calendar page's control, the navigator and the desk grid.
    TChnCalendar *navigator = calendarPage()->chnRili();
    int marked = 0;
    // Exactly one cell may carry the title, and it has to be the chosen day.
    for (int i = 1; i <= 37; ++i)
        if (!navigator->cellInfo(i).anniversaryTitles.isEmpty()) {
            EXPECT_EQ(navigator->cellInfo(i).day, day.day());
            EXPECT_EQ(navigator->cellInfo(i).anniversaryTitles, QStringLiteral("妈妈生日"));
            ++marked;
        }
    EXPECT_EQ(marked, 1);
    // The navigator is moved to the day first, since its cells only cover the month it shows.
    form->navigator()->setDateTime(day);
    bool markedInTheNavigator = false;
    for (int i = 1; i <= 37; ++i)
        markedInTheNavigator |=
            form->navigator()->cellInfo(i).anniversaryTitles == QStringLiteral("妈妈生日");
    EXPECT_TRUE(markedInTheNavigator);
    EXPECT_EQ(form->deskPage()->grid()->anniversaries().count(day), 1u);

    const QString today = form->findChild<QTextBrowser *>(QStringLiteral("webLink"))->toPlainText();
    EXPECT_TRUE(today.contains(QStringLiteral("3天后 妈妈生日"))) << today.toStdString();

    // Listed, then deleted from the list after a yes.
    bool listed = false;
    // The delete confirmation is answered Yes, after checking it names the anniversary.
    testdialogs::answers().onMessage = [](const qelvio::widgets::Message &message) {
        EXPECT_TRUE(message.text.contains(QStringLiteral("妈妈生日")));
        return QMessageBox::Yes;
    };
    // The list dialog is modal and opens inside trigger() below, so its checks are queued.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<AnniversaryListDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        QTreeWidget *list = dialog->list();
        ASSERT_EQ(list->topLevelItemCount(), 1);
        const QTreeWidgetItem *item = list->topLevelItem(0);
        EXPECT_EQ(item->text(0), QStringLiteral("妈妈生日"));
        EXPECT_TRUE(item->text(1).startsWith(QStringLiteral("每年农历"))) << item->text(1).toStdString();
        EXPECT_TRUE(item->text(2).endsWith(QStringLiteral("还有3天"))) << item->text(2).toStdString();
        listed = true;
        list->setCurrentItem(list->topLevelItem(0));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnDelete")), Qt::LeftButton);
        // The list has to shrink at once, before the dialog closes.
        EXPECT_EQ(list->topLevelItemCount(), 0);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnClose")), Qt::LeftButton);
    });
    form->optionsMenu()->findChild<QAction *>(QStringLiteral("N_Anniversaries"))->trigger();
    EXPECT_TRUE(listed);
    EXPECT_TRUE(form->anniversaries().entries().empty());
    // The deletion has to reach the store and the desk grid's marks, not only the window's list.
    EXPECT_TRUE(database->loadAnniversaries().empty());
    EXPECT_TRUE(form->deskPage()->grid()->anniversaries().empty());
}

TEST_F(AnniversaryFrameTest, TheBackgroundOptionWritesAndRemovesTheAutostartEntry)
{
    // A path with a space checks that the Exec line quotes it.
    form->autostartProgram = QStringLiteral("/opt/my apps/qelvio");
    QAction *option = form->optionsMenu()->findChild<QAction *>(QStringLiteral("N_Background"));
    ASSERT_TRUE(option);
    EXPECT_FALSE(option->isChecked());
    const QString entry = directory.filePath(QStringLiteral("config/autostart/io.qelvio.Qelvio.desktop"));
    // The entry's path follows the moved configuration folder.
    EXPECT_EQ(autostart::entryFile(), entry);
    option->trigger();
    ASSERT_TRUE(QFile::exists(entry));
    const QByteArray text = testfiles::readAll(entry);
    EXPECT_TRUE(text.contains("Exec=\"/opt/my apps/qelvio\" --background\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Type=Application\n"));
    // A second trigger clears the option and has to remove the file again.
    option->trigger();
    EXPECT_FALSE(QFile::exists(entry));
}

// A reminder's notification clicked while the notebook is locked: the lock screen comes,
// and the password opens the window on the reminder's day, not on today.
TEST_F(AnniversaryFrameTest, AReminderClickedWhileLockedOpensItsDayOnceThePasswordIsGiven)
{
    // Hidden first, so the checks below show whether unlocking is what brings the window up.
    form->hide();
    // A saved password makes the lock screen stand in front of the window.
    ASSERT_TRUE(qelvio::lock::loginfile::writePassword(folder.loginFile(), QStringLiteral("芝麻开门")));
    qelvio::lock::TLockLogin lockScreen(folder.loginFile());
    WindowBringUp bringUp(*form, &lockScreen);
    ASSERT_TRUE(bringUp.isLocked());
    const QDate day(2027, 3, 9);
    // While locked, the lock screen shows and the window stays hidden; the day has to be kept
    // until the password is given.
    bringUp.bringUp(day);
    EXPECT_TRUE(lockScreen.isVisible());
    EXPECT_FALSE(form->isVisible());

    auto *password = lockScreen.findChild<QLineEdit *>(QStringLiteral("Edit1"));
    ASSERT_TRUE(password);
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("芝麻开门"));
    QApplication::sendEvent(password, &typed);
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_FALSE(bringUp.isLocked());
    EXPECT_TRUE(form->isVisible());
    // The desk grid opens on the reminder's day rather than on today.
    EXPECT_EQ(form->deskPage()->grid()->grid().currentDay(), day);

    // Unlocked, a later click goes straight to its day.
    bringUp.bringUp(QDate(2027, 4, 1));
    EXPECT_EQ(form->deskPage()->grid()->grid().currentDay(), QDate(2027, 4, 1));
}

} // namespace
