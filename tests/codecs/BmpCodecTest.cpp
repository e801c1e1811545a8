/*
 * Checks a BMP encoder and decoder. Round trips write a pattern at 24 and 32 bits, read header
 * fields straight out of the encoded bytes by offset, and compare every decoded pixel with the
 * original. Other cases build files by hand through CodecTest::BmpFile to reach palette depths,
 * row order, colour masks, alpha and the old 12-byte header. Damaged files come from patching
 * single fields of a good encoding. Errors are reported through an optional QString, and
 * PictureLimits bound the size a decode accepts.
 */
#include "wallpaper/codecs/BmpCodec.h"
#include "tests/codecs/TestPictures.h"

#include <gtest/gtest.h>

using namespace qelvio::codecs;

using namespace CBmp;
using CodecTest::BmpFile;

namespace {

// Reads little-endian, so bytes 01 02 03 04 at offset give 0x04030201. Each byte goes through
// quint8 first, because a signed char of 0x80 or more would otherwise spread ones into the higher
// bits.
quint32 U32(const QByteArray &bytes, int offset)
{
    return quint32(quint8(bytes[offset])) | quint32(quint8(bytes[offset + 1])) << 8 |
           quint32(quint8(bytes[offset + 2])) << 16 | quint32(quint8(bytes[offset + 3])) << 24;
}

// Values above 127 keep their bit pattern when narrowed to char, so 0xA0 stays the byte A0.
QByteArray Row(std::initializer_list<int> values)
{
    QByteArray row;
    for (int value : values)
        row.append(char(value));
    return row;
}

// Stops at the first differing pixel and reports its position.
void ExpectSamePixels(const QImage &expected, const QImage &actual)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            ASSERT_EQ(expected.pixel(x, y), actual.pixel(x, y)) << "at " << x << "," << y;
}

} // namespace

// The parameters are bits per pixel and picture width; the height is always 7.
class BmpRoundTrip : public testing::TestWithParam<std::tuple<int, int>>
{
};

TEST_P(BmpRoundTrip, WrittenFileReadsBackWithEveryPixel)
{
    const auto [bitsPerPixel, width] = GetParam();
    const QImage original = CodecTest::MakePattern(width, 7);
    QString error;
    const auto bytes = encodeBmp(original, bitsPerPixel, &error);
    ASSERT_TRUE(bytes) << error.toStdString();

    // Offsets follow the BMP layout after the 14-byte file header. The bit count is at 28 and is
    // 16 bits wide, hence the truncation. Compression is at 30, height at 22 (a positive value
    // means bottom-up rows), and the whole file size at 2.
    EXPECT_EQ(quint16(U32(*bytes, 28)), bitsPerPixel);
    EXPECT_EQ(U32(*bytes, 30), 0u) << "uncompressed";
    EXPECT_EQ(qint32(U32(*bytes, 22)), 7) << "bottom-up rows";
    EXPECT_EQ(U32(*bytes, 2), quint32(bytes->size()));

    const auto decoded = decodeBmp(*bytes, &error);
    ASSERT_TRUE(decoded) << error.toStdString();
    // Both depths decode to Format_RGB32, so pixels compare without alpha.
    EXPECT_EQ(decoded->format(), QImage::Format_RGB32);
    ExpectSamePixels(original, *decoded);
}

// Widths 1, 3 and 5 need row padding at 24 bits.
INSTANTIATE_TEST_SUITE_P(Depths, BmpRoundTrip,
                         testing::Combine(testing::Values(24, 32), testing::Values(1, 3, 5, 16)));

// The written BMP carries no alpha: a fully transparent black pixel comes back white and an opaque
// one stays black.
TEST(BmpCodec, WritingLaysTransparencyOverWhite)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    image.setPixel(1, 0, qRgba(0, 0, 0, 255));
    const auto decoded = decodeBmp(*encodeBmp(image, 24));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(decoded->pixel(1, 0), qRgb(0, 0, 0));
}

