// The main window's size and position rules, driven as a user drives them, on a
// pretended 1366 x 768 screen, with its settings files checked on disk.
#include "app/HelpWindow.h"
#include "app/ScreenSize.h"
#include "app/StartUp.h"
#include "app/TFrmSetFrm.h"
#include "app/TMainForm.h"
#include "control/ChnCalendarPicker.h"
#include "control/SpinArrows.h"
#include "control/TitleLabel.h"
#include "notes/DayPlanDocument.h"
#include "pages/CalendarNotesPage.h"
#include "pages/DeskPage.h"
#include "pages/LineNoteEdit.h"
#include "pages/MemoPanel.h"
#include "pages/MonthGridView.h"
#include "pages/NoteExport.h"
#include "pages/richtext/RichNoteEdit.h"
#include "store/TDM.h"
#include "support/DataFolder.h"
#include "support/TextFile.h"
#include "tests/app/FrameTest.h"
#include "tests/helpers/TestDialogs.h"
#include "widgets/FocusFrame.h"
#include "widgets/MessageBox.h"
#include "widgets/PictureButton.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace qelvio::app;
using namespace qelvio::notes;
using namespace qelvio::pages;
using namespace qelvio::richtext;
using namespace qelvio::store;
using namespace qelvio::support;

using qelvio::richtext::RichNoteEdit;

namespace {

class MainFormTest : public FrameTest
{
  protected:
    // Installs the message answer before the base set-up runs, so it is already in place for
    // anything that set-up shows.
    void SetUp() override
    {
        // Each message box the form raises is answered Yes at once, so no test blocks on a dialog,
        // and its text is kept for tests that check what the user was told.
        testdialogs::answers().onMessage = [this](const qelvio::widgets::Message &message) {
            messages.append(message.text);
            return QMessageBox::Yes;
        };
        FrameTest::SetUp();
    }

    void TearDown() override
    {
        // Clears the answer only after the base tear-down, so messages shown while the form is
        // torn down still go to this handler. The handler captures this, so clearing it keeps a
        // later test from calling into a fixture that no longer exists.
        FrameTest::TearDown();
        testdialogs::answers().onMessage = {};
    }

    // Writes the form settings file as the six lines the form reads. In order, the cases below use
    // them as width, height, x, y, a full-width flag and a font size index.
    void writeForm(const QStringList &lines)
    {
        ASSERT_TRUE(qelvio::support::writeTextLines(folder.formFile(), lines));
    }
    // A missing or unreadable file gives an empty list, so a comparison with expected lines fails
    // instead of crashing.
    QStringList formLines() const
    {
        return qelvio::support::readTextLines(folder.formFile()).value_or(QStringList{});
    }

    // Every message text shown since set-up, in the order shown.
    QStringList messages;
};

} // namespace

