// The small painted widgets of the main window's frame: the title buttons and the
// picture tool buttons. The picture areas that drag the window are the kit's
// PaintedPicture.
#pragma once

#include "app/FramePictures.h"
#include "widgets/PictureButton.h"

#include <QWidget>
#include <functional>

// A title button: one of the kit's three-state picture buttons, drawn as the frame's
// close, maximise, restore or minimise picture.
class TitleButton : public qelvio::PictureButton
{
    Q_OBJECT
  public:
    TitleButton(frame::TitleButtonKind kind, QSize size, QWidget *parent);

    frame::TitleButtonKind kind() const { return m_kind; }
    void setKind(frame::TitleButtonKind kind);

  private:
    frame::TitleButtonKind m_kind;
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
