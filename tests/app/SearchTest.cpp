// Search from the frame as a user does it: Ctrl+F, a query typed, Enter lands the
// cursor on the match in the right page, month and note for every kind of note; Esc
// returns the focus where it was; Alt+PgUp / Alt+PgDn reach the months that hold notes
// and the navigator marks the days whose day plan holds text.
#include "app/SearchPanel.h"
#include "control/ChnCalendarPicker.h"
#include "pages/AnniversaryDialogs.h"
#include "pages/CalendarNotesPage.h"
#include "pages/DeskPage.h"
#include "pages/MonthGridView.h"
#include "pages/SearchResultModel.h"
#include "pages/richtext/RichNoteEdit.h"
#include "pages/richtext/RtfReader.h"
#include "tests/app/FrameTest.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

using namespace qelvio::app;
using namespace qelvio::store;

namespace {

// Seeds one note of each kind, each with a word found nowhere else, so every query below has a
// known single target; the saves go straight to the database before open() so the frame loads them
// at start.
class SearchFrameTest : public FrameTest
{
  protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // TDM is given the RTF reader's plain-text function before anything is saved or the frame
        // opens, so rich note text can be read as plain text.
        TDM::setPlainTextReader(&qelvio::richtext::RtfReader::plainText);
        // Cell 8 of May 2010 is the 2nd (the 1st is a Saturday, cell 7).
        database->saveMonthNotes(TDM::monthKey(2010, 5), {{7, "今天去医院复查血压"}});
        // The day plan of 3 May 2010: the last search expects the grid's current day to become
        // this day, and the navigator test expects day 3 to carry a plan mark.
        database->saveDayPlan(TDM::dayKey(2010, 5, 3), "上午用Qelvio记日历");
        // Month key 2 of 2026 shows as March in field redt3, as the case table expects; its
        // full-width letters are what the lower-case query "abc" must match.
        database->saveYearNoteMonths(2026, {{2, "全年计划：ＡＢＣ公司"}});
        database->saveGeneralLines(TDM::monthKey(2011, 1), {{1, QStringLiteral("周三 年会彩排"), 0}});
        database->saveCalendarLines({{4, QStringLiteral("量血压计"), 0}});
        database->saveMemoLines({{4, QStringLiteral("买药 院子里浇花")}});
        // Only title and date are set; the anniversary is reached through its list dialog, not a
        // page field.
        AnniversaryRow anniversary;
        anniversary.title = QStringLiteral("外婆寿辰");
        anniversary.year = 1940;
        anniversary.month = 3;
        anniversary.day = 2;
        database->saveAnniversary(anniversary);
        open();
        // The window must be active so that the key clicks sent to the focus widget are taken as a
        // user's.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    void search(const QString &query)
    {
        // Ctrl+F goes to whatever holds the focus, which after an earlier search is the note field
        // it landed on, so each search also checks that the shortcut works from there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(form->searchPanel()->isVisible());
        ASSERT_EQ(QApplication::focusWidget(), form->searchPanel()->field());
        typeText(form->searchPanel()->field(), query);
    }

