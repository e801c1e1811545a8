/*
 * Shows one month as a grid of day cells, each with its own rich-text note editor, plus a day-plan
 * editor for the current day. The month's notes and the day plan live in two separate documents. A
 * pending save must settle before either is reloaded, and the editors accept input only while both
 * are loaded. Changes are stored on every edit and every focus loss, but only while m_ready is
 * set. Day selection, focus, mouse releases and the formatting commands meet in eventFilter and
 * the remembered last selection, so toolbar commands reach the editor the user last selected text
 * in.
 */
#include "pages/DeskPage.h"

#include "control/SpokenDate.h"
#include "notes/DayPlanDocument.h"
#include "notes/DeskMonthDocument.h"
#include "pages/DocumentReports.h"
#include "pages/MonthGridView.h"
#include "pages/richtext/RichNoteEdit.h"
#include "store/TDM.h"

#include "widgets/Dialogs.h"
#include "widgets/FocusFrame.h"
#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>

namespace qelvio::pages {

using namespace qelvio::control;
using namespace qelvio::notes;
using namespace qelvio::richtext;
using namespace qelvio::store;
using namespace qelvio::widgets;

using qelvio::richtext::RichNoteEdit;

namespace {
// The background of the cells in the first grid column, where cell % 7 is 0.
const QColor SundayBackground(235, 235, 235);

QFont noteFont()
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9); // 12 pixels at 96 dots per inch
    return font;
}

// Gives a cell editor no frame and no scroll bars, and fills Base and Window with the cell's
// colour so the whole editor area takes it.
void styleEditor(RichNoteEdit *editor, const QColor &background)
{
    editor->setFrameStyle(QFrame::NoFrame);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->document()->setDocumentMargin(1);
    editor->setAutoFillBackground(true);
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Window, background);
    editor->setPalette(palette);
}
} // namespace

// Problems in either document are reported under the same page name.
DeskPage::DeskPage(TDM &database, QWidget *parent)
    : NotePage(parent), m_month(new DeskMonthDocument(database, this)),
      m_plan(new DayPlanDocument(database, this))
{
    setObjectName(QStringLiteral("tsTaiLi"));
    reportDocumentProblems(*m_month, this, QStringLiteral("桌面月历"));
    reportDocumentProblems(*m_plan, this, QStringLiteral("桌面月历"));
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("pnlTaiLi"));
    m_grid = new MonthGridView(m_panel);
    // A click on the grid changes the current day, which loads that day's plan.
    connect(m_grid, &MonthGridView::clicked, this, &DeskPage::LoadDayPlan);
    m_grid->setAccessibleName(QStringLiteral("桌面月历"));

    for (int cell = 0; cell < CellCount; ++cell) {
        auto *editor = new RichNoteEdit(m_panel);
        editor->setObjectName(QStringLiteral("RichEdit%1").arg(cell + 1));
        editor->document()->setDefaultFont(noteFont());
        editor->setMaxLength(DayEditorMaxLength);
        editor->setTabChangesFocus(true);
        styleEditor(editor, cell % 7 == 0 ? SundayBackground : QColor(Qt::white));
        editor->hide();
        // Focus events arrive at the editor itself, but mouse releases arrive at its viewport, so
        // both are filtered.
        editor->installEventFilter(this);
        editor->viewport()->installEventFilter(this);
        // Each cell captures its own index, so a change stores into the right note of the month.
        connect(editor, &QTextEdit::textChanged, this, [this, cell] { dayEditorChanged(cell); });
        m_editors[size_t(cell)] = editor;
    }
    // Tab order follows the editor binding: RichEdit1, RichEdit2, ...
    for (int cell = 1; cell < CellCount; ++cell)
        QWidget::setTabOrder(m_editors[size_t(cell - 1)], m_editors[size_t(cell)]);

    // Parented to the page, but it may later be moved into a side panel, which the destructor
    // allows for.
    m_memday = new RichNoteEdit(this);
    m_memday->setObjectName(QStringLiteral("memday"));
    m_memday->setAccessibleName(QStringLiteral("日安排"));
    showFocusFrame(m_memday);
    m_memday->document()->setDefaultFont(noteFont());
    m_memday->setFrameStyle(QFrame::NoFrame);
    limitLongNote(m_memday);
    m_memday->installEventFilter(this);
    m_memday->viewport()->installEventFilter(this);
    connect(m_memday, &QTextEdit::textChanged, this, &DeskPage::dayPlanChanged);
}

