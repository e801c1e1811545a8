// The pictures and small controls of the wallpaper dialogs, all drawn in code: the picture list
// dialog's background, logo and three-state close button, and the confirmation's question mark.
#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>

class QPainter;

namespace dialogparts {

void PaintPicSelBackground(QPainter &painter, const QRect &rect);
void PaintPicSelLogo(QPainter &painter, const QRect &rect);
void PaintQuestionMark(QPainter &painter, const QRect &rect);

// Pressing on a borderless window's background moves the window with the mouse: through the window
// system when it can (Wayland allows nothing else), otherwise by following the mouse.
class WindowDragger
{
  public:
    void press(QWidget *window, const QPoint &globalPosition);
    void move(QWidget *window, const QPoint &globalPosition, Qt::MouseButtons buttons);
    void release() { m_dragging = false; }

  private:
    bool m_dragging = false;
    QPoint m_offset;
};

// A picture drawn by a function; pressing on it can drag its window.
class PaintedPicture : public QWidget
{
    Q_OBJECT
  public:
    using Painter = std::function<void(QPainter &, const QRect &)>;
    PaintedPicture(Painter painter, bool dragsWindow, QWidget *parent);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    Painter m_painter;
    bool m_dragsWindow;
    WindowDragger m_dragger;
};

// The close button made of three pictures: normal, highlighted while the mouse is over it, and
// pressed while a button is held on it. A click (press and release on it) emits clicked.
class CloseButton : public QWidget
{
    Q_OBJECT
  public:
    enum class State { Normal, Highlight, Down };
    static constexpr int Width = 39;
    static constexpr int Height = 20;

    explicit CloseButton(QWidget *parent);
    State state() const { return m_state; }
    // Shows the normal picture again (the mouse moved over the background).
    void showNormal();

  signals:
    void clicked();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    void setState(State state);
    State m_state = State::Normal;
};

} // namespace dialogparts
