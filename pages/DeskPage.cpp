#include "DeskPage.h"

#include "ColourChooser.h"
#include "MonthGridView.h"
#include "RichNoteEdit.h"
#include "TDM.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTextBlock>

namespace {
const QColor SundayBackground(235, 235, 235);

QFont noteFont()
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9); // 12 pixels at 96 dots per inch
    return font;
}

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

DeskPage::DeskPage(TDM &database, std::function<QDate()> navigatorDate, QWidget *parent)
    : NotePage(parent), m_database(database), m_navigatorDate(std::move(navigatorDate)),
      m_guard(this, QStringLiteral("桌面月历"))
{
    setObjectName(QStringLiteral("tsTaiLi"));
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("pnlTaiLi"));
    m_grid = new MonthGridView(m_panel);
    connect(m_grid, &MonthGridView::clicked, this, &DeskPage::LoadDayPlan);

    for (int cell = 0; cell < CellCount; ++cell) {
        auto *editor = new RichNoteEdit(m_panel);
        editor->setObjectName(QStringLiteral("RichEdit%1").arg(cell + 1));
        editor->document()->setDefaultFont(noteFont());
        editor->setMaxLength(DayEditorMaxLength);
        editor->setTabChangesFocus(true);
        styleEditor(editor, cell % 7 == 0 ? SundayBackground : QColor(Qt::white));
        editor->hide();
        editor->installEventFilter(this);
        editor->viewport()->installEventFilter(this);
        connect(editor, &QTextEdit::textChanged, this, &DeskPage::RichEdit1Exit);
        m_editors[size_t(cell)] = editor;
    }
    // Tab order follows the editor binding: RichEdit1, RichEdit2, ...
    for (int cell = 1; cell < CellCount; ++cell)
        QWidget::setTabOrder(m_editors[size_t(cell - 1)], m_editors[size_t(cell)]);

    m_memday = new RichNoteEdit(this);
    m_memday->setObjectName(QStringLiteral("memday"));
    m_memday->document()->setDefaultFont(noteFont());
    m_memday->setFrameStyle(QFrame::NoFrame);
    m_memday->installEventFilter(this);
    m_memday->viewport()->installEventFilter(this);
    connect(m_memday, &QTextEdit::textChanged, this, &DeskPage::RichEdit1Exit);
}

DeskPage::~DeskPage()
{
    // The day plan lives in the main window's side panel; it must not outlive the
    // page that saves it.
    if (m_memday && m_memday->parent() != this)
        delete m_memday;
}

void DeskPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutTaiLiPage();
}

