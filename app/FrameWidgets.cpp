#include "app/FrameWidgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

TitleButton::TitleButton(frame::TitleButtonKind kind, QSize size, QWidget *parent)
    : QWidget(parent), m_kind(kind)
{
    setFixedSize(size);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void TitleButton::setKind(frame::TitleButtonKind kind)
{
    m_kind = kind;
    update();
}

void TitleButton::setState(frame::TitleButtonState state)
{
    if (m_state == state)
        return;
    m_state = state;
    update();
}

void TitleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    frame::paintTitleButton(painter, rect(), m_kind, m_state);
}

void TitleButton::enterEvent(QEnterEvent *)
{
    setState(frame::TitleButtonState::Highlight);
    emit hovered();
}

void TitleButton::leaveEvent(QEvent *)
{
    setState(frame::TitleButtonState::Normal);
}

void TitleButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        setState(frame::TitleButtonState::Down);
}

void TitleButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const bool inside = rect().contains(event->position().toPoint());
    setState(inside ? frame::TitleButtonState::Highlight : frame::TitleButtonState::Normal);
    if (inside)
        emit clicked();
}

DragPicture::DragPicture(Painter painter, QWidget *parent) : QWidget(parent), m_painter(std::move(painter))
{
    setMouseTracking(true);
}

void DragPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_painter(painter, rect());
}

void DragPicture::mousePressEvent(QMouseEvent *)
{
    // The window manager moves the window; this also works on Wayland, where a
    // program cannot place its own window.
    if (QWindow *handle = window()->windowHandle())
        handle->startSystemMove();
}

void DragPicture::mouseMoveEvent(QMouseEvent *)
{
    emit mouseMoved();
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
