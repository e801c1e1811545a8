// A pair of up and down arrows holding a position within a range, with no edit
// field of its own (the calendar's year and month numbers are its display). A press
// steps the position once, holding the button repeats, and every step that moves
// the position reports it.
#pragma once

#include <QTimer>
#include <QWidget>

namespace qelvio::control {

class SpinArrows : public QWidget
{
    Q_OBJECT
  public:
    static constexpr int DefaultWidth = 15;
    static constexpr int DefaultHeight = 22;

    explicit SpinArrows(QWidget *parent = nullptr);

    void setRange(int minimum, int maximum);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    // Clamped to the range; does not report.
    void setPosition(int position);
    int position() const { return m_position; }

    // Steps as a press of the up (towards the maximum) or down arrow does.
    void stepUp() { step(+1); }
    void stepDown() { step(-1); }

    QSize sizeHint() const override { return QSize(DefaultWidth, DefaultHeight); }

  signals:
    // After a step moved the position; `up` tells the arrow.
    void clicked(bool up);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

  private:
    enum class Part { None, Up, Down };
    Part partAt(const QPoint &point) const;
    QRect partRect(Part part) const;
    void step(int direction);
    void repeat();

    int m_minimum = 0;
    int m_maximum = 100;
    int m_position = 0;
    Part m_pressed = Part::None;
    Part m_hovered = Part::None;
    QTimer m_repeat;
};

} // namespace qelvio::control
