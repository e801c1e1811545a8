/*
 * Exercises the file-level conversions on real files in a temporary folder. Covered are PicToBmp
 * choosing a converter by extension, GifToBmp and JpgToBmp writing a .bmp beside the source,
 * saveBmp, saveJpeg, readPicture, ShrinkPicture, and the path and content helpers. The fixture
 * hands out paths inside a QTemporaryDir that is removed with its contents afterwards; it also
 * writes and reads raw bytes and builds a small GIF through CodecTest. Results are checked by
 * reading them back, by the depth field of the written BMP, and by what stays on disk after a
 * failure.
 */
#include "wallpaper/codecs/CBmp.h"
#include "tests/codecs/TestPictures.h"
#include "wallpaper/codecs/JpegCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qelvio::codecs;

using namespace CBmp;

namespace {

class CBmpFiles : public testing::Test
{
  protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // An ASSERT here leaves only this helper; the calling test is still marked failed.
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // A file that cannot be opened reads as empty bytes.
    QByteArray read(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Reads the 16-bit little-endian bit-count field at byte 28.
    static int bitsPerPixel(const QByteArray &bmp) { return quint8(bmp[28]) | quint8(bmp[29]) << 8; }

    // Builds a 5 × 4 screen whose single 2 × 1 frame at (1, 1) uses index 0 for red and index 1
    // for blue. The rest of the screen gets no frame pixels.
    QByteArray gif() const
    {
        CodecTest::GifFile file;
        file.screen = QSize(5, 4);
        file.globalColours = {qRgb(255, 0, 0), qRgb(0, 0, 255)};
        CodecTest::GifFrame frame;
        frame.rect = QRect(1, 1, 2, 1);
        frame.indices = {0, 1};
        file.frames = {frame};
        return file.bytes();
    }

    QTemporaryDir m_dir;
};

} // namespace

// A .bmp name is returned as it is, without its bytes being read. JPG, jpeg and Gif names in any
// case convert to a same-named .bmp at 24 bits. A .png name is refused even though it holds JPEG
// bytes.
TEST_F(CBmpFiles, PicToBmpConvertsByExtensionIgnoringCase)
{
    const QByteArray jpeg = *encodeJpeg(CodecTest::MakeGradient(9, 7));
    write("plain.bmp", QByteArray("not even read"));
    write("photo.JPG", jpeg);
    write("scan.jpeg", jpeg);
    write("anim.Gif", gif());
    write("picture.png", jpeg);

    struct Case
    {
        QString source;
        QString expected;
        QSize size;
    };
    const Case cases[] = {
        {"plain.bmp", "plain.bmp", QSize()},    {"photo.JPG", "photo.bmp", QSize(9, 7)},
        {"scan.jpeg", "scan.bmp", QSize(9, 7)}, {"anim.Gif", "anim.bmp", QSize(5, 4)},
        {"picture.png", QString(), QSize()},
    };
    for (const Case &c : cases) {
        QString error;
        const QString result = PicToBmp(path(c.source), &error);
        EXPECT_EQ(result, c.expected.isEmpty() ? QString() : path(c.expected)) << c.source.toStdString();
        if (c.expected.isEmpty()) {
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        EXPECT_TRUE(QFile::exists(path(c.source))) << "the source stays";
        // The plain .bmp source is not a real picture, so it is not read back.
        if (!c.size.isValid())
            continue;
        const QByteArray bmp = read(c.expected);
        EXPECT_EQ(bitsPerPixel(bmp), 24) << c.source.toStdString();
        const auto picture = readPicture(result, &error);
        ASSERT_TRUE(picture) << error.toStdString();
        EXPECT_EQ(picture->size(), c.size);
    }
}

// The output keeps the full 5 × 4 screen, and pixels outside the frame are white.
TEST_F(CBmpFiles, GifConversionKeepsTheFullScreenWithWhiteAround)
{
    write("x.gif", gif());
    const QString bmp = GifToBmp(path("x.gif"));
    ASSERT_EQ(bmp, path("x.bmp"));
    const auto picture = readPicture(bmp);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(picture->pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(picture->pixel(2, 1), qRgb(0, 0, 255));
}

// Content decides the decoder: GIF bytes under a .jpg name still give the 5 × 4 picture.
TEST_F(CBmpFiles, MisnamedPictureIsDecodedByItsContent)
{
    write("really-a-gif.jpg", gif());
    const QString bmp = JpgToBmp(path("really-a-gif.jpg"));
    ASSERT_EQ(bmp, path("really-a-gif.bmp"));
    EXPECT_EQ(readPicture(bmp)->size(), QSize(5, 4));
}

// Each failing source must leave the x.bmp written before it unchanged byte for byte. A missing
// source gives an error that names the file.
TEST_F(CBmpFiles, FailedConversionLeavesAnExistingBmpUntouched)
{
    const QByteArray earlier("earlier picture");
    const QByteArray jpeg = *encodeJpeg(CodecTest::MakePattern(32, 32));
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"garbage", QByteArray(300, '\x11')},
        {"truncated", jpeg.left(jpeg.size() / 2)},
        {"empty", QByteArray()},
    };
    for (const auto &c : cases) {
        write("x.bmp", earlier);
        write("x.jpg", c.bytes);
        QString error;
        EXPECT_EQ(PicToBmp(path("x.jpg"), &error), QString()) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        EXPECT_EQ(read("x.bmp"), earlier) << c.name;
    }
    QString error;
    EXPECT_EQ(GifToBmp(path("missing.gif"), &error), QString());
    EXPECT_TRUE(error.contains("missing.gif"));
}

// A 32-bit save reloads exactly. After a round trip through JPEG, JpgToBmp rewrites Mix.bmp at 24
// bits, so grey values are only checked to within 8 of the original, on every seventh pixel in
// each direction.
TEST_F(CBmpFiles, MixFilesAreWrittenAt32BitsThenAsJpegThenAt24Bits)
{
    const QImage mixed = CodecTest::MakeGradient(120, 80);
    QString error;
    ASSERT_TRUE(saveBmp(mixed, path("Mix.bmp"), 32, &error)) << error.toStdString();
    EXPECT_EQ(bitsPerPixel(read("Mix.bmp")), 32);

    const auto reloaded = readPicture(path("Mix.bmp"), &error);
    ASSERT_TRUE(reloaded) << error.toStdString();
    EXPECT_EQ(*reloaded, mixed);
    ASSERT_TRUE(saveJpeg(*reloaded, path("Mix.Jpg"), &error)) << error.toStdString();
    ASSERT_EQ(JpgToBmp(path("Mix.Jpg"), &error), path("Mix.bmp")) << error.toStdString();

    EXPECT_EQ(bitsPerPixel(read("Mix.bmp")), 24);
    const auto final = readPicture(path("Mix.bmp"));
    ASSERT_TRUE(final);
    ASSERT_EQ(final->size(), mixed.size());
    for (int y = 0; y < mixed.height(); y += 7)
        for (int x = 0; x < mixed.width(); x += 7)
            EXPECT_NEAR(qGray(final->pixel(x, y)), qGray(mixed.pixel(x, y)), 8) << x << "," << y;
    // Pictures of the data folder are the user's alone, rewritten ones too.
    for (const char *name : {"Mix.bmp", "Mix.Jpg"}) {
        struct stat status
        {
        };
        ASSERT_EQ(stat(QFile::encodeName(path(name)).constData(), &status), 0);
        // Only the permission bits are compared: read and write for the owner, nothing for group
        // or others.
        EXPECT_EQ(status.st_mode & 0777, 0600u) << name;
    }
}

// A link standing where a picture is written is replaced, its target never touched.
TEST_F(CBmpFiles, ALinkAtThePictureNameIsReplacedNotFollowed)
{
    const QString target = path("target.txt");
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("precious");
    file.close();
    // Content.bmp becomes a symbolic link to target.txt before the save.
    ASSERT_TRUE(QFile::link(target, path("Content.bmp")));
    QString error;
    ASSERT_TRUE(saveBmp(CodecTest::MakeGradient(20, 10), path("Content.bmp"), 24, &error))
        << error.toStdString();
    EXPECT_FALSE(QFileInfo(path("Content.bmp")).isSymLink());
    EXPECT_EQ(read("target.txt"), QByteArray("precious"));
}

TEST_F(CBmpFiles, SavingIntoAMissingFolderGivesAnError)
{
    QString error;
    EXPECT_FALSE(saveBmp(CodecTest::MakePattern(2, 2), path("no/such/folder/a.bmp"), 24, &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(saveJpeg(CodecTest::MakePattern(2, 2), path("no/such/folder/a.jpg"), &error));
    EXPECT_FALSE(error.isEmpty());
}

// Only the width decides: 1280 wide stays even at 2000 high, while 1281 wide shrinks.
TEST_F(CBmpFiles, OnlyPicturesWiderThan1280AreShrunk)
{
    EXPECT_FALSE(needsShrinking(QSize(1280, 2000)));
    EXPECT_TRUE(needsShrinking(QSize(1281, 10)));
}

// 1600 × 1200 stretches to 1280 × 768, changing the shape from 4:3 to 5:3. The quadrant edges move
// to 800 × 1280 / 1600 = 640 and 600 × 768 / 1200 = 384, so pixels 639 and 640, and rows 383 and
// 384, sit on either side of them. ShrinkPicture takes height before width.
TEST_F(CBmpFiles, ShrinkingStretchesToExactly1280By768InPlace)
{
    // Four coloured quadrants show that the whole picture lands on the whole target, unscaled aspect.
    QImage wide(1600, 1200, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200), qRgb(90, 90, 90)};
    for (int y = 0; y < 1200; ++y)
        for (int x = 0; x < 1600; ++x)
            wide.setPixel(x, y, colours[(y >= 600) * 2 + (x >= 800)]);
    QString error;
    ASSERT_TRUE(saveBmp(wide, path("wide.bmp"), 24, &error));
    ASSERT_TRUE(ShrinkPicture(path("wide.bmp"), path("wide.bmp"), ShrunkHeight, ShrunkWidth, &error))
        << error.toStdString();

    const auto shrunk = readPicture(path("wide.bmp"));
    ASSERT_TRUE(shrunk);
    EXPECT_EQ(shrunk->size(), QSize(1280, 768));
    EXPECT_EQ(shrunk->pixel(0, 0), colours[0]);
    EXPECT_EQ(shrunk->pixel(639, 383), colours[0]);
    EXPECT_EQ(shrunk->pixel(640, 383), colours[1]);
    EXPECT_EQ(shrunk->pixel(639, 384), colours[2]);
    EXPECT_EQ(shrunk->pixel(1279, 767), colours[3]);
}

// Source and destination are the same file, and it keeps its bytes after the read fails.
TEST_F(CBmpFiles, ShrinkingAnUnreadablePictureWritesNothing)
{
    write("bad.bmp", QByteArray("BMxxxx"));
    QString error;
    EXPECT_FALSE(ShrinkPicture(path("bad.bmp"), path("bad.bmp"), ShrunkHeight, ShrunkWidth, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(read("bad.bmp"), QByteArray("BMxxxx"));
}

// Only the text after the last dot of the file name is replaced. A dot in a folder name is left
// alone, and a name without an extension gets .bmp added.
TEST(CBmpPaths, BmpPathReplacesOnlyTheLastExtension)
{
    EXPECT_EQ(bmpPathFor("/a/photo.JPG"), "/a/photo.bmp");
    EXPECT_EQ(bmpPathFor("/a.b/x.y.gif"), "/a.b/x.y.bmp");
    EXPECT_EQ(bmpPathFor("/a.b/plain"), "/a.b/plain.bmp");
}

// The eight bytes of a PNG signature are not a format decodePicture reads, so it fails with a
// message.
TEST(CBmpDecode, UnknownContentGivesAnError)
{
    QString error;
    EXPECT_FALSE(decodePicture(QByteArray("\x89PNG\r\n\x1a\n", 8), &error));
    EXPECT_FALSE(error.isEmpty());
}
