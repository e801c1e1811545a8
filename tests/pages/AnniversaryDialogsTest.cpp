// The anniversaries' list and edit dialogs on their own: a row edited in place (title,
// repeat, reminder) is saved at once and listed with its new rule, and a title left
// empty is asked for instead of saved.
#include "pages/AnniversaryDialogs.h"
#include "notes/AnniversaryDocument.h"
#include "store/TDM.h"
#include "tests/helpers/TestDialogs.h"

#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace qelvio::notes;
using namespace qelvio::pages;
using namespace qelvio::store;

namespace {

// Fixture with a temporary folder holding the database, a document over that store and one
// anniversary row saved in SetUp, so every test starts from exactly one stored row.
class AnniversaryDialogsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Failing here ends SetUp before the row is saved, so a database that did not open is
        // reported as such and not as a missing row.
        ASSERT_TRUE(m_store.isOpen());
        // 八月十五, stored without its lunar fields: the rule reads them from the date.
        AnniversaryRow row = AnniversaryEditDialog::newRow(QDate(1996, 9, 27));
        row.title = QStringLiteral("生日");
        // The row is saved as at 2026-09-01 08:00, the same day the list test later sets as today.
        ASSERT_TRUE(m_document.save(row, QDateTime(QDate(2026, 9, 1), QTime(8, 0))));
    }
    // Clears the message hook so a later test does not reuse this test's captured list.
    void TearDown() override { testdialogs::answers().onMessage = {}; }

    // Empties the field with select-all and Delete, then delivers the text as one input-method
    // commit, so Chinese text arrives whole without key-by-key typing.
    static void type(QLineEdit *field, const QString &text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QInputMethodEvent typed;
        typed.setCommitString(text);
        QApplication::sendEvent(field, &typed);
    }

    // Members are built in declaration order, so the folder exists before the store opens a file
    // in it, and the store exists before the document is built over it.
    QTemporaryDir m_folder;
    TDM m_store{m_folder.filePath(QStringLiteral("CalendarD.db"))};
    AnniversaryDocument m_document{m_store};
};

TEST_F(AnniversaryDialogsTest, AnEditedRowIsSavedAtOnceAndListedWithItsNewRule)
{
    AnniversaryListDialog list(m_document);
    // Fixes today at 2026-09-01 so the countdown is stable: the festival falls on 2026-09-25, and
    // 25 − 1 gives 24 days.
    list.setToday(QDate(2026, 9, 1));
    QTreeWidget *rows = list.list();
    ASSERT_EQ(rows->topLevelItemCount(), 1);
    EXPECT_EQ(rows->topLevelItem(0)->text(1), QStringLiteral("每年农历八月十五"));
    EXPECT_EQ(rows->topLevelItem(0)->text(2), QStringLiteral("2026-09-25 星期五，还有24天"));
    // The age is the year of the next date less the birth year: 2026 − 1996 = 30.
    EXPECT_EQ(rows->topLevelItem(0)->text(3), QStringLiteral("30岁"));

    // The hook acts in place of the user: it edits three fields and presses Return in the title
    // field, which accepts the dialog.
    list.editor = [](AnniversaryEditDialog &dialog) {
        dialog.show();
        type(dialog.titleField(), QStringLiteral("爸爸生日"));
        dialog.repeatField()->setCurrentIndex(1); // 每年按公历
        // The reminder entry is chosen by its item data rather than its position, and that data
        // (3) is what is later stored as remindDays.
        dialog.reminderField()->setCurrentIndex(dialog.reminderField()->findData(3));
        QTest::keyClick(dialog.titleField(), Qt::Key_Return);
    };
    // editSelected acts on the list's current item, so a row must be current first.
    rows->setCurrentItem(rows->topLevelItem(0));
    list.editSelected();

    // The rows are read from the store rather than from the dialog, which shows that the edit was
    // written during editSelected.
    const std::vector<AnniversaryRow> stored = m_store.loadAnniversaries();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].title, QStringLiteral("爸爸生日"));
    EXPECT_EQ(stored[0].repeat, 1);
    EXPECT_EQ(stored[0].remindDays, 3);
    ASSERT_EQ(rows->topLevelItemCount(), 1);
    // The rule is rebuilt from the row's original date of 27 September, now read as a solar date.
    EXPECT_EQ(rows->topLevelItem(0)->text(1), QStringLiteral("每年公历9月27日"));
    EXPECT_EQ(rows->topLevelItem(0)->text(4), QStringLiteral("提前3天 09:00"));
}

TEST_F(AnniversaryDialogsTest, AnEmptyTitleIsAskedForAndNothingIsSaved)
{
    QStringList said;
    // The hook records each message's text and answers Ok, so no real message box waits for input.
    testdialogs::answers().onMessage = [&said](const qelvio::widgets::Message &message) {
        said << message.text;
        return QMessageBox::Ok;
    };
    // The hook presses Return while the title is still empty.
    const bool saved =
        addAnniversaryOn(m_document, QDate(2026, 10, 1), nullptr, [](AnniversaryEditDialog &dialog) {
            dialog.show();
            QTest::keyClick(dialog.titleField(), Qt::Key_Return);
        });
    EXPECT_FALSE(saved);
    EXPECT_EQ(said, QStringList{QStringLiteral("请填写纪念日的标题。")});
    // Still 1: only the row saved in SetUp.
    EXPECT_EQ(m_store.loadAnniversaries().size(), 1u);
}

} // namespace
