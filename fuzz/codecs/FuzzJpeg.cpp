// Feeds arbitrary bytes to the JPEG reader: damaged files must come back as errors, never as a crash or
// an exit from inside libjpeg.
#include "fuzz/codecs/FuzzLimits.h"
#include "wallpaper/codecs/JpegCodec.h"

#include <cstdlib>

using namespace qelvio::codecs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QImage> image = CBmp::decodeJpeg(bytes, &error, FuzzLimits());
    if (!image) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    if (image->format() != QImage::Format_RGB32 || image->isNull())
        std::abort();
    // Small pictures also go through the encoder, which must accept anything the decoder gives.
    if (qint64(image->width()) * image->height() <= 64 * 64 && !CBmp::encodeJpeg(*image))
        std::abort();
    return 0;
}