DeskPage::~DeskPage()
{
    // The day plan editor may live on in the side panel that owns it; what it does
    // from now on must not reach this page.
    if (m_memday) {
        m_memday->disconnect(this);
        m_memday->removeEventFilter(this);
        m_memday->viewport()->removeEventFilter(this);
    }
}

void DeskPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutTaiLiPage();
}

void DeskPage::LayoutTaiLiPage()
{
    // The panel and grid fill the page. Each editor is then placed at its cell's rectangle,
    // shifted by the grid's position within the panel.
    m_panel->setGeometry(rect());
    m_grid->setGeometry(m_panel->rect());
    const QPoint origin = m_grid->pos();
    for (int cell = 0; cell < CellCount; ++cell) {
        m_editors[size_t(cell)]->setGeometry(
            MonthGridView::editorRect(cell, m_grid->size()).translated(origin));
        // Raised so the editors lie above the grid that paints under them.
        m_editors[size_t(cell)]->raise();
    }
}

void DeskPage::showDayEditors()
{
    for (RichNoteEdit *editor : m_editors)
        editor->show();
}

QString DeskPage::currentDayKey() const
{
    const QDate day = m_grid->grid().currentDay();
    return TDM::dayKey(day.year(), day.month(), day.day());
}

void DeskPage::updateEditable()
{
    // Only a page whose month and day are both loaded takes input, so nothing typed
    // can be kept under a key it was not read from.
    const bool editable = m_month->isLoaded() && m_plan->isLoaded();
    for (RichNoteEdit *editor : m_editors)
        editor->setReadOnly(!editable);
    if (m_memday)
        m_memday->setReadOnly(!editable);
}

QWidget *DeskPage::firstField() const
{
    return m_editors[0];
}

bool DeskPage::hasUnsavedNotes() const
{
    // Unsaved only in the sense that the last save attempt of either document failed.
    return m_month->hasFailedSave() || m_plan->hasFailedSave();
}

bool DeskPage::settlePendingSave()
{
    // Both documents are settled before the results are combined, so a failure in the month never
    // skips settling the plan.
    const bool month = m_month->settle();
    const bool plan = m_plan->settle();
    return month && plan;
}

bool DeskPage::showMonth(const QDate &date)
{
    // When a pending save cannot settle, the page stays on its current month and returns false.
    if (!settlePendingSave())
        return false;
    setDate(date);
    m_grid->setDisplayDate(date);
    return LoadTaiLiNotes();
}

bool DeskPage::LoadTaiLiNotes()
{
    if (!settlePendingSave())
        return false;
    const QDate month = date();
    // A month that cannot be read is not followed by a read of its day: one
    // failure, one message.
    if (m_month->load(TDM::monthKey(month.year(), month.month())))
        m_plan->load(currentDayKey());
    else
        m_plan->unload();
    // The cell editors and the day plan are refilled even when loading failed; updateEditable then
    // makes them read-only.
    for (int cell = 0; cell < CellCount; ++cell)
        m_editors[size_t(cell)]->loadRtf(m_month->note(cell));
    nameDayNotes();
    m_memday->loadRtf(m_plan->plan());
    describeCurrentDay();
    updateEditable();
    // True only when both the month and the current day's plan were read.
    return m_month->isLoaded() && m_plan->isLoaded();
}

void DeskPage::SaveTaiLiNotes()
{
    m_month->save();
    m_plan->save();
}

// The note is always copied into the document, but it reaches the store only while m_ready is set.
void DeskPage::dayEditorChanged(int cell)
{
    m_month->setNote(cell, m_editors[size_t(cell)]->toRtf());
    if (m_ready)
        m_month->save();
}

void DeskPage::dayPlanChanged()
{
    m_plan->setPlan(m_memday->toRtf());
    if (m_ready)
        m_plan->save();
}

void DeskPage::RichEdit1Exit()
{
    if (m_ready)
        SaveTaiLiNotes();
}

// Does not switch the day plan while an earlier save is unsettled.
void DeskPage::LoadDayPlan()
{
    if (!settlePendingSave())
        return;
    m_plan->load(currentDayKey());
    m_memday->loadRtf(m_plan->plan());
    describeCurrentDay();
    updateEditable();
    // An empty plan starts in black rather than in a colour left over from the previous day's
    // text.
    if (m_memday->document()->isEmpty())
        m_memday->setTextColor(Qt::black);
}

