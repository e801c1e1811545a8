// Lets the user drag a window without a title bar by pressing the mouse on some of its
// parts. The window manager does the move where it can (this is the only way that works
// on Wayland); elsewhere the window follows the mouse itself.
#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

namespace qelvio::widgets {

class WindowDragger : public QObject
{
    Q_OBJECT
  public:
    explicit WindowDragger(QWidget *window);

    // Pressing the left button on the handle starts a drag of the window.
    void addHandle(QWidget *handle);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QWidget *m_window;
    bool m_followingMouse = false;
    QPoint m_grabOffset;
};

} // namespace qelvio::widgets
