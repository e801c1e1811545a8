// Decoder limits for fuzzing: small enough that every input decodes in milliseconds, so the fuzzer
// explores damaged structure instead of waiting on large legitimate pictures.
#pragma once

#include "wallpaper/codecs/PictureLimits.h"

inline qelvio::codecs::CBmp::PictureLimits FuzzLimits()
{
    qelvio::codecs::CBmp::PictureLimits limits;
    limits.maxSide = 4096;
    limits.maxPixels = 1024 * 1024;
    limits.maxDecoderMemory = 64L * 1024 * 1024;
    return limits;
}
