// The editing commands driven as a user drives them: a field clicked, the tick and
// cross buttons clicked, the popup menus opened with the right button and their items
// chosen; what the pages store checked in a real database.
#include "pages/EditingCommands.h"
#include "pages/DeskPage.h"
#include "pages/GeneralNotesPage.h"
#include "pages/LineNoteEdit.h"
#include "pages/MemoPanel.h"
#include "pages/MonthGridView.h"
#include "pages/YearNotesPage.h"
#include "pages/richtext/RichNoteEdit.h"
#include "tests/pages/PageTestSupport.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>

using namespace qelvio::pages;
using namespace qelvio::richtext;
using namespace qelvio::store;

using qelvio::richtext::RichNoteEdit;

namespace {

// Turns stored RTF bytes into plain text through a throwaway editor, so tests compare text and not
// the RTF encoding.
QString plainText(const QByteArray &rtf)
{
    qelvio::richtext::RichNoteEdit reader;
    reader.loadRtf(rtf);
    return reader.toPlainText();
}

// A small main window: the toolbar's mark buttons, the pages in a stack and the side
// column with the day plan and the memo.
class EditingCommandsTest : public ::testing::Test
{
  protected:
    // The pages go into the stack and get their date first, then the menus and mark buttons are
    // attached, the window is shown, each page is made current in turn and laid out, and only then
    // are the notes loaded.
    void SetUp() override
    {
        window.resize(1000, 600);
        // The buttons are created with the window as parent and placed by hand, because the test
        // has no toolbar.
        tick = EditingCommands::createTickButton(&window);
        cross = EditingCommands::createCrossButton(&window);
        tick->setGeometry(0, 0, 23, 24);
        cross->setGeometry(24, 0, 23, 24);
        stack = new QStackedWidget(&window);
        stack->setGeometry(0, 30, 790, 564);
        desk = new DeskPage(*store.database);
        year = new YearNotesPage(*store.database);
        general = new GeneralNotesPage(*store.database);
        for (NotePage *page : std::initializer_list<NotePage *>{desk, year, general}) {
            stack->addWidget(page);
            // Every page gets the same date, May 2010, which storedCell and the expected rows rely
            // on.
            page->setDate(navigatorDate);
        }
        memo = new MemoPanel(*store.database, &window);
        memo->setGeometry(800, 30, 200, 336);
        // The desk's day plan editor is moved into the window's side column, as in the main
        // window.
        desk->memday()->setParent(&window);
        desk->memday()->setGeometry(800, 380, 200, 200);

        commands.attachDeskMenu(desk);
        commands.attachYearMenu(year);
        commands.attachMarkButtons(tick, cross,
                                   [this] { return static_cast<NotePage *>(stack->currentWidget()); });

        showActive(&window, window.size());
        for (NotePage *page : std::initializer_list<NotePage *>{desk, year, general}) {
            // Each page is made current before its layout is computed.
            stack->setCurrentWidget(page);
            page->layoutPage();
        }
        // The grid is given the date before LoadTaiLiNotes, so the cells loaded are those of May
        // 2010.
        desk->grid()->setDisplayDate(navigatorDate);
        ASSERT_TRUE(desk->LoadTaiLiNotes());
        desk->showDayEditors();
        // Saving is switched on only after the notes are in the editors.
        desk->setSavesEdits(true);
        ASSERT_TRUE(year->LoadYearNotes());
        ASSERT_TRUE(general->LoadJishiNotes());
        ASSERT_TRUE(memo->LoadMemo());
        // Giving a widget a new parent hides it in Qt, so the day plan must be shown again.
        desk->memday()->show();
    }

    // Finds a menu item by its object name; the result is null when no item has that name.
    QAction *item(QMenu *menu, const char *name)
    {
        return menu->findChild<QAction *>(QString::fromLatin1(name));
    }

    // Follows the grid's current day, so it reads the plan of whichever day the last click made
    // current.
    QString storedDayPlan()
    {
        const QDate day = desk->grid()->grid().currentDay();
        return plainText(store.database->loadDayPlan(TDM::dayKey(day.year(), day.month(), day.day())));
    }
    // Cell indexes are stored as they are (cell 12 reads [12]), unlike the year and general fields
    // below, whose numbers start at 1 and so read [number − 1].
    QString storedCell(int cell)
    {
        return plainText(store.database->loadMonthCells(TDM::monthKey(2010, 5))[size_t(cell)]);
    }

