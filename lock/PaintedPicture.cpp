/*
 * Paints the widget's whole rectangle on every paint event by calling the stored painter function
 * with an antialiased QPainter.
 */
#include "lock/PaintedPicture.h"

#include <QPainter>

PaintedPicture::PaintedPicture(const QString &objectName, Painter painter, QWidget *parent)
    : QWidget(parent), m_painter(std::move(painter))
{
    setObjectName(objectName);
}

void PaintedPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_painter(painter, rect());
}
