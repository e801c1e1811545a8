#include "app/FrameWidgets.h"

#include <QPainter>

TitleButton::TitleButton(frame::TitleButtonKind kind, QSize size, QWidget *parent)
    : qelvio::PictureButton([this](QPainter &painter, const QRect &rect,
                                   State state) { frame::paintTitleButton(painter, rect, m_kind, state); },
                            size, parent),
      m_kind(kind)
{
}

void TitleButton::setKind(frame::TitleButtonKind kind)
{
    m_kind = kind;
    update();
}

qelvio::PictureButton *makeToolPicture(void (*paint)(QPainter &, const QRect &, bool hovered), QSize size,
                                       QWidget *parent)
{
    auto *tool = new qelvio::PictureButton(
        [paint](QPainter &painter, const QRect &rect, qelvio::PictureButton::State state) {
            paint(painter, rect, state != qelvio::PictureButton::State::Normal);
        },
        size, parent);
    tool->setCursor(Qt::PointingHandCursor);
    return tool;
}