    PageDatabase store;
    QDate navigatorDate{2010, 5, 12};
    QWidget window;
    QToolButton *tick = nullptr;
    QToolButton *cross = nullptr;
    QStackedWidget *stack = nullptr;
    DeskPage *desk = nullptr;
    YearNotesPage *year = nullptr;
    GeneralNotesPage *general = nullptr;
    MemoPanel *memo = nullptr;
    EditingCommands commands;
};

TEST_F(EditingCommandsTest, TickAndCrossInsertTheMarksIntoTheFocusedFieldOfThePageShownAndItIsStored)
{
    // Each target names a field to type into, the widget to click (the viewport for rich editors,
    // the line field itself otherwise) and readers for the shown and the stored text.
    struct Target
    {
        const char *name;
        NotePage *page;
        QWidget *field;
        QWidget *clickTarget;
        std::function<QString()> shown;
        std::function<QString()> stored;
    };
    const std::vector<Target> targets = {
        {"day editor", desk, desk->dayEditor(12), desk->dayEditor(12)->viewport(),
         [this] { return desk->dayEditor(12)->toPlainText(); }, [this] { return storedCell(12); }},
        {"day plan", desk, desk->memday(), desk->memday()->viewport(),
         [this] { return desk->memday()->toPlainText(); }, [this] { return storedDayPlan(); }},
        {"year field", year, year->redt(9), year->redt(9)->viewport(),
         [this] { return year->redt(9)->toPlainText(); },
         [this] { return plainText(store.database->loadYearNotes(2010)[8]); }},
        {"general line", general, general->Edit(30), general->Edit(30),
         [this] { return general->Edit(30)->text(); },
         [this] { return store.database->loadGeneralNotes("20105").texts[29]; }},
    };
    // For each target: show its page, click the field, type "do", then click tick and cross. The
    // field must keep the focus through both clicks, and the store must follow each mark at once.
    for (const Target &target : targets) {
        SCOPED_TRACE(target.name);
        stack->setCurrentWidget(target.page);
        clickInto(target.clickTarget);
        ASSERT_TRUE(target.field->hasFocus());
        QTest::keyClicks(target.field, "do");
        QTest::mouseClick(tick, Qt::LeftButton);
        EXPECT_TRUE(target.field->hasFocus());
        EXPECT_EQ(target.shown(), QStringLiteral("do√"));
        EXPECT_EQ(target.stored(), QStringLiteral("do√"));
        QTest::mouseClick(cross, Qt::LeftButton);
        EXPECT_TRUE(target.field->hasFocus());
        EXPECT_EQ(target.stored(), QStringLiteral("do√×"));
    }
}

TEST_F(EditingCommandsTest, TheMarksDoNothingWhileAMemoEntryHasTheFocus)
{
    // The general page is shown while the memo has the focus, so the marks must reach neither the
    // memo nor that page.
    stack->setCurrentWidget(general);
    clickInto(memo->edt(2));
    QTest::keyClicks(memo->edt(2), "m");
    QTest::mouseClick(tick, Qt::LeftButton);
    QTest::mouseClick(cross, Qt::LeftButton);
    EXPECT_EQ(memo->edt(2)->text(), "m");
    // The memo's second entry is read at index 1.
    EXPECT_EQ(store.database->loadMemo()[1], "m");
    for (int number = 1; number <= GeneralNotesPage::FieldCount; ++number)
        EXPECT_EQ(general->Edit(number)->text(), "") << number;
}

TEST_F(EditingCommandsTest, TheDeskMenuActsOnTheDayPlanAloneWhileItHasTheFocus)
{
    stack->setCurrentWidget(desk);
    clickInto(desk->dayEditor(10)->viewport());
    QTest::keyClicks(desk->dayEditor(10), "cell");
    clickInto(desk->memday()->viewport());
    QTest::keyClicks(desk->memday(), "plan text");
    QMenu *menu = commands.deskMenu();
    QClipboard *clipboard = QGuiApplication::clipboard();

    desk->memday()->selectAll();
    // Items are triggered directly by object name; the trailing comments give each item's role.
    item(menu, "N1")->trigger(); // copy
    EXPECT_EQ(clipboard->text(), "plan text");
    clipboard->setText("other");
    item(menu, "N9")->trigger(); // delete
    EXPECT_EQ(desk->memday()->toPlainText(), "");
    // Delete removes the selection without touching the clipboard, which still holds "other".
    EXPECT_EQ(clipboard->text(), "other");
    EXPECT_EQ(storedDayPlan(), "");
    item(menu, "CtrlZ1")->trigger(); // undo
    EXPECT_EQ(desk->memday()->toPlainText(), "plan text");
    // Undo restores the text, and the store follows it.
    EXPECT_EQ(storedDayPlan(), "plan text");
    desk->memday()->selectAll();
    item(menu, "N3")->trigger(); // cut
    EXPECT_EQ(clipboard->text(), "plan text");
    EXPECT_EQ(storedDayPlan(), "");
    item(menu, "N2")->trigger(); // paste
    // After the cut empties the plan, two pastes give the text twice.
    item(menu, "N2")->trigger();
    EXPECT_EQ(storedDayPlan(), "plan textplan text");
    desk->memday()->selectAll();
    item(menu, "V1")->trigger();
    // With all selected, the tick replaces the selection and the cross is added after it, which
    // gives "√×".
    item(menu, "X1")->trigger();
    EXPECT_EQ(storedDayPlan(), "√×");

    EXPECT_EQ(desk->dayEditor(10)->toPlainText(), "cell");
    // Cell 10 keeps its own text, shown and stored.
    EXPECT_EQ(storedCell(10), "cell");
}

TEST_F(EditingCommandsTest, TheMenusCarryTheirItemsInOrder)
{
    // The seven items, then, past a separator, 全选.
    const QStringList captions = {"复制", "粘贴", "撤销(Ctrl+Z)", "删除", "剪切", "打V", "打X", "", "全选"};
    // Both menus share the same captions, but their items carry different object names.
    const std::vector<std::pair<QMenu *, QStringList>> menus = {
        {commands.deskMenu(), {"N1", "N2", "CtrlZ1", "N9", "N3", "V1", "X1", "", "SelectAll1"}},
        {commands.yearMenu(),
         {"MenuItem1", "MenuItem2", "MenuItem3", "MenuItem4", "MenuItem5", "MenuItem6", "MenuItem7", "",
          "MenuItem8"}}};
    for (const auto &[menu, names] : menus) {
        QStringList shownCaptions, shownNames;
        for (QAction *action : menu->actions()) {
            shownCaptions << action->text();
            shownNames << action->objectName();
        }
        EXPECT_EQ(shownCaptions, captions) << menu->objectName().toStdString();
        EXPECT_EQ(shownNames, names);
    }
    EXPECT_EQ(commands.deskMenu()->objectName(), "pmDeskTopMonCal");
    EXPECT_EQ(commands.yearMenu()->objectName(), "pmYearjishi");
    EXPECT_EQ(item(commands.deskMenu(), "N1")->shortcut(), QKeySequence(QKeySequence::Copy));
    EXPECT_EQ(item(commands.deskMenu(), "SelectAll1")->shortcut(), QKeySequence(QKeySequence::SelectAll));
}

// As in the line fields' menus, what can do nothing in the field is greyed out.
TEST_F(EditingCommandsTest, TheDeskMenuGreysOutWhatCannotBeDone)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
    clickInto(desk->dayEditor(10)->viewport());
    QMenu *menu = commands.deskMenu();
    // The menu signal is emitted before each read, so each enabled state is worked out for the
    // field as it is at that moment.
    const auto enabledAfterShowing = [&](const char *name) {
        emit menu->aboutToShow();
        return item(menu, name)->isEnabled();
    };
    EXPECT_FALSE(enabledAfterShowing("N1"));         // copy: nothing selected
    EXPECT_FALSE(enabledAfterShowing("SelectAll1")); // an empty note
    EXPECT_FALSE(enabledAfterShowing("CtrlZ1"));     // nothing to undo
    EXPECT_TRUE(enabledAfterShowing("N2"));          // paste
    QTest::keyClicks(desk->dayEditor(10), "note");
    EXPECT_TRUE(enabledAfterShowing("SelectAll1"));
    EXPECT_TRUE(enabledAfterShowing("CtrlZ1"));
    item(menu, "SelectAll1")->trigger();
    EXPECT_EQ(desk->dayEditor(10)->textCursor().selectedText(), QStringLiteral("note"));
    EXPECT_TRUE(enabledAfterShowing("N1"));
    EXPECT_TRUE(enabledAfterShowing("N3"));
    // Read-only: copy stays on, while cut, paste and the marks, which would change the text, are
    // greyed out.
    desk->dayEditor(10)->setReadOnly(true);
    EXPECT_TRUE(enabledAfterShowing("N1"));
    EXPECT_FALSE(enabledAfterShowing("N3"));
    EXPECT_FALSE(enabledAfterShowing("N2"));
    EXPECT_FALSE(enabledAfterShowing("V1"));
    desk->dayEditor(10)->setReadOnly(false);
}

