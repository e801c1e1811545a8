/*
 * Each keystroke restarts a single-shot timer, and when it fires search() asks the database for at
 * most the model's limit of hits, fills the result model and the summary line, and selects the
 * first row. A local delegate draws each hit as a small grey place line above its HTML snippet.
 * One event filter, installed on both the field and the list, turns Esc, Enter and the arrow and
 * page keys into closing, choosing and moving. m_searched keeps the text the shown results came
 * from, and choose() takes its words from that text.
 */
#include "app/SearchPanel.h"

#include "pages/SearchResultModel.h"
#include "store/SearchText.h"
#include "store/TDM.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qelvio::app {

using namespace qelvio::pages;
using namespace qelvio::store;

namespace {

// Two lines per note found: where it is, small and grey, and its text with the
// matches marked.
class ResultDelegate : public QStyledItemDelegate
{
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The standard item background is drawn first, with its text cleared, so the selection
        // highlight shows without the default text painting under the delegate's own lines.
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);
        // The area is inset 6 px at the sides and 3 px at the top and bottom.
        const QRect area = option.rect.adjusted(6, 3, -6, -3);
        painter->save();
        QFont small = option.font;
        small.setPointSizeF(option.font.pointSizeF() * 0.9);
        painter->setFont(small);
        // Selected rows use the palette's highlighted text colour so the place stays readable on
        // the highlight; other rows use a fixed grey.
        painter->setPen(option.state & QStyle::State_Selected ? option.palette.highlightedText().color()
                                                              : QColor(110, 110, 110));
        const int placeHeight = QFontMetrics(small).height();
        painter->drawText(QRect(area.left(), area.top(), area.width(), placeHeight),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          index.data(SearchResultModel::PlaceRole).toString());
        // The snippet is laid out as rich text wrapped to the area's width. A zero margin keeps
        // its left edge in line with the place line.
        QTextDocument line;
        line.setDefaultFont(option.font);
        line.setDocumentMargin(0);
        line.setTextWidth(area.width());
        const QColor text = option.state & QStyle::State_Selected ? option.palette.highlightedText().color()
                                                                  : option.palette.text().color();
        // The span gives the snippet the row's text colour, which follows the selection, while the
        // snippet's own markup marks the matches.
        line.setHtml(QStringLiteral("<span style=\"color:%1\">%2</span>")
                         .arg(text.name(), index.data(SearchResultModel::SnippetHtmlRole).toString()));
        // The origin moves below the place line plus a 2 px gap. The clip then cuts off any
        // wrapped lines that would spill into the next row.
        painter->translate(area.left(), area.top() + placeHeight + 2);
        painter->setClipRect(QRect(0, 0, area.width(), area.height() - placeHeight - 2));
        line.drawContents(painter);
        painter->restore();
    }

    // The width is fixed at 320 and the height is three lines of the font plus 12. With uniform
    // item sizes set, the list applies this one size to every row.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        const QFontMetrics metrics(option.font);
        // The place line and two lines of text.
        return QSize(SearchPanel::Width - 20, metrics.height() * 3 + 12);
    }
};

} // namespace

