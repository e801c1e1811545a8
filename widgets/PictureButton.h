// A button made of three pictures: normal, highlighted while the mouse is over it, and
// down while the left button is held on it. A click is a press and a release on it; a
// release elsewhere does nothing. It never takes the keyboard focus, so the note being
// edited keeps it, and a hidden button shows its normal picture when it comes back.
#pragma once

#include <QWidget>
#include <functional>

namespace qelvio::widgets {

class PictureButton : public QWidget
{
    Q_OBJECT
  public:
    enum class State { Normal, Highlight, Down };
    using Painter = std::function<void(QPainter &, const QRect &, State)>;

    PictureButton(Painter painter, QSize size, QWidget *parent);

    State state() const { return m_state; }
    void setState(State state);
    // A click as the mouse makes it, for what presses the button without one (a screen
    // reader: the button shows itself to it as a push button).
    void click() { emit clicked(); }

  signals:
    void clicked();
    // The mouse came over the button.
    void hovered();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

  private:
    Painter m_painter;
    State m_state = State::Normal;
};

} // namespace qelvio::widgets
