/*
 * Derives the label's geometry from its text, font, anchor and justification in fitToText, which
 * every setter that changes the size calls; setColor only repaints. fitToText pads the widget
 * above and below wherever the installed font reaches beyond the layout's line metrics, and
 * paintEvent draws inside the unpadded box, so the text stays where the layout puts it. A left
 * press and release inside become clicked, and a context-menu request opens the popup menu when
 * one is set.
 */
#include "control/TitleLabel.h"

#include "control/CalendarText.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qelvio::control {

using namespace qelvio::control;

TitleLabel::TitleLabel(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void TitleLabel::setText(const QString &text)
{
    // An unchanged text skips the refit and the repaint.
    if (text == m_text)
        return;
    m_text = text;
    fitToText();
    update();
}

void TitleLabel::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void TitleLabel::setLabelFont(const QFont &font)
{
    setFont(font);
    fitToText();
    update();
}

void TitleLabel::setUnderline(bool underline)
{
    QFont changed = font();
    changed.setUnderline(underline);
    setLabelFont(changed);
}

void TitleLabel::setAnchor(const QPoint &anchor)
{
    // Justification is read only here and when painting, so a call to setRightJustified takes
    // effect at the next fit.
    m_anchor = anchor;
    fitToText();
}

void TitleLabel::fitToText()
{
    const LineMetrics line = lineMetrics(font());
    const QFontMetricsF installed(font());
    // The substitutes of the layout's Windows fonts reach higher and lower than the
    // line box the layout was made for (CJK faces by a few pixels, and so does an
    // underline).
    m_padTop = std::max(0, int(std::ceil(installed.ascent() - line.ascent)));
    // With an installed ascent of 14.3 and a layout ascent of 13, the top pad is ceil(1.3) = 2; a
    // font that reaches less gives 0.
    m_padBottom = std::max(0, int(std::ceil(installed.descent() - (line.height - line.ascent))));
    const QSize size(std::max(1, textWidth(font(), m_text)), std::max(1, int(line.height)));
    // A right-justified label keeps its right edge: anchor x 200 and width 30 give left 170.
    const QPoint topLeft = m_rightJustified ? QPoint(m_anchor.x() - size.width(), m_anchor.y()) : m_anchor;
    setGeometry(QRect(topLeft, size).adjusted(0, -m_padTop, 0, m_padBottom));
}

void TitleLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_color);
    const QRect box(0, m_padTop, width(), height() - m_padTop - m_padBottom);
    drawLineText(painter, box, m_text, m_rightJustified ? HorizontalAlign::Right : HorizontalAlign::Left,
                 VerticalAlign::Top);
}

void TitleLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    QWidget::mousePressEvent(event);
}

void TitleLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside, of another button, or without a preceding left press goes to the base
    // class; the press flag is cleared either way.
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit clicked(event->globalPosition().toPoint());
    else
        QWidget::mouseReleaseEvent(event);
}

void TitleLabel::contextMenuEvent(QContextMenuEvent *event)
{
    // The QPointer is null once the menu is deleted, and the event then goes to the base class.
    if (m_popupMenu)
        m_popupMenu->popup(event->globalPos());
    else
        QWidget::contextMenuEvent(event);
}

} // namespace qelvio::control