// Each case starts from the file's state on disk, builds a new form, shows it, and then checks the
// geometry, the font size index and what the file holds afterwards.
TEST_F(MainFormTest, FormSettingsDecideTheFirstShowing)
{
    // One start-up case: the file contents before, the geometry and font index expected, and the
    // file contents after.
    struct Case
    {
        const char *name;
        QStringList file; // empty: no file
        QRect expected;
        int fontSizeIndex;
        QStringList fileAfter;
    };
    // Worked numbers on the 1366-wide screen. The default x is (1366 - 1024) / 2 = 171. The
    // off-screen case has x 600, which puts its right edge at 1624, so it is pulled back to 1366 -
    // 1024 = 342, and y -200 goes to 0. In the fifth-line-1 case the window fills the width at 0,
    // 0, while the stored 1024 x 738 stays in the file. A bad sixth line only resets the index. A
    // bad line among the first five replaces the whole file with the defaults.
    const Case cases[] = {
        {"missing file: defaults centred above the task bar, and written",
         {},
         QRect(171, 0, 1024, 738),
         0,
         {"1024", "738", "171", "0", "0", "0"}},
        {"fifth line 1: full width at the top left",
         {"1024", "738", "40", "50", "1", "2"},
         QRect(0, 0, 1366, 738),
         2,
         {"1024", "738", "40", "50", "1", "2"}},
        {"bad sixth line: index 0, the file left as it is",
         {"1280", "770", "10", "20", "0", "big"},
         QRect(10, 20, 1280, 770),
         0,
         {"1280", "770", "10", "20", "0", "big"}},
        {"a position off the screen (another monitor once): moved back, size and file kept",
         {"1024", "738", "600", "-200", "0", "0"},
         QRect(342, 0, 1024, 738),
         0,
         {"1024", "738", "600", "-200", "0", "0"}},
        {"a bad line among the first five: defaults",
         {"1280", "wide", "10", "20", "0", "1"},
         QRect(171, 0, 1024, 738),
         0,
         {"1024", "738", "171", "0", "0", "0"}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // Removed first, so the case with an empty file list really starts with no file, whatever
        // the previous case wrote.
        QFile::remove(folder.formFile());
        if (!test.file.isEmpty())
            writeForm(test.file);
        // Each case gets a new form, which reads the file as it is now on disk.
        form = std::make_unique<TMainForm>(*database, folder);
        // Placed before it is shown, so a window manager maps it where it belongs.
        EXPECT_EQ(form->pos(), test.expected.topLeft());
        // The geometry is checked again after showing, so a move made by the window manager on
        // mapping would show up as a failure.
        form->show();
        EXPECT_EQ(form->geometry(), test.expected);
        EXPECT_EQ(form->fontSizeIndex(), test.fontSizeIndex);
        // Checked after show, because the missing-file case expects the defaults to have been
        // written by now.
        EXPECT_EQ(formLines(), test.fileAfter);
        // Destroyed before the next case removes and rewrites the file, so no form is alive while
        // the file is replaced.
        form.reset();
    }
}

// The size dialog's choices are enabled or disabled by whether they fit the pretended screen, and
// choosing one resizes the form.
TEST_F(MainFormTest, TheSizeDialogOffersOnlySizesTheScreenHolds)
{
    open();
    // The first action of the options menu is what opens the size dialog.
    form->optionsMenu()->actions().first()->trigger();
    TFrmSetFrm *dialog = form->sizeDialog();
    ASSERT_TRUE(dialog->isVisible());
    // Waits until the dialog is exposed, so the mouse clicks below reach a mapped widget.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // A close box only, as the other dialogs have.
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinMaxButtonsHint);
    // On 1366 x 768 less the task bar: 1024 x 738 and 1366 x 738 fit, 1280 x 770 and
    // 1400 x 870 do not.
    EXPECT_TRUE(dialog->choice(0)->isEnabled());
    EXPECT_FALSE(dialog->choice(1)->isEnabled());
    EXPECT_TRUE(dialog->choice(2)->isEnabled());
    EXPECT_FALSE(dialog->choice(3)->isEnabled());
    // The user works it: the third choice, then "确  定".
    QTest::mouseClick(dialog->choice(2), Qt::LeftButton, {}, QPoint(8, dialog->choice(2)->height() / 2));
    ASSERT_TRUE(dialog->choice(2)->isChecked());
    // Found by object name, so the test follows the button even if its text changes.
    QTest::mouseClick(dialog->findChild<QPushButton *>("btnSave"), Qt::LeftButton);
    // The third choice is 1366 x 738, the full width of the screen.
    EXPECT_EQ(form->size(), QSize(1366, 738));
}

// A stored size larger than the screen is kept as it is, and the full-width toggle switches
// between it and the screen's width.
TEST_F(MainFormTest, WiderThanTheScreenShowsRestoreAndTogglesToFullWidth)
{
    // A size from a larger screen, kept by the settings file.
    writeForm({"1400", "870", "-17", "0", "0", "0"});
    open();
    // Centred on x: (1366 - 1400) / 2 = -17. The stored position is kept because the title strip
    // still lies across the screen.
    EXPECT_EQ(form->geometry(), QRect(-17, 0, 1400, 870));
    EXPECT_TRUE(form->showsRestorePicture());

    // Goes to 1366 x 738 at 0, 0, and the picture on the button changes from restore.
    form->ToggleFullWidth();
    EXPECT_EQ(form->geometry(), QRect(0, 0, 1366, 738));
    EXPECT_FALSE(form->showsRestorePicture());

    // The second toggle brings back the stored 1400 x 870 size and the restore picture.
    form->ToggleFullWidth();
    EXPECT_EQ(form->size(), QSize(1400, 870));
    EXPECT_TRUE(form->showsRestorePicture());
}

// A size applied while the program runs reaches the file only through the close button; the exit
// command leaves the file as it was.
TEST_F(MainFormTest, OnlyTheCloseButtonWritesTheNewSize)
{
    writeForm({"1024", "738", "171", "0", "0", "0"});
    open();
    form->ApplyWindowSize(1280, 770);
    // Exits through the menu command, which must leave the stored lines unchanged.
    form->N_ExitPrjClick();
    EXPECT_EQ(formLines(), QStringList({"1024", "738", "171", "0", "0", "0"}));

    // Closing by the title bar button writes the six lines. Only the size and the flag are
    // checked, since the position may have been moved.
    form->closeByButton();
    const QStringList written = formLines();
    ASSERT_EQ(written.size(), 6);
    EXPECT_EQ(written.mid(0, 2), QStringList({"1280", "770"}));
    // The fifth line stays 0, because the window was not at full width when it closed.
    EXPECT_EQ(written.at(4), "0");
}

