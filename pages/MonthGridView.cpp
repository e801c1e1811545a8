/*
 * Paints the month grid in one widget from a MonthGrid model: a week-day header, then 42 title
 * strips, cell borders, selection frames and a focus ring. editorRect fixes where each day editor
 * lies; columnEdges and rowEdges are derived from it, so painting, hit testing and the editors
 * share one geometry. The lunar lines and holiday arrangements are cached per first-cell date and
 * arrangement generation. Mouse and arrow keys change the model's selection, then repaint and emit
 * clicked.
 */
#include "pages/MonthGridView.h"

#include "calendar/ChnCal.h"
#include "control/CellPainter.h"
#include "widgets/FocusFrame.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace qelvio::pages {

using namespace qelvio::widgets;

namespace {
const QColor HeaderBackground(166, 202, 240);
const QColor HeaderFrame(128, 128, 128);
const QColor HeaderText(0, 128, 128);
const QColor SelectedTitle(192, 220, 192);
const QColor SelectedFrame(67, 78, 84);
const QColor ExtraDayText(210, 210, 210);
const QColor WeekendText(0, 0, 128);
const QColor CellLines(200, 200, 200);
// The lunar line is quiet beside the day number: grey, festivals and terms a little warmer.
const QColor LunarDayText(150, 150, 150);
const QColor LunarFestivalText(196, 98, 70);
const QColor SolarTermText(70, 140, 118);
// The 休 and 班 badges.
const QColor DayOffBadge(222, 61, 45);
const QColor WorkDayBadge(90, 100, 112);
constexpr int BadgeSize = 15;

// Editor metrics of a grid of the given size: width, base height, remainders.
struct EditorMetrics
{
    int width;
    int height;
    int horizontalRemainder;
    int verticalRemainder;
};

EditorMetrics metricsFor(const QSize &size)
{
    const int w = size.width();
    const int h = size.height();
    // For a 710 by 600 grid: width 700 / 7 - 4 = 96, height 458 / 6 - 4 = 72, horizontal remainder
    // 700 % 7 = 0, vertical remainder 451 % 6 = 1.
    return {(w - 10) / 7 - 4, (h - 142) / 6 - 4, (w - 10) % 7, (h - 149) % 6};
}

QFont titleFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11); // 8 pt at 96 dots per inch
    font.setBold(true);
    return font;
}

QFont lunarFont()
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(11);
    return font;
}

QFont badgeFont()
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

QColor lunarLineColor(qelvio::calendar::LunarLineKind kind)
{
    switch (kind) {
    case qelvio::calendar::LunarLineKind::GregorianFestival:
    case qelvio::calendar::LunarLineKind::LunarFestival:
        return LunarFestivalText;
    case qelvio::calendar::LunarLineKind::SolarTerm:
        return SolarTermText;
    case qelvio::calendar::LunarLineKind::LunarDay:
    case qelvio::calendar::LunarLineKind::MonthStart:
        break;
    }
    return LunarDayText;
}

// A colour faded towards white, for the days of the neighbouring months.
QColor faded(const QColor &color)
{
    // Each channel is moved two thirds of the way to 255: the day-off red (222, 61, 45) becomes
    // (244, 190, 185).
    return QColor((color.red() + 2 * 255) / 3, (color.green() + 2 * 255) / 3, (color.blue() + 2 * 255) / 3);
}
} // namespace

MonthGridView::MonthGridView(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("JvTFMonths1"));
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MonthGridView::setDisplayDate(const QDate &date)
{
    m_grid.setDisplayDate(date);
    update();
}

void MonthGridView::selectCell(int cell, bool replace)
{
    m_grid.selectCell(cell, replace);
    update();
}

void MonthGridView::setFocusedCell(int cell)
{
    if (cell == m_focusedCell)
        return;
    m_focusedCell = cell;
    update();
}

