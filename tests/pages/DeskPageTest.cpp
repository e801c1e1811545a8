// The desk page driven as a user drives it: clicks and key presses on the real
// widgets, notes checked in a real database.
#include "pages/DeskPage.h"
#include "pages/MonthGridView.h"
#include "pages/richtext/RichNoteEdit.h"
#include "store/TDM.h"
#include "tests/helpers/TestDialogs.h"
#include "tests/pages/PageTestSupport.h"
#include "widgets/MessageBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace qelvio::pages;
using namespace qelvio::richtext;
using namespace qelvio::store;

using qelvio::richtext::RichNoteEdit;

namespace {

class DeskPageTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testdialogs::answers().onMessage = [this](const qelvio::widgets::Message &message) {
            messages.append(message.text);
            return QMessageBox::Ok;
        };
        database = std::make_unique<TDM>(directory.filePath("CalendarD.db"));
        ASSERT_TRUE(database->isOpen());
        page = std::make_unique<DeskPage>(*database);
        page->resize(790, 564);
        page->show();
        page->memday()->show();
        QApplication::setActiveWindow(page.get());
        showMonth(QDate(2010, 5, 12));
        page->showDayEditors();
        page->setSavesEdits(true);
    }

    void TearDown() override
    {
        page.reset();
        testdialogs::answers().onMessage = {};
    }

    void showMonth(const QDate &date)
    {
        navigatorDate = date;
        page->LayoutTaiLiPage();
        page->showMonth(date);
    }

    // A click where a user clicks: inside the editor, as a mouse press and release.
    void clickEditor(int cell)
    {
        RichNoteEdit *editor = page->dayEditor(cell);
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    }

    void clickDayStrip(int cell)
    {
        QTest::mouseClick(page->grid(), Qt::LeftButton, {}, page->grid()->titleStripRect(cell).center());
    }

    QString storedCell(const QString &monthKey, int cell)
    {
        RichNoteEdit reader;
        reader.loadRtf(database->loadMonthCells(monthKey)[size_t(cell)]);
        return reader.toPlainText();
    }

    QString storedPlan(const QDate &day)
    {
        RichNoteEdit reader;
        reader.loadRtf(database->loadDayPlan(TDM::dayKey(day.year(), day.month(), day.day())));
        return reader.toPlainText();
    }

    void execute(const char *sql)
    {
        sqlite3 *handle = nullptr;
        ASSERT_EQ(sqlite3_open(directory.filePath("CalendarD.db").toUtf8().constData(), &handle), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(handle, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(handle);
        sqlite3_close(handle);
    }

    // The first column of each row a query gives, read on a connection of its own.
    QStringList rows(const char *sql)
    {
        sqlite3 *handle = nullptr;
        sqlite3_stmt *statement = nullptr;
        QStringList values;
        EXPECT_EQ(sqlite3_open(directory.filePath("CalendarD.db").toUtf8().constData(), &handle), SQLITE_OK);
        EXPECT_EQ(sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr), SQLITE_OK)
            << sqlite3_errmsg(handle);
        while (statement && sqlite3_step(statement) == SQLITE_ROW)
            values << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        sqlite3_close(handle);
        return values;
    }

    QTemporaryDir directory;
    std::unique_ptr<TDM> database;
    std::unique_ptr<DeskPage> page;
    QDate navigatorDate;
    QStringList messages;
};

} // namespace

