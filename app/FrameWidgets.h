// The small painted widgets of the main window's frame: the three-state title
// buttons, the picture areas that drag the window, and the picture tool buttons.
#pragma once

#include "app/FramePictures.h"

#include <QWidget>
#include <functional>

// A title button: normal, highlight while the mouse is over it, down while pressed.
// The click acts on release over the button, as a button should.
class TitleButton : public QWidget
{
    Q_OBJECT
  public:
    TitleButton(frame::TitleButtonKind kind, QSize size, QWidget *parent);

    frame::TitleButtonKind kind() const { return m_kind; }
    void setKind(frame::TitleButtonKind kind);
    frame::TitleButtonState state() const { return m_state; }
    void setState(frame::TitleButtonState state);

  signals:
    void clicked();
    void hovered();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    frame::TitleButtonKind m_kind;
    frame::TitleButtonState m_state = frame::TitleButtonState::Normal;
};

// A picture that moves the window when pressed (the title strip and the background)
// and tells the frame when the mouse moves over it.
class DragPicture : public QWidget
{
    Q_OBJECT
  public:
    using Painter = std::function<void(QPainter &, const QRect &)>;
    DragPicture(Painter painter, QWidget *parent);

  signals:
    void mouseMoved();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

  private:
    Painter m_painter;
};

// A clickable picture that never takes the keyboard focus, so the note being edited
// keeps it (the colour tool, the wallpaper command).
class ToolPicture : public QWidget
{
    Q_OBJECT
  public:
    using Painter = std::function<void(QPainter &, const QRect &, bool hovered)>;
    ToolPicture(Painter painter, QWidget *parent);

  signals:
    void clicked();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    Painter m_painter;
    bool m_hovered = false;
};