QRect MonthGridView::editorRect(int cell, const QSize &gridSize)
{
    const EditorMetrics m = metricsFor(gridSize);
    const int row = cell / 7;
    const int column = cell % 7;
    // The first remainder columns each get a 6-pixel gap instead of 5, spreading the leftover
    // width. With width 96 and remainder 0, column 2 starts at 5 + 101 + 101 = 207.
    int left = m.horizontalRemainder > 0 ? 6 : 5;
    for (int c = 1; c <= column; ++c)
        left += m.width + (c <= m.horizontalRemainder ? 6 : 5);
    // Each row takes the editor height plus 25 pixels for its title strip and gap; with height 72
    // and vertical remainder 1, row 1 starts at 45 + 97 = 142.
    const int top = (m.verticalRemainder > 0 ? 45 : 44) + row * (m.height + 25);
    // Rows 3 and 4 are 2 pixels shorter and row 5 is 4 pixels shorter. Negative sizes from a very
    // small grid are clamped to 0 below.
    const int height = row <= 2 ? m.height : row <= 4 ? m.height - 2 : m.height - 4;
    return QRect(left, top, std::max(m.width, 0), std::max(height, 0));
}

std::array<int, 8> MonthGridView::columnEdges() const
{
    std::array<int, 8> edges{};
    for (int c = 1; c < 7; ++c)
        edges[c] = editorRect(c, size()).left() - 3;
    edges[7] = width();
    return edges;
}

std::array<int, 7> MonthGridView::rowEdges() const
{
    std::array<int, 7> edges{};
    edges[0] = HeaderHeight;
    for (int r = 1; r < 6; ++r)
        edges[r] = editorRect(r * 7, size()).top() - 24;
    edges[6] = height();
    return edges;
}

QRect MonthGridView::cellRect(int cell) const
{
    const auto columns = columnEdges();
    const auto rows = rowEdges();
    const int row = cell / 7;
    const int column = cell % 7;
    // The corner form is inclusive, so a cell ends one pixel before the next edge and neighbouring
    // cells do not overlap.
    return QRect(QPoint(columns[column], rows[row]), QPoint(columns[column + 1] - 1, rows[row + 1] - 1));
}

QRect MonthGridView::titleStripRect(int cell) const
{
    QRect rect = cellRect(cell);
    rect.setHeight(TitleStripHeight);
    return rect;
}

int MonthGridView::cellAt(const QPoint &point) const
{
    // Points in the header band or outside the widget hit no cell.
    if (point.y() < HeaderHeight || !rect().contains(point))
        return -1;
    const auto columns = columnEdges();
    const auto rows = rowEdges();
    int column = 0;
    // The column and row are capped at 6 and 5, so any point inside the widget and below the
    // header maps to one of the 42 cells.
    while (column < 6 && point.x() >= columns[column + 1])
        ++column;
    int row = 0;
    while (row < 5 && point.y() >= rows[row + 1])
        ++row;
    return row * 7 + column;
}

QString MonthGridView::dayTitle(int cell) const
{
    const QDate date = m_grid.cellDate(cell);
    // Cell 0 gets the month name only when it lies outside the shown month; when the 1st falls in
    // cell 0, it shows just the day number.
    if (!m_grid.isInShownMonth(cell) && (date.day() == 1 || cell == 0)) {
        const QLocale chinese(QLocale::Chinese, QLocale::China);
        return chinese.monthName(date.month(), QLocale::ShortFormat) + u' ' + QString::number(date.day());
    }
    return QString::number(date.day());
}

const std::array<MonthGridView::CellCalendar, MonthGrid::CellCount> &MonthGridView::cellCalendars() const
{
    const QDate from = m_grid.firstCellDate();
    const int generation = qelvio::calendar::arrangementsGeneration();
    // The mutable cache lets paint code call this from const methods. It is rebuilt when the grid
    // starts on another date or the holiday arrangements change.
    if (from == m_cellCalendarsFrom && generation == m_cellCalendarsGeneration)
        return m_cellCalendars;
    qelvio::calendar::TChnCal info;
    for (int cell = 0; cell < MonthGrid::CellCount; ++cell) {
        const QDate date = from.addDays(cell);
        CellCalendar &entry = m_cellCalendars[size_t(cell)];
        // Each entry is reset first, so a day the engine cannot compute keeps an empty lunar line
        // and the LunarDay kind. Its arrangement is still looked up below.
        entry = CellCalendar();
        // The numbers go to the engine as they are, as the calendar control passes them.
        if (date.isValid() && info.ComputeDayInfo(date.year(), date.month(), date.day())) {
            const qelvio::calendar::LunarLine line = info.LunarLineText();
            entry.lunarLine = QString::fromUtf8(line.text.data(), qsizetype(line.text.size()));
            entry.lunarKind = line.kind;
        }
        if (date.isValid())
            entry.arrangement =
                qelvio::calendar::officialArrangement({date.year(), date.month(), date.day()}).kind;
    }
    m_cellCalendarsFrom = from;
    m_cellCalendarsGeneration = generation;
    return m_cellCalendars;
}