TEST_F(DeskPageTest, TypingOneCharacterWritesThatNoteAlone)
{
    clickEditor(10);
    QTest::keyClicks(page->dayEditor(10), "a");
    EXPECT_EQ(storedCell("20105", 10), "a");
    // Neither the other 41 cells nor the untouched day plan get a row.
    EXPECT_EQ(rows("SELECT monthKey || ':' || number FROM DeskNote"), QStringList{"20105:11"});
    EXPECT_TRUE(rows("SELECT daydate FROM TailiNew_day").isEmpty());
    QTest::mouseClick(page->memday()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClicks(page->memday(), "p");
    EXPECT_EQ(rows("SELECT daydate FROM TailiNew_day"), QStringList{"2010-5-5"});
    EXPECT_EQ(rows("SELECT count(*) FROM DeskNote"), QStringList{"1"});
}

TEST_F(DeskPageTest, ACellTypedUnderMayStaysWithMay)
{
    // Cell 5 of May 2010 is 30 April.
    clickEditor(5);
    QTest::keyClicks(page->dayEditor(5), "May view");
    showMonth(QDate(2010, 4, 1));
    EXPECT_EQ(page->dayEditor(5)->toPlainText(), "");
    EXPECT_TRUE(database->loadMonthCells("20104")[5].isEmpty());
    showMonth(QDate(2010, 5, 1));
    EXPECT_EQ(page->dayEditor(5)->toPlainText(), "May view");
}

TEST_F(DeskPageTest, ClickingAnotherDayAfterTypingAPlanSavesItUnderTheOldDay)
{
    clickEditor(12); // 7 May
    QTest::mouseClick(page->memday()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClicks(page->memday(), "plan of the 7th");
    clickDayStrip(20); // 15 May
    EXPECT_EQ(storedPlan(QDate(2010, 5, 7)), "plan of the 7th");
    EXPECT_EQ(page->grid()->grid().currentDay(), QDate(2010, 5, 15));
    EXPECT_EQ(page->memday()->toPlainText(), "");
    clickEditor(12);
    EXPECT_EQ(page->memday()->toPlainText(), "plan of the 7th");
}

TEST_F(DeskPageTest, RichEdit1MakesTheFirstCellTheCurrentDay)
{
    clickEditor(20);
    clickEditor(0);
    EXPECT_TRUE(page->grid()->grid().selectedCells().isEmpty());
    EXPECT_EQ(page->grid()->grid().currentDay(), QDate(2010, 4, 25));
}

TEST_F(DeskPageTest, DayEditorTakesAtMostSixtyFourCharactersButLoadsLongerTextWhole)
{
    clickEditor(3);
    QTest::keyClicks(page->dayEditor(3), QString(70, u'x'));
    EXPECT_EQ(page->dayEditor(3)->toPlainText().size(), 64);
    EXPECT_EQ(storedCell("20105", 3).size(), 64);

    RichNoteEdit writer;
    writer.setPlainText(QString(80, u'y'));
    std::array<QByteArray, 42> cells;
    cells[4] = writer.toRtf();
    database->saveMonthCells("20106", cells);
    showMonth(QDate(2010, 6, 1));
    EXPECT_EQ(page->dayEditor(4)->toPlainText().size(), 80);
}

TEST_F(DeskPageTest, FontBoxesActOnTheLastSelectionAndSaveAtOnce)
{
    // No mouse release since the page was entered: nothing changes.
    page->ccbFontSelect("黑体", 14);
    EXPECT_EQ(page->lastSelection().tabOrder, 0);

    clickEditor(8);
    QTest::keyClicks(page->dayEditor(8), "note");
    page->dayEditor(8)->selectAll();
    QTest::mouseRelease(page->dayEditor(8)->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    ASSERT_EQ(page->lastSelection().tabOrder, 9);
    ASSERT_EQ(page->lastSelection().length, 4);
    // A day editor gets both the name and the size, and the change is stored before
    // anything else happens.
    page->ccbFontSelect("黑体", 14);
    showMonth(QDate(2010, 6, 1));
    showMonth(QDate(2010, 5, 1));
    QTextCursor cursor(page->dayEditor(8)->document());
    cursor.setPosition(2);
    EXPECT_EQ(cursor.charFormat().fontFamilies().toStringList().value(0), "黑体");
    EXPECT_EQ(cursor.charFormat().fontPointSize(), 14);

    // In the day plan a font name changes only the name.
    QTest::mouseClick(page->memday()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClicks(page->memday(), "plan");
    page->memday()->selectAll();
    QTest::mouseRelease(page->memday()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(page->lastSelection().dayPlan);
    page->ccbFontSelect("黑体", 14);
    QTextCursor planCursor(page->memday()->document());
    planCursor.setPosition(2);
    EXPECT_EQ(planCursor.charFormat().fontFamilies().toStringList().value(0), "黑体");
    EXPECT_NE(planCursor.charFormat().fontPointSize(), 14);
}

TEST_F(DeskPageTest, ColourCommandColoursTheSelectionOfTheFocusedEditorAndSavesIt)
{
    testdialogs::answers().onColour = [](const QColor &) { return QColor(200, 0, 0); };
    clickEditor(9);
    QTest::keyClicks(page->dayEditor(9), "red");
    page->dayEditor(9)->selectAll();
    page->img4Click();
    testdialogs::answers().onColour = {};
    showMonth(QDate(2010, 6, 1));
    showMonth(QDate(2010, 5, 1));
    QTextCursor cursor(page->dayEditor(9)->document());
    cursor.setPosition(1);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(200, 0, 0));
}

TEST_F(DeskPageTest, AFailedLoadLocksThePageAndNeverSavesUnderAnotherMonth)
{
    clickEditor(10);
    QTest::keyClicks(page->dayEditor(10), "may");
    execute("ALTER TABLE DeskNote RENAME TO TailiAway");
    showMonth(QDate(2010, 6, 1));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(page->dayEditor(10)->isReadOnly());
    EXPECT_EQ(page->dayEditor(10)->toPlainText(), "");
    QTest::keyClicks(page->dayEditor(10), "x");
    EXPECT_EQ(page->dayEditor(10)->toPlainText(), "");

    execute("ALTER TABLE TailiAway RENAME TO DeskNote");
    showMonth(QDate(2010, 5, 1));
    EXPECT_FALSE(page->dayEditor(10)->isReadOnly());
    EXPECT_EQ(page->dayEditor(10)->toPlainText(), "may");
}

TEST_F(DeskPageTest, AFailedSaveIsRetriedBeforeTheMonthChangesAndReportedOnce)
{
    clickEditor(10);
    execute(
        "CREATE TRIGGER refuse BEFORE UPDATE ON DeskNote BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"
        "CREATE TRIGGER refuseNew BEFORE INSERT ON DeskNote BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");
    QTest::keyClicks(page->dayEditor(10), "keep");
    EXPECT_TRUE(messages.isEmpty()); // keystroke saves stay silent
    EXPECT_TRUE(page->hasUnsavedNotes());

    // The month does not change while the notes cannot be written, and the user is
    // told once however often it is tried.
    showMonth(QDate(2010, 6, 1));
    showMonth(QDate(2010, 6, 1));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(page->dayEditor(10)->toPlainText(), "keep");

    execute("DROP TRIGGER refuse; DROP TRIGGER refuseNew;");
    EXPECT_TRUE(page->showMonth(QDate(2010, 6, 1)));
    EXPECT_EQ(storedCell("20105", 10), "keep");
}

// A note another editor wrote, with what our reader does not keep (centring,
// an indent, strike-through, bold set through \ab on a Chinese run): shown,
// never touched, it keeps its stored bytes while a neighbour is typed in.
TEST_F(DeskPageTest, AForeignNoteNobodyTouchedKeepsItsBytes)
{
    const QByteArray foreign =
        "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
        "\\pard\\qc\\li360\\f0\\fs20 {\\strike \\'bb\\'e1\\'d2\\'e9}{\\loch\\af0\\hich\\ab "
        "\\'d6\\'d8\\'d2\\'aa}\\par}";
    std::array<QByteArray, DeskPage::CellCount> cells;
    cells[7] = foreign;
    database->saveMonthCells(QStringLiteral("20105"), cells);
    showMonth(QDate(2010, 5, 12));
    ASSERT_EQ(page->dayEditor(7)->toPlainText(), QStringLiteral("会议重要"));

    clickEditor(7);
    clickEditor(3);
    typeText(page->dayEditor(3), QStringLiteral("周末"));
    page->dayEditor(3)->clearFocus();
    EXPECT_EQ(storedCell("20105", 3), QStringLiteral("周末"));
    EXPECT_EQ(database->loadMonthCells(QStringLiteral("20105"))[7], foreign);

    // Edited, it is written in our form like any other note.
    clickEditor(7);
    QTest::keyClick(page->dayEditor(7), Qt::Key_End);
    QTest::keyClicks(page->dayEditor(7), "!");
    EXPECT_NE(database->loadMonthCells(QStringLiteral("20105"))[7], foreign);
    EXPECT_EQ(storedCell("20105", 7), QStringLiteral("会议重要!"));
}

// A cell left for another shows its note from the start again, without the selection
// it had.
TEST_F(DeskPageTest, ALeftCellShowsItsNoteFromTheStartWithoutASelection)
{
    clickEditor(10);
    for (int line = 0; line < 12; ++line) {
        typeText(page->dayEditor(10), QStringLiteral("第%1行").arg(line));
        QTest::keyClick(page->dayEditor(10), Qt::Key_Return);
    }
    QTest::keyClick(page->dayEditor(10), Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_GT(page->dayEditor(10)->verticalScrollBar()->value(), 0);
    ASSERT_TRUE(page->dayEditor(10)->textCursor().hasSelection());
    clickEditor(11);
    EXPECT_EQ(page->dayEditor(10)->verticalScrollBar()->value(), 0);
    EXPECT_FALSE(page->dayEditor(10)->textCursor().hasSelection());
}

// A day plan holds at most LongNoteMaxLength characters: a longer paste is cut there
// with a short message, typing at the limit adds nothing, and a stored longer plan
// still loads whole.
TEST_F(DeskPageTest, ADayPlanTakesAPasteUpToItsLimitAndSaysWhereItWasCut)
{
    const int limit = RichNoteEdit::LongNoteMaxLength;
    QString text;
    for (int line = 0; text.size() < limit + 50'000; ++line)
        text += QStringLiteral("第%1行：今天的计划写在这里。\n").arg(line);
    QGuiApplication::clipboard()->setText(text);
    clickEditor(12); // 7 May
    RichNoteEdit *plan = page->memday();
    QTest::mouseClick(plan->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(plan, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(plan->textLength(), limit);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QString::number(limit))) << messages[0].toStdString();
    QTest::keyClick(plan, Qt::Key_A);
    EXPECT_EQ(plan->textLength(), limit);
    EXPECT_EQ(storedPlan(QDate(2010, 5, 7)), text.left(limit));
}
