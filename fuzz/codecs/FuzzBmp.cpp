// Feeds arbitrary bytes to the BMP reader; a picture it accepts must survive writing and reading back.
#include "fuzz/codecs/FuzzLimits.h"
#include "wallpaper/codecs/BmpCodec.h"

#include <cstdlib>

using namespace qelvio::codecs;

// Decodes the input under the fuzzing limits and requires a message for every refusal. Every
// accepted picture must be RGB32 and must decode back pixel-identical after encoding at 24 and at
// 32 bits. Any broken expectation aborts, so the fuzzer keeps the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QImage> image = CBmp::decodeBmp(bytes, &error, FuzzLimits());
    if (!image) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    if (image->format() != QImage::Format_RGB32)
        std::abort();
    for (int bits : {24, 32}) {
        const std::optional<QByteArray> encoded = CBmp::encodeBmp(*image, bits);
        if (!encoded)
            std::abort();
        const std::optional<QImage> again = CBmp::decodeBmp(*encoded, nullptr, FuzzLimits());
        if (!again || *again != *image)
            std::abort();
    }
    return 0;
}