RichNoteEdit *DeskPage::focusedDayEditor() const
{
    for (RichNoteEdit *editor : m_editors) {
        if (editor->hasFocus())
            return editor;
    }
    return nullptr;
}

// Clears m_ready while the day plan is reloaded, so text changes during the load are only recorded
// and not saved. The earlier value is restored afterwards.
void DeskPage::SelectDayByEditor(RichNoteEdit *clicked)
{
    const bool wasReady = m_ready;
    m_ready = false;
    // The editor the mouse went up in is the one the user means, even while the
    // window has not been activated yet and so holds no focus.
    RichNoteEdit *editor = clicked ? clicked : focusedDayEditor();
    if (editor) {
        // The position of the editor in m_editors is its grid cell.
        const int cell = int(std::find(m_editors.begin(), m_editors.end(), editor) - m_editors.begin());
        m_grid->selectCell(cell, true);
        LoadDayPlan();
    }
    m_ready = wasReady;
}

void DeskPage::selectTodayAndLoadPlan()
{
    // Selects today and repaints the grid before the plan load, which reads the current day from
    // the grid.
    m_grid->grid().selectDate(QDate::currentDate(), true);
    m_grid->update();
    const bool wasReady = m_ready;
    m_ready = false;
    LoadDayPlan();
    m_ready = wasReady;
}

void DeskPage::nameDayNotes()
{
    // Each cell editor is named by the spoken form of its cell's date, which changes with every
    // month loaded.
    for (int cell = 0; cell < CellCount; ++cell)
        m_editors[size_t(cell)]->setAccessibleName(spokenDate(m_grid->grid().cellDate(cell)) +
                                                   QStringLiteral(" 的记事"));
}

void DeskPage::describeCurrentDay()
{
    const QString day = spokenDate(m_grid->grid().currentDay(), true);
    m_grid->setAccessibleDescription(day);
    m_memday->setAccessibleDescription(day);
}

QDate DeskPage::keyboardDay() const
{
    // Prefers the grid's selected day, then the day of a focused cell editor, and falls back to
    // the page's date.
    if (!m_grid->grid().selectedCells().isEmpty())
        return m_grid->grid().currentDay();
    if (RichNoteEdit *editor = focusedDayEditor())
        return m_grid->grid().cellDate(
            int(std::find(m_editors.begin(), m_editors.end(), editor) - m_editors.begin()));
    return date();
}

bool DeskPage::focusDay(const QDate &day)
{
    // A day not shown in the grid gives a negative cell, and nothing is selected or focused.
    const int cell = m_grid->grid().cellOf(day);
    if (cell < 0)
        return false;
    m_grid->selectCell(cell, true);
    const bool wasReady = m_ready;
    m_ready = false;
    LoadDayPlan();
    m_ready = wasReady;
    // The editor is focused only after the plan has loaded under the cleared m_ready.
    m_editors[size_t(cell)]->setFocus(Qt::OtherFocusReason);
    return true;
}

// Stores the selection as a start and length. tabOrder is 0 for the day plan and cell index + 1
// for a cell; for example, the fifth cell, index 4, gives 5.
void DeskPage::rememberSelection(RichNoteEdit *editor, bool dayPlan)
{
    const QTextCursor cursor = editor->textCursor();
    m_lastSelection.start = cursor.selectionStart();
    m_lastSelection.length = cursor.selectionEnd() - cursor.selectionStart();
    m_lastSelection.dayPlan = dayPlan;
    m_lastSelection.tabOrder =
        dayPlan ? 0 : int(std::find(m_editors.begin(), m_editors.end(), editor) - m_editors.begin()) + 1;
}

// Drops any selection and scrolls back to the top of the note.
void DeskPage::settleLeftCell(RichNoteEdit *editor)
{
    QTextCursor cursor = editor->textCursor();
    if (cursor.hasSelection()) {
        cursor.clearSelection();
        editor->setTextCursor(cursor);
    }
    editor->verticalScrollBar()->setValue(0);
}