// 16 bits can be read but not written. Both refusals must leave a message in error.
TEST(BmpCodec, WritingRefusesOtherDepthsAndEmptyPictures)
{
    QString error;
    EXPECT_FALSE(encodeBmp(CodecTest::MakePattern(2, 2), 16, &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(encodeBmp(QImage(), 24, &error));
    EXPECT_FALSE(error.isEmpty());
}

// The palette is {grey, red, green, blue}. At 4 bits, two indices pack into each byte, high nibble
// first: 0x12, 0x30 and 0x10 give 1 2 3 0 1, and the last nibble is padding past the five pixels.
// The 1-bit row 0xA0 0x40 reads 1010 0000 01, and the bits past width 10 are ignored.
TEST(BmpCodec, PaletteDepthsReadIndicesMostSignificantBitsFirst)
{
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255), grey = qRgb(9, 9, 9);
    struct Case
    {
        int bitsPerPixel;
        QByteArray row; // the pixels red, green, blue, grey, red as palette indices 1, 2, 3, 0, 1
    };
    const Case cases[] = {
        {8, Row({1, 2, 3, 0, 1})},
        {4, Row({0x12, 0x30, 0x10})},
    };
    for (const Case &c : cases) {
        BmpFile file;
        file.width = 5;
        file.height = 2;
        file.bitsPerPixel = c.bitsPerPixel;
        // Putting grey at index 0 keeps index 0 apart from the black that a missing entry gives.
        file.palette = {grey, red, green, blue};
        file.colorsUsed = 4;
        file.rows = {c.row, c.row};
        const auto image = decodeBmp(file.bytes());
        ASSERT_TRUE(image) << c.bitsPerPixel;
        const QRgb expected[] = {red, green, blue, grey, red};
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(image->pixel(x, 0), expected[x]) << c.bitsPerPixel << " bits, x " << x;
            EXPECT_EQ(image->pixel(x, 1), expected[x]) << c.bitsPerPixel << " bits, x " << x;
        }
    }

    BmpFile mono;
    mono.width = 10;
    mono.height = 1;
    mono.bitsPerPixel = 1;
    mono.palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    mono.rows = {Row({0xA0, 0x40})}; // 1010000001
    const auto image = decodeBmp(mono.bytes());
    ASSERT_TRUE(image);
    const int bits[] = {1, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(image->pixel(x, 0), bits[x] ? qRgb(255, 255, 255) : qRgb(0, 0, 0)) << x;
}

// Index 200 into a one-entry palette decodes as black rather than failing the file.
TEST(BmpCodec, IndicesPastAShortPaletteReadAsBlack)
{
    BmpFile file;
    file.width = 2;
    file.height = 1;
    file.bitsPerPixel = 8;
    file.palette = {qRgb(255, 255, 255)};
    file.colorsUsed = 1;
    file.rows = {Row({0, 200})};
    const auto image = decodeBmp(file.bytes());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image->pixel(1, 0), qRgb(0, 0, 0));
}

// Each row's bytes are blue, green, red, so Row({0, 0, 255}) is red. In both orders the first
// listed row is expected at the top.
TEST(BmpCodec, TopDownAndBottomUpFilesGiveTheSamePicture)
{
    for (bool topDown : {false, true}) {
        BmpFile file;
        file.width = 1;
        file.height = 3;
        file.topDown = topDown;
        file.rows = {Row({0, 0, 255}), Row({0, 255, 0}), Row({255, 0, 0})};
        const auto image = decodeBmp(file.bytes());
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixel(0, 0), qRgb(255, 0, 0)) << topDown;
        EXPECT_EQ(image->pixel(0, 1), qRgb(0, 255, 0)) << topDown;
        EXPECT_EQ(image->pixel(0, 2), qRgb(0, 0, 255)) << topDown;
    }
}

// Worked 555 case: bytes 10 7C make 0x7C10, whose fields are red 31, green 0 and blue 16. Scaled
// to 8 bits, 16 × 255 / 31 ≈ 131.6, which is expected as 132. In the 565 case, 0x07FF gives green
// 63 and blue 31, both at full strength.
TEST(BmpCodec, SixteenAndThirtyTwoBitLayoutsFollowTheirMasks)
{
    struct Case
    {
        const char *name;
        int headerSize;
        int bitsPerPixel;
        quint32 compression;
        std::vector<quint32> masks;
        QByteArray pixel;
        QRgb expected;
    };
    const Case cases[] = {
        // 5-5-5 without masks: red 31, green 0, blue 16.
        {"555", 40, 16, 0, {}, Row({0x10, 0x7C}), qRgb(255, 0, 132)},
        // 5-6-5 through bit fields: red 0, green 63, blue 31.
        {"565", 40, 16, 3, {0xF800, 0x07E0, 0x001F}, Row({0xFF, 0x07}), qRgb(0, 255, 255)},
        // Plain 32 bits: blue, green, red and an unused byte.
        {"bgrx", 40, 32, 0, {}, Row({10, 20, 30, 0}), qRgb(30, 20, 10)},
        // Bit fields in red, green, blue, unused byte order, masks in a version 4 header.
        {"rgbx v4",
         108,
         32,
         3,
         {0x000000FF, 0x0000FF00, 0x00FF0000, 0},
         Row({10, 20, 30, 0}),
         qRgb(10, 20, 30)},
        // Masks in the 52-byte header.
        {"v2", 52, 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF}, Row({1, 2, 3, 4}), qRgb(3, 2, 1)},
        // A zero mask, and a 16-bit mask that lies wholly above the pixel's bits, name no channel.
        {"no green", 40, 32, 3, {0x00FF0000, 0, 0x000000FF}, Row({1, 2, 3, 4}), qRgb(3, 0, 1)},
        {"mask above 16 bits", 40, 16, 3, {0xF8000000, 0x07E0, 0x001F}, Row({0xFF, 0x07}), qRgb(0, 255, 255)},
    };
    for (const Case &c : cases) {
        BmpFile file;
        file.headerSize = c.headerSize;
        file.width = 1;
        file.height = 1;
        file.bitsPerPixel = c.bitsPerPixel;
        file.compression = c.compression;
        file.masks = c.masks;
        file.rows = {c.pixel};
        QString error;
        const auto image = decodeBmp(file.bytes(), &error);
        ASSERT_TRUE(image) << c.name << ": " << error.toStdString();
        EXPECT_EQ(image->pixel(0, 0), c.expected) << c.name;
    }
}

