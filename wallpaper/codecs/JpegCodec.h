// JPEG reading and writing through libjpeg-turbo. The library's fatal errors come back as error texts
// (through a setjmp error manager) instead of ending the program, and a truncated file is an error
// rather than a picture with a grey bottom.
#pragma once

#include "wallpaper/codecs/PictureLimits.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>
#include <optional>

namespace qelvio::codecs {

namespace CBmp {

// The quality of Mix.Jpg.
inline constexpr int WallpaperJpegQuality = 90;

// An opaque Format_RGB32 picture (grey, colour and CMYK files), or nothing with an error text.
std::optional<QImage> decodeJpeg(QByteArrayView data, QString *error = nullptr,
                                 const PictureLimits &limits = PictureLimits{});

// A baseline colour (YCbCr) JFIF file; alpha is laid over white. Quality is 1..100.
std::optional<QByteArray> encodeJpeg(const QImage &image, int quality = WallpaperJpegQuality,
                                     QString *error = nullptr);

} // namespace CBmp

} // namespace qelvio::codecs
