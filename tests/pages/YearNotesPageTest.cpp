// The year notes page driven as a user drives it: typing, selecting with the mouse,
// the font boxes and the colour command, the notes checked after a reload.
#include "pages/YearNotesPage.h"
#include "pages/richtext/RichNoteEdit.h"
#include "tests/helpers/TestDialogs.h"
#include "tests/pages/PageTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTextBlock>
#include <QTextCursor>

using namespace qelvio::pages;
using namespace qelvio::richtext;

using qelvio::richtext::RichNoteEdit;

namespace {

class YearNotesPageTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Sets the date, shows the page active so clicks give fields the focus, lays the page out
        // and loads the notes. A failed first load ends the test at once, because every test
        // expects the twelve fields to be loaded already.
        page = std::make_unique<YearNotesPage>(*store.database);
        page->setDate(navigatorDate);
        showActive(page.get());
        page->LayoutYearPage();
        ASSERT_TRUE(page->LoadYearNotes());
    }

    // Only the colour hook is reset here. The message hook belongs to PageDatabase, whose
    // destructor clears it.
    void TearDown() override { testdialogs::answers().onColour = {}; }

    // Moves to another year by picking 1 March of it. The load's result is ignored so that tests
    // can check a failed load through the messages and the read-only fields.
    void showYear(int year)
    {
        navigatorDate = QDate(year, 3, 1);
        page->setDate(navigatorDate);
        page->LoadYearNotes();
    }

    // Reads a month from the store, not from the page. The RTF of month m is at index m - 1 of the
    // year's twelve, and a separate editor turns it back into plain text, so formatting plays no
    // part here.
    QString storedMonth(int year, int month)
    {
        qelvio::richtext::RichNoteEdit reader;
        reader.loadRtf(store.database->loadYearNotes(year)[size_t(month - 1)]);
        return reader.toPlainText();
    }

    // Selects characters [from, to) of a field's first line by dragging the mouse, as
    // a user marks text before choosing a font.
    void dragSelect(RichNoteEdit *field, int from, int to)
    {
        // Maps a character position to a point one pixel inside the left edge of its cursor
        // rectangle, at mid height. The press then lands before that character rather than after
        // the one ahead of it.
        const auto pointAt = [field](int position) {
            QTextCursor cursor(field->document());
            cursor.setPosition(position);
            const QRect rect = field->cursorRect(cursor);
            return QPoint(rect.left() + 1, rect.center().y());
        };
        // The events go to the viewport, where a text edit takes its mouse input. A press, a move
        // and a release with the button held make a drag selection.
        QWidget *viewport = field->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, pointAt(from));
        QTest::mouseMove(viewport, pointAt(to));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, pointAt(to));
    }

    // QTextCursor reports the format of the character just before the position. So in "plain BOLD
    // tail", position 8 samples index 7, the 'O', and position 3 samples the 'a'.
    static QTextCharFormat formatAt(RichNoteEdit *field, int position)
    {
        QTextCursor cursor(field->document());
        cursor.setPosition(position);
        return cursor.charFormat();
    }

    // Declared before page, so the database is built before the page and destroyed after it.
    PageDatabase store;
    QDate navigatorDate{2012, 4, 5};
    std::unique_ptr<YearNotesPage> page;
};

// Nothing is stored for a year until an edit: the table starts empty, and one typed phrase in
// February leaves exactly one row, 2012-2.
TEST_F(YearNotesPageTest, AYearWithoutNotesShowsTwelveEmptyFieldsAndTheFirstEditStoresItsMonth)
{
    for (int month = 1; month <= YearNotesPage::MonthCount; ++month)
        EXPECT_TRUE(page->redt(month)->document()->isEmpty()) << month;
    EXPECT_TRUE(store.column("SELECT year FROM YearNote").isEmpty());
    clickInto(page->redt(2)->viewport());
    // Typed with typeText, since QTest::keyClicks would not carry these characters.
    typeText(page->redt(2), QStringLiteral("春节回家"));
    EXPECT_EQ(store.column("SELECT year || '-' || month FROM YearNote"), QStringList{"2012-2"});
    EXPECT_EQ(storedMonth(2012, 2), QStringLiteral("春节回家"));
}

// Each month gets one key. Moving the focus to February must not lose January's single keystroke.
TEST_F(YearNotesPageTest, ASingleKeystrokeAfterLeavingAnotherMonthIsStored)
{
    clickInto(page->redt(1)->viewport());
    QTest::keyClicks(page->redt(1), "a");
    clickInto(page->redt(2)->viewport());
    QTest::keyClicks(page->redt(2), "b");
    EXPECT_EQ(storedMonth(2012, 1), "a");
    EXPECT_EQ(storedMonth(2012, 2), "b");
}

