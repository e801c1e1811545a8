// The memo driven as a user drives it: clicks into entries, keystrokes and leaving,
// every write of the memo row counted by a trigger in the database.
#include "pages/MemoPanel.h"
#include "pages/LineNoteEdit.h"
#include "pages/RuledSheet.h"
#include "tests/pages/PageTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace qelvio::pages;

namespace {

class MemoPanelTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Every write of the memo row leaves the value of column 3 in a log.
        store.execute("CREATE TABLE memo_writes(edt3 TEXT);"
                      "CREATE TRIGGER log_memo_insert AFTER INSERT ON beiwanglu "
                      "BEGIN INSERT INTO memo_writes VALUES(new.edt3); END;"
                      "CREATE TRIGGER log_memo_update AFTER UPDATE ON beiwanglu "
                      "BEGIN INSERT INTO memo_writes VALUES(new.edt3); END;");
        window.resize(202, 336);
        memo = new MemoPanel(*store.database, &window);
        memo->setGeometry(window.rect());
        showActive(&window, QSize(202, 336));
    }

    QStringList writes() const { return store.column("SELECT coalesce(edt3, '') FROM memo_writes"); }

    PageDatabase store;
    QWidget window;
    MemoPanel *memo = nullptr;
};

TEST_F(MemoPanelTest, EachKeystrokeStoresTheEntryAndLeavingWritesNothingMore)
{
    store.execute("UPDATE beiwanglu SET edt3 = 'old';");
    store.execute("DELETE FROM memo_writes;");
    ASSERT_TRUE(memo->LoadMemo());
    EXPECT_EQ(memo->edt(3)->text(), "old");
    EXPECT_TRUE(writes().isEmpty());

    clickInto(memo->edt(3));
    EXPECT_EQ(memo->MemoFieldIndex(), 3);
    memo->edt(3)->selectAll();
    QTest::keyClicks(memo->edt(3), "abc");
    // Typing over the selection replaces it with the first letter: one write per key.
    EXPECT_EQ(writes(), (QStringList{"a", "ab", "abc"}));
    clickInto(memo->edt(4));
    EXPECT_EQ(writes().size(), 3);
    EXPECT_EQ(store.database->loadMemo()[2], "abc");
}

TEST_F(MemoPanelTest, EachEntryIsStoredInItsOwnColumn)
{
    ASSERT_TRUE(memo->LoadMemo());
    clickInto(memo->edt(3));
    typeText(memo->edt(3), QStringLiteral("三"));
    clickInto(memo->edt(11));
    typeText(memo->edt(11), QStringLiteral("十一"));
    const auto lines = store.database->loadMemo();
    EXPECT_EQ(lines[2], QStringLiteral("三"));
    EXPECT_EQ(lines[10], QStringLiteral("十一"));
    for (int index : {0, 1, 3, 9})
        EXPECT_EQ(lines[size_t(index)], "") << index;
}

TEST_F(MemoPanelTest, AMissingMemoRowIsCreatedByTheFirstKeystroke)
{
    store.execute("DELETE FROM beiwanglu;");
    ASSERT_TRUE(memo->LoadMemo());
    clickInto(memo->edt(1));
    QTest::keyClicks(memo->edt(1), "x");
    EXPECT_EQ(store.column("SELECT memkey || '=' || edt1 FROM beiwanglu"), QStringList{"bwl=x"});
}

TEST_F(MemoPanelTest, ATextChangedWithoutTheFocusIsStoredWhenTheEntryIsLeft)
{
    ASSERT_TRUE(memo->LoadMemo());
    clickInto(memo->edt(2));
    memo->edt(5)->setText("set aside");
    EXPECT_EQ(store.database->loadMemo()[4], "");
    // The focus moves through entry 5 and leaves it.
    memo->edt(5)->setFocus();
    memo->edt(6)->setFocus();
    EXPECT_EQ(store.database->loadMemo()[4], "set aside");
}