bool DeskPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        const auto cell = std::find(m_editors.begin(), m_editors.end(), watched);
        if (cell != m_editors.end()) {
            // The grid is told which cell's editor has focus; focus out below resets it to -1.
            m_grid->setFocusedCell(int(cell - m_editors.begin()));
            // Tabbing into a note is going to its day, as a click on it is.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
                SelectDayByEditor(*cell);
        }
    } else if (event->type() == QEvent::FocusOut) {
        const auto cell = std::find(m_editors.begin(), m_editors.end(), watched);
        if (cell != m_editors.end())
            m_grid->setFocusedCell(-1);
        // Leaving an editor saves the page, as every change does.
        if (watched == m_memday || cell != m_editors.end())
            RichEdit1Exit();
        // A cell left for another shows its note from the start and no selection of
        // the past (a context menu of its own takes the focus only for a moment).
        if (cell != m_editors.end() && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            settleLeftCell(*cell);
    } else if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Only left and right releases record a selection; other buttons still select the day.
        const bool selectionButton = mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton;
        if (watched == m_memday->viewport()) {
            if (selectionButton)
                rememberSelection(m_memday, true);
        } else {
            for (RichNoteEdit *editor : m_editors) {
                if (watched != editor->viewport())
                    continue;
                // Let the editor finish its own handling (caret, selection) first.
                editor->viewport()->removeEventFilter(this);
                QApplication::sendEvent(editor->viewport(), event);
                editor->viewport()->installEventFilter(this);
                if (selectionButton)
                    rememberSelection(editor, false);
                SelectDayByEditor(editor);
                // Returns true because the release was already delivered above and must not reach
                // the viewport twice.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Applies to the last remembered selection, not to whatever holds focus now. A remembered day-plan
// selection is formatted only when onDayPlan is true, and a cell only when its tabOrder is
// 1..CellCount.
void DeskPage::applyFormat(const std::function<void(RichNoteEdit *, int, int)> &apply, bool onDayPlan)
{
    RichNoteEdit *target = nullptr;
    if (m_lastSelection.dayPlan) {
        if (onDayPlan)
            target = m_memday;
    } else if (m_lastSelection.tabOrder >= 1 && m_lastSelection.tabOrder <= CellCount) {
        target = m_editors[size_t(m_lastSelection.tabOrder - 1)];
    }
    // Nothing remembered, or a read-only editor because the page is not fully loaded, means no
    // change.
    if (!target || target->isReadOnly())
        return;
    apply(target, m_lastSelection.start, m_lastSelection.length);
    // Saved at once, so a month change right after formatting keeps it.
    RichEdit1Exit();
}

// The day plan takes only the family, while a cell takes both the family and the given point size.
void DeskPage::ccbFontSelect(const QString &family, int pointSize)
{
    if (m_lastSelection.dayPlan) {
        applyFormat([&](RichNoteEdit *e, int s, int l) { e->applyFontFamily(s, l, family); }, true);
        return;
    }
    applyFormat(
        [&](RichNoteEdit *e, int s, int l) {
            e->applyFontFamily(s, l, family);
            e->applyPointSize(s, l, pointSize);
        },
        false);
}

// The day plan takes only the size, while a cell takes both the family and the size, as in
// ccbFontSelect.
void DeskPage::cbbFontSizeSelect(const QString &family, int pointSize)
{
    if (m_lastSelection.dayPlan) {
        applyFormat([&](RichNoteEdit *e, int s, int l) { e->applyPointSize(s, l, pointSize); }, true);
        return;
    }
    applyFormat(
        [&](RichNoteEdit *e, int s, int l) {
            e->applyFontFamily(s, l, family);
            e->applyPointSize(s, l, pointSize);
        },
        false);
}

void DeskPage::img4Click()
{
    // The day plan counts only while it holds focus. A null or read-only editor in the pair is
    // skipped.
    RichNoteEdit *plan = m_memday && m_memday->hasFocus() ? m_memday.data() : nullptr;
    for (RichNoteEdit *editor : {focusedDayEditor(), plan}) {
        if (!editor || editor->isReadOnly())
            continue;
        const QColor colour = qelvio::widgets::dialogs().colour(window(), editor->textColor());
        // An invalid colour means the dialog was cancelled, so that editor is left unchanged.
        if (!colour.isValid())
            continue;
        const QTextCursor cursor = editor->textCursor();
        // Colours the editor's current selection, not the remembered one. The page is saved right
        // after.
        editor->applyColor(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart(), colour);
        RichEdit1Exit();
    }
}

} // namespace qelvio::pages
