#include "app/FrameWidgets.h"

#include <QMouseEvent>
#include <QPainter>

TitleButton::TitleButton(frame::TitleButtonKind kind, QSize size, QWidget *parent)
    : qelvio::PictureButton([this](QPainter &painter, const QRect &rect,
                                   State state) { frame::paintTitleButton(painter, rect, m_kind, state); },
                            size, parent),
      m_kind(kind)
{
}

void TitleButton::setKind(frame::TitleButtonKind kind)
{
    m_kind = kind;
    update();
}

ToolPicture::ToolPicture(Painter painter, QWidget *parent) : QWidget(parent), m_painter(std::move(painter))
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void ToolPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_painter(painter, rect(), m_hovered);
}

void ToolPicture::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void ToolPicture::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

void ToolPicture::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
