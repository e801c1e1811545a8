// The export to text: notes typed into the real pages, the file chosen as a user
// chooses it, and the written bytes compared with files made by hand.
#include "tests/helpers/TestDialogs.h"
#include "tests/helpers/TestFiles.h"

#include "pages/CalendarNotesPage.h"
#include "pages/DeskPage.h"
#include "pages/GeneralNotesPage.h"
#include "pages/LineNoteEdit.h"
#include "pages/MonthGridView.h"
#include "pages/NoteExport.h"
#include "pages/YearNotesPage.h"
#include "pages/richtext/RichNoteEdit.h"
#include "tests/pages/PageTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace qelvio::pages;
using namespace qelvio::richtext;

namespace {

// QELVIO_PAGES_TEST_DATA is joined to "/" as a string literal, then the file name is appended.
QByteArray expectedFile(const char *name)
{
    return testfiles::readAll(QStringLiteral(QELVIO_PAGES_TEST_DATA "/") + QString::fromLatin1(name));
}

class NoteExportTest : public ::testing::Test
{
  protected:
    // The answer lambda captures this, so it is cleared before the fixture is gone.
    void TearDown() override { testdialogs::answers().onExportFile = {}; }

    // The dialog answers with `answer` (a name in the test folder, or empty for
    // cancel) and records what it offered.
    void answerDialogWith(const QString &answer)
    {
        // Every offered name is recorded. A non-empty answer becomes a path in the store's folder,
        // and an empty one cancels.
        testdialogs::answers().onExportFile = [this, answer](const QString &offered) {
            offeredNames << offered;
            return answer.isEmpty() ? QString() : QDir(store.folder()).filePath(answer);
        };
    }

    QString exportPage(const NotePage *page)
    {
        // Exports with no parent widget. The tests expect the written path back, or an empty
        // string when nothing was written.
        return qelvio::pages::ExportNotesToText(nullptr, page, navigatorDate);
    }

    QStringList filesInFolder() const
    {
        // The "a*" pattern also lists a file named "a" with no extension, so a missing .txt would
        // show up. Sorting keeps the comparisons stable.
        QStringList files = QDir(store.folder()).entryList({"*.txt", "*.Txt", "*.TXT", "a*"}, QDir::Files);
        files.sort();
        return files;
    }