TEST_F(EditingCommandsTest, ATickFromTheYearMenuIsStoredAtOnceInThatYearsRow)
{
    stack->setCurrentWidget(year);
    clickInto(year->redt(4)->viewport());
    // MenuItem6 is the sixth item, 打V. Field 4 of 2010 is stored at index 3.
    item(commands.yearMenu(), "MenuItem6")->trigger();
    EXPECT_EQ(plainText(store.database->loadYearNotes(2010)[3]), QStringLiteral("√"));
    // The desk menu does not reach the year page.
    item(commands.deskMenu(), "X1")->trigger();
    EXPECT_EQ(year->redt(4)->toPlainText(), QStringLiteral("√"));
}

TEST_F(EditingCommandsTest, AMarkIsHeldBackByTheFieldsLimitAsTypingIs)
{
    stack->setCurrentWidget(desk);
    clickInto(desk->dayEditor(20)->viewport());
    // The field is filled to its limit, so the tick can add nothing.
    QTest::keyClicks(desk->dayEditor(20), QString(DeskPage::DayEditorMaxLength, u'x'));
    QTest::mouseClick(tick, Qt::LeftButton);
    EXPECT_EQ(desk->dayEditor(20)->toPlainText(), QString(DeskPage::DayEditorMaxLength, u'x'));

    stack->setCurrentWidget(general);
    clickInto(general->Edit(1));
    // The text is entered as one commit so the Chinese characters need no key presses.
    commitText(general->Edit(1), QString(99, u'中') + u'a');
    QTest::mouseClick(cross, Qt::LeftButton); // "×" takes two bytes; one is left
    EXPECT_EQ(general->Edit(1)->text(), QString(99, u'中') + u'a');
}

TEST_F(EditingCommandsTest, TheRightButtonOpensTheMenuAfterThePageHasSeenTheRelease)
{
    stack->setCurrentWidget(desk);
    RichNoteEdit *editor = desk->dayEditor(15);
    // The click goes to the window's handle at the mapped point, so it travels the normal route of
    // a real click and the page sees the release before the menu opens.
    QWindow *handle = window.windowHandle();
    const QPoint at = handle->mapFromGlobal(editor->viewport()->mapToGlobal(QPoint(5, 5)));
    QTest::mouseClick(handle, Qt::RightButton, {}, at);
    // Lets the queued menu opening run before the checks.
    QCoreApplication::processEvents();
    QMenu *menu = commands.deskMenu();
    EXPECT_TRUE(menu->isVisible());
    // The release reached the page: the clicked cell's day is now the current day.
    EXPECT_EQ(desk->grid()->grid().currentDay(), desk->grid()->grid().cellDate(15));
    // The tab order here is one more than the cell index: cell 15 gives 16.
    EXPECT_EQ(desk->lastSelection().tabOrder, 16);
    // Closes the menu so it does not stay open after the test.
    menu->hide();
}

} // namespace