SearchPanel::SearchPanel(TDM &database, QWidget *parent) : QFrame(parent), m_database(database)
{
    setObjectName(QStringLiteral("pnlSearch"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setAccessibleName(QStringLiteral("查找记事"));

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("edtSearch"));
    m_field->setAccessibleName(QStringLiteral("查找"));
    m_field->setPlaceholderText(QStringLiteral("查找所有记事（空格分隔多个词）"));
    m_field->setClearButtonEnabled(true);
    // The filter is installed on both the field and the list, so Enter and Esc work from either.
    m_field->installEventFilter(this);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("lblSearchCount"));
    m_summary->setAccessibleName(QStringLiteral("查找结果数"));
    m_summary->setWordWrap(true);

    m_model = new SearchResultModel(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("lstSearch"));
    m_list->setAccessibleName(QStringLiteral("查找结果"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ResultDelegate(m_list));
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->installEventFilter(this);
    // A click opens the hit straight away, not just selecting it.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { choose(index.row()); });

    // Esc closes it from the keyboard; the mouse has this.
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("btnSearchClose"));
    close->setAccessibleName(QStringLiteral("关闭查找"));
    close->setToolTip(QStringLiteral("关闭查找（Esc）"));
    // Words, not a cross: the field's own clear button is a cross already.
    close->setText(QStringLiteral("关闭"));
    // NoFocus keeps the keyboard focus in the field when the button is clicked.
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QToolButton::clicked, this, &SearchPanel::closeRequested);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->setSpacing(2);
    top->addWidget(m_field, 1);
    top->addWidget(close);
    layout->addLayout(top);
    layout->addWidget(m_summary);
    layout->addWidget(m_list, 1);

    // Every textChanged restarts this timer, so the search runs 150 ms after the last keystroke.
    // qOverload<> selects the argument-free start().
    m_pause = new QTimer(this);
    m_pause->setSingleShot(true);
    m_pause->setInterval(TypingPauseMilliseconds);
    connect(m_pause, &QTimer::timeout, this, &SearchPanel::search);
    connect(m_field, &QLineEdit::textChanged, m_pause, qOverload<>(&QTimer::start));
}

void SearchPanel::open()
{
    show();
    raise();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

void SearchPanel::search()
{
    // search() is also called directly from Enter and the arrow keys. Stopping the timer prevents
    // a second run once it fires.
    m_pause->stop();
    m_searched = m_field->text();
    // A query that is empty or only whitespace clears the list and the summary without asking the
    // database.
    if (m_searched.trimmed().isEmpty()) {
        m_model->clear();
        m_summary->clear();
        return;
    }
    SearchResult result;
    try {
        result = m_database.search(m_searched, SearchResultModel::Limit);
    } catch (const StoreError &error) {
        m_model->clear();
        m_summary->setText(QStringLiteral("无法查找：%1").arg(QString::fromUtf8(error.what())));
        return;
    }
    m_model->setResult(std::move(result));
    m_summary->setText(m_model->summary());
    // The first hit is made current so Enter opens it at once.
    if (m_model->rowCount() > 0)
        m_list->setCurrentIndex(m_model->index(0));
}

void SearchPanel::choose(int row)
{
    // Rejects -1, which an invalid current index gives when nothing is selected.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const SearchHit hit = m_model->hit(row);
    // The words are parsed from m_searched, not from the field, so they match the hits actually
    // shown.
    emit noteChosen(hit, searchtext::parseQuery(m_searched).words);
}

void SearchPanel::moveCurrent(int rows)
{
    if (m_model->rowCount() == 0)
        return;
    // Example: at row 2, PageUp gives 2 - 5 = -3, which is clamped to 0. With no current row (-1),
    // Down gives 0.
    const int row = std::clamp(m_list->currentIndex().row() + rows, 0, m_model->rowCount() - 1);
    m_list->setCurrentIndex(m_model->index(row));
}

bool SearchPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are handled here; every other event goes to QFrame.
    if (event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Escape:
        emit closeRequested();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter right after typing searches first, so it never opens a stale result.
        if (m_pause->isActive() || m_searched != m_field->text())
            search();
        // After any refresh the current row is the top hit. An empty list gives -1, which choose()
        // ignores.
        choose(m_list->currentIndex().row());
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
        // In the list itself these keys are not consumed, so QListView moves its selection as
        // usual.
        if (watched != m_field)
            return false;
        // Unlike Enter, only a pending timer forces a search here; an unchanged query keeps its
        // rows.
        if (m_pause->isActive())
            search();
        moveCurrent(key->key() == Qt::Key_Down       ? 1
                    : key->key() == Qt::Key_Up       ? -1
                    : key->key() == Qt::Key_PageDown ? 5
                                                     : -5);
        return true;
    default:
        return QFrame::eventFilter(watched, event);
    }
}

} // namespace qelvio::app
