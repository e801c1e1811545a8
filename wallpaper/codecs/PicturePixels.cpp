/*
 * Turns any picture into opaque Format_RGB32; pictures with alpha are laid over white pixel by
 * pixel through overWhite.
 */
#include "wallpaper/codecs/PicturePixels.h"

namespace qelvio::codecs {

namespace CBmp {

QImage toOpaqueRgb32(const QImage &image)
{
    if (image.isNull())
        return {};
    // Without alpha there is nothing to blend, so a plain format conversion does.
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);

    // Non-premultiplied ARGB32 gives one known layout with straight colour values. Example: red
    // 200 at alpha 128 becomes (25600 + 32385 + 127) / 255 = 227.
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QImage result(argb.size(), QImage::Format_RGB32);
    if (result.isNull())
        return {};
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb *source = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        QRgb *target = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const int alpha = qAlpha(source[x]);
            target[x] = qRgb(overWhite(qRed(source[x]), alpha), overWhite(qGreen(source[x]), alpha),
                             overWhite(qBlue(source[x]), alpha));
        }
    }
    return result;
}

} // namespace CBmp

} // namespace qelvio::codecs
