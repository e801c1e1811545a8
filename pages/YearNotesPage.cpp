/*
 * Builds the year page as a white panel that holds twelve rich-text fields, their month labels,
 * three title strips and black column lines, and places them all in LayoutYearPage on every
 * resize. The notes live in a YearNotesDocument. LoadYearNotes settles any pending save, loads the
 * navigator's year and fills the fields, and each field change is then copied into the document
 * and saved while the page's switch is on. An event filter on the fields and their viewports saves
 * on focus loss and records the selection of each mouse release, and the font boxes later format
 * that selection.
 */
#include "pages/YearNotesPage.h"

#include "notes/YearNotesDocument.h"
#include "pages/DocumentReports.h"
#include "pages/richtext/RichNoteEdit.h"
#include "store/TDM.h"

#include "widgets/Dialogs.h"
#include "widgets/FocusFrame.h"
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>

namespace qelvio::pages {

using namespace qelvio::notes;
using namespace qelvio::richtext;
using namespace qelvio::store;
using namespace qelvio::widgets;

using qelvio::richtext::RichNoteEdit;

namespace {

const char *const MonthCaptions[YearNotesPage::MonthCount] = {"一月份", "二月份", "三月份",   "四月份",
                                                              "五月份", "六月份", "七月份",   "八月份",
                                                              "九月份", "十月份", "十一月份", "十二月份"};

constexpr int StripHeight = 25;
constexpr int ColumnCount = 4;

// A title strip above a row of months (imgtitle_year1..3): a light-grey band between
// two black lines, each with a white edge outside it.
class TitleStrip : public QWidget
{
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const int w = width();
        // With a height of 25, rows 0 and 24 stay white, rows 1 and 23 are black, and rows 2 to 22
        // are grey.
        painter.fillRect(0, 0, w, height(), Qt::white);
        painter.fillRect(0, 1, w, 1, Qt::black);
        painter.fillRect(0, 2, w, height() - 4, QColor(234, 234, 234));
        painter.fillRect(0, height() - 2, w, 1, Qt::black);
    }
};

// A plain widget painted black through its palette, used for the column lines and the bottom line.
QWidget *blackLine(QWidget *parent, const QString &name)
{
    auto *line = new QWidget(parent);
    line->setObjectName(name);
    line->setAutoFillBackground(true);
    QPalette colours = line->palette();
    colours.setColor(QPalette::Window, Qt::black);
    line->setPalette(colours);
    return line;
}

QFont noteFont()
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9); // 12 pixels at 96 dots per inch
    return font;
}

} // namespace

YearNotesPage::YearNotesPage(TDM &database, QWidget *parent)
    : NotePage(parent), m_document(new YearNotesDocument(database, this))
{
    setObjectName(QStringLiteral("tsYearjishi"));
    reportDocumentProblems(*m_document, this, QStringLiteral("年度记事"));
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("pnl_year"));
    m_panel->setAutoFillBackground(true);
    QPalette white = m_panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    m_panel->setPalette(white);

    for (int strip = 0; strip < 3; ++strip) {
        m_strips[size_t(strip)] = new TitleStrip(m_panel);
        m_strips[size_t(strip)]->setObjectName(QStringLiteral("imgtitle_year%1").arg(strip + 1));
    }
    for (int line = 0; line <= ColumnCount; ++line)
        m_columnLines[size_t(line)] = blackLine(m_panel, QStringLiteral("pnl_yearLine%1").arg(line));
    m_bottomLine = blackLine(m_panel, QStringLiteral("pnl_buttonline"));

    QFont labelFont(QStringLiteral("宋体"));
    labelFont.setPixelSize(12);
    for (int month = 1; month <= MonthCount; ++month) {
        auto *field = new RichNoteEdit(m_panel);
        field->setObjectName(QStringLiteral("redt%1").arg(month));
        field->setAccessibleName(QStringLiteral("年度记事 ") + QString::fromUtf8(MonthCaptions[month - 1]));
        showFocusFrame(field);
        field->document()->setDefaultFont(noteFont());
        field->setFrameStyle(QFrame::NoFrame);
        field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Uses the panel's white palette, so the Base behind the text is white too.
        field->setPalette(white);
        field->setTabChangesFocus(true);
        limitLongNote(field);
        // The filter on the field sees its focus loss, and the one on the viewport sees mouse
        // releases, which reach the viewport rather than the editor.
        field->installEventFilter(this);
        field->viewport()->installEventFilter(this);
        // The document's own notification, which comes after the note has taken the
        // change in everything a save reads.
        connect(field->document(), &QTextDocument::contentsChanged, this,
                [this, index = month - 1] { monthChanged(index); });
        m_fields[size_t(month - 1)] = field;

        auto *label = new QLabel(QString::fromUtf8(MonthCaptions[month - 1]), m_panel);
        label->setObjectName(QStringLiteral("lblMonth%1").arg(month));
        label->setFont(labelFont);
        label->adjustSize();
        m_labels[size_t(month - 1)] = label;
    }
    // Chains Tab from January through December, so with setTabChangesFocus a Tab in a field moves
    // to the next month.
    for (int month = 1; month < MonthCount; ++month)
        QWidget::setTabOrder(m_fields[size_t(month - 1)], m_fields[size_t(month)]);
    // Nothing is editable until a load has given the fields a year.
    setEditable(false);
}

