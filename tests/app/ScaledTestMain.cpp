// Entry point of the scaled layout tests: every window at twice its size, as on a
// high-density screen, before the application exists to read the factor.
#include "widgets/Appearance.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    qelvio::widgets::installAppearance(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