    PageDatabase store;
    QDate navigatorDate{2010, 6, 18};
    QStringList offeredNames;
};

// Types into a field as a user does: click, then keys (Return for a line break).
void typeInto(QWidget *field, QWidget *clickTarget, const QString &text)
{
    clickInto(clickTarget);
    const QStringList lines = text.split(u'\n');
    // Each line after the first is preceded by Return, so a "\n" in text becomes a line break in
    // the field.
    for (qsizetype index = 0; index < lines.size(); ++index) {
        if (index > 0)
            QTest::keyClick(field, Qt::Key_Return);
        typeText(field, lines.at(index));
    }
}

TEST_F(NoteExportTest, TheDeskPageOfAMonthStartingWithMayCellsMatchesTheExpectedFile)
{
    DeskPage page(*store.database);
    page.setDate(navigatorDate);
    showActive(&page);
    page.LayoutTaiLiPage();
    ASSERT_TRUE(page.showMonth(navigatorDate));
    page.showDayEditors();
    page.setSavesEdits(true);
    // The cells cover the previous month's cell 0, a blank note, leading and trailing spaces, a
    // two-line note, next month's cells and a character outside the Basic Multilingual Plane.
    const std::vector<std::pair<int, QString>> cells = {{0, "  上月末 "},   {2, "六一儿童节"}, {3, "   "},
                                                        {10, "买菜\n做饭"}, {31, "月底  "},    {35, "七月"},
                                                        {41, " emoji 😀"}};
    for (const auto &[cell, text] : cells)
        typeInto(page.dayEditor(cell), page.dayEditor(cell)->viewport(), text);

    answerDialogWith("desk");
    // The answer "desk" has no extension, so the returned path ends in desk.txt.
    EXPECT_EQ(exportPage(&page), QDir(store.folder()).filePath("desk.txt"));
    // The offered name is built from the navigator month, June 2010.
    EXPECT_EQ(offeredNames, QStringList{"2010年6月-月记事"});
    EXPECT_EQ(testfiles::readAll(QDir(store.folder()).filePath("desk.txt")),
              expectedFile("export_desk_2010_6.txt"));
}

TEST_F(NoteExportTest, TheYearPageWithItsDecemberLabelMatchesTheExpectedFile)
{
    // 29 February 2012 is the navigator date, and the offered name below uses only its year.
    navigatorDate = QDate(2012, 2, 29);
    YearNotesPage page(*store.database);
    page.setDate(navigatorDate);
    showActive(&page);
    ASSERT_TRUE(page.LoadYearNotes());
    typeInto(page.redt(1), page.redt(1)->viewport(), "元旦 travel");
    typeInto(page.redt(5), page.redt(5)->viewport(), "  劳动节\n  休假 ");
    typeInto(page.redt(12), page.redt(12)->viewport(), "年终总结");
    // Formatting is dropped: only the text goes to the file.
    page.redt(12)->applyColor(0, 2, Qt::red);

    // "year.txt" already ends in .txt, so the file is written under that name.
    answerDialogWith("year.txt");
    exportPage(&page);
    EXPECT_EQ(offeredNames, QStringList{"2012年-年度记事"});
    EXPECT_EQ(testfiles::readAll(QDir(store.folder()).filePath("year.txt")),
              expectedFile("export_year_2012.txt"));
}

TEST_F(NoteExportTest, TheGeneralPageGivesExactlyFortyThreeLinesUnderTheOfferedName)
{
    GeneralNotesPage page(*store.database);
    page.setDate(navigatorDate);
    showActive(&page);
    page.LayoutJishiPage();
    typeInto(page.Edit(1), page.Edit(1), "  第一行  ");
    typeInto(page.Edit(2), page.Edit(2), "right 右√×");
    typeInto(page.Edit(42), page.Edit(42), "最后一行");

    // Answers with the offered name itself, so the file is that name with .txt added.
    testdialogs::answers().onExportFile = [this](const QString &offered) {
        offeredNames << offered;
        return QDir(store.folder()).filePath(offered);
    };
    exportPage(&page);
    EXPECT_EQ(offeredNames, QStringList{"一般记事"});
    const QByteArray written = testfiles::readAll(QDir(store.folder()).filePath("一般记事.txt"));
    EXPECT_EQ(written, expectedFile("export_general.txt"));
    // Lines end in CRLF, and this page's file has 43 of them.
    EXPECT_EQ(written.count("\r\n"), 43);
}

TEST_F(NoteExportTest, TxtIsAddedOnlyWhenTheNameDoesNotEndInItInAnyCase)
{
    // .txt is matched in any case and only at the end. So "a.tx" and "a.txt.bak" get .txt
    // appended, and a directory part is kept.
    const std::vector<std::pair<QString, QString>> cases = {{"a", "a.txt"},
                                                            {"a.txt", "a.txt"},
                                                            {"a.TXT", "a.TXT"},
                                                            {"a.Txt", "a.Txt"},
                                                            {"a.tx", "a.tx.txt"},
                                                            {"a.txt.bak", "a.txt.bak.txt"},
                                                            {"一般记事", "一般记事.txt"},
                                                            {"/home/u/notes.text", "/home/u/notes.text.txt"}};
    for (const auto &[chosen, written] : cases)
        EXPECT_EQ(qelvio::pages::exportFileName(chosen), written) << chosen.toStdString();
}

TEST_F(NoteExportTest, APickedTxtFileIsWrittenUnderItsOwnName)
{
    GeneralNotesPage page(*store.database);
    page.setDate(navigatorDate);
    page.LayoutJishiPage();
    answerDialogWith("a.TXT");
    exportPage(&page);
    // Only a.TXT exists afterwards, with no a.TXT.txt beside it.
    EXPECT_EQ(filesInFolder(), QStringList{"a.TXT"});
}

TEST_F(NoteExportTest, CancellingWritesNothingAndAnAddedExtensionAsksBeforeReplacing)
{
    GeneralNotesPage page(*store.database);
    page.setDate(navigatorDate);
    page.LayoutJishiPage();
    // An empty answer cancels: the export returns empty and writes no file.
    answerDialogWith(QString());
    EXPECT_EQ(exportPage(&page), QString());
    EXPECT_TRUE(filesInFolder().isEmpty());

    // The dialog confirmed "a"; the file written would be the existing a.txt.
    QFile existing(QDir(store.folder()).filePath("a.txt"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();
    // "a" becomes a.txt, which exists, so a question is asked and store.answer is the reply. No
    // leaves "keep me" untouched and returns empty.
    answerDialogWith("a");
    store.answer = QMessageBox::No;
    EXPECT_EQ(exportPage(&page), QString());
    EXPECT_EQ(store.messages.size(), 1);
    EXPECT_EQ(testfiles::readAll(existing.fileName()), "keep me");

    // With Yes, the file is replaced by the full export of 43 lines.
    store.answer = QMessageBox::Yes;
    EXPECT_EQ(exportPage(&page), existing.fileName());
    EXPECT_EQ(testfiles::readAll(existing.fileName()).count("\r\n"), 43);
}

TEST_F(NoteExportTest, AFileThatCannotBeWrittenIsReported)
{
    GeneralNotesPage page(*store.database);
    page.setDate(navigatorDate);
    page.LayoutJishiPage();
    // The folder does not exist, so the write fails. The single message names the file with .txt
    // added.
    answerDialogWith("missing folder/notes");
    EXPECT_EQ(exportPage(&page), QString());
    ASSERT_EQ(store.messages.size(), 1);
    EXPECT_TRUE(store.messages.first().contains("notes.txt")) << store.messages.first().toStdString();
}

} // namespace

// The calendar page has nothing to export: no dialog, no file, and a message that says
// which pages can be exported.
TEST_F(NoteExportTest, TheCalendarPageSaysWhyNothingIsExported)
{
    // The dialog is set up to answer, yet the calendar page must never offer a name or write a
    // file. Its one message must contain 桌面月历.
    answerDialogWith(QStringLiteral("calendar.txt"));
    CalendarNotesPage page(*store.database);
    page.setDate(navigatorDate);
    EXPECT_TRUE(exportPage(&page).isEmpty());
    EXPECT_TRUE(offeredNames.isEmpty());
    EXPECT_TRUE(filesInFolder().isEmpty());
    ASSERT_EQ(store.messages.size(), 1);
    EXPECT_TRUE(store.messages[0].contains(QStringLiteral("桌面月历"))) << store.messages[0].toStdString();
}

// A link at the export name whose target is missing looks like no file to the save
// dialog: it is asked about all the same, and a "no" creates nothing.
TEST_F(NoteExportTest, ALinkAtTheNameIsAskedAboutAndNeverWrittenThrough)
{
    // notes.txt is made a link to elsewhere.txt, which does not exist.
    const QString target = QDir(store.folder()).filePath(QStringLiteral("elsewhere.txt"));
    ASSERT_TRUE(QFile::link(target, QDir(store.folder()).filePath(QStringLiteral("notes.txt"))));
    answerDialogWith(QStringLiteral("notes.txt"));
    GeneralNotesPage page(*store.database);
    page.setDate(navigatorDate);
    page.LoadJishiNotes();
    // Answering No to the replace question writes nothing and creates no target.
    store.answer = QMessageBox::No;
    EXPECT_TRUE(exportPage(&page).isEmpty());
    ASSERT_EQ(store.messages.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(target));

    // Answering Yes writes the export, yet the target stays absent and notes.txt is no longer a
    // link. The file was written in place of the link, not through it.
    store.answer = QMessageBox::Yes;
    EXPECT_FALSE(exportPage(&page).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target)) << "the link's target is never created";
    EXPECT_FALSE(QFileInfo(QDir(store.folder()).filePath(QStringLiteral("notes.txt"))).isSymLink());
}
