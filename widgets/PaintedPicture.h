// A picture drawn in code at the widget's own size and pixel ratio, so the program's
// decorations stay sharp on every screen without image files. It may also be a handle
// that drags its window (frameless windows have no title bar to drag).
#pragma once

#include <QWidget>
#include <functional>

namespace qelvio::widgets {

class PaintedPicture : public QWidget
{
    Q_OBJECT
  public:
    using Painter = std::function<void(QPainter &, const QRect &)>;

    PaintedPicture(Painter painter, QWidget *parent);

    // Smooth edges for pictures of curves and slanted lines; off by default, so pictures
    // of straight lines keep their crisp pixels.
    void setAntialiased(bool antialiased);
    // Pressing the left button on the picture drags its window; the window manager does
    // the move where it can.
    void dragsWindow();

  signals:
    // The mouse moved over the picture (with mouse tracking on, also without a button).
    void mouseMoved();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

  private:
    Painter m_painter;
    bool m_antialiased = false;
};

} // namespace qelvio::widgets
