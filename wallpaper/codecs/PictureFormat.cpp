/*
 * Recognises BMP, JPEG and GIF data by their leading signature bytes. Anything else, including
 * data shorter than a signature, is Unknown.
 */
#include "wallpaper/codecs/PictureFormat.h"

namespace qelvio::codecs {

namespace CBmp {

PictureFormat detectPictureFormat(QByteArrayView data)
{
    // Only two bytes are compared, so any data starting with them counts as BMP.
    if (data.startsWith(QByteArrayView("BM")))
        return PictureFormat::Bmp;
    if (data.size() >= 3 && static_cast<unsigned char>(data[0]) == 0xFF &&
        static_cast<unsigned char>(data[1]) == 0xD8 && static_cast<unsigned char>(data[2]) == 0xFF)
        return PictureFormat::Jpeg;
    if (data.startsWith(QByteArrayView("GIF87a")) || data.startsWith(QByteArrayView("GIF89a")))
        return PictureFormat::Gif;
    return PictureFormat::Unknown;
}

} // namespace CBmp

} // namespace qelvio::codecs
