// Pictures the codec tests make for themselves: BMP files laid out byte by byte, GIFs written with
// giflib's encoder, JPEGs in colour spaces the program never writes, and a colourful test pattern.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

namespace CodecTest {

// A picture where neighbouring pixels differ in every channel, so swapped channels or rows show.
QImage MakePattern(int width, int height);
// A smooth picture, the kind JPEG keeps close at quality 90.
QImage MakeGradient(int width, int height);

// A hand-laid BMP file. Rows are given top first; the builder stores them bottom-up unless topDown.
struct BmpFile
{
    int headerSize = 40;
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitsPerPixel = 24;
    quint32 compression = 0;
    std::vector<quint32> masks; // bit-field masks (R, G, B[, A])
    std::vector<QRgb> palette;  // written as 4-byte entries (3-byte for the 12-byte header)
    quint32 colorsUsed = 0;
    std::vector<QByteArray> rows; // unpadded row bytes, top row first

    QByteArray bytes() const;
};

// One GIF: a logical screen with an optional global colour map, then frames.
struct GifFrame
{
    QRect rect;
    std::vector<QRgb> localColours; // empty: none
    bool interlaced = false;
    int transparentIndex = -1;
    std::vector<quint8> indices; // rect.width() × rect.height(), top row first
};

struct GifFile
{
    QSize screen;
    std::vector<QRgb> globalColours; // empty: none
    std::vector<GifFrame> frames;

    QByteArray bytes() const;
};

// A JPEG written with libjpeg straight from 8-bit samples: 1 component (grey) or 4 (CMYK with the
// Adobe marker, samples stored as given).
QByteArray EncodeRawJpeg(int width, int height, int components, const std::vector<quint8> &samples);

// Byte offset of a header segment with the given marker code (before the scan data), or -1.
int FindJpegMarker(const QByteArray &jpeg, quint8 code);

} // namespace CodecTest