// A wallpaper settings file holding text the form cannot use must produce exactly one message, and
// must not stop the rest of the window being built.
TEST_F(MainFormTest, ABadWallpaperSettingIsReportedAndTheWindowStillWorks)
{
    // The file holds one line, "yes", which is not what the form expects there.
    ASSERT_TRUE(qelvio::support::writeTextLines(folder.wallpaperSettingsFile(), {"yes"}));
    open();
    // One message only: the bad file is reported once, not once per value read.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains("configSetBg.ini"));
    // After the bad file, the form still reports that it will ask about the wallpaper.
    EXPECT_TRUE(form->askSetBg());
    // The rest of the creation ran: the desk page loads and saves.
    EXPECT_TRUE(form->deskPage()->savesEdits());
}

// Each page button selects its page. The month button also shows the navigator again, set to
// today.
TEST_F(MainFormTest, PageButtonsSwitchPagesAndTheirTools)
{
    open();
    EXPECT_EQ(form->activePage(), TMainForm::DeskPageIndex);
    form->btnYearClick();
    EXPECT_EQ(form->activePage(), TMainForm::YearPageIndex);
    form->btnRiliClick();
    EXPECT_EQ(form->activePage(), TMainForm::CalendarPageIndex);
    // The navigator is hidden while the calendar page, which has its own calendar, is active.
    EXPECT_FALSE(form->navigator()->isVisible());
    form->btnMonthClick();
    EXPECT_EQ(form->activePage(), TMainForm::DeskPageIndex);
    EXPECT_TRUE(form->navigator()->isVisible());
    EXPECT_EQ(form->navigator()->dateTime(), QDate::currentDate());
}

// On the desk page itself, 桌面月历 is the way back to today from another month.
TEST_F(MainFormTest, TheDeskButtonOnTheDeskPageGoesBackToToday)
{
    // The desk page is open from the start, so clicking the month button there is what brings the
    // grid back from another month.
    open();
    const QDate today = QDate::currentDate();
    const QDate elsewhere = today.addMonths(-5);
    // Moving the navigator five months back also moves the desk grid, as the next check confirms
    // before the click.
    form->navigator()->setDateTime(elsewhere);
    ASSERT_EQ(form->deskPage()->grid()->grid().displayDate().month(), elsewhere.month());
    // Clicks the real button by object name, so the signal connection is exercised and not only
    // the slot.
    QTest::mouseClick(form->findChild<QAbstractButton *>(QStringLiteral("btnMonth")), Qt::LeftButton);
    const MonthGrid &grid = form->deskPage()->grid()->grid();
    EXPECT_EQ(grid.displayDate().year(), today.year());
    EXPECT_EQ(grid.displayDate().month(), today.month());
    EXPECT_EQ(grid.currentDay(), today);
    EXPECT_EQ(form->navigator()->dateTime().month(), today.month());
    // The day plan shown on the desk is today's, found by the same key the store uses.
    EXPECT_EQ(form->deskPage()->dayPlanDocument().key(),
              TDM::dayKey(today.year(), today.month(), today.day()));
}

