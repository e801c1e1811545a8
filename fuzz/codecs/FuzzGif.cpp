// Feeds arbitrary bytes to the GIF reader (giflib underneath): the first frame or an error, nothing else.
#include "fuzz/codecs/FuzzLimits.h"
#include "wallpaper/codecs/GifCodec.h"

#include <cstdlib>

using namespace qelvio::codecs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QImage> image = CBmp::decodeGif(bytes, &error, FuzzLimits());
    if (!image) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    if (image->format() != QImage::Format_RGB32 || image->isNull())
        std::abort();
    return 0;
}
