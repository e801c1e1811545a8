// The desk page over a database that fails while the user types: the full
// disk and another process's lock. Typing goes on silently with the text in
// the editors; leaving the month is refused with one message while the notes
// cannot be written; once the database works again the next keystroke or the
// next month change writes everything that was typed.
#include "pages/DeskPage.h"
#include "pages/MonthGridView.h"
#include "pages/richtext/RichNoteEdit.h"
#include "store/TDM.h"
#include "tests/crash/ChildProcess.h"
#include "tests/helpers/TestDialogs.h"
#include "tests/store_faults/FaultVfs.h"
#include "widgets/MessageBox.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace qelvio::pages;
using namespace qelvio::richtext;
using namespace qelvio::store;

using qelvio::richtext::RichNoteEdit;

namespace {

class DeskPageFaults : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testdialogs::answers().onMessage = [this](const qelvio::widgets::Message &message) {
            messages.append(message.text);
            return QMessageBox::Ok;
        };
        database = std::make_unique<TDM>(file());
        ASSERT_TRUE(database->isOpen());
        page = std::make_unique<DeskPage>(*database);
        page->resize(790, 564);
        page->show();
        page->memday()->show();
        showMonth(QDate(2010, 5, 12));
        page->showDayEditors();
        page->setSavesEdits(true);
    }

    void TearDown() override
    {
        page.reset();
        database.reset();
        testdialogs::answers().onMessage = {};
    }

    QString file() const { return folder.filePath(QStringLiteral("CalendarD.db")); }

    bool showMonth(const QDate &date)
    {
        const QDate previous = navigatorDate;
        navigatorDate = date;
        page->LayoutTaiLiPage();
        const bool shown = page->showMonth(date);
        if (!shown) {
            navigatorDate = previous;
            page->setDate(previous);
        }
        return shown;
    }

    void typeInto(int cell, const QString &text)
    {
        QTest::mouseClick(page->dayEditor(cell)->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClicks(page->dayEditor(cell), text);
    }

    // What a fresh connection finds in the file.
    QString storedCell(const QString &monthKey, int cell)
    {
        TDM reader(file());
        RichNoteEdit editor;
        editor.loadRtf(reader.loadMonthCells(monthKey)[size_t(cell)]);
        return editor.toPlainText();
    }

    // Before the database: connections choose their VFS when they open.
    FaultVfs vfs;
    QTemporaryDir folder;
    std::unique_ptr<TDM> database;
    std::unique_ptr<DeskPage> page;
    QDate navigatorDate;
    QStringList messages;
};

TEST_F(DeskPageFaults, FullDiskWhileTyping)
{
    typeInto(10, QStringLiteral("saved"));
    ASSERT_EQ(storedCell(QStringLiteral("20105"), 10), QStringLiteral("saved"));

    vfs.failWritesAfter(0, SQLITE_FULL);
    QTest::keyClicks(page->dayEditor(10), QStringLiteral(" typed on a full disk"));
    EXPECT_TRUE(messages.isEmpty()) << "keystroke saves fail silently";
    EXPECT_EQ(page->dayEditor(10)->toPlainText(), QStringLiteral("saved typed on a full disk"));
    EXPECT_EQ(storedCell(QStringLiteral("20105"), 10), QStringLiteral("saved"));

    // Leaving the month would drop the unsaved text: refused, and said once.
    EXPECT_FALSE(showMonth(QDate(2010, 6, 1)));
    EXPECT_FALSE(showMonth(QDate(2010, 7, 1)));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("未能保存"))) << messages[0].toStdString();
    EXPECT_EQ(page->grid()->grid().displayDate().month(), 5);
    EXPECT_EQ(page->dayEditor(10)->toPlainText(), QStringLiteral("saved typed on a full disk"));
    QTest::keyClicks(page->dayEditor(10), QStringLiteral("!"));

    vfs.heal();
    EXPECT_TRUE(showMonth(QDate(2010, 6, 1)));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(page->dayEditor(10)->toPlainText(), QString());
    EXPECT_EQ(storedCell(QStringLiteral("20105"), 10), QStringLiteral("saved typed on a full disk!"));
    EXPECT_TRUE(showMonth(QDate(2010, 5, 1)));
    EXPECT_EQ(page->dayEditor(10)->toPlainText(), QStringLiteral("saved typed on a full disk!"));
}

TEST_F(DeskPageFaults, AnotherProcessHoldsTheDatabaseForAWhile)
{
    typeInto(11, QStringLiteral("a"));
    ChildProcess holder(QStringLiteral(QELVIO_STORE_CHILD),
                        {QStringLiteral("hold"), file(), QStringLiteral("write")});
    ASSERT_EQ(holder.readLine(10000).value_or("nothing"), QByteArray("H"));
    // The save of this keystroke waits for the lock, then gives up silently.
    QTest::keyClicks(page->dayEditor(11), QStringLiteral("b"));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(storedCell(QStringLiteral("20105"), 11), QStringLiteral("a"));
    holder.closeInput();
    holder.wait();
    // The next keystroke writes both.
    QTest::keyClicks(page->dayEditor(11), QStringLiteral("c"));
    EXPECT_EQ(storedCell(QStringLiteral("20105"), 11), QStringLiteral("abc"));
    EXPECT_FALSE(page->hasUnsavedNotes());
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
