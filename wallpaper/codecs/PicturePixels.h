// Pixel helpers shared by the codecs: every decoded picture is opaque Format_RGB32, with transparency
// laid over white, because the wallpaper mixing treats pure white as "no content".
#pragma once

#include <QImage>

namespace qelvio::codecs {

namespace CBmp {

// Colour channel value of a pixel with the given alpha laid over white.
inline int overWhite(int channel, int alpha)
{
    return (channel * alpha + 255 * (255 - alpha) + 127) / 255;
}

// A copy of the picture as opaque Format_RGB32; pixels with alpha are laid over white.
QImage toOpaqueRgb32(const QImage &image);

} // namespace CBmp

} // namespace qelvio::codecs
