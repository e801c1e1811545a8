/*
 * Checks encodeJpeg and decodeJpeg. A round trip of a smooth picture stays within a few levels per
 * channel. The writer produces a baseline three-component JFIF file with quality-90 tables and
 * lays transparency over white. Grey and Adobe CMYK files decode to colour pictures. Damaged input
 * and bad arguments give an empty result with an error message rather than ending the process.
 */
#include "wallpaper/codecs/JpegCodec.h"
#include "tests/codecs/TestPictures.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace qelvio::codecs;

using namespace CBmp;

namespace {

// Largest absolute difference in red, green or blue at any pixel. It walks a's size, so b must be
// at least as large.
int LargestChannelDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

} // namespace

TEST(JpegCodec, QualityNinetyRoundTripStaysCloseToTheOriginal)
{
    const QImage original = CodecTest::MakeGradient(67, 45);
    QString error;
    const auto bytes = encodeJpeg(original, WallpaperJpegQuality, &error);
    ASSERT_TRUE(bytes) << error.toStdString();
    const auto decoded = decodeJpeg(*bytes, &error);
    ASSERT_TRUE(decoded) << error.toStdString();
    EXPECT_EQ(decoded->size(), original.size());
    EXPECT_EQ(decoded->format(), QImage::Format_RGB32);
    EXPECT_LE(LargestChannelDifference(original, *decoded), 8);
}

TEST(JpegCodec, WrittenFileIsBaselineColourAtQualityNinety)
{
    const auto bytes = encodeJpeg(CodecTest::MakePattern(16, 16));
    ASSERT_TRUE(bytes);
    // FindJpegMarker returns the offset of the FF byte. The frame header then holds its 2-byte
    // length, the precision, height, width and component count, so frame + 9 is the count. C0 is
    // the baseline frame, C2 the progressive one and E0 the APP0 segment that carries JFIF.
    const int frame = CodecTest::FindJpegMarker(*bytes, 0xC0);
    ASSERT_GE(frame, 0) << "baseline frame header";
    EXPECT_EQ(CodecTest::FindJpegMarker(*bytes, 0xC2), -1) << "no progressive frame";
    EXPECT_EQ(quint8((*bytes)[frame + 9]), 3) << "three colour components";
    EXPECT_GE(CodecTest::FindJpegMarker(*bytes, 0xE0), 0) << "JFIF header";

    // The standard luminance table scaled for quality 90 starts with 16 * 20 % = 3.
    const int tables = CodecTest::FindJpegMarker(*bytes, 0xDB);
    ASSERT_GE(tables, 0);
    // tables + 4 is the byte after FF DB and the 2-byte length: its high nibble is the table
    // precision (0 for 8-bit), and tables + 5 is the first table entry.
    EXPECT_EQ(quint8((*bytes)[tables + 4]) >> 4, 0) << "8-bit tables";
    EXPECT_EQ(quint8((*bytes)[tables + 5]), 3);
}

TEST(JpegCodec, TransparencyIsLaidOverWhiteWhenWriting)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    // Fully transparent black. If alpha were dropped instead of blended over white, the pixel
    // would decode near black, so a grey of at least 250 shows the white underneath.
    image.fill(qRgba(0, 0, 0, 0));
    const auto decoded = decodeJpeg(*encodeJpeg(image));
    ASSERT_TRUE(decoded);
    EXPECT_GE(qGray(decoded->pixel(4, 4)), 250);
}

TEST(JpegCodec, GreyAndCmykFilesReadAsColourPictures)
{
    const auto grey = decodeJpeg(CodecTest::EncodeRawJpeg(8, 8, 1, std::vector<quint8>(64, 200)));
    ASSERT_TRUE(grey);
    EXPECT_NEAR(qRed(grey->pixel(3, 3)), 200, 2);
    EXPECT_EQ(qRed(grey->pixel(3, 3)), qBlue(grey->pixel(3, 3)));

    // With the Adobe marker, CMYK samples are stored inverted: 255 is no ink. Cyan ink only gives
    // no red; full black ink gives black.
    std::vector<quint8> samples;
    // i % 8 is the column, so columns 0..3 hold the full-cyan samples and 4..7 full black. The
    // pixels (1, 3) and (6, 3) sit inside each half, away from the edge between them.
    for (int i = 0; i < 64; ++i) {
        const bool left = i % 8 < 4;
        const std::vector<quint8> cmyk =
            left ? std::vector<quint8>{0, 255, 255, 255} : std::vector<quint8>{255, 255, 255, 0};
        samples.insert(samples.end(), cmyk.begin(), cmyk.end());
    }
    const auto cmyk = decodeJpeg(CodecTest::EncodeRawJpeg(8, 8, 4, samples));
    ASSERT_TRUE(cmyk);
    const QRgb cyan = cmyk->pixel(1, 3), black = cmyk->pixel(6, 3);
    EXPECT_LE(qRed(cyan), 10);
    EXPECT_GE(qGreen(cyan), 245);
    EXPECT_GE(qBlue(cyan), 245);
    EXPECT_LE(qGray(black), 10);
}

TEST(JpegCodec, DamagedFilesGiveAnErrorInsteadOfEndingTheProgram)
{
    const QByteArray good = *encodeJpeg(CodecTest::MakePattern(64, 64));
    const int frame = CodecTest::FindJpegMarker(good, 0xC0);
    ASSERT_GE(frame, 0);
    // Rewrites the big-endian height at frame + 5..6 and width at frame + 7..8 of the baseline
    // frame header, leaving the rest of the file as encoded.
    auto withSize = [&](int width, int height) {
        QByteArray bytes = good;
        bytes[frame + 5] = char(height >> 8);
        bytes[frame + 6] = char(height);
        bytes[frame + 7] = char(width >> 8);
        bytes[frame + 8] = char(width);
        return bytes;
    };
    QByteArray scrambledHeader = good;
    // Overwrites every third byte from offset 4 up to 199, corrupting segment lengths and contents
    // in the header.
    for (int i = 4; i < 200; i += 3)
        scrambledHeader[i] = char(0x5A);

    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"start marker only", QByteArray("\xFF\xD8", 2)},
        {"header only", good.left(frame + 20)},
        {"cut in the middle", good.left(good.size() / 2)},
        {"cut before the end", good.left(good.size() - 40)},
        {"scrambled header", scrambledHeader},
        {"garbage", QByteArray("\xFF\xD8\xFF", 3) + QByteArray(500, '\x33')},
        {"huge declared size", withSize(60000, 60000)},
        {"zero width", withSize(0, 64)},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(decodeJpeg(c.bytes, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}

TEST(JpegCodec, WritingRefusesEmptyPicturesAndBadQualities)
{
    QString error;
    EXPECT_FALSE(encodeJpeg(QImage(), 90, &error));
    EXPECT_FALSE(error.isEmpty());
    // Qualities 0 and 101 are refused, while 90 is accepted just above.
    EXPECT_FALSE(encodeJpeg(CodecTest::MakePattern(2, 2), 0));
    EXPECT_FALSE(encodeJpeg(CodecTest::MakePattern(2, 2), 101));
}