TEST_F(MemoPanelTest, FailedSavesAreSilentWhileTypingReportedOnceOnLeavingAndWrittenLater)
{
    ASSERT_TRUE(memo->LoadMemo());
    // A write that changes nothing touches no page of the file and cannot fail.
    store.execute(
        "CREATE TRIGGER refuse BEFORE UPDATE ON beiwanglu BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    clickInto(memo->edt(2));
    QTest::keyClicks(memo->edt(2), "two");
    EXPECT_TRUE(store.messages.isEmpty());
    clickInto(memo->edt(7));
    EXPECT_EQ(store.messages.size(), 1);
    QTest::keyClicks(memo->edt(7), "seven");
    clickInto(memo->edt(8));
    EXPECT_EQ(store.messages.size(), 1);
    EXPECT_FALSE(memo->settlePendingSave());

    store.execute("DROP TRIGGER refuse;");
    clickInto(memo->edt(9));
    QTest::keyClicks(memo->edt(9), "9");
    const auto lines = store.database->loadMemo();
    EXPECT_EQ(lines[1], "two");
    EXPECT_EQ(lines[6], "seven");
    EXPECT_EQ(lines[8], "9");
    EXPECT_TRUE(memo->settlePendingSave());
}

TEST_F(MemoPanelTest, AFailedLoadLocksTheEntriesAndWritesNothing)
{
    store.execute("ALTER TABLE beiwanglu RENAME TO memo_away;");
    EXPECT_FALSE(memo->LoadMemo());
    EXPECT_EQ(store.messages.size(), 1);
    clickInto(memo->edt(1));
    QTest::keyClicks(memo->edt(1), "x");
    EXPECT_EQ(memo->edt(1)->text(), "");
    store.execute("ALTER TABLE memo_away RENAME TO beiwanglu;");
    EXPECT_TRUE(memo->LoadMemo());
    EXPECT_FALSE(memo->edt(1)->isReadOnly());
    EXPECT_TRUE(writes().isEmpty());
}

} // namespace

// Keys reach an entry while the window is not active (just after a dialog closed,
// say): what they type is stored all the same.
TEST_F(MemoPanelTest, TypingWhileTheWindowIsNotActiveIsStored)
{
    ASSERT_TRUE(memo->LoadMemo());
    QWidget other;
    showActive(&other, QSize(100, 100));
    ASSERT_FALSE(window.isActiveWindow());
    ASSERT_FALSE(memo->edt(5)->hasFocus());
    QTest::keyClicks(memo->edt(5), "late");
    EXPECT_EQ(memo->edt(5)->text(), "late");
    EXPECT_EQ(store.database->loadMemo()[4], "late");
}

// The ruling has a line under each entry and no more.
TEST_F(MemoPanelTest, EachEntryHasItsLineAndThereAreNoSpareLines)
{
    const auto *ruling = memo->findChild<RuledSheet *>(QStringLiteral("drwgrd16"));
    ASSERT_NE(ruling, nullptr);
    EXPECT_EQ(ruling->rowCount(), MemoPanel::EntryCount);
    for (int number = 1; number <= MemoPanel::EntryCount; ++number) {
        const int line = ruling->y() + ruling->lineY(number - 1);
        EXPECT_GE(line, memo->edt(number)->geometry().bottom()) << number;
        if (number < MemoPanel::EntryCount) {
            EXPECT_LT(line, memo->edt(number + 1)->y()) << number;
        }
    }
}

// A memo entry, like every one-line note, takes only the first line of a pasted text.
TEST_F(MemoPanelTest, APasteOfSeveralLinesKeepsTheFirst)
{
    ASSERT_TRUE(memo->LoadMemo());
    QGuiApplication::clipboard()->setText(QStringLiteral("第一行\n第二行"));
    clickInto(memo->edt(2));
    QTest::keySequence(memo->edt(2), QKeySequence::Paste);
    EXPECT_EQ(memo->edt(2)->text(), QStringLiteral("第一行"));
    EXPECT_EQ(store.database->loadMemo()[1], QStringLiteral("第一行"));
}