void MonthGridView::paintTitleStrip(QPainter &painter, int cell)
{
    const QRect strip = titleStripRect(cell);
    const bool selected = m_grid.isSelected(cell);
    const bool extra = !m_grid.isInShownMonth(cell);
    const CellCalendar &calendar = cellCalendars()[size_t(cell)];
    // Rest days come from the weekday column together with the official arrangement.
    const bool weekend = qelvio::calendar::isRestDay(cell % 7, calendar.arrangement);
    QColor text = Qt::black;
    // A selected strip keeps black text even for extra or weekend days.
    if (selected)
        painter.fillRect(strip, SelectedTitle);
    else if (extra)
        text = ExtraDayText;
    else if (weekend)
        text = WeekendText;

    // The room shrinks from the right as the badge and the anniversary mark take their places; the
    // title and the lunar line use what is left.
    QRect room = strip.adjusted(4, 0, -3, 0);
    if (calendar.arrangement != qelvio::calendar::Arrangement::None) {
        // The 15-pixel badge is centred in the 20-pixel strip: its top is 2 pixels below the
        // strip's top.
        const QRect badge(room.right() + 1 - BadgeSize, strip.top() + (strip.height() - BadgeSize) / 2,
                          BadgeSize, BadgeSize);
        QColor fill =
            calendar.arrangement == qelvio::calendar::Arrangement::DayOff ? DayOffBadge : WorkDayBadge;
        if (extra)
            fill = faded(fill);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(badge), 3, 3);
        painter.setFont(badgeFont());
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter,
                         QString::fromUtf8(qelvio::calendar::arrangementMark(calendar.arrangement)));
        painter.restore();
        room.setRight(badge.left() - 3);
    }

    // The 9-pixel anniversary mark sits 5 pixels below the strip's top, just left of the badge
    // when there is one.
    if (m_anniversaries.count(m_grid.cellDate(cell))) {
        constexpr int side = 9;
        const QRect mark(room.right() + 1 - side, strip.top() + (strip.height() - side) / 2, side, side);
        qelvio::control::drawAnniversaryMark(painter, QRectF(mark),
                                             extra ? faded(qelvio::control::AnniversaryMarkColor)
                                                   : qelvio::control::AnniversaryMarkColor);
        room.setRight(mark.left() - 3);
    }

    painter.setFont(titleFont());
    painter.setPen(text);
    const QString title = dayTitle(cell);
    painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter, title);
    if (calendar.lunarLine.isEmpty())
        return;
    // The lunar line starts 6 pixels after the drawn title, measured in the title font before the
    // font is switched.
    room.setLeft(room.left() + painter.fontMetrics().horizontalAdvance(title) + 6);
    painter.setFont(lunarFont());
    const QColor lunar = lunarLineColor(calendar.lunarKind);
    painter.setPen(extra ? faded(lunar) : lunar);
    // A line that does not fit the column is left out rather than cut.
    if (painter.fontMetrics().horizontalAdvance(calendar.lunarLine) <= room.width())
        painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter, calendar.lunarLine);
}

void MonthGridView::setAnniversaries(const std::map<QDate, QStringList> &titles)
{
    m_anniversaries = titles;
    update();
}

