// Entry point of the test executables of libraries without widgets: only a
// QCoreApplication, so a test that reaches for a widget or a screen fails.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
