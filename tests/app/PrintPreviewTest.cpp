// 打印… and Ctrl+P open Qt's print preview of the page shown. The preview is modal: a timer sees it
// open, notes what it holds and closes it, so the command returns as when a user closes it.
#include "print/PrintedPages.h"
#include "tests/app/FrameTest.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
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

class PrintPreviewTest : public FrameTest
{
  protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        open();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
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
