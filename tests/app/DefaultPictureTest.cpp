/*
 * Checks that the built-in default picture is 1024 x 768 and not flat, by sampling every 16th
 * pixel each way (64 x 48 = 3072 samples) and requiring more than 200 distinct colours.
 */
#include "app/DefaultPicture.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace qelvio::app;

TEST(DefaultPicture, IsAFullSizedPictureNotAFlatColour)
{
    const QImage image = drawDefaultPicture();
    ASSERT_EQ(image.size(), QSize(1024, 768));
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 16)
        for (int x = 0; x < image.width(); x += 16)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 200);
}
