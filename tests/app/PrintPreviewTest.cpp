// 打印… and Ctrl+P open Qt's print preview of the page shown. The preview is modal: a timer sees it
// open, notes what it holds and closes it, so the command returns as when a user closes it.
#include "app/ScreenSize.h"
#include "app/StartUp.h"
#include "app/TMainForm.h"
#include "print/PrintedPages.h"
#include "store/TDM.h"
#include "support/DataFolder.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace qelvio::app;
using namespace qelvio::store;

namespace {

struct Seen
{
    QString dialogClass;
    QString document;
    int pages = -1;
};

// What was modal while `open` ran: the dialog's class, its printer's document and its pages.
Seen whatOpens(const std::function<void()> &open)
{
    Seen seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        seen.dialogClass = QString::fromLatin1(dialog->metaObject()->className());
        if (auto *preview = qobject_cast<QPrintPreviewDialog *>(dialog))
            seen.document = preview->printer()->docName();
        if (auto *pages = dialog->findChild<QPrintPreviewWidget *>())
            seen.pages = pages->pageCount();
        dialog->reject();
    });
    poll.start();
    open();
    return seen;
}

class PrintPreviewTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        screen::setOverride(QSize(1366, 768));
        QString error;
        ASSERT_TRUE(startup::prepareDataFolder(folder, &error)) << error.toStdString();
        database = std::make_unique<TDM>(folder.databaseFile());
        ASSERT_TRUE(database->isOpen());
        form = std::make_unique<TMainForm>(*database, folder);
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void TearDown() override
    {
        form.reset();
        screen::setOverride(std::nullopt);
    }

    QTemporaryDir directory;
    qelvio::support::DataFolder folder{directory.path()};
    std::unique_ptr<TDM> database;
    std::unique_ptr<TMainForm> form;
};

} // namespace

TEST_F(PrintPreviewTest, MenuAndCtrlPPreviewThePageShown)
{
    const QDate today = QDate::currentDate();
    auto *menuItem = form->optionsMenu()->findChild<QAction *>(QStringLiteral("N_Print"));
    ASSERT_NE(menuItem, nullptr);
    EXPECT_EQ(menuItem->text(), QStringLiteral("打印…"));

    Seen seen = whatOpens([&] { menuItem->trigger(); });
    EXPECT_EQ(seen.dialogClass, QStringLiteral("QPrintPreviewDialog"));
    EXPECT_EQ(seen.document, qelvio::print::deskMonthTitle(today.year(), today.month()));
    EXPECT_EQ(seen.pages, 1);

    form->btnYearClick();
    // The window is active again once the preview has gone, as for a user pressing the keys.
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    seen = whatOpens([&] { QTest::keyClick(form.get(), Qt::Key_P, Qt::ControlModifier); });
    EXPECT_EQ(seen.dialogClass, QStringLiteral("QPrintPreviewDialog"));
    EXPECT_EQ(seen.document, QStringLiteral("%1年 · 年度记事").arg(today.year()));
    EXPECT_EQ(seen.pages, 1);

    form->btnYibanClick();
    seen = whatOpens([&] { menuItem->trigger(); });
    EXPECT_EQ(seen.document, QStringLiteral("%1年%2月 · 一般记事").arg(today.year()).arg(today.month()));
    EXPECT_EQ(seen.pages, 1);
}
