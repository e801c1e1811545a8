// The pictures and small controls of the wallpaper dialogs, all drawn in code: the picture list
// dialog's background, logo and three-state close button, and the confirmation's question mark.
#pragma once

#include "widgets/PictureButton.h"

class QPainter;

namespace qelvio::wallpaper {

namespace dialogparts {

void paintPicSelBackground(QPainter &painter, const QRect &rect);
void paintPicSelLogo(QPainter &painter, const QRect &rect);
void paintQuestionMark(QPainter &painter, const QRect &rect);

// The picture list dialog's close button: the kit's three-state button with a cross.
class CloseButton : public qelvio::widgets::PictureButton
{
    Q_OBJECT
  public:
    static constexpr int Width = 39;
    static constexpr int Height = 20;

    explicit CloseButton(QWidget *parent);
};

} // namespace dialogparts

} // namespace qelvio::wallpaper
