// The calendar page driven as a user drives it: one set of 42 notes for every month,
// an emptied line turning black, and the large calendar lying between the lines.
#include "pages/CalendarNotesPage.h"
#include "control/ChnCalendarPicker.h"
#include "pages/LineNoteEdit.h"
#include "pages/NoteExport.h"
#include "tests/helpers/TestDialogs.h"
#include "tests/pages/PageTestSupport.h"

#include <QDir>

using namespace qelvio::control;
using namespace qelvio::pages;
using namespace qelvio::store;
using namespace qelvio::notes;

namespace {

// Fixture that builds the page on a PageDatabase, shows it as the active window, lays it out and
// loads the stored notes before each test.
class CalendarNotesPageTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        page = std::make_unique<CalendarNotesPage>(*store.database);
        showActive(page.get());
        // Layout runs before the notes are loaded, so each test starts with fields in place and
        // already filled.
        page->LayoutRiliPage();
        page->LoadRiliNotes();
    }

    // Clears the colour hook so a later test does not get this test's answer.
    void TearDown() override { testdialogs::answers().onColour = {}; }

    // Reads the notes straight from the database, bypassing what the page shows.
    LineNotes stored() { return store.database->loadCalendarNotes(); }

    PageDatabase store;
    // Passed to the export, and moved along with the dates in the month loop.
    QDate navigatorDate{2010, 5, 12};
    std::unique_ptr<CalendarNotesPage> page;
};

TEST_F(CalendarNotesPageTest, TheFirstCharacterCreatesTheRowOfItsLineUnderTheFixedKey)
{
    clickInto(page->edtr(3));
    QTest::keyClicks(page->edtr(3), "x");
    // The row carries the field's own number (3), its text and colour 0. The sheet and key are the
    // same fixed values for every month.
    EXPECT_EQ(
        store.column(
            "SELECT sheet || ' ' || key || ' ' || number || '=' || text || ',' || colour FROM LineNote"),
        QStringList{"calendar ihtt9646 3=x,0"});
}

TEST_F(CalendarNotesPageTest, TheNotesAreTheSameInEveryMonth)
{
    clickInto(page->edtr(20));
    typeText(page->edtr(20), QStringLiteral("交房租"));
    // The three dates span different months, years and centuries, and each reload must still show
    // the same text in field 20.
    for (const QDate date : {QDate(2010, 6, 1), QDate(1998, 2, 28), QDate(2100, 12, 31)}) {
        navigatorDate = date;
        page->chnRili()->setDateTime(date);
        ASSERT_TRUE(page->LoadRiliNotes());
        EXPECT_EQ(page->edtr(20)->text(), QStringLiteral("交房租")) << date.toString().toStdString();
    }
    // One distinct key proves that every month reads and writes the same set of rows.
    EXPECT_EQ(store.column("SELECT count(DISTINCT key) FROM LineNote"), QStringList{"1"});
}

TEST_F(CalendarNotesPageTest, EmptyingAColouredLineStoresBlack)
{
    // The colour dialog answers green 160; stored, that is 0x0000A000, with 160 = 0xA0 in the
    // second byte. colours[7] belongs to field 8, since the index is the number less one.
    testdialogs::answers().onColour = [](const QColor &) { return QColor(0, 160, 0); };
    clickInto(page->edtr(8));
    QTest::keyClicks(page->edtr(8), "ok");
    page->img4Click();
    EXPECT_EQ(stored().colours[7], 0x0000A000);

    // The first Backspace leaves "o" and the colour stays; only the second, which empties the
    // line, stores black.
    QTest::keyClick(page->edtr(8), Qt::Key_Backspace);
    EXPECT_EQ(stored().colours[7], 0x0000A000);
    QTest::keyClick(page->edtr(8), Qt::Key_Backspace);
    EXPECT_EQ(page->edtr(8)->colourValue(), 0);
    EXPECT_EQ(stored().colours[7], 0);
    EXPECT_EQ(stored().texts[7], "");
}

TEST_F(CalendarNotesPageTest, LoadingAnEmptyStoredLineKeepsItsStoredColour)
{
    // Filling the fields raises change notifications that must neither save nor reset.
    LineNotes notes;
    // Index 4 is field 5. Its text stays empty, so this is a coloured empty line.
    notes.colours[4] = 0x000000FF;
    store.database->saveCalendarNotes(notes);
    // Loading must neither save nor reset the colour.
    ASSERT_TRUE(page->LoadRiliNotes());
    EXPECT_EQ(page->edtr(5)->colourValue(), 0x000000FF);
    EXPECT_EQ(stored().colours[4], 0x000000FF);
}

TEST_F(CalendarNotesPageTest, ExportShowsNoDialogAndWritesNoFile)
{
    clickInto(page->edtr(1));
    QTest::keyClicks(page->edtr(1), "note");
    bool asked = false;
    testdialogs::answers().onExportFile = [&](const QString &offered) {
        asked = true;
        return QDir(store.folder()).filePath(offered);
    };
    // With no parent the export returns an empty string, and the hook shows that no file name was
    // ever asked for.
    EXPECT_EQ(qelvio::pages::ExportNotesToText(nullptr, page.get(), navigatorDate), QString());
    testdialogs::answers().onExportFile = {};
    EXPECT_FALSE(asked);
    EXPECT_TRUE(QDir(store.folder()).entryList({"*.txt"}, QDir::Files).isEmpty());
}

TEST_F(CalendarNotesPageTest, TheCalendarLiesBetweenTheNarrowedLinesAndCoversNoField)
{
    // Three sizes, the smallest being 790×564, each checked for the same placement.
    for (const QSize size : {QSize(790, 564), QSize(790, 700), QSize(1200, 800)}) {
        page->resize(size);
        const QRect calendar = page->chnRili()->geometry();
        EXPECT_EQ(calendar.size(), QSize(TChnCalendar::DefaultWidth, TChnCalendar::DefaultHeight));
        // Centred across the page: x = (width − calendar width) / 2.
        EXPECT_EQ(calendar.x(), (size.width() - calendar.width()) / 2);
        const int fullWidth = page->edtr(1)->width();
        for (int number = 1; number <= CalendarNotesPage::FieldCount; ++number) {
            const QRect field = page->edtr(number)->geometry();
            EXPECT_FALSE(field.intersects(calendar)) << number << " at " << size.height();
            EXPECT_TRUE(page->rect().contains(field)) << number;
            const int line = (number + 1) / 2;
            if (line >= 7 && line <= 15) {
                EXPECT_EQ(field.width(), fullWidth - calendar.width() / 2) << number;
            }
        }
        // Lines 7 to 15 sit beside the calendar: left ones end before it, right ones
        // start after it.
        EXPECT_LT(page->edtr(13)->geometry().right(), calendar.left());
        EXPECT_GT(page->edtr(14)->x(), calendar.right());
        EXPECT_GT(calendar.top(), page->edtr(11)->geometry().bottom());
    }
}

} // namespace