// Commands that store the field being edited by moving the focus give it back, with
// the caret where it was: the next key lands in the same note.
TEST_F(MainFormTest, ExportAndTheFullWidthToggleGiveTheFocusBack)
{
    // Two commands that move the focus in order to store a note must put the focus and caret back
    // where they were.
    open();
    form->activateWindow();
    // The window must be active, because QApplication::focusWidget, which the key clicks below
    // target, refers to the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const QString exported = directory.filePath(QStringLiteral("export.txt"));
    // Captures exported by reference, so it must be cleared before the local goes away.
    testdialogs::answers().onExportFile = [&](const QString &) { return exported; };

    form->btnYibanClick();
    auto *line6 = form->findChild<LineNoteEdit *>(QStringLiteral("Edit6"));
    ASSERT_NE(line6, nullptr);
    QTest::mouseClick(line6, Qt::LeftButton, {}, QPoint(4, 4));
    QTest::keyClicks(line6, "abc");
    // With the caret after "a" in "abc", a key typed after the export must land at position 1.
    line6->setCursorPosition(1);
    // Triggered through the action, so the whole menu path runs, including the file dialog
    // answered above.
    form->findChild<QAction *>(QStringLiteral("N_NoteToTxt"))->trigger();
    // Cleared straight after use, so no later dialog in this or another test receives this path.
    testdialogs::answers().onExportFile = {};
    EXPECT_TRUE(QFile::exists(exported));
    QTest::keyClicks(QApplication::focusWidget(), "X");
    // "X" inserted at the caret position 1 gives "aXbc", which proves that both the field and the
    // caret came back.
    EXPECT_EQ(line6->text(), QStringLiteral("aXbc"));
    // The memo field stays empty, so the key did not fall into another note on the page.
    EXPECT_EQ(form->memoPanel()->edt(1)->text(), QString());

    form->btnMonthClick();
    // Cell 10 of the desk grid, clicked into through its viewport, which is the widget that takes
    // mouse input for a text edit.
    RichNoteEdit *cell = form->deskPage()->dayEditor(10);
    QTest::mouseClick(cell->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClicks(cell, "day");
    form->ToggleFullWidth();
    QTest::keyClicks(QApplication::focusWidget(), "!");
    EXPECT_EQ(cell->toPlainText(), QStringLiteral("day!"));
    // The day plan stays empty, so the "!" went to the day cell and nowhere else.
    EXPECT_TRUE(form->deskPage()->memday()->toPlainText().isEmpty());
}

// The title strip of a frameless window is the only way to drag it: it always ends up
// on a screen, whatever layout the stored position came from.
TEST(ReachablePosition, TheTitleStripEndsUpOnAScreen)
{
    // Screens are given as rectangles in one virtual desktop; the second screen starts at x 1366.
    const QList<QRect> laptop = {QRect(0, 0, 1366, 768)};
    const QList<QRect> twoScreens = {QRect(0, 0, 1366, 768), QRect(1366, 0, 1920, 1080)};
    struct Case
    {
        const char *name;
        QRect window;
        QList<QRect> screens;
        QPoint expected;
    };
    // Worked expectations. Off the right edge: 600 + 1024 > 1366, so x = 1366 - 1024 = 342. On the
    // second screen, which is 1080 tall: y = 1080 - 21 = 1059, so the 21-high strip sits just
    // inside its bottom edge. On a gone screen: centred on the first, at ((1366 - 1024) / 2, (768
    // - 738) / 2) = (171, 15).
    const Case cases[] = {
        {"on the screen: stays", QRect(100, 50, 1024, 738), laptop, QPoint(100, 50)},
        {"wider than the screen, strip across it: stays", QRect(-17, -0, 1400, 870), laptop, QPoint(-17, 0)},
        {"above the top edge: down to it", QRect(100, -66, 1024, 738), laptop, QPoint(100, 0)},
        {"partly off the right edge: back in", QRect(600, 20, 1024, 738), laptop, QPoint(342, 20)},
        {"on the second screen: stays", QRect(2000, 100, 1024, 738), twoScreens, QPoint(2000, 100)},
        {"mostly on the second screen, off its bottom: onto it", QRect(1500, 1070, 1024, 738), twoScreens,
         QPoint(1500, 1059)},
        {"on a screen that is gone: centred on the first", QRect(3000, 200, 1024, 738), laptop,
         QPoint(171, 15)},
    };
    // 21 is the height of the strip that must stay reachable; only that strip, not the whole
    // window, has to lie on a screen.
    for (const Case &c : cases)
        EXPECT_EQ(screen::reachablePosition(c.window, 21, c.screens), c.expected) << c.name;
}

// Each family is offered once, by its plain name, however many foundries make it.
TEST_F(MainFormTest, TheFontListNamesEachFamilyOnce)
{
    // Font families that several foundries supply must each appear once, under the name without a
    // foundry suffix.
    open();
    const auto *fonts = form->findChild<QComboBox *>(QStringLiteral("ccbFont"));
    ASSERT_NE(fonts, nullptr);
    QStringList names;
    for (int index = 0; index < fonts->count(); ++index)
        names << fonts->itemText(index);
    // The first entry is the family named here.
    EXPECT_EQ(names.first(), QStringLiteral("宋体"));
    // A set built from the names is as large as the list only if no name repeats.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
    // A name with " [" would carry a foundry suffix.
    for (const QString &name : names)
        EXPECT_FALSE(name.contains(QStringLiteral(" ["))) << name.toStdString();
}

// Feedback without a program for mail links: the user is told and given the address.
TEST_F(MainFormTest, FeedbackWithoutAMailProgramOffersTheAddress)
{
    // With PATH pointing at an empty folder, no mail program can be started, so the feedback
    // command must fall back to a message.
    open();
    QTemporaryDir emptyPath;
    // Saved so the real search path can be restored straight after the command.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", emptyPath.path().toUtf8()); // no xdg-mime, no xdg-open
    // Cleared first, so the check below can only pass if the command put the address there.
    QGuiApplication::clipboard()->clear();
    form->findChild<QAction *>(QStringLiteral("N7"))->trigger();
    // Restored before any ASSERT, because a failing ASSERT returns from the test and would
    // otherwise leave PATH empty for later tests.
    qputenv("PATH", path);
    ASSERT_EQ(messages.size(), 1);
    // The message holds the address, and the clipboard holds exactly that address for the user to
    // paste.
    EXPECT_TRUE(messages[0].contains(QStringLiteral("feedback@qelvio.org"))) << messages[0].toStdString();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("feedback@qelvio.org"));
}

