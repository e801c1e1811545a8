/*
 * Each handle's mouse events are filtered for the window the dragger belongs to. A left press
 * first asks the platform to move the window. If that is refused, the press records where the
 * mouse grabbed the frame, each move places the window so that grab point follows the mouse, and
 * the release ends the drag.
 */
#include "widgets/WindowDragger.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace qelvio::widgets {

WindowDragger::WindowDragger(QWidget *window) : QObject(window), m_window(window) {}

void WindowDragger::addHandle(QWidget *handle)
{
    handle->installEventFilter(this);
}

bool WindowDragger::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        QWindow *handle = m_window->windowHandle();
        // Once the platform takes over, m_followingMouse stays false, so later moves and releases
        // pass through untouched.
        if (handle && handle->startSystemMove())
            return true;
        m_followingMouse = true;
        // Mouse at (500, 300) with the frame's top-left at (400, 280) gives an offset of (100,
        // 20); a move to (520, 310) then puts the window at (420, 290).
        m_grabOffset = mouse->globalPosition().toPoint() - m_window->frameGeometry().topLeft();
        return true;
    }
    case QEvent::MouseMove:
        if (!m_followingMouse)
            return false;
        m_window->move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_grabOffset);
        return true;
    case QEvent::MouseButtonRelease:
        if (!m_followingMouse)
            return false;
        m_followingMouse = false;
        return true;
    default:
        return false;
    }
}

} // namespace qelvio::widgets
