#include "pages/MemoPanel.h"

#include "notes/MemoDocument.h"
#include "pages/DocumentReports.h"
#include "pages/LineNoteEdit.h"
#include "pages/RuledSheet.h"
#include "store/TDM.h"
#include "widgets/FocusFrame.h"

#include <QEvent>
#include <QLabel>

namespace qelvio::pages {

using namespace qelvio::notes;
using namespace qelvio::store;
using namespace qelvio::widgets;

namespace {
// The entries' fixed places in the panel: tops, size, and the distance of their right
// edge from the panel's right edge (they are anchored to the top and right).
constexpr std::array<int, MemoPanel::EntryCount> EntryTops = {34,  62,  88,  114, 140, 166,
                                                              192, 218, 244, 270, 296};
constexpr int EntryWidth = 177;
constexpr int EntryHeight = 17;
constexpr int EntryRightMargin = 9;
// The ruling: one row of 25 pixels under each entry, its first line under the first.
constexpr int RulingTop = 28;
constexpr int RulingRows = MemoPanel::EntryCount;
constexpr int RulingRowHeight = 25;
} // namespace

MemoPanel::MemoPanel(TDM &database, QWidget *parent)
    : QWidget(parent), m_document(new MemoDocument(database, this))
{
    setObjectName(QStringLiteral("Panel2"));
    reportDocumentProblems(*m_document, this, QStringLiteral("备忘录"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    setPalette(white);

    m_ruling = new RuledSheet(this);
    m_ruling->setObjectName(QStringLiteral("drwgrd16"));
    m_ruling->setRuling(RulingRows, 1, 0, RulingRowHeight);

    m_title = new QLabel(QStringLiteral("备忘录"), this);
    m_title->setObjectName(QStringLiteral("lbl1"));
    QFont titleFont(QStringLiteral("宋体"));
    titleFont.setPixelSize(13);
    m_title->setFont(titleFont);
    QPalette grey = m_title->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    m_title->setPalette(grey);
    m_title->adjustSize();
    m_title->move(8, 8);

    QFont entryFont(QStringLiteral("宋体"));
    entryFont.setPixelSize(12);
    for (int number = 1; number <= EntryCount; ++number) {
        auto *entry = new LineNoteEdit(this);
        entry->setObjectName(QStringLiteral("edt%1").arg(number));
        entry->setAccessibleName(QStringLiteral("备忘录 第%1条").arg(number));
        entry->setFrame(false);
        showFocusFrame(entry);
        entry->setFont(entryFont);
        entry->setPalette(white);
        entry->installEventFilter(this);
        // Only what the user edits: a load fills the entries with setText, which is
        // no edit, while keys reach an entry even when the window is not active.
        connect(entry, &QLineEdit::textEdited, this, [this, number] { edt1Change(number); });
        m_entries[size_t(number - 1)] = entry;
    }
    for (int number = 1; number < EntryCount; ++number)
        QWidget::setTabOrder(m_entries[size_t(number - 1)], m_entries[size_t(number)]);
    for (LineNoteEdit *entry : m_entries)
        entry->setReadOnly(true);
    layoutEntries();
}

MemoPanel::~MemoPanel()
{
    // The fields outlive this part of the page while the widget base deletes them;
    // their last focus and change notifications must not reach a page that is gone.
    for (LineNoteEdit *entry : m_entries) {
        entry->disconnect(this);
        entry->removeEventFilter(this);
    }
}

void MemoPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutEntries();
}

void MemoPanel::layoutEntries()
{
    m_ruling->setGeometry(0, RulingTop, width(), qMax(0, height() - RulingTop));
    const int left = width() - EntryWidth - EntryRightMargin;
    for (int index = 0; index < EntryCount; ++index)
        m_entries[size_t(index)]->setGeometry(left, EntryTops[size_t(index)], EntryWidth, EntryHeight);
}

bool MemoPanel::LoadMemo()
{
    m_ready = false;
    const bool loaded = m_document->loadMemo();
    for (int index = 0; index < EntryCount; ++index) {
        LineNoteEdit *entry = m_entries[size_t(index)];
        entry->setText(m_document->line(index));
        entry->setCursorPosition(0);
        entry->setReadOnly(!loaded);
    }
    m_ready = loaded;
    return loaded;
}

void MemoPanel::SaveMemoEntry(int number)
{
    m_document->setLine(number - 1, m_entries[size_t(number - 1)]->text());
    m_document->save();
}

bool MemoPanel::settlePendingSave()
{
    return m_document->settle();
}

bool MemoPanel::unsaved() const
{
    return m_document->hasFailedSave();
}

void MemoPanel::edtEnter(int number)
{
    m_memoFieldIndex = number;
}

void MemoPanel::edt1Change(int number)
{
    if (m_ready)
        SaveMemoEntry(number);
}

void MemoPanel::edt1Exit(int number)
{
    if (!m_ready)
        return;
    SaveMemoEntry(number);
    // Unlike the silent saves while typing, leaving an entry that could not be stored
    // tells the user (once per run of failures).
    if (unsaved())
        settlePendingSave();
}

bool MemoPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        for (int index = 0; index < EntryCount; ++index) {
            if (watched != m_entries[size_t(index)])
                continue;
            if (event->type() == QEvent::FocusIn)
                edtEnter(index + 1);
            else
                edt1Exit(index + 1);
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qelvio::pages