TEST_F(YearNotesPageTest, EveryEditRewritesAllTwelveMonthsAndAnotherDayOfTheYearShowsThem)
{
    clickInto(page->redt(1)->viewport());
    QTest::keyClicks(page->redt(1), "jan");
    clickInto(page->redt(12)->viewport());
    QTest::keyClicks(page->redt(12), "dec");
    // 30 November is still 2012, so this reload must bring back the same year's notes. 2013 then
    // shows nothing, and January is still stored afterwards.
    page->setDate(QDate(2012, 11, 30));
    ASSERT_TRUE(page->LoadYearNotes());
    EXPECT_EQ(page->redt(1)->toPlainText(), "jan");
    EXPECT_EQ(page->redt(12)->toPlainText(), "dec");
    showYear(2013);
    EXPECT_EQ(page->redt(1)->toPlainText(), "");
    showYear(2012);
    EXPECT_EQ(storedMonth(2012, 1), "jan");
}

TEST_F(YearNotesPageTest, FontNameSizeAndColourOfASelectionSurviveAReload)
{
    RichNoteEdit *field = page->redt(7);
    clickInto(field->viewport());
    QTest::keyClicks(field, "plain BOLD tail");
    // Characters 6 to 10 of "plain BOLD tail" are "BOLD".
    dragSelect(field, 6, 10);
    ASSERT_EQ(field->textCursor().selectedText(), "BOLD");
    // July is month 7, so its tab order is expected as FirstTabOrder plus 6.
    EXPECT_EQ(page->lastSelection().tabOrder, YearNotesPage::FirstTabOrder + 6);

    page->ccbFontSelect(QStringLiteral("黑体"));
    page->cbbFontSizeSelect(14);
    // The colour request is answered with blue through the test hook, so img4Click applies the
    // colour without showing a dialog.
    testdialogs::answers().onColour = [](const QColor &) { return QColor(0, 0, 200); };
    page->img4Click();

    // Going to 2011 and back reloads July from the store, so the checks read what was saved. The
    // field pointer is fetched again after the reload.
    showYear(2011);
    showYear(2012);
    field = page->redt(7);
    EXPECT_EQ(field->toPlainText(), "plain BOLD tail");
    const QTextCharFormat chosen = formatAt(field, 8);
    EXPECT_EQ(chosen.fontFamilies().toStringList().value(0), QStringLiteral("黑体"));
    EXPECT_EQ(chosen.fontPointSize(), 14);
    EXPECT_EQ(chosen.foreground().color(), QColor(0, 0, 200));
    const QTextCharFormat around = formatAt(field, 3);
    EXPECT_NE(around.fontFamilies().toStringList().value(0), QStringLiteral("黑体"));
    EXPECT_NE(around.fontPointSize(), 14);
    EXPECT_NE(around.foreground().color(), QColor(0, 0, 200));
}

// Family first, then size, on the same selection. The size must be unchanged by the family, and
// the family must survive the size.
TEST_F(YearNotesPageTest, EachFontBoxChangesOnlyItsOwnAttribute)
{
    RichNoteEdit *field = page->redt(3);
    clickInto(field->viewport());
    QTest::keyClicks(field, "abcd");
    dragSelect(field, 0, 4);
    const qreal sizeBefore = formatAt(field, 2).fontPointSize();
    page->ccbFontSelect(QStringLiteral("黑体"));
    EXPECT_EQ(formatAt(field, 2).fontPointSize(), sizeBefore);
    page->cbbFontSizeSelect(13);
    EXPECT_EQ(formatAt(field, 2).fontFamilies().toStringList().value(0), QStringLiteral("黑体"));
    EXPECT_EQ(formatAt(field, 2).fontPointSize(), 13);
}

TEST_F(YearNotesPageTest, AfterTheRecordIsClearedTheFontBoxesChangeNothing)
{
    RichNoteEdit *field = page->redt(5);
    clickInto(field->viewport());
    QTest::keyClicks(field, "abcd");
    dragSelect(field, 0, 4);
    const QByteArray before = field->toRtf();
    // With the remembered selection cleared, the font boxes have no target. The RTF is compared
    // byte for byte to show that nothing changed.
    page->clearLastSelection();
    page->ccbFontSelect(QStringLiteral("黑体"));
    page->cbbFontSizeSelect(14);
    EXPECT_EQ(field->toRtf(), before);
}