// Pixels are stored as blue, green, red, alpha. Alpha 0 over white gives white, 255 keeps black,
// and 128 gives 255 × (255 − 128) / 255 = 127.
TEST(BmpCodec, AlphaChannelIsLaidOverWhiteUnlessItIsZeroEverywhere)
{
    BmpFile file;
    file.headerSize = 124;
    file.width = 3;
    file.height = 1;
    file.bitsPerPixel = 32;
    file.compression = 3;
    file.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    file.rows = {Row({0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 128})};
    auto image = decodeBmp(file.bytes());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image->pixel(1, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image->pixel(2, 0), qRgb(127, 127, 127));

    // Every alpha byte in this row is zero, so alpha is ignored and the colours pass through
    // unchanged.
    file.rows = {Row({0, 0, 0, 0, 5, 5, 5, 0, 9, 9, 9, 0})};
    image = decodeBmp(file.bytes());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image->pixel(2, 0), qRgb(9, 9, 9));
}

// In the 12-byte header, palette entries are three bytes each. Index 1 comes first in the row, so
// (4, 5, 6) is at x 0.
TEST(BmpCodec, ReadsTheOldTwelveByteHeaderWithThreeBytePalette)
{
    BmpFile file;
    file.headerSize = 12;
    file.width = 2;
    file.height = 1;
    file.bitsPerPixel = 8;
    file.palette = {qRgb(1, 2, 3), qRgb(4, 5, 6)};
    file.rows = {Row({1, 0})};
    const auto image = decodeBmp(file.bytes());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixel(0, 0), qRgb(4, 5, 6));
    EXPECT_EQ(image->pixel(1, 0), qRgb(1, 2, 3));
}

TEST(BmpCodec, DamagedOrUnsupportedFilesGiveAnError)
{
    const QByteArray good = *encodeBmp(CodecTest::MakePattern(4, 4), 24);
    // Overwrites size bytes at offset with value, least significant byte first, on a copy of the
    // good file.
    auto patched = [&good](int offset, quint32 value, int size = 4) {
        QByteArray bytes = good;
        for (int i = 0; i < size; ++i)
            bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    // The patched offsets are 10 for the pixel data start, 14 for the info header size, 18 for
    // width, 22 for height, 28 for depth (two bytes) and 30 for compression. For compression, 1 is
    // RLE8, 4 an embedded JPEG and 3 bit fields.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"signature only", QByteArray("BM")},
        {"header cut", good.left(30)},
        {"pixels cut", good.left(good.size() - 20)},
        {"garbage", QByteArray(200, '\x5A').prepend("BM")},
        {"unknown header size", patched(14, 77)},
        {"zero width", patched(18, 0)},
        {"negative width", patched(18, quint32(-4))},
        {"zero height", patched(22, 0)},
        {"most negative height", patched(22, 0x80000000u)},
        {"huge declared size", patched(22, 100000, 4)},
        {"huge width", patched(18, 0x7FFFFFFF)},
        {"declared larger than the file", patched(18, 1000)},
        {"odd depth", patched(28, 7, 2)},
        {"rle8", patched(30, 1)},
        {"jpeg inside", patched(30, 4)},
        {"bit fields at 24 bits", patched(30, 3)},
        {"pixels before header", patched(10, 20)},
        {"pixels past end", patched(10, 0xFFFFFFF0u)},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(decodeBmp(c.bytes, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}

// The pixel limit is inclusive: the 40 × 30 = 1200 pixels pass at maxPixels 1200 and fail at 1199.
// maxSide 39 refuses the width of 40.
TEST(BmpCodec, LimitsRefuseLargePicturesBeforeReadingThem)
{
    const QByteArray bytes = *encodeBmp(CodecTest::MakePattern(40, 30), 24);
    PictureLimits limits;
    limits.maxPixels = 40 * 30 - 1;
    EXPECT_FALSE(decodeBmp(bytes, nullptr, limits));
    limits.maxPixels = 40 * 30;
    EXPECT_TRUE(decodeBmp(bytes, nullptr, limits));
    limits.maxSide = 39;
    EXPECT_FALSE(decodeBmp(bytes, nullptr, limits));
}