YearNotesPage::~YearNotesPage()
{
    // The fields outlive this part of the page while the widget base deletes them;
    // their last focus and change notifications must not reach a page that is gone.
    for (RichNoteEdit *field : m_fields) {
        field->document()->disconnect(this);
        field->removeEventFilter(this);
        field->viewport()->removeEventFilter(this);
    }
}

void YearNotesPage::resizeEvent(QResizeEvent *event)
{
    NotePage::resizeEvent(event);
    LayoutYearPage();
}

void YearNotesPage::LayoutYearPage()
{
    m_panel->setGeometry(rect());
    const int w = m_panel->width();
    const int h = m_panel->height();
    // With a panel of 805 by 375, columns are (805-5)/4 = 200 wide and rows step (375-75)/3 = 100,
    // so the strips start at 0, 125 and 250 and lie 125 apart.
    const int columnWidth = (w - 5) / ColumnCount;
    const int rowStep = (h - 75) / 3;
    const std::array<int, 3> stripTops = {0, rowStep + 25, rowStep * 2 + 50};
    const int stripDistance = stripTops[1] - stripTops[0];

    for (int strip = 0; strip < 3; ++strip)
        m_strips[size_t(strip)]->setGeometry(0, stripTops[size_t(strip)], w, StripHeight);
    std::array<int, ColumnCount + 1> lineLefts{};
    for (int line = 0; line <= ColumnCount; ++line) {
        // The first line is at 0 and the last at the right edge; the others follow each column and
        // its line, at 201, 402 and 603, and the last is at 804.
        lineLefts[size_t(line)] = line == 0 ? 0 : line == ColumnCount ? w - 1 : columnWidth * line + line;
        m_columnLines[size_t(line)]->setGeometry(lineLefts[size_t(line)], 0, 1, h);
    }
    m_bottomLine->setGeometry(0, h - 3, w, 3);

    for (int index = 0; index < MonthCount; ++index) {
        const int row = index / ColumnCount;
        const int column = index % ColumnCount;
        const int top = stripTops[size_t(row)];
        // In the example this gives 99 pixels for the first two rows and 97 for the last; qMax
        // keeps a tiny page from getting a negative height.
        const int fieldHeight = stripDistance - (row < 2 ? 26 : 28);
        m_fields[size_t(index)]->setGeometry(lineLefts[size_t(column)] + 1, top + 26, columnWidth,
                                             qMax(0, fieldHeight));
        // Centres a 36-pixel label over its column; longer captions grow to the right.
        const int labelLeft = ((w - 144) / 8) * (2 * column + 1) + 36 * column;
        // In the example, (805-144)/8 is 82, so column 0's label is at 82 and column 1's at 282;
        // each label sits 6 pixels into its strip.
        m_labels[size_t(index)]->move(labelLeft, top + (StripHeight - 12) / 2);
    }
    // The strips lie under the column lines, the labels over both.
    for (QWidget *line : m_columnLines)
        line->raise();
    m_bottomLine->raise();
    for (QLabel *label : m_labels)
        label->raise();
}

void YearNotesPage::setEditable(bool editable)
{
    for (RichNoteEdit *field : m_fields)
        field->setReadOnly(!editable);
}

QWidget *YearNotesPage::firstField() const
{
    return m_fields[0];
}

RichNoteEdit *YearNotesPage::focusedField() const
{
    for (RichNoteEdit *field : m_fields) {
        if (field->hasFocus())
            return field;
    }
    return nullptr;
}

