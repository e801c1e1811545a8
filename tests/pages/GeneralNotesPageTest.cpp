// The general notes page driven as a user drives it: clicks, keys, input-method text
// and pastes on the real fields, the notes checked in a real database.
#include "pages/GeneralNotesPage.h"
#include "pages/EditingCommands.h"
#include "pages/LineNoteEdit.h"
#include "tests/helpers/TestDialogs.h"
#include "tests/pages/PageTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace qelvio::pages;
using namespace qelvio::store;
using namespace qelvio::widgets;
using namespace qelvio::notes;

namespace {

// Each test gets a fresh database and an active general notes page set to 15 January 2011.
// navigatorDate follows every month change made through showMonth, so stored() reads back the
// month the page shows.
class GeneralNotesPageTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        page = std::make_unique<GeneralNotesPage>(*store.database);
        page->setDate(navigatorDate);
        showActive(page.get());
        page->LayoutJishiPage();
    }

    // The colour answer captures a test's local counter by reference, so it is cleared here before
    // that local is gone.
    void TearDown() override { testdialogs::answers().onColour = {}; }

    // Moves the page and navigatorDate together to another month, then reloads. The tests use this
    // path to check what a month change saves and loads.
    void showMonth(const QDate &date)
    {
        navigatorDate = date;
        page->setDate(date);
        page->LoadJishiNotes();
    }

    // Reads a month's lines straight from the database. texts and colours are indexed from 0, so
    // Edit(n) is entry n - 1; January 2011 has the key "20111", as the row checks below expect.
    LineNotes stored(const QDate &month)
    {
        return store.database->loadGeneralNotes(TDM::monthKey(month.year(), month.month()));
    }

    PageDatabase store;
    QDate navigatorDate{2011, 1, 15};
    std::unique_ptr<GeneralNotesPage> page;
};

TEST_F(GeneralNotesPageTest, TheFirstCharacterInANewMonthCreatesTheRowOfItsLineAlone)
{
    EXPECT_TRUE(store.column("SELECT key FROM LineNote").isEmpty());
    clickInto(page->Edit(5));
    QTest::keyClicks(page->Edit(5), "a");
    EXPECT_EQ(
        store.column(
            "SELECT sheet || ' ' || key || ' ' || number || '=' || text || ',' || colour FROM LineNote"),
        QStringList{"general 20111 5=a,0"});
}

TEST_F(GeneralNotesPageTest, JanuaryAndNovemberOf2011KeepTheirOwnRows)
{
    clickInto(page->Edit(1));
    QTest::keyClicks(page->Edit(1), "january");
    showMonth(QDate(2011, 11, 3));
    EXPECT_EQ(page->Edit(1)->text(), "");
    clickInto(page->Edit(1));
    QTest::keyClicks(page->Edit(1), "november");

    EXPECT_EQ(store.column("SELECT key || '=' || text FROM LineNote WHERE number = 1 ORDER BY key"),
              (QStringList{"20111=january", "201111=november"}));
    showMonth(QDate(2011, 1, 31));
    EXPECT_EQ(page->Edit(1)->text(), "january");
}

// The line limit is 200 bytes of code page 936 text: a Chinese character counts two,
// a character outside the Basic Multilingual Plane four, and none is ever cut.
struct LimitCase
{
    const char *name;
    QString before;
    QString input;
    QString expected;
};

void PrintTo(const LimitCase &limit, std::ostream *out)
{
    *out << limit.name;
}

class GeneralNotesLimitTest : public GeneralNotesPageTest, public ::testing::WithParamInterface<LimitCase>
{
};

enum class InputWay { Keys, InputMethod, PasteKey, PasteCommand };