namespace {
// The cell of a day on the desk grid of its month (weeks from Sunday).
QString deskNoteOf(const QDate &day)
{
    // QDate::dayOfWeek runs from Monday = 1 to Sunday = 7, so % 7 turns Sunday into 0, which
    // matches a grid whose weeks start on Sunday.
    const int offset = QDate(day.year(), day.month(), 1).dayOfWeek() % 7;
    // The cell number is the blank cells before the 1st plus the day. For example, 1 December 2026
    // is a Tuesday, so the offset is 2 and 13 December is RichEdit15.
    return QStringLiteral("RichEdit%1").arg(offset + day.day());
}
} // namespace

// The frame's keys work with the focus in a note and never type into it; whatever they
// move to, the note typed just before is kept.
TEST_F(MainFormTest, KeysMoveBetweenDaysMonthsAndPagesFromANote)
{
    // For each case, a distinct letter is typed into a note, then a frame key is pressed. The test
    // checks the page, the month, the day and the focus, and then returns to check that the letter
    // stayed in the note.
    open();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const QDate today = QDate::currentDate();
    // A fixed start day keeps the expected cell names the same on whatever day the test runs.
    const QDate start(2026, 12, 13);
    // Today's cell, needed by cases that return to today.
    const QString todaysNote = deskNoteOf(today);
    struct Case
    {
        const char *name;
        TMainForm::Page page;
        QDate from;        // the day selected, or the month shown
        const char *field; // focused before the key; nullptr: the day's note
        int key;
        Qt::KeyboardModifiers modifiers;
        TMainForm::Page expectedPage;
        QDate expectedMonth; // of the navigator (the calendar page: of its own calendar)
        QDate expectedDay;   // selected on the desk grid; null: not checked
        QString expectedFocus;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    using P = TMainForm;
    // Cell names follow deskNoteOf. 1 January 2027 is a Friday (offset 5), so 13 January is
    // RichEdit18. 1 November 2026 is a Sunday (offset 0), so 24 November, a week before 1
    // December, is RichEdit24. Cases off the desk leave the expected day null, so the grid is not
    // checked for them.
    const Case cases[] = {
        {"next month", P::DeskPageIndex, start, nullptr, Qt::Key_PageDown, ctrl, P::DeskPageIndex,
         QDate(2027, 1, 1), QDate(2027, 1, 13), "RichEdit18"},
        {"previous month", P::DeskPageIndex, start, nullptr, Qt::Key_PageUp, ctrl, P::DeskPageIndex,
         QDate(2026, 11, 1), QDate(2026, 11, 13), "RichEdit13"},
        {"previous year", P::DeskPageIndex, start, nullptr, Qt::Key_PageUp, ctrlShift, P::DeskPageIndex,
         QDate(2025, 12, 1), QDate(2025, 12, 13), "RichEdit14"},
        {"next year", P::DeskPageIndex, start, nullptr, Qt::Key_PageDown, ctrlShift, P::DeskPageIndex,
         QDate(2027, 12, 1), QDate(2027, 12, 13), "RichEdit16"},
        {"next day", P::DeskPageIndex, start, nullptr, Qt::Key_Right, alt, P::DeskPageIndex, start,
         QDate(2026, 12, 14), "RichEdit16"},
        {"previous day", P::DeskPageIndex, start, nullptr, Qt::Key_Left, alt, P::DeskPageIndex, start,
         QDate(2026, 12, 12), "RichEdit14"},
        {"previous week", P::DeskPageIndex, start, nullptr, Qt::Key_Up, alt, P::DeskPageIndex, start,
         QDate(2026, 12, 6), "RichEdit8"},
        {"next week", P::DeskPageIndex, start, nullptr, Qt::Key_Down, alt, P::DeskPageIndex, start,
         QDate(2026, 12, 20), "RichEdit22"},
        {"next day out of the month", P::DeskPageIndex, QDate(2026, 12, 31), nullptr, Qt::Key_Right, alt,
         P::DeskPageIndex, QDate(2027, 1, 1), QDate(2027, 1, 1), "RichEdit6"},
        {"previous week out of the month", P::DeskPageIndex, QDate(2026, 12, 1), nullptr, Qt::Key_Up, alt,
         P::DeskPageIndex, QDate(2026, 11, 1), QDate(2026, 11, 24), "RichEdit24"},
        {"tab: the next day's note",
         P::DeskPageIndex,
         start,
         nullptr,
         Qt::Key_Tab,
         {},
         P::DeskPageIndex,
         start,
         QDate(2026, 12, 14),
         "RichEdit16"},
        {"shift+tab: the previous day's note", P::DeskPageIndex, start, nullptr, Qt::Key_Backtab,
         Qt::ShiftModifier, P::DeskPageIndex, start, QDate(2026, 12, 12), "RichEdit14"},
        {"today", P::DeskPageIndex, start, nullptr, Qt::Key_Home, alt, P::DeskPageIndex, today, today,
         todaysNote},
        {"today from the general notes", P::GeneralPageIndex, start, "Edit5", Qt::Key_Home, alt,
         P::DeskPageIndex, today, today, todaysNote},
        {"first page button: year notes",
         P::DeskPageIndex,
         start,
         nullptr,
         Qt::Key_1,
         ctrl,
         P::YearPageIndex,
         today,
         {},
         "redt1"},
        {"second page button: the desk at today", P::YearPageIndex, start, "redt3", Qt::Key_2, ctrl,
         P::DeskPageIndex, today, today, todaysNote},
        {"third page button: general notes",
         P::DeskPageIndex,
         start,
         nullptr,
         Qt::Key_3,
         ctrl,
         P::GeneralPageIndex,
         today,
         {},
         "Edit1"},
        {"fourth page button: the calendar",
         P::YearPageIndex,
         start,
         "redt3",
         Qt::Key_4,
         ctrl,
         P::CalendarPageIndex,
         today,
         {},
         "edtr1"},
        {"year notes: next month as the navigator's arrow",
         P::YearPageIndex,
         start,
         "redt3",
         Qt::Key_PageDown,
         ctrl,
         P::YearPageIndex,
         QDate(2027, 1, 1),
         {},
         "redt3"},
        {"year notes: previous year",
         P::YearPageIndex,
         start,
         "redt3",
         Qt::Key_PageUp,
         ctrlShift,
         P::YearPageIndex,
         QDate(2025, 12, 1),
         {},
         "redt3"},
        {"general notes: previous month",
         P::GeneralPageIndex,
         start,
         "Edit5",
         Qt::Key_PageUp,
         ctrl,
         P::GeneralPageIndex,
         QDate(2026, 11, 1),
         {},
         "Edit5"},
        {"calendar: its own calendar's next month",
         P::CalendarPageIndex,
         start,
         "edtr2",
         Qt::Key_PageDown,
         ctrl,
         P::CalendarPageIndex,
         QDate(2027, 1, 1),
         {},
         "edtr2"},
        {"day keys do nothing off the desk",
         P::GeneralPageIndex,
         start,
         "Edit5",
         Qt::Key_Right,
         alt,
         P::GeneralPageIndex,
         start,
         {},
         "Edit5"},
    };
    // The calendar page keeps its own calendar, separate from the navigator, so month checks on
    // that page read it instead.
    auto *calendarPage = static_cast<CalendarNotesPage *>(form->page(P::CalendarPageIndex));
    // Opens a page and sets its month. The desk is reached through the month button, which first
    // moves to today, so the date is set afterwards.
    auto place = [&](TMainForm::Page page, const QDate &date) {
        if (page == P::DeskPageIndex)
            form->btnMonthClick();
        else
            form->switchToPage(page);
        (page == P::CalendarPageIndex ? calendarPage->chnRili() : form->navigator())->setDateTime(date);
    };
    // The letter changes each case (a, b, c, ...), so a letter found in a field comes from this
    // case and not from an earlier one.
    char marker = 'a';
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        place(test.page, test.from);
        QWidget *field = nullptr;
        if (test.field) {
            field = form->findChild<QWidget *>(QString::fromLatin1(test.field));
            ASSERT_NE(field, nullptr);
            field->setFocus(Qt::OtherFocusReason);
        } else {
            // With no field named, focus goes to the start day's note on the desk grid.
            ASSERT_TRUE(form->deskPage()->focusDay(test.from));
            field = QApplication::focusWidget();
        }
        const QString typed(QChar::fromLatin1(marker++));
        QTest::keyClicks(field, typed);
        // The key goes to whatever holds the focus, as a user's key would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(test.key), test.modifiers);

        EXPECT_EQ(form->activePage(), test.expectedPage);
        // The calendar page's month is read from its own calendar, and every other page's from the
        // navigator.
        const QDate month =
            (test.expectedPage == P::CalendarPageIndex ? calendarPage->chnRili() : form->navigator())
                ->dateTime();
        // Only the year and month are compared, because the navigator keeps a full date.
        EXPECT_EQ(QDate(month.year(), month.month(), 1),
                  QDate(test.expectedMonth.year(), test.expectedMonth.month(), 1));
        // Only desk cases set an expected day. For those, the selected day, the day plan shown and
        // the framed cell must all agree.
        if (test.expectedDay.isValid()) {
            EXPECT_EQ(form->deskPage()->grid()->grid().currentDay(), test.expectedDay);
            // Its plan is shown, and its note is the one framed.
            EXPECT_EQ(form->deskPage()->dayPlanDocument().key(),
                      TDM::dayKey(test.expectedDay.year(), test.expectedDay.month(), test.expectedDay.day()));
            EXPECT_EQ(form->deskPage()->grid()->focusedCell(),
                      form->deskPage()->grid()->grid().cellOf(test.expectedDay));
        }
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), test.expectedFocus);

        // Back where the key was pressed: the note holds what was typed, and only that key.
        place(test.page, test.from);
        // Named fields on the general page are line edits; all other notes, including day cells,
        // are rich text edits.
        const QString text = test.field ? (qobject_cast<LineNoteEdit *>(field)
                                               ? qobject_cast<LineNoteEdit *>(field)->text()
                                               : qobject_cast<RichNoteEdit *>(field)->toPlainText())
                                        : qobject_cast<RichNoteEdit *>(field)->toPlainText();
        // The note still holds the letter typed before the key, so leaving it kept the edit.
        EXPECT_TRUE(text.contains(typed)) << text.toStdString();
    }
}