    // Each character as a key with its text, as a keyboard or an input method gives it.
    static void typeText(QWidget *widget, const QString &text)
    {
        // Key_unknown with a text lets the field take the character by its text alone, which also
        // covers characters without a key code, such as Chinese.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // The selection of whichever editor holds the focus, rich or single-line; anything else gives
    // an empty string, which no case expects.
    QString selectedText() const
    {
        QWidget *focus = QApplication::focusWidget();
        if (auto *edit = qobject_cast<QTextEdit *>(focus))
            return edit->textCursor().selectedText();
        if (auto *line = qobject_cast<QLineEdit *>(focus))
            return line->selectedText();
        return {};
    }
};

TEST_F(SearchFrameTest, EnterLandsOnTheMatchOfEveryKindOfNote)
{
    using P = TMainForm;
    // Each query lands on one note: page, navigator month, focused field and selected text.
    // "qelvio 日历" shows that a query of two words matches the day plan regardless of case and
    // selects the first word as the note spells it, "Qelvio".
    const struct
    {
        const char *query;
        TMainForm::Page page;
        QDate month; // of the navigator; null: not checked
        const char *field;
        const char *selected;
    } cases[] = {
        {"医院", P::DeskPageIndex, QDate(2010, 5, 1), "RichEdit8", "医院"},
        {"qelvio 日历", P::DeskPageIndex, QDate(2010, 5, 1), "memday", "Qelvio"},
        {"abc", P::YearPageIndex, QDate(2026, 3, 1), "redt3", "ＡＢＣ"},
        {"彩排", P::GeneralPageIndex, QDate(2011, 1, 1), "Edit2", "彩排"},
        {"血压计", P::CalendarPageIndex, {}, "edtr5", "血压计"},
        // The memo is beside every page but the desk: the page shown stays.
        {"浇花", P::CalendarPageIndex, {}, "edt4", "浇花"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.query);
        search(QString::fromUtf8(test.query));
        // Enter takes the first result, closes the panel and moves page, month and focus to the
        // match.
        QTest::keyClick(form->searchPanel()->field(), Qt::Key_Return);
        EXPECT_FALSE(form->searchPanel()->isVisible());
        EXPECT_EQ(form->activePage(), test.page);
        // Only the month is compared: the navigator may show any day of it.
        if (test.month.isValid()) {
            const QDate shown = form->navigator()->dateTime();
            EXPECT_EQ(QDate(shown.year(), shown.month(), 1), test.month);
        }
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(test.field));
        EXPECT_EQ(selectedText(), QString::fromUtf8(test.selected));
    }
    // The day plan found is the plan of its day.
    search(QStringLiteral("日历"));
    // "日历" matches the day plan once the desk note is out of the way; landing on it must also make
    // its day the grid's current day.
    QTest::keyClick(form->searchPanel()->field(), Qt::Key_Return);
    EXPECT_EQ(form->deskPage()->grid()->grid().currentDay(), QDate(2010, 5, 3));
}

TEST_F(SearchFrameTest, AnAnniversaryFoundOpensTheListWithItsRowChosen)
{
    search(QStringLiteral("寿辰"));
    // The list dialog is modal: it opens only after the panel has closed, and its own event loop
    // then runs the timer below.
    QTest::keyClick(form->searchPanel()->field(), Qt::Key_Return);
    EXPECT_FALSE(form->searchPanel()->isVisible());
    QString chosen;
    // The list opens once the search has closed; this runs inside it.
    QTimer::singleShot(0, [&] {
        auto *dialog =
            qobject_cast<qelvio::pages::AnniversaryListDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        const QTreeWidgetItem *item = dialog->list()->currentItem();
        // "none" marks a list with no chosen row, so an empty `chosen` can only mean the timer has
        // not yet run.
        chosen = item && item->isSelected() ? item->text(0) : QStringLiteral("none");
        dialog->reject();
    });
    // Up to 200 waits of 10 ms, about two seconds, for the dialog to open and be read.
    for (int turn = 0; turn < 200 && chosen.isEmpty(); ++turn)
        QTest::qWait(10);
    EXPECT_EQ(chosen, QStringLiteral("外婆寿辰"));
}

TEST_F(SearchFrameTest, ResultsAreCountedAndWalkedWithTheArrowKeys)
{
    // "院" is in the desk note (医院) and in the memo (院子), so there are two results.
    search(QStringLiteral("院"));
    QTest::keyClick(form->searchPanel()->field(), Qt::Key_Down);
    EXPECT_EQ(form->searchPanel()->summary()->text(), QStringLiteral("找到 2 条"));
    // Newest first: the memo (undated) above the desk note of 2010.
    EXPECT_EQ(form->searchPanel()->list()->currentIndex().row(), 1);
    // The desk note saved at cell index 7 is named by its day, 5月2日, in the result's place text.
    EXPECT_EQ(
        form->searchPanel()
            ->model()
            ->data(form->searchPanel()->list()->currentIndex(), qelvio::pages::SearchResultModel::PlaceRole)
            .toString(),
        QStringLiteral("2010年5月 桌面月历 · 5月2日"));
    // Up returns to the memo, the first row; Enter then lands in its field edt4.
    QTest::keyClick(form->searchPanel()->field(), Qt::Key_Up);
    QTest::keyClick(form->searchPanel()->field(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("edt4"));

    // With no result, Enter leaves the panel open and the summary says nothing was found.
    search(QStringLiteral("没有这个词"));
    QTest::keyClick(form->searchPanel()->field(), Qt::Key_Return);
    EXPECT_TRUE(form->searchPanel()->isVisible());
    EXPECT_EQ(form->searchPanel()->summary()->text(), QStringLiteral("没有找到"));
}

TEST_F(SearchFrameTest, EscOrTheCloseButtonClosesTheSearchAndReturnsTheFocus)
{
    form->switchToPage(TMainForm::GeneralPageIndex);
    // Edit7 on the general page is the field that holds the focus before the search and must get
    // it back.
    QWidget *line = form->findChild<QWidget *>(QStringLiteral("Edit7"));
    const std::function<void()> closings[] = {
        [this] { QTest::keyClick(form->searchPanel()->field(), Qt::Key_Escape); },
        [this] {
            auto *close = form->searchPanel()->findChild<QToolButton *>(QStringLiteral("btnSearchClose"));
            ASSERT_TRUE(close && close->isVisible());
            QTest::mouseClick(close, Qt::LeftButton);
        },
    };
    for (const auto &closeSearch : closings) {
        // The focus is put back on the line before each closing so both ways start from the same
        // place.
        line->setFocus(Qt::OtherFocusReason);
        search(QStringLiteral("血压"));
        closeSearch();
        EXPECT_FALSE(form->searchPanel()->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), line);
    }
}

TEST_F(SearchFrameTest, AltPageKeysReachMonthsWithNotesAndTheNavigatorMarksDayPlans)
{
    // On the month page, 20 May 2010 marks day 3, which holds the seeded plan, and not day 6,
    // which holds none.
    form->btnMonthClick();
    form->navigator()->setDateTime(QDate(2010, 5, 20));
    EXPECT_TRUE(form->navigator()->showsPlanMark(3));
    EXPECT_FALSE(form->navigator()->showsPlanMark(6));
    // Alt+PgDn jumps to the next month holding notes: January 2011 (general line), then March 2026
    // (year note), each shown from its 1st day.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::AltModifier);
    EXPECT_EQ(form->navigator()->dateTime(), QDate(2011, 1, 1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::AltModifier);
    EXPECT_EQ(form->navigator()->dateTime(), QDate(2026, 3, 1));
    // Two steps back pass January 2011 and reach May 2010, where the desk note and day plan are.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::AltModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::AltModifier);
    EXPECT_EQ(form->navigator()->dateTime(), QDate(2010, 5, 1));

    // A plan typed on a day marks it; emptied, the mark goes.
    ASSERT_TRUE(form->deskPage()->focusDay(QDate(2010, 5, 12)));
    form->deskPage()->memday()->setFocus(Qt::OtherFocusReason);
    // One typed character is enough to mark day 12; Backspace empties the plan and the mark must
    // go at once.
    typeText(form->deskPage()->memday(), QStringLiteral("x"));
    EXPECT_TRUE(form->navigator()->showsPlanMark(12));
    QTest::keyClick(form->deskPage()->memday(), Qt::Key_Backspace);
    EXPECT_FALSE(form->navigator()->showsPlanMark(12));
}

} // namespace