TEST_P(GeneralNotesLimitTest, TypingAndPastingStopAtTwoHundredBytes)
{
    const LimitCase &limit = GetParam();
    for (InputWay way : {InputWay::Keys, InputWay::InputMethod, InputWay::PasteKey, InputWay::PasteCommand}) {
        // The trace prints the path as its enum value: 0 keys, 1 input method, 2 paste shortcut, 3
        // paste command.
        SCOPED_TRACE(int(way));
        LineNoteEdit *field = page->Edit(7);
        clickInto(field);
        // The field is emptied at the start of each path, so the text left by the previous path
        // does not count toward the limit.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        // The starting text goes in through the input method, and the assertion after it requires
        // that text to fit before the input under test is added.
        if (!limit.before.isEmpty())
            commitText(field, limit.before);
        ASSERT_EQ(field->text(), limit.before);
        switch (way) {
        case InputWay::Keys:
            typeText(field, limit.input);
            break;
        case InputWay::InputMethod:
            commitText(field, limit.input);
            break;
        case InputWay::PasteKey:
            QGuiApplication::clipboard()->setText(limit.input);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            break;
        case InputWay::PasteCommand:
            QGuiApplication::clipboard()->setText(limit.input);
            EditingCommands::apply(EditingCommands::Command::Paste, field);
            break;
        }
        EXPECT_EQ(field->text(), limit.expected);
        EXPECT_EQ(stored(navigatorDate).texts[6], limit.expected);
    }
}

// Worked limits: 203 'a' keep 200. 102 '中' are 204 bytes and keep 100. After 199 bytes a '中' would
// make 201, so both are refused. A 'b' makes exactly 200 and the '中' after it is dropped. 98 '中'
// plus 'a' are 197 bytes, so the emoji would make 201 and is refused. 98 '中' are 196 bytes, so the
// emoji makes exactly 200 and the 'x' after it is dropped.
INSTANTIATE_TEST_SUITE_P(Cases, GeneralNotesLimitTest,
                         ::testing::Values(LimitCase{"Latin", "", QString(203, u'a'), QString(200, u'a')},
                                           LimitCase{"Chinese", "", QString(102, u'中'), QString(100, u'中')},
                                           LimitCase{"ChineseAfterOddLatin", QString(199, u'a'),
                                                     QStringLiteral("中中"), QString(199, u'a')},
                                           LimitCase{"LatinFillsTheLastByte", QString(199, u'a'),
                                                     QStringLiteral("b中"), QString(199, u'a') + u'b'},
                                           LimitCase{"FourByteCharacterNeverSplit", QString(98, u'中') + u'a',
                                                     QStringLiteral("😀"), QString(98, u'中') + u'a'},
                                           LimitCase{"FourByteCharacterFits", QString(98, u'中'),
                                                     QStringLiteral("😀x"),
                                                     QString(98, u'中') + QStringLiteral("😀")}),
                         [](const ::testing::TestParamInfo<LimitCase> &info) { return info.param.name; });

// 150 '长' are 300 bytes, over the limit. The load still shows them all, a typed 'x' at the end is
// refused, and a Backspace still removes one, so 149 are saved.
TEST_F(GeneralNotesPageTest, AStoredLineLongerThanTheLimitLoadsWholeAndTakesNoMore)
{
    LineNotes notes;
    notes.texts[2] = QString(150, u'长');
    store.database->saveGeneralNotes(TDM::monthKey(2011, 1), notes);
    showMonth(navigatorDate);
    EXPECT_EQ(page->Edit(3)->text(), notes.texts[2]);
    clickInto(page->Edit(3));
    QTest::keyClick(page->Edit(3), Qt::Key_End);
    QTest::keyClicks(page->Edit(3), "x");
    EXPECT_EQ(page->Edit(3)->text(), notes.texts[2]);
    // Deleting is still possible.
    QTest::keyClick(page->Edit(3), Qt::Key_Backspace);
    EXPECT_EQ(stored(navigatorDate).texts[2], QString(149, u'长'));
}

TEST_F(GeneralNotesPageTest, AColourGivenToALineIsStoredAtOnceAndAnEmptyLineGetsNoDialog)
{
    int dialogs = 0;
    testdialogs::answers().onColour = [&](const QColor &) {
        ++dialogs;
        return QColor(0, 0, 255);
    };
    clickInto(page->Edit(4));
    page->img4Click();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(page->Edit(4)->colourValue(), 0);

    QTest::keyClicks(page->Edit(4), "blue");
    page->img4Click();
    EXPECT_EQ(dialogs, 1);
    // No keystroke after the colour: a month change must still find it stored.
    showMonth(QDate(2011, 2, 1));
    // Going to February and back reloads January from the database, so the colour must have been
    // written when it was chosen.
    showMonth(QDate(2011, 1, 1));
    EXPECT_EQ(page->Edit(4)->colourValue(), 0x00FF0000);
    EXPECT_EQ(stored(navigatorDate).colours[3], 0x00FF0000);
}