int YearNotesPage::loadedYear() const
{
    return m_document->year();
}

bool YearNotesPage::settlePendingSave()
{
    return m_document->settle();
}

bool YearNotesPage::LoadYearNotes()
{
    // A pending save that still fails leaves the fields untouched, so the unsaved notes are not
    // overwritten by the load.
    if (!settlePendingSave())
        return false;
    // The switch goes off and m_filling goes on before filling, so the change notifications from
    // loadRtf neither copy back nor save.
    m_ready = false;
    const bool loaded = m_document->loadYear(date().year());
    m_filling = true;
    for (int index = 0; index < MonthCount; ++index)
        m_fields[size_t(index)]->loadRtf(m_document->note(index));
    m_filling = false;
    setEditable(loaded);
    // The switch comes back only after a successful load; after a failure it stays off until a
    // later load succeeds.
    m_ready = loaded;
    return loaded;
}

void YearNotesPage::SaveYearNotes()
{
    // The document never writes under a year it has not loaded.
    m_document->save();
}

void YearNotesPage::monthChanged(int index)
{
    RichNoteEdit *field = m_fields[size_t(index)];
    if (m_filling || field->isLoading())
        return;
    // The note is kept in the document even while the switch is off, so a later save writes it.
    m_document->setNote(index, field->toRtf());
    if (m_ready)
        SaveYearNotes();
}

void YearNotesPage::RichEdit()
{
    if (m_ready)
        SaveYearNotes();
}

void YearNotesPage::redt1MouseUp(RichNoteEdit *field)
{
    // A field not in m_fields gives index 12 and tab order 18, which fieldOfLastSelection rejects.
    const int index = int(std::find(m_fields.begin(), m_fields.end(), field) - m_fields.begin());
    m_lastSelection.start = field->selectionStart();
    m_lastSelection.length = field->selectionLength();
    m_lastSelection.tabOrder = FirstTabOrder + index;
}

RichNoteEdit *YearNotesPage::fieldOfLastSelection() const
{
    const int index = m_lastSelection.tabOrder - FirstTabOrder;
    // 0 means nothing was recorded. A read-only field, as after a failed load, also returns
    // nullptr, so formatting never touches a locked page.
    if (m_lastSelection.tabOrder == 0 || index < 0 || index >= MonthCount)
        return nullptr;
    RichNoteEdit *field = m_fields[size_t(index)];
    return field->isReadOnly() ? nullptr : field;
}

void YearNotesPage::ccbFontSelect(const QString &family)
{
    RichNoteEdit *field = fieldOfLastSelection();
    // An empty family, or below a size of zero or less, changes nothing.
    if (!field || family.isEmpty())
        return;
    field->applyFontFamily(m_lastSelection.start, m_lastSelection.length, family);
    // Saved at once, so a year change right after formatting keeps it.
    RichEdit();
}

void YearNotesPage::cbbFontSizeSelect(int pointSize)
{
    RichNoteEdit *field = fieldOfLastSelection();
    if (!field || pointSize <= 0)
        return;
    field->applyPointSize(m_lastSelection.start, m_lastSelection.length, pointSize);
    RichEdit();
}

void YearNotesPage::img4Click()
{
    // Unlike the font boxes, colour goes to the focused field's current selection, not to the
    // remembered one.
    RichNoteEdit *field = focusedField();
    if (!field || field->isReadOnly())
        return;
    const QColor colour = qelvio::widgets::dialogs().colour(window(), field->textColor());
    // An invalid colour from the dialog leaves the text unchanged.
    if (!colour.isValid())
        return;
    field->applyColor(field->selectionStart(), field->selectionLength(), colour);
    RichEdit();
}

bool YearNotesPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        // A field losing focus saves at once while the switch is on, so leaving a month writes
        // what was typed.
        if (std::find(m_fields.begin(), m_fields.end(), watched) != m_fields.end())
            RichEdit();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        for (RichNoteEdit *field : m_fields) {
            if (watched != field->viewport())
                continue;
            // The editor sets its caret and selection first; the record takes them after.
            field->viewport()->removeEventFilter(this);
            QApplication::sendEvent(field->viewport(), event);
            field->viewport()->installEventFilter(this);
            if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton)
                redt1MouseUp(field);
            return true;
        }
    }
    return NotePage::eventFilter(watched, event);
}

} // namespace qelvio::pages