// F1 opens the help wherever the focus is.
TEST_F(MainFormTest, F1OpensTheHelpFromANote)
{
    open();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // The key starts from a day note, where F1 must not be taken as typing.
    ASSERT_TRUE(form->deskPage()->focusDay(QDate::currentDate()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    // Exactly one help window: F1 must not open a second one.
    const auto helps = form->findChildren<HelpWindow *>();
    ASSERT_EQ(helps.size(), 1);
    EXPECT_TRUE(helps.first()->isVisible());
    // Closed so the window does not stay open into later tests.
    helps.first()->close();
}

namespace {
// What a screen reader reads as a control's name.
QString spokenName(QWidget *widget)
{
    // A widget with no accessible interface yields an empty name, which the test counts as
    // unnamed.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// Counts as a control anything clickable or editable, the widgets drawn in code, and any widget
// that can take the focus.
bool isControl(QWidget *widget)
{
    return qobject_cast<QAbstractButton *>(widget) || qobject_cast<QComboBox *>(widget) ||
           qobject_cast<QTextEdit *>(widget) || qobject_cast<QLineEdit *>(widget) ||
           qobject_cast<qelvio::widgets::PictureButton *>(widget) ||
           qobject_cast<qelvio::control::TChnCalendar *>(widget) ||
           qobject_cast<qelvio::control::TitleLabel *>(widget) ||
           qobject_cast<qelvio::control::SpinArrows *>(widget) || widget->focusPolicy() != Qt::NoFocus;
}
} // namespace

// On every page, every control a user can reach or click tells a screen reader what it is.
TEST_F(MainFormTest, EveryControlHasANameAScreenReaderReads)
{
    // For every page, each visible control must have a non-blank accessible name.
    open();
    for (TMainForm::Page page : {TMainForm::YearPageIndex, TMainForm::DeskPageIndex,
                                 TMainForm::GeneralPageIndex, TMainForm::CalendarPageIndex}) {
        // The desk is reached through its button; the other pages are switched to directly.
        page == TMainForm::DeskPageIndex ? form->btnMonthClick() : form->switchToPage(page);
        int controls = 0;
        for (QWidget *widget : form->findChildren<QWidget *>()) {
            // Hidden widgets belong to other pages or to closed parts, so they are skipped.
            if (!widget->isVisible() || !isControl(widget))
                continue;
            ++controls;
            EXPECT_FALSE(spokenName(widget).trimmed().isEmpty())
                << "page " << page << ": " << widget->metaObject()->className() << " "
                << widget->objectName().toStdString();
        }
        // More than 40 controls per page, so the test cannot pass merely because nothing matched.
        EXPECT_GT(controls, 40);
    }
}

// Notes are named by what they are; a day note by its day, which follows the month shown.
TEST_F(MainFormTest, NotesAreNamedByWhatTheyHold)
{
    // The accessible names of notes and controls, and the descriptions of the day plan and the
    // calendar.
    open();
    struct Case
    {
        TMainForm::Page page;
        QDate date; // of the navigator
        const char *field;
        QString name;
    };
    // Day cells take their date from the month shown. 1 February 2026 is a Sunday (offset 0), so
    // RichEdit17 is 17 February; 1 July 2025 is a Tuesday (offset 2), so RichEdit27 is 25 July.
    const Case cases[] = {
        {TMainForm::DeskPageIndex, QDate(2026, 12, 13), "RichEdit15", "12月13日 星期日 农历冬月初五 的记事"},
        {TMainForm::DeskPageIndex, QDate(2026, 2, 1), "RichEdit17", "2月17日 星期二 农历正月初一 的记事"},
        {TMainForm::DeskPageIndex, QDate(2025, 7, 1), "RichEdit27", "7月25日 星期五 农历闰六月初一 的记事"},
        {TMainForm::DeskPageIndex, QDate(2026, 12, 13), "memday", "日安排"},
        {TMainForm::DeskPageIndex, QDate(2026, 12, 13), "ChnCalendar1", "日期导航"},
        {TMainForm::DeskPageIndex, QDate(2026, 12, 13), "btnYear", "年度记事"},
        {TMainForm::YearPageIndex, QDate(2026, 12, 13), "redt3", "年度记事 三月份"},
        {TMainForm::GeneralPageIndex, QDate(2026, 12, 13), "Edit5", "一般记事 第5行"},
        {TMainForm::GeneralPageIndex, QDate(2026, 12, 13), "edt4", "备忘录 第4条"},
        {TMainForm::CalendarPageIndex, QDate(2026, 12, 13), "edtr2", "日历记事 第2行"},
        {TMainForm::CalendarPageIndex, QDate(2026, 12, 13), "chnRili", "日历"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.field);
        test.page == TMainForm::DeskPageIndex ? form->btnMonthClick() : form->switchToPage(test.page);
        // Set after the page switch, because the month button moves the navigator to today.
        form->navigator()->setDateTime(test.date);
        auto *field = form->findChild<QWidget *>(QString::fromLatin1(test.field));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(spokenName(field), test.name);
    }
    // The day plan says which day it is of.
    form->btnMonthClick();
    form->navigator()->setDateTime(QDate(2026, 12, 13));
    ASSERT_TRUE(form->deskPage()->focusDay(QDate(2026, 12, 13)));
    // The description names the full date of the day being planned, which was focused just above.
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(form->deskPage()->memday())->text(QAccessible::Description),
        QStringLiteral("2026年12月13日 星期日 农历冬月初五"));

    // The buttons drawn in code are push buttons to a screen reader, and pressing works.
    for (const char *name : {"img4", "imgAppToDesk", "img_close", "img_max", "img_mini"}) {
        SCOPED_TRACE(name);
        // Each of these buttons is drawn in code; a screen reader must see it as a push button
        // with a press action.
        QAccessibleInterface *button =
            QAccessible::queryAccessibleInterface(form->findChild<QWidget *>(QString::fromLatin1(name)));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->role(), QAccessible::Button);
        ASSERT_NE(button->actionInterface(), nullptr);
        EXPECT_TRUE(
            button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
    // The calendar tells the date it holds.
    auto *calendar = static_cast<CalendarNotesPage *>(form->page(TMainForm::CalendarPageIndex))->chnRili();
    calendar->setDateTime(QDate(2026, 12, 13));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(calendar)->text(QAccessible::Description),
              QStringLiteral("2026年12月13日 星期日 农历冬月初五"));
}

// The note field clicked into shows a frame; the one left shows none.
TEST_F(MainFormTest, TheNoteWithTheFocusIsFramed)
{
    // Clicking a note must draw the focus frame, and moving the focus away must remove it.
    open();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    struct Case
    {
        TMainForm::Page page;
        const char *field;
    };
    const Case cases[] = {
        {TMainForm::DeskPageIndex, "memday"},    {TMainForm::YearPageIndex, "redt3"},
        {TMainForm::GeneralPageIndex, "Edit5"},  {TMainForm::GeneralPageIndex, "edt2"},
        {TMainForm::CalendarPageIndex, "edtr7"},
    };
    // A frame counts as drawn if pixel (1, 1) has the focus frame colour. Scroll areas are grabbed
    // through their viewport, where their content is painted.
    auto framed = [](QWidget *field) {
        auto *area = qobject_cast<QAbstractScrollArea *>(field);
        const QImage picture = (area ? area->viewport() : field)->grab().toImage();
        return picture.pixelColor(1, 1) == qelvio::widgets::FocusFrameColour;
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.field);
        test.page == TMainForm::DeskPageIndex ? form->btnMonthClick() : form->switchToPage(test.page);
        auto *field = form->findChild<QWidget *>(QString::fromLatin1(test.field));
        ASSERT_NE(field, nullptr);
        auto *area = qobject_cast<QAbstractScrollArea *>(field);
        // Scroll areas are clicked through their viewport, which is the widget that receives mouse
        // input; 8, 8 lies inside the field.
        QTest::mouseClick(area ? area->viewport() : field, Qt::LeftButton, {}, QPoint(8, 8));
        // The frame is checked only once the click has given the field the focus.
        ASSERT_TRUE(field->hasFocus());
        EXPECT_TRUE(framed(field));
        // Moves the focus to the page's first field, so the clicked field no longer has it.
        form->page(test.page)->firstField()->setFocus(Qt::OtherFocusReason);
        EXPECT_FALSE(framed(field));
    }
}