TEST_F(GeneralNotesPageTest, ALoadCannotBeUndoneIntoTheOtherMonthsText)
{
    clickInto(page->Edit(2));
    QTest::keyClicks(page->Edit(2), "jan");
    showMonth(QDate(2011, 3, 1));
    clickInto(page->Edit(2));
    QTest::keyClick(page->Edit(2), Qt::Key_Z, Qt::ControlModifier);
    EditingCommands::apply(EditingCommands::Command::Undo, page->Edit(2));
    EXPECT_EQ(page->Edit(2)->text(), "");
    EXPECT_EQ(stored(QDate(2011, 3, 1)).texts[1], "");
}

TEST_F(GeneralNotesPageTest, LeavingTheFirstLineSavesTheColourItWasGiven)
{
    // A colour change alone raises no change; leaving Edit1 is one of the page's saves.
    clickInto(page->Edit(1));
    QTest::keyClicks(page->Edit(1), "x");
    page->Edit(1)->setColourValue(0x000000C0);
    clickInto(page->Edit(2));
    EXPECT_EQ(stored(navigatorDate).colours[0], 0x000000C0);
}

TEST_F(GeneralNotesPageTest, AFailedLoadLocksTheLinesAndNeverSavesUnderAnotherMonth)
{
    clickInto(page->Edit(1));
    QTest::keyClicks(page->Edit(1), "keep");
    store.execute("ALTER TABLE LineNote RENAME TO LineNoteAway;");
    showMonth(QDate(2011, 2, 1));
    EXPECT_EQ(store.messages.size(), 1);
    EXPECT_TRUE(page->Edit(1)->isReadOnly());
    EXPECT_EQ(page->Edit(1)->text(), "");
    clickInto(page->Edit(1));
    QTest::keyClicks(page->Edit(1), "lost");
    EXPECT_EQ(page->Edit(1)->text(), "");

    store.execute("ALTER TABLE LineNoteAway RENAME TO LineNote;");
    showMonth(QDate(2011, 1, 1));
    EXPECT_FALSE(page->Edit(1)->isReadOnly());
    EXPECT_EQ(page->Edit(1)->text(), "keep");
    EXPECT_EQ(store.column("SELECT DISTINCT key FROM LineNote"), QStringList{"20111"});
}

// With writes refused, typing reports nothing. Each LoadJishiNotes first retries the pending save,
// returns false and leaves the text in place, and the second failure adds no message. Once writes
// are allowed, the month change saves "abc" to January before February is shown empty.
TEST_F(GeneralNotesPageTest, AFailedSaveIsRetriedBeforeTheMonthChangesAndReportedOnce)
{
    store.refuseWrites("LineNote");
    clickInto(page->Edit(9));
    QTest::keyClicks(page->Edit(9), "abc");
    EXPECT_TRUE(store.messages.isEmpty());
    EXPECT_FALSE(page->LoadJishiNotes());
    EXPECT_FALSE(page->LoadJishiNotes());
    EXPECT_EQ(store.messages.size(), 1);
    EXPECT_EQ(page->Edit(9)->text(), "abc");

    store.allowWrites("LineNote");
    showMonth(QDate(2011, 2, 1));
    EXPECT_EQ(stored(QDate(2011, 1, 1)).texts[8], "abc");
    EXPECT_EQ(page->Edit(9)->text(), "");
}

TEST_F(GeneralNotesPageTest, LinesLieOnTheRulingInTwoColumnsWithoutOverlapping)
{
    for (const QSize size : {QSize(790, 564), QSize(1000, 700)}) {
        page->resize(size);
        for (int number = 1; number <= GeneralNotesPage::FieldCount; ++number) {
            const QRect field = page->Edit(number)->geometry();
            EXPECT_TRUE(page->rect().contains(field)) << number;
            EXPECT_EQ(page->Edit(number)->x(), page->Edit(number % 2 ? 1 : 2)->x()) << number;
            if (number > 2) {
                EXPECT_GT(field.top(), page->Edit(number - 2)->geometry().bottom()) << number;
            }
        }
        EXPECT_LT(page->Edit(1)->geometry().right(), page->findChild<QWidget *>("pnlHide")->x());
        EXPECT_GT(page->Edit(2)->x(), page->findChild<QWidget *>("pnlHide")->geometry().right());
    }
}

} // namespace
