// The small painted widgets of the main window's frame: the title buttons and the
// picture tools. The picture areas that drag the window are the kit's
// PaintedPicture.
#pragma once

#include "app/FramePictures.h"
#include "widgets/PaintedPicture.h"
#include "widgets/PictureButton.h"

#include <QWidget>

namespace qelvio::app {

// A title button: one of the kit's three-state picture buttons, drawn as the frame's
// close, maximise, restore or minimise picture.
class TitleButton : public qelvio::widgets::PictureButton
{
    Q_OBJECT
  public:
    TitleButton(frame::TitleButtonKind kind, QSize size, QWidget *parent);

    frame::TitleButtonKind kind() const { return m_kind; }
    void setKind(frame::TitleButtonKind kind);

  private:
    frame::TitleButtonKind m_kind;
};

// A picture tool of the header (the colour tool, the wallpaper command): one of the kit's
// picture buttons, drawn lighter while the mouse is over it or holds it. Like every picture
// button it never takes the keyboard focus, so the note being edited keeps it.
qelvio::widgets::PictureButton *makeToolPicture(void (*paint)(QPainter &, const QRect &, bool hovered),
                                                QSize size, QWidget *parent);

// A picture of the frame that drags the window and tells the frame when the mouse moves over
// it (the title buttons then show their normal pictures).
qelvio::widgets::PaintedPicture *dragPicture(qelvio::widgets::PaintedPicture::Painter painter,
                                             QWidget *parent);

} // namespace qelvio::app