void DeskPage::LayoutTaiLiPage()
{
    m_panel->setGeometry(rect());
    m_grid->setGeometry(m_panel->rect());
    const QPoint origin = m_grid->pos();
    for (int cell = 0; cell < CellCount; ++cell) {
        m_editors[size_t(cell)]->setGeometry(MonthGridView::editorRect(cell, m_grid->size()).translated(origin));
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

void DeskPage::setEditable(bool editable)
{
    for (RichNoteEdit *editor : m_editors)
        editor->setReadOnly(!editable);
    m_memday->setReadOnly(!editable);
}

void DeskPage::emptyAll()
{
    for (RichNoteEdit *editor : m_editors)
        editor->loadRtf({});
    m_memday->loadRtf({});
}

QWidget *DeskPage::firstField() const { return m_editors[0]; }

bool DeskPage::settlePendingSave()
{
    return m_guard.settle([this] {
        std::array<QByteArray, CellCount> cells;
        for (int cell = 0; cell < CellCount; ++cell)
            cells[size_t(cell)] = m_editors[size_t(cell)]->toRtf();
        m_database.saveDeskPage(m_loadedMonthKey, cells, m_loadedDayKey, m_memday->toRtf());
    });
}

bool DeskPage::showMonth(const QDate &date)
{
    if (!settlePendingSave())
        return false;
    m_grid->setDisplayDate(date);
    return LoadTaiLiNotes();
}

bool DeskPage::LoadTaiLiNotes()
{
    if (!settlePendingSave())
        return false;
    const QDate month = m_navigatorDate();
    const QString monthKey = TDM::monthKey(month.year(), month.month());
    const QString dayKey = currentDayKey();
    const bool loaded = m_guard.load([&] {
        const auto cells = m_database.loadMonthCells(monthKey);
        const QByteArray plan = m_database.loadDayPlan(dayKey);
        for (int cell = 0; cell < CellCount; ++cell)
            m_editors[size_t(cell)]->loadRtf(cells[size_t(cell)]);
        m_memday->loadRtf(plan);
    });
    if (!loaded) {
        m_loadedMonthKey.clear();
        m_loadedDayKey.clear();
        emptyAll();
        setEditable(false);
        return false;
    }
    m_loadedMonthKey = monthKey;
    m_loadedDayKey = dayKey;
    setEditable(true);
    return true;
}

void DeskPage::SaveTaiLiNotes()
{
    if (m_loadedMonthKey.isEmpty() || m_loadedDayKey.isEmpty())
        return;
    m_guard.save([this] {
        std::array<QByteArray, CellCount> cells;
        for (int cell = 0; cell < CellCount; ++cell)
            cells[size_t(cell)] = m_editors[size_t(cell)]->toRtf();
        m_database.saveDeskPage(m_loadedMonthKey, cells, m_loadedDayKey, m_memday->toRtf());
    });
}

void DeskPage::RichEdit1Exit()
{
    if (m_guard.ready())
        SaveTaiLiNotes();
}

void DeskPage::LoadDayPlan()
{
    if (!settlePendingSave())
        return;
    const bool wasReady = m_guard.ready();
    m_guard.setReady(false);
    const QString dayKey = currentDayKey();
    const bool loaded = m_guard.load([&] { m_memday->loadRtf(m_database.loadDayPlan(dayKey)); });
    if (loaded && !m_loadedMonthKey.isEmpty()) {
        m_loadedDayKey = dayKey;
        setEditable(true);
    } else if (!loaded) {
        m_loadedDayKey.clear();
        m_memday->loadRtf({});
        setEditable(false);
    }
    if (m_memday->document()->isEmpty())
        m_memday->setTextColor(Qt::black);
    m_guard.setReady(wasReady);
}

RichNoteEdit *DeskPage::focusedDayEditor() const
{
    for (RichNoteEdit *editor : m_editors) {
        if (editor->hasFocus())
            return editor;
    }
    return nullptr;
}

void DeskPage::SelectDayByEditor(RichNoteEdit *clicked)
{
    const bool wasReady = m_guard.ready();
    m_guard.setReady(false);
    // The editor the mouse went up in is the one the user means, even while the
    // window has not been activated yet and so holds no focus.
    RichNoteEdit *editor = clicked ? clicked : focusedDayEditor();
    if (editor) {
        const int cell = int(std::find(m_editors.begin(), m_editors.end(), editor) - m_editors.begin());
        m_grid->selectCell(cell, true);
        LoadDayPlan();
    }
    m_guard.setReady(wasReady);
}

void DeskPage::selectTodayAndLoadPlan()
{
    m_grid->grid().selectDate(QDate::currentDate(), true);
    m_grid->update();
    const bool wasReady = m_guard.ready();
    m_guard.setReady(false);
    LoadDayPlan();
    m_guard.setReady(wasReady);
}

void DeskPage::rememberSelection(RichNoteEdit *editor, bool dayPlan)
{
    const QTextCursor cursor = editor->textCursor();
    m_lastSelection.start = cursor.selectionStart();
    m_lastSelection.length = cursor.selectionEnd() - cursor.selectionStart();
    m_lastSelection.dayPlan = dayPlan;
    m_lastSelection.tabOrder = dayPlan ? 0 : int(std::find(m_editors.begin(), m_editors.end(), editor) - m_editors.begin()) + 1;
}

bool DeskPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        // Leaving an editor saves the page, as every change does.
        if (watched == m_memday || std::find(m_editors.begin(), m_editors.end(), watched) != m_editors.end())
            RichEdit1Exit();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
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
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DeskPage::applyFormat(const std::function<void(RichNoteEdit *, int, int)> &apply, bool onDayPlan)
{
    RichNoteEdit *target = nullptr;
    if (m_lastSelection.dayPlan) {
        if (onDayPlan)
            target = m_memday;
    } else if (m_lastSelection.tabOrder >= 1 && m_lastSelection.tabOrder <= CellCount) {
        target = m_editors[size_t(m_lastSelection.tabOrder - 1)];
    }
    if (!target || target->isReadOnly())
        return;
    apply(target, m_lastSelection.start, m_lastSelection.length);
    // Saved at once, so a month change right after formatting keeps it.
    RichEdit1Exit();
}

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
    for (RichNoteEdit *editor : {focusedDayEditor(), m_memday->hasFocus() ? m_memday : nullptr}) {
        if (!editor || editor->isReadOnly())
            continue;
        const QColor colour = chooseColour(window(), editor->textColor());
        if (!colour.isValid())
            continue;
        const QTextCursor cursor = editor->textCursor();
        editor->applyColor(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart(), colour);
        RichEdit1Exit();
    }
}
