/*
 * Implements a pair of spin arrows: a press on the upper or lower half steps the position by one
 * within its range, and a timer repeats the step while the button is held over that half. Painting
 * shows hover, press, and whether each direction is at its limit. m_pressed and m_hovered are
 * shared by the mouse handlers, the timer callback and paintEvent: a press sets both, moves update
 * the hovered half, and release clears the press and stops the timer. Others learn of changes only
 * through clicked, which step emits; setRange and setPosition clamp without reporting.
 */
#include "control/SpinArrows.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>

namespace qelvio::control {

SpinArrows::SpinArrows(QWidget *parent) : QWidget(parent)
{
    // Hover and mouse tracking deliver moves with no button held, so m_hovered stays current for
    // painting. NoFocus means clicking the arrows does not take keyboard focus. The timer repeats,
    // and each press sets its interval.
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    resize(DefaultWidth, DefaultHeight);
    m_repeat.setSingleShot(false);
    connect(&m_repeat, &QTimer::timeout, this, &SpinArrows::repeat);
}

void SpinArrows::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    // A maximum below the minimum is raised to it, so the range is never empty: setRange(5, 3)
    // gives 5..5. The current position is then clamped again without reporting.
    m_maximum = std::max(minimum, maximum);
    setPosition(m_position);
}

void SpinArrows::setPosition(int position)
{
    m_position = std::clamp(position, m_minimum, m_maximum);
}

void SpinArrows::step(int direction)
{
    // Clamping makes a step at a limit a no-op that emits nothing: at position 100 with maximum
    // 100, step(+1) gives 100 and returns. The position is stored before emitting, so handlers
    // reading position() see the new value.
    const int next = std::clamp(m_position + direction, m_minimum, m_maximum);
    if (next == m_position)
        return;
    m_position = next;
    emit clicked(direction > 0);
}

void SpinArrows::repeat()
{
    // The first repeat waits longer, like a held key.
    m_repeat.setInterval(60);
    // Steps only while the pointer is still over the pressed half. Moving off pauses the stepping
    // without stopping the timer, and moving back resumes it.
    if (m_pressed != Part::None && m_hovered == m_pressed)
        step(m_pressed == Part::Up ? +1 : -1);
}

SpinArrows::Part SpinArrows::partAt(const QPoint &point) const
{
    if (!rect().contains(point))
        return Part::None;
    // With height 22, y 0..10 is Up and y 11..21 is Down.
    return point.y() < height() / 2 ? Part::Up : Part::Down;
}

QRect SpinArrows::partRect(Part part) const
{
    const int half = height() / 2;
    if (part == Part::Up)
        return QRect(0, 0, width(), half);
    // The lower half takes the odd pixel: with height 23, Up is 11 rows at y 0 and Down is 12 rows
    // from y 11.
    return QRect(0, half, width(), height() - half);
}

void SpinArrows::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = partAt(event->position().toPoint());
    m_hovered = m_pressed;
    update();
    if (m_pressed == Part::None)
        return;
    // The step may move the control's date and rebuild what lies under the arrows.
    QPointer<SpinArrows> alive(this);
    step(m_pressed == Part::Up ? +1 : -1);
    // The QPointer turns null if handling clicked deleted this widget; only a surviving widget
    // starts the timer. The first repeat comes after 400 ms.
    if (alive) {
        m_repeat.setInterval(400);
        m_repeat.start();
    }
}

void SpinArrows::mouseReleaseEvent(QMouseEvent *event)
{
    // A release of any button ends the press. The hovered half is taken from the release point, so
    // the highlight matches where the pointer ended.
    m_repeat.stop();
    m_pressed = Part::None;
    m_hovered = partAt(event->position().toPoint());
    update();
}

void SpinArrows::mouseMoveEvent(QMouseEvent *event)
{
    const Part part = partAt(event->position().toPoint());
    if (part != m_hovered) {
        m_hovered = part;
        update();
    }
}

// Clearing the hover also pauses a held press, because repeat requires the hovered half to equal
// the pressed one.
void SpinArrows::leaveEvent(QEvent *event)
{
    m_hovered = Part::None;
    update();
    QWidget::leaveEvent(event);
}

void SpinArrows::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (Part part : {Part::Up, Part::Down}) {
        // The half-pixel inset puts the antialiased 1-pixel border on pixel centres.
        const QRectF box = QRectF(partRect(part)).adjusted(0.5, 0.5, -0.5, -0.5);
        // The pressed look shows only while the pointer is still over the pressed half.
        const bool pressed = m_pressed == part && m_hovered == part;
        const bool hovered = m_hovered == part;
        QColor face = pressed   ? QColor(205, 220, 238)
                      : hovered ? QColor(240, 246, 253)
                                : QColor(248, 249, 251);
        QColor border = hovered || pressed ? QColor(120, 150, 190) : QColor(170, 178, 190);
        painter.setPen(QPen(border, 1));
        painter.setBrush(face);
        painter.drawRoundedRect(box, box.width() / 7, box.width() / 7);

        const QPointF centre = box.center() + QPointF(0, pressed ? 0.5 : 0);
        // The arrow keeps its proportions when the calendar is drawn magnified.
        const qreal halfWidth = box.width() * 0.28;
        const qreal halfHeight = box.height() * 0.24;
        QPainterPath arrow;
        if (part == Part::Up) {
            arrow.moveTo(centre.x() - halfWidth, centre.y() + halfHeight);
            arrow.lineTo(centre.x() + halfWidth, centre.y() + halfHeight);
            arrow.lineTo(centre.x(), centre.y() - halfHeight);
        } else {
            arrow.moveTo(centre.x() - halfWidth, centre.y() - halfHeight);
            arrow.lineTo(centre.x() + halfWidth, centre.y() - halfHeight);
            arrow.lineTo(centre.x(), centre.y() + halfHeight);
        }
        arrow.closeSubpath();
        painter.setPen(Qt::NoPen);
        // An arrow is greyed when its direction is at the limit, for example Up once the position
        // reaches the maximum.
        const bool atLimit = part == Part::Up ? m_position >= m_maximum : m_position <= m_minimum;
        painter.setBrush(atLimit ? QColor(170, 170, 170) : QColor(60, 70, 85));
        painter.drawPath(arrow);
    }
}

} // namespace qelvio::control
