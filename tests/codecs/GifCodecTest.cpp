/*
 * Checks decodeGif against GIFs written by CodecTest::GifFile through giflib's encoder, so only
 * decoding is under test. The first frame is placed at its offset on a white logical screen.
 * Interlaced rows are put back in order. A local colour map replaces the global one, and frames
 * are clipped to the screen. Broken or oversized input yields an empty result with a non-empty
 * error.
 */
#include "wallpaper/codecs/GifCodec.h"
#include "tests/codecs/TestPictures.h"

#include <gtest/gtest.h>

using namespace qelvio::codecs;

using namespace CBmp;
using CodecTest::GifFile;
using CodecTest::GifFrame;

namespace {

const QRgb White = qRgb(255, 255, 255);
const QRgb Red = qRgb(255, 0, 0);
const QRgb Green = qRgb(0, 255, 0);
const QRgb Blue = qRgb(0, 0, 255);

// Builds a frame with no local map, no transparency and no interlacing; callers set those fields
// afterwards. indices must hold rect.width() × rect.height() entries, top row first, since
// GifFile::bytes slices them row by row.
GifFrame Frame(QRect rect, std::vector<quint8> indices)
{
    GifFrame frame;
    frame.rect = rect;
    frame.indices = std::move(indices);
    return frame;
}

} // namespace

TEST(GifCodec, FirstFrameLiesOnTheFullScreenWithTransparencyOverWhite)
{
    GifFile gif;
    gif.screen = QSize(8, 6);
    gif.globalColours = {Red, Green, Blue, qRgb(0, 0, 0)};
    GifFrame first = Frame(QRect(2, 1, 3, 2), {0, 1, 2, 2, 3, 0});
    first.transparentIndex = 3;
    // The second frame fills the screen with index 1 (green), yet the pixels expected outside the
    // first frame are white, so only the first frame reaches the picture. Inside it, row 1 reads
    // indices 0, 1, 2 (red, green, blue) at x 2..4, and row 2 reads 2, 3, 0. Index 3 is
    // transparent, so (3, 2) shows white.
    gif.frames = {first, Frame(QRect(0, 0, 8, 6), std::vector<quint8>(48, 1))};

    QString error;
    const auto image = decodeGif(gif.bytes(), &error);
    ASSERT_TRUE(image) << error.toStdString();
    EXPECT_EQ(image->size(), QSize(8, 6));
    EXPECT_EQ(image->format(), QImage::Format_RGB32);
    const std::vector<std::pair<QPoint, QRgb>> expected = {
        {{0, 0}, White}, {{7, 5}, White}, {{1, 1}, White}, {{5, 1}, White}, {{2, 3}, White}, {{2, 1}, Red},
        {{3, 1}, Green}, {{4, 1}, Blue},  {{2, 2}, Blue},  {{3, 2}, White}, {{4, 2}, Red},
    };
    for (const auto &[point, colour] : expected)
        EXPECT_EQ(image->pixel(point), colour) << point.x() << "," << point.y();
}

TEST(GifCodec, InterlacedRowsLandWhereTheyBelong)
{
    std::vector<QRgb> colours;
    // Eleven colours pad the global map to 16 entries. Row y uses index y, so each row has its own
    // red level y * 20, and a row put in the wrong place changes the checked pixel. Written in
    // interlace order, the rows go 0, 8, 4, 2, 6, 10, 1, 3, 5, 7, 9.
    for (int i = 0; i < 11; ++i)
        colours.push_back(qRgb(i * 20, 0, 0));
    std::vector<quint8> indices;
    for (int y = 0; y < 11; ++y)
        indices.insert(indices.end(), {quint8(y), quint8(y)});
    GifFile gif;
    gif.screen = QSize(2, 11);
    gif.globalColours = colours;
    GifFrame frame = Frame(QRect(0, 0, 2, 11), indices);
    frame.interlaced = true;
    gif.frames = {frame};

    const auto image = decodeGif(gif.bytes());
    ASSERT_TRUE(image);
    for (int y = 0; y < 11; ++y)
        EXPECT_EQ(image->pixel(1, y), qRgb(y * 20, 0, 0)) << y;
}

TEST(GifCodec, LocalColourMapWinsOverTheGlobalOne)
{
    GifFile gif;
    gif.screen = QSize(2, 1);
    gif.globalColours = {Red, Red};
    GifFrame frame = Frame(QRect(0, 0, 2, 1), {0, 1});
    frame.localColours = {Green, Blue};
    gif.frames = {frame};
    const auto image = decodeGif(gif.bytes());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixel(0, 0), Green);
    EXPECT_EQ(image->pixel(1, 0), Blue);
}

TEST(GifCodec, FrameReachingPastTheScreenIsCutAtItsEdge)
{
    GifFile gif;
    gif.screen = QSize(3, 2);
    gif.globalColours = {Red, Blue};
    // The 2 × 2 frame at (2, 1) on a 3 × 2 screen overlaps it only at (2, 1); the other three
    // pixels fall outside, and (1, 1) stays white.
    gif.frames = {Frame(QRect(2, 1, 2, 2), {1, 1, 1, 1})};
    const auto image = decodeGif(gif.bytes());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(3, 2));
    EXPECT_EQ(image->pixel(2, 1), Blue);
    EXPECT_EQ(image->pixel(1, 1), White);
}

TEST(GifCodec, DamagedFilesGiveAnError)
{
    GifFile gif;
    gif.screen = QSize(40, 40);
    gif.globalColours = {Red, Green, Blue, White};
    std::vector<quint8> noise;
    // Indices 0..3 in an irregular sequence, giving compressed pixel data long enough to be cut in
    // half for the damaged case.
    for (int i = 0; i < 1600; ++i)
        noise.push_back(quint8((i * 7 + i / 3) % 4));
    gif.frames = {Frame(QRect(0, 0, 40, 40), noise)};
    const QByteArray good = gif.bytes();
    ASSERT_TRUE(decodeGif(good));

    // Clearing the global colour map flag and dropping the map leaves the frame without colours.
    QByteArray withoutColours = good;
    withoutColours[10] = char(quint8(withoutColours[10]) & 0x7F);
    withoutColours.remove(13, 12);
    GifFile hugeScreen = gif;
    hugeScreen.screen = QSize(65535, 65535);
    QByteArray hugeFrame = good;
    // The image descriptor follows the 13-byte screen descriptor and the 12-byte global colour map.
    ASSERT_EQ(hugeFrame[25], ',');
    // After the ',' at offset 25, the descriptor holds left and top at 26..29 and the
    // little-endian width and height at 30..33, so both become 65535.
    hugeFrame[30] = char(0xFF);
    hugeFrame[31] = char(0xFF);
    hugeFrame[32] = char(0xFF);
    hugeFrame[33] = char(0xFF);

    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty", QByteArray()},           {"signature only", QByteArray("GIF89a")},
        {"screen only", good.left(13)},    {"cut in the pixels", good.left(good.size() / 2)},
        {"no image", good.left(25) + ";"}, {"garbage record", good.left(25) + QByteArray(40, 'x')},
        {"no colour map", withoutColours}, {"huge screen", hugeScreen.bytes()},
        {"huge frame", hugeFrame},
    };
    // Every case must fail with a message; the cases run out of data at each stage: nothing, after
    // the signature, after the 13-byte screen descriptor, inside the pixels, and at a trailer
    // right after the colour map.
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(decodeGif(c.bytes, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}