bool MonthGridView::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QFrame::event(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const int cell = cellAt(help->pos());
    // The cell under the pointer shows its anniversary titles, one per line; anywhere else the
    // tooltip is hidden.
    const auto found = cell < 0 ? m_anniversaries.end() : m_anniversaries.find(m_grid.cellDate(cell));
    if (found == m_anniversaries.end())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), found->second.join(QLatin1Char('\n')), this);
    // Tooltip events count as handled here and never reach QFrame::event.
    return true;
}

void MonthGridView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);

    // Week-day header: a raised strip with the Chinese narrow day names from Sunday.
    const QRect header(0, 0, width(), HeaderHeight);
    painter.fillRect(header, HeaderBackground);
    const auto columns = columnEdges();
    const auto rows = rowEdges();
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    painter.setFont(titleFont());
    for (int c = 0; c < 7; ++c) {
        // Each header box draws white top and left edges and grey bottom and right edges, which
        // gives the raised look.
        const QRect box(QPoint(columns[c], 0), QPoint(columns[c + 1] - 1, HeaderHeight - 1));
        painter.setPen(Qt::white);
        painter.drawLine(box.topLeft(), box.topRight());
        painter.drawLine(box.topLeft(), box.bottomLeft());
        painter.setPen(HeaderFrame);
        painter.drawLine(box.bottomLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomRight());
        painter.setPen(HeaderText);
        // Qt numbers days from Monday (1) to Sunday (7), while column 0 is Sunday.
        painter.drawText(box, Qt::AlignCenter, chinese.dayName(c == 0 ? 7 : c, QLocale::NarrowFormat));
    }

    // The strips are painted before the borders, so the border lines are drawn over the strip
    // fills.
    for (int cell = 0; cell < MonthGrid::CellCount; ++cell)
        paintTitleStrip(painter, cell);

    // Cell borders shared by neighbours, so there is no gap between cells.
    painter.setPen(CellLines);
    for (int c = 1; c < 7; ++c)
        painter.drawLine(columns[c] - 1, HeaderHeight, columns[c] - 1, height() - 1);
    for (int r = 1; r < 6; ++r)
        painter.drawLine(0, rows[r] - 1, width() - 1, rows[r] - 1);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    painter.setPen(SelectedFrame);
    for (int cell : m_grid.selectedCells())
        painter.drawRect(cellRect(cell).adjusted(-1, -1, -1, -1));

    // A ring in the gap around the focused note: the editor covers the inside.
    if (m_focusedCell >= 0 && m_focusedCell < MonthGrid::CellCount) {
        const int w = FocusFrameWidth;
        // The editorRect is grown by the frame width on each side, so the ring lies in the gap
        // around the editor.
        paintFocusFrame(painter, editorRect(m_focusedCell, size()).adjusted(-w, -w, w, w));
    }
}

void MonthGridView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    // The flag is set for every button before the button check, so releasing a right click still
    // emits clicked.
    m_pressed = true;
    if (event->button() != Qt::LeftButton)
        return;
    const int cell = cellAt(event->position().toPoint());
    if (cell < 0)
        return;
    // Ctrl takes precedence over Shift. A plain click on cell 0 leaves the selection as it is.
    if (event->modifiers() & Qt::ControlModifier)
        m_grid.toggleCell(cell);
    else if (event->modifiers() & Qt::ShiftModifier)
        m_grid.selectBlockTo(cell);
    else if (MonthGrid::canSelect(cell))
        m_grid.selectCell(cell, true);
    update();
}

void MonthGridView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    // The signal is emitted only when the release follows a press on this widget and lands inside
    // it.
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

void MonthGridView::keyPressEvent(QKeyEvent *event)
{
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        step = -1;
        break;
    case Qt::Key_Right:
        step = 1;
        break;
    case Qt::Key_Up:
        step = -7;
        break;
    case Qt::Key_Down:
        step = 7;
        break;
    default:
        QFrame::keyPressEvent(event);
        return;
    }
    // Keys move from the highest selected cell, or from cell 0 when nothing is selected. Up from
    // cell 3 gives -4 and is ignored; Right from cell 0 gives 1.
    const int target = m_grid.currentCell() + step;
    if (!MonthGrid::canSelect(target))
        return;
    m_grid.selectCell(target, true);
    update();
    emit clicked();
}

} // namespace qelvio::pages
