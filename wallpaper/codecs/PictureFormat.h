// Recognises a picture file by its first bytes, so a picture is decoded by what it is and not by the
// name it was given.
#pragma once

#include <QByteArrayView>

namespace qelvio::codecs {

namespace CBmp {

enum class PictureFormat {
    Unknown,
    Bmp,
    Jpeg,
    Gif,
};

PictureFormat detectPictureFormat(QByteArrayView data);

} // namespace CBmp

} // namespace qelvio::codecs
