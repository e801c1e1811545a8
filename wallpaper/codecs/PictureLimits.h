// Bounds every picture decoder checks before it allocates anything, so that a small damaged file that
// declares a huge picture is refused instead of exhausting memory or time.
#pragma once

#include <QtGlobal>

namespace qelvio::codecs {

namespace CBmp {

struct PictureLimits
{
    // Wide panoramas stay readable; anything larger than this is refused.
    int maxSide = 30000;
    // 64 million pixels are 256 MB as a 32-bit picture.
    qint64 maxPixels = 64LL * 1000 * 1000;
    // A picture file is read whole; larger files are refused before reading.
    qint64 maxFileBytes = 256LL * 1024 * 1024;
    // Working memory of the JPEG decoder (progressive pictures keep all coefficients).
    long maxDecoderMemory = 512L * 1024 * 1024;
    // Progressive JPEG scans; real files have about ten, damaged ones can loop over thousands.
    int maxJpegScans = 500;

    bool allows(qint64 width, qint64 height) const
    {
        return width > 0 && height > 0 && width <= maxSide && height <= maxSide &&
               width * height <= maxPixels;
    }
};

} // namespace CBmp

} // namespace qelvio::codecs
