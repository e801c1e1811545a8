/*
 * Paints the grid widget's cells and routes its input to the host. Each paint first copies the
 * control's background, shifted by the widget's own position, and then draws every cell that the
 * dirty rectangle touches, adding a plan mark on day cells. Mouse, key and tool-tip events are
 * mapped to cells through the GridLayout and handed to the host. The current cell changes only
 * through selectCell, after the host agrees. Host callbacks may destroy this widget, so code that
 * calls the host checks a QPointer before it touches members again.
 */
#include "control/CalendarGridView.h"

#include "control/CalendarAccessible.h"
#include "control/CalendarMonth.h"
#include "control/CellPainter.h"

#include "control/CalendarMonth.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>

namespace qelvio::control {

CalendarGridView::CalendarGridView(CalendarGridHost &host, QWidget *parent) : QWidget(parent), m_host(host)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Screen readers find the grid as a table of days (CalendarAccessible).
    static const bool accessible = [] {
        QAccessible::installFactory(calendarGridAccessible);
        return true;
    }();
    // The static initialiser runs once per process, so the factory is installed when the first
    // grid is built and never again; the variable exists only to trigger that.
    Q_UNUSED(accessible);
}

void CalendarGridView::setGridLayout(const GridLayout &layout)
{
    m_layout = layout;
    update();
}

bool CalendarGridView::selectCell(int column, int row)
{
    // Out-of-range cells are refused before the host is asked.
    if (column < 0 || column >= GridLayout::ColumnCount || row < 0 || row >= GridLayout::RowCount)
        return false;
    QPointer<CalendarGridView> alive(this);
    // The host may act on the new cell and can delete this widget meanwhile; the QPointer turns
    // that into a false return instead of a use of freed members.
    if (!m_host.gridSelectCell(column, row) || !alive)
        return false;
    // Selecting the current cell again still returns true but repaints nothing; otherwise both the
    // old and the new cell are repainted so the highlight moves.
    if (column != m_column || row != m_row) {
        updateCell(m_column, m_row);
        m_column = column;
        m_row = row;
        updateCell(m_column, m_row);
        // A screen reader follows the selected day.
        if (QAccessible::isActive() && row >= 1 && column >= 1 && column <= 7) {
            QAccessibleEvent focus(this, QAccessible::Focus);
            // Day cells are rows 1..6 and columns 1..7, so row 2, column 3 is child (2-1)*7+3-1 =
            // 9; header row 0 and columns 0 and 8 are never reported.
            focus.setChild((row - 1) * 7 + column - 1);
            QAccessible::updateAccessibility(&focus);
        }
    }
    return true;
}

bool CalendarGridView::selectionShown() const
{
    // A hidden selection is still drawn while the grid has focus.
    return !m_host.gridHideSelection() || hasFocus();
}

void CalendarGridView::updateCell(int column, int row)
{
    update(m_layout.cellRect(column, row));
}

bool CalendarGridView::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    // A day with anniversaries names them.
    const auto *help = static_cast<QHelpEvent *>(event);
    int column = 0;
    int row = 0;
    QString text;
    if (m_layout.cellAt(help->pos(), column, row) && row >= 1 && column >= 1 && column <= 7) {
        const TcnDateInf &cell = month().cell(CalendarMonth::cellIndex(row, column));
        // Blank cells before and after the month have no day, so they show no tip.
        if (cell.valid && cell.day > 0)
            text = cell.anniversaryTitles;
    }
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, this);
    // Every tool-tip event is consumed here, so QWidget's own tool tip never appears.
    return true;
}

void CalendarGridView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // The grid has no background of its own: the control's shows through.
    painter.drawImage(QPoint(-x(), -y()), m_host.gridBackground());
    painter.setRenderHint(QPainter::TextAntialiasing);
    const CalendarMonth &month = m_host.gridMonth();
    const CellPaintStyle &style = m_host.gridStyle();
    const CellPaintEvents events = m_host.gridEvents();
    const bool showSelection = selectionShown();
    // Only cells meeting the dirty rectangle are painted; empty cell rectangles from the layout
    // are skipped.
    const QRect dirty = event->rect();
    for (int row = 0; row < GridLayout::RowCount; ++row) {
        for (int column = 0; column < GridLayout::ColumnCount; ++column) {
            const QRect cell = m_layout.cellRect(column, row);
            if (cell.isEmpty() || !cell.intersects(dirty))
                continue;
            painter.save();
            // Each cell paints in its own coordinates, clipped to its size so nothing spills into
            // its neighbours; save and restore keep this from reaching the next cell.
            painter.translate(cell.topLeft());
            painter.setClipRect(QRect(QPoint(0, 0), cell.size()));
            const bool selected = showSelection && column == m_column && row == m_row;
            paintCell(painter, column, row, cell.size(), style, month, selected, events);
            // cellIndex turns row 2, column 1 into cell 8, the numbering the host uses for plans.
            if (row > 0 && column > 0 && column <= 7 &&
                m_host.gridCellHasPlan(CalendarMonth::cellIndex(row, column)))
                paintPlanMark(painter, cell.size(), style.scale);
            painter.restore();
        }
    }
}

void CalendarGridView::mousePressEvent(QMouseEvent *event)
{
    QPointer<CalendarGridView> alive(this);
    m_host.gridMouseDown();
    // gridMouseDown may have destroyed the widget.
    if (!alive)
        return;
    // Only a left press selects and can later become a click.
    m_pressed = event->button() == Qt::LeftButton;
    int column = 0;
    int row = 0;
    if (m_pressed && m_layout.cellAt(event->position().toPoint(), column, row))
        selectCell(column, row);
    // selectCell can also reach the host, so the widget is checked again.
    if (alive)
        QWidget::mousePressEvent(event);
}

void CalendarGridView::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging with the button held moves the selection along, as in any grid.
    int column = 0;
    int row = 0;
    // The host is asked only when the pointer enters another cell.
    if (m_pressed && (event->buttons() & Qt::LeftButton) &&
        m_layout.cellAt(event->position().toPoint(), column, row) && (column != m_column || row != m_row))
        selectCell(column, row);
}

void CalendarGridView::mouseReleaseEvent(QMouseEvent *event)
{
    // The click goes to the cell under the release point, which may differ from the pressed cell.
    const bool click = m_pressed && event->button() == Qt::LeftButton;
    m_pressed = false;
    int column = 0;
    int row = 0;
    if (click && m_layout.cellAt(event->position().toPoint(), column, row))
        m_host.gridClick(column, row);
}

void CalendarGridView::keyPressEvent(QKeyEvent *event)
{
    // Keys the host does not use go to QWidget.
    if (!m_host.gridKeyPress(event->key(), event->modifiers()))
        QWidget::keyPressEvent(event);
}

void CalendarGridView::focusInEvent(QFocusEvent *event)
{
    // Focus decides whether a hidden selection is drawn, so the current cell is repainted.
    updateCell(m_column, m_row);
    QWidget::focusInEvent(event);
}

void CalendarGridView::focusOutEvent(QFocusEvent *event)
{
    updateCell(m_column, m_row);
    QWidget::focusOutEvent(event);
}

} // namespace qelvio::control
