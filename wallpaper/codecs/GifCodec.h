// GIF reading through giflib: the first frame, placed on a white canvas of the file's full logical
// screen size, with its transparent colour showing the white.
#pragma once

#include "wallpaper/codecs/PictureLimits.h"

#include <QByteArrayView>
#include <QImage>
#include <QString>
#include <optional>

namespace qelvio::codecs {

namespace CBmp {

// An opaque Format_RGB32 picture of the first frame, or nothing with an error text.
std::optional<QImage> decodeGif(QByteArrayView data, QString *error = nullptr,
                                const PictureLimits &limits = PictureLimits{});

} // namespace CBmp

} // namespace qelvio::codecs
