// Windows bitmap (BMP) reading and writing. Reading accepts the uncompressed layouts common writers
// produce (1, 4, 8, 16, 24 and 32 bits, bottom-up and top-down, bit-field masks); writing gives the
// 24- and 32-bit files the wallpaper uses.
#pragma once

#include "wallpaper/codecs/PictureLimits.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>
#include <optional>

namespace qelvio::codecs {

namespace CBmp {

// An opaque Format_RGB32 picture, or nothing with an error text for damaged or unsupported files.
std::optional<QImage> decodeBmp(QByteArrayView data, QString *error = nullptr,
                                const PictureLimits &limits = PictureLimits{});

// The picture as a bottom-up BI_RGB file of 24 or 32 bits per pixel (the fourth byte is 0); alpha is
// laid over white. Nothing, with an error text, for an empty picture or another bit depth.
std::optional<QByteArray> encodeBmp(const QImage &image, int bitsPerPixel, QString *error = nullptr);

} // namespace CBmp

} // namespace qelvio::codecs
