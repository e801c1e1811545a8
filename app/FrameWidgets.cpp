/*
 * Builds the frame's small widgets on the kit's picture buttons and painted pictures. Each one
 * hands the kit a paint callback that draws through the frame pictures, so what it shows is
 * decided at each paint from its kind or its mouse state.
 */
#include "app/FrameWidgets.h"

#include <QPainter>

namespace qelvio::app {

TitleButton::TitleButton(frame::TitleButtonKind kind, QSize size, QWidget *parent)
    : qelvio::widgets::PictureButton(
          [this](QPainter &painter, const QRect &rect, State state) {
              // The lambda reads m_kind at every paint instead of capturing the kind, which is
              // what lets setKind change the picture of an existing button.
              frame::paintTitleButton(painter, rect, m_kind, state);
          },
          size, parent),
      m_kind(kind)
{
}

void TitleButton::setKind(frame::TitleButtonKind kind)
{
    m_kind = kind;
    // update() schedules a repaint, so a switch such as maximise to restore shows at once instead
    // of at the next mouse event.
    update();
}

qelvio::widgets::PictureButton *makeToolPicture(void (*paint)(QPainter &, const QRect &, bool hovered),
                                                QSize size, QWidget *parent)
{
    auto *tool = new qelvio::widgets::PictureButton(
        [paint](QPainter &painter, const QRect &rect, qelvio::widgets::PictureButton::State state) {
            // Any state other than Normal counts as hovered, so the tool stays light while the
            // mouse holds it as well as while it is over it.
            paint(painter, rect, state != qelvio::widgets::PictureButton::State::Normal);
        },
        size, parent);
    tool->setCursor(Qt::PointingHandCursor);
    return tool;
}

qelvio::widgets::PaintedPicture *dragPicture(qelvio::widgets::PaintedPicture::Painter painter,
                                             QWidget *parent)
{
    auto *picture = new qelvio::widgets::PaintedPicture(std::move(painter), parent);
    picture->setMouseTracking(true);
    // Mouse tracking makes move events arrive with no button held, so moving over the picture is
    // seen.
    picture->dragsWindow();
    return picture;
}

} // namespace qelvio::app
