// The mixing of the rendered page into the background: the arithmetic of one pixel, where the content
// lands, which picture receives the mix, and that every size combination stays inside both pictures.
#include "wallpaper/TMixPicFrm.h"

#include "tests/wallpaper/WallpaperTestSupport.h"

#include <QRect>
#include <gtest/gtest.h>

using namespace qelvio::wallpaper;

using wallpapertest::SolidPicture;

namespace {

// Mixes a one-pixel content picture into a taller one-column background and gives the pixel that
// the content landed on.
QRgb MixOnePixel(QRgb contentPixel, QRgb backgroundPixel)
{
    // x0 = wMax - wMin - 50 = 0 with a 51-pixel wide background; the content lands at (0, 30).
    QImage content = SolidPicture(1, 1, contentPixel);
    QImage background = SolidPicture(51, 40, backgroundPixel);
    const QImage &mixed = MixPictures(content, background, 50, 30, 0);
    return mixed.pixel(0, 30);
}

} // namespace

TEST(MixPictures, EachChannelMovesHalfwayTowardsTheContentRoundedTowardsTheBackground)
{
    struct Case
    {
        QRgb content;
        QRgb background;
        QRgb expected;
    };
    const Case cases[] = {
        {qRgb(0, 0, 0), qRgb(200, 200, 200), qRgb(100, 100, 100)},
        {qRgb(0, 0, 0), qRgb(201, 201, 201), qRgb(101, 101, 101)},
        {qRgb(0, 0, 0), qRgb(3, 1, 0), qRgb(2, 1, 0)},
        // Towards a lighter content value the half step is rounded down.
        {qRgb(255, 255, 254), qRgb(0, 10, 201), qRgb(127, 132, 227)},
        {qRgb(10, 20, 30), qRgb(10, 20, 30), qRgb(10, 20, 30)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MixOnePixel(c.content, c.background), c.expected)
            << std::hex << c.content << " over " << c.background;
}

TEST(MixPictures, PureWhiteContentNeverChangesTheBackground)
{
    for (const QRgb background : {qRgb(0, 0, 0), qRgb(200, 100, 50), qRgb(254, 254, 254)})
        EXPECT_EQ(MixOnePixel(qRgb(255, 255, 255), background), background);
}

TEST(MixPictures, MonthImageCoversColumns224To973AndRows30To529OfA1024By768Background)
{
    QImage content = SolidPicture(750, 500, qRgb(0, 0, 0));
    QImage background = SolidPicture(1024, 768, qRgb(200, 200, 200));
    const QImage &mixed = MixPictures(content, background, 50, 30, 0);
    ASSERT_EQ(&mixed, &background);
    ASSERT_EQ(mixed.size(), QSize(1024, 768));
    const QRect covered(QPoint(224, 30), QPoint(973, 529));
    for (int y = 0; y < mixed.height(); ++y) {
        for (int x = 0; x < mixed.width(); ++x) {
            const QRgb expected = covered.contains(x, y) ? qRgb(100, 100, 100) : qRgb(200, 200, 200);
            ASSERT_EQ(mixed.pixel(x, y), expected) << x << "," << y;
        }
    }
}

TEST(MixPictures, ContentRowsAndColumnsKeepTheirOrder)
{
    // A content picture whose every pixel differs shows up unmoved and unmirrored.
    QImage content(4, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            content.setPixel(x, y, qRgb(20 * x, 60 * y, 0));
    QImage background = SolidPicture(60, 40, qRgb(200, 200, 200));
    const QImage &mixed = MixPictures(content, background, 50, 30, 0);
    const int x0 = 60 - 4 - 50;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(mixed.pixel(x0 + x, 30 + y),
                      qRgb(200 + (20 * x - 200) / 2, 200 + (60 * y - 200) / 2, 100))
                << x << "," << y;
}

TEST(MixPictures, BackgroundNotTallerThanTheContentIsMixedIntoTheContentWithoutRowOffset)
{
    QImage content = SolidPicture(750, 500, qRgb(200, 200, 200));
    QImage background = SolidPicture(800, 500, qRgb(0, 0, 0));
    const QImage &mixed = MixPictures(content, background, 50, 30, 0);
    ASSERT_EQ(&mixed, &content);
    EXPECT_EQ(background.pixel(10, 10), qRgb(0, 0, 0));
    // The background (800 wide) is the wider picture; x0 = 800 - 750 - 50 = 0 and h = 500, so every
    // content pixel receives background column i at column i, row y at row y.
    for (const QPoint point : {QPoint(0, 0), QPoint(749, 0), QPoint(0, 499), QPoint(749, 499)})
        EXPECT_EQ(mixed.pixel(point), qRgb(100, 100, 100)) << point.x() << "," << point.y();
}

TEST(MixPictures, BothPicturesEndAtThirtyTwoBitsPerPixel)
{
    QImage content = SolidPicture(10, 10, qRgb(0, 0, 0)).convertToFormat(QImage::Format_RGB888);
    QImage background = SolidPicture(70, 50, qRgb(9, 9, 9)).convertToFormat(QImage::Format_Indexed8);
    MixPictures(content, background, 50, 30, 0);
    EXPECT_EQ(content.format(), QImage::Format_RGB32);
    EXPECT_EQ(background.format(), QImage::Format_RGB32);
}

// Every combination of sizes: exactly the pixels that the rule places inside the receiving picture
// change, nothing outside it is touched (the address sanitizer build checks the accesses).
TEST(MixPictures, EverySizeCombinationStaysInsideBothPictures)
{
    const QSize sizes[] = {{1, 1}, {30, 20}, {49, 29}, {50, 30}, {80, 31}, {100, 60}, {750, 500}, {760, 520}};
    for (const QSize contentSize : sizes) {
        for (const QSize backgroundSize : sizes) {
            QImage content = SolidPicture(contentSize.width(), contentSize.height(), qRgb(0, 0, 0));
            QImage background =
                SolidPicture(backgroundSize.width(), backgroundSize.height(), qRgb(200, 200, 200));
            const bool backgroundTaller = backgroundSize.height() > contentSize.height();
            if (!backgroundTaller) {
                // The content receives the mix then: grey content, black background.
                content.fill(qRgb(200, 200, 200));
                background.fill(qRgb(0, 0, 0));
            }
            const QImage &mixed = MixPictures(content, background, 50, 30, 0);
            ASSERT_EQ(&mixed, backgroundTaller ? &background : &content);

            const int h = std::min(contentSize.height(), backgroundSize.height());
            const int wMin = std::min(contentSize.width(), backgroundSize.width());
            const int x0 = std::max(contentSize.width(), backgroundSize.width()) - wMin - 50;
            const QRect placed(x0, backgroundTaller ? 30 : 0, wMin, h);
            const QRect covered = placed.intersected(mixed.rect());
            for (int y = 0; y < mixed.height(); ++y)
                for (int x = 0; x < mixed.width(); ++x)
                    ASSERT_EQ(mixed.pixel(x, y),
                              covered.contains(x, y) ? qRgb(100, 100, 100) : qRgb(200, 200, 200))
                        << "content " << contentSize.width() << "x" << contentSize.height() << ", background "
                        << backgroundSize.width() << "x" << backgroundSize.height() << " at " << x << ","
                        << y;
        }
    }
}

TEST(TMixPicFrm, MixKeepsTheResultAndEmptiesTheInputSlots)
{
    TMixPicFrm mixer;
    mixer.img1 = SolidPicture(750, 500, qRgb(0, 0, 0));
    mixer.img2 = SolidPicture(1024, 768, qRgb(200, 200, 200));
    const QImage &result = mixer.mix();
    EXPECT_EQ(&result, &mixer.imgmix);
    EXPECT_EQ(result.pixel(224, 30), qRgb(100, 100, 100));
    EXPECT_EQ(result.pixel(223, 30), qRgb(200, 200, 200));
    EXPECT_TRUE(mixer.img1.isNull());
    EXPECT_TRUE(mixer.img2.isNull());
}