TEST_F(YearNotesPageTest, AFailedLoadLeavesSavingOffUntilALaterLoadSucceeds)
{
    clickInto(page->redt(4)->viewport());
    QTest::keyClicks(page->redt(4), "april");
    // Renaming the table away makes the next load fail. The test expects one message, saving
    // switched off, and the fields empty and read-only.
    store.execute("ALTER TABLE YearNote RENAME TO YearAway;");
    showYear(2013);
    EXPECT_EQ(store.messages.size(), 1);
    EXPECT_FALSE(page->savesEdits());
    EXPECT_TRUE(page->redt(4)->isReadOnly());
    EXPECT_TRUE(page->redt(4)->document()->isEmpty());

    store.execute("ALTER TABLE YearAway RENAME TO YearNote;");
    // With the table back, loading 2012 turns saving on again and brings back April.
    showYear(2012);
    EXPECT_TRUE(page->savesEdits());
    EXPECT_EQ(page->redt(4)->toPlainText(), "april");
    // Only 2012 rows exist, so the failed visit to 2013 wrote nothing.
    EXPECT_EQ(store.column("SELECT DISTINCT year FROM YearNote"), QStringList{"2012"});
}

TEST_F(YearNotesPageTest, AFailedSaveIsRetriedBeforeTheYearChangesAndReportedOnce)
{
    // The triggers refuse every insert and update on YearNote, so the saves after typing fail.
    store.refuseWrites("YearNote");
    clickInto(page->redt(6)->viewport());
    QTest::keyClicks(page->redt(6), "june");
    EXPECT_TRUE(store.messages.isEmpty());
    // Each load is expected to fail while the save still fails. Over the two attempts only one
    // message appears, and the text stays in the field.
    EXPECT_FALSE(page->LoadYearNotes());
    EXPECT_FALSE(page->LoadYearNotes());
    EXPECT_EQ(store.messages.size(), 1);
    EXPECT_EQ(page->redt(6)->toPlainText(), "june");
    store.allowWrites("YearNote");
    // Once writes are allowed again, changing the year stores June.
    showYear(2013);
    EXPECT_EQ(storedMonth(2012, 6), "june");
}

TEST_F(YearNotesPageTest, MonthsLieInFourColumnsUnderTheirLabels)
{
    // Checked at the main-window size and at a larger one.
    for (const QSize size : {QSize(790, 564), QSize(1100, 760)}) {
        page->resize(size);
        for (int month = 1; month <= YearNotesPage::MonthCount; ++month) {
            const QRect field = page->redt(month)->geometry();
            const QRect label = page->lblMonth(month)->geometry();
            EXPECT_TRUE(page->rect().contains(field)) << month;
            // The label stands on the strip above its field, within the field's column.
            EXPECT_LT(label.bottom(), field.top()) << month;
            // The label's bottom edge must be less than 26 pixels above its field's top.
            EXPECT_GT(label.bottom(), field.top() - 26) << month;
            EXPECT_GE(label.left(), field.left()) << month;
            EXPECT_LE(label.right(), field.right()) << month;
            // Each pair is checked once, because other starts after month.
            for (int other = month + 1; other <= YearNotesPage::MonthCount; ++other)
                EXPECT_FALSE(field.intersects(page->redt(other)->geometry())) << month << " " << other;
        }
    }
}

} // namespace

// Sits outside the anonymous namespace but uses the same fixture. A paste ten characters past
// LongNoteMaxLength is expected to store exactly the limit and to show one message.
TEST_F(YearNotesPageTest, AYearNoteTakesAPasteUpToItsLimit)
{
    QStringList messages;
    // Replaces PageDatabase's capture for the paste alone and is cleared before the checks.
    testdialogs::answers().onMessage = [&messages](const qelvio::widgets::Message &message) {
        messages.append(message.text);
        return QMessageBox::Ok;
    };
    const int limit = RichNoteEdit::LongNoteMaxLength;
    QGuiApplication::clipboard()->setText(QString(limit + 10, u'年'));
    clickInto(page->redt(5)->viewport());
    QTest::keyClick(page->redt(5), Qt::Key_V, Qt::ControlModifier);
    testdialogs::answers().onMessage = {};
    EXPECT_EQ(storedMonth(2012, 5), QString(limit, u'年'));
    EXPECT_EQ(messages.size(), 1);
}
