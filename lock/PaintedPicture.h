// A fixed picture drawn in code at the widget's own size and pixel ratio, so the
// decorations of the lock windows stay sharp on every screen without image files.
#pragma once

#include <QWidget>
#include <functional>

class PaintedPicture : public QWidget
{
    Q_OBJECT
  public:
    using Painter = std::function<void(QPainter &, const QRect &)>;

    PaintedPicture(const QString &objectName, Painter painter, QWidget *parent);

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    Painter m_painter;
};
