// Lays the rendered page onto a background picture: every pixel of the content that is not pure white
// moves the background pixel under it halfway towards itself, so the texts darken or tint the
// background and the white paper leaves it alone.
#pragma once

#include <QImage>

namespace qelvio::wallpaper {

// Mixes the content picture into the background picture (or, when the background is not taller than
// the content, the background into the content) and gives back the picture that received the mix;
// both inputs are converted to 32 bits per pixel in place. The smaller picture's columns land from
// wMax - wMin - 50 on, and, when the background is the taller one, its rows from rowOffset on. Pixel
// pairs that would fall outside the receiving picture are left out. unused is kept for the callers'
// fixed argument list.
QImage &MixPictures(QImage &content, QImage &background, int strength, int rowOffset, int unused);

// The picture mixer: three picture slots, the content (img1), the background (img2) and the result.
class TMixPicFrm
{
  public:
    static constexpr int Strength = 50;
    static constexpr int RowOffset = 30;

    QImage img1;
    QImage img2;
    QImage imgmix;

    // Mixes img1 into img2 with the fixed strength and offset, copies the result into imgmix and
    // empties img1 and img2.
    const QImage &mix();
};

} // namespace qelvio::wallpaper
