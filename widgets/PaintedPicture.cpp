/*
 * Draws through the painter it was given, over the whole widget rectangle, on each paint; it can
 * also attach a window dragger.
 */
#include "widgets/PaintedPicture.h"

#include "widgets/WindowDragger.h"

#include <QPainter>

namespace qelvio::widgets {

PaintedPicture::PaintedPicture(Painter painter, QWidget *parent)
    : QWidget(parent), m_painter(std::move(painter))
{
}

void PaintedPicture::setAntialiased(bool antialiased)
{
    m_antialiased = antialiased;
    // Repaints at once so the new setting shows.
    update();
}

// The dragger is parented to the window, which owns and deletes it.
void PaintedPicture::dragsWindow()
{
    (new WindowDragger(window()))->addHandle(this);
}

void PaintedPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, m_antialiased);
    m_painter(painter, rect());
}

void PaintedPicture::mouseMoveEvent(QMouseEvent *event)
{
    emit mouseMoved();
    // The base handler still runs, so the event keeps its usual handling.
    QWidget::mouseMoveEvent(event);
}

} // namespace qelvio::widgets
