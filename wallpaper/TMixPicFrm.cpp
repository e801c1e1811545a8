/*
 * Mixes two 32-bit images pixel by pixel into whichever one is taller. TMixPicFrm then keeps a
 * copy of the result and frees its inputs.
 */
#include "wallpaper/TMixPicFrm.h"

#include <algorithm>

namespace qelvio::wallpaper {

namespace {

void ToRgb32(QImage &image)
{
    // Format_RGB32 lets each scan line be read below as a QRgb array. The conversion replaces the
    // caller's image.
    if (image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
}

// d + (s - d) * strength / 100, the division truncating toward zero.
inline int MixChannel(int destination, int source, int strength)
{
    // With strength 50, d 200 and s 100 give 150. d 100 and s 101 give 100, because 1 * 50 / 100
    // truncates to 0.
    return destination + (source - destination) * strength / 100;
}

} // namespace

QImage &MixPictures(QImage &content, QImage &background, int strength, int rowOffset, int unused)
{
    Q_UNUSED(unused);
    ToRgb32(content);
    ToRgb32(background);

    const int h = std::min(content.height(), background.height());
    const int wMin = std::min(content.width(), background.width());
    const int wMax = std::max(content.width(), background.width());
    // Widths 1280 and 1024 give 206, so source column i lands at 206 + i. Equal widths give -50,
    // so the first 50 source columns are dropped.
    const int x0 = wMax - wMin - 50;

    const bool backgroundTaller = background.height() > content.height();
    QImage &destination = backgroundTaller ? background : content;
    const QImage &source = backgroundTaller ? content : background;
    const int offset = backgroundTaller ? rowOffset : 0;

    // Only the source columns 0..wMin-1 whose destination column lies inside the destination.
    const int firstColumn = std::max(0, -x0);
    const int endColumn = std::min(wMin, destination.width() - x0);
    for (int y = 0; y < h; ++y) {
        const int destinationRow = y + offset;
        if (destinationRow < 0 || destinationRow >= destination.height())
            continue;
        const QRgb *from = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        QRgb *to = reinterpret_cast<QRgb *>(destination.scanLine(destinationRow));
        for (int i = firstColumn; i < endColumn; ++i) {
            const QRgb s = from[i];
            // Pure white source pixels leave the destination untouched.
            if (qRed(s) == 255 && qGreen(s) == 255 && qBlue(s) == 255)
                continue;
            QRgb &d = to[x0 + i];
            d = qRgba(MixChannel(qRed(d), qRed(s), strength), MixChannel(qGreen(d), qGreen(s), strength),
                      MixChannel(qBlue(d), qBlue(s), strength), MixChannel(qAlpha(d), qAlpha(s), strength));
        }
    }
    return destination;
}

const QImage &TMixPicFrm::mix()
{
    // copy() takes the result's pixels before both slots are emptied.
    imgmix = MixPictures(img1, img2, Strength, RowOffset, 0).copy();
    img1 = QImage();
    img2 = QImage();
    return imgmix;
}

} // namespace qelvio::wallpaper
