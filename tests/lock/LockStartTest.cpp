// A locked start as start-up wires it: the lock screen guards a hidden main window
// while the application's event loop runs.
#include "lock/LoginFile.h"
#include "lock/TLockLogin.h"
#include "tests/lock/LockTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qelvio::lock;

namespace {

// What the event loop ended with when nothing quit it.
constexpr int LoopStillRunning = 99;

class LockedStart : public ::testing::Test
{
  public: // the case table below reaches the fixture from lambdas
    void SetUp() override
    {
        ASSERT_TRUE(loginfile::writePassword(m_file.path(), QStringLiteral("Open Sesame")));
        m_lock = std::make_unique<TLockLogin>(m_file.path());
        m_mainWindow.resize(300, 200);
        m_edit = m_lock->findChild<QLineEdit *>(QStringLiteral("Edit1"));
        m_cancel = m_lock->findChild<QPushButton *>(QStringLiteral("SpeedButton2"));
        ASSERT_TRUE(m_edit && m_cancel);
    }

    // Runs the application's event loop with the user's input posted into it, the way
    // start-up runs it. A loop that nothing ends is stopped after a while, so a fault
    // fails the test instead of hanging it.
    int runApplication(const std::function<void()> &input)
    {
        QTimer::singleShot(0, qApp, input);
        QTimer stopper; // dies with this call, so it cannot end a later test's loop
        stopper.setSingleShot(true);
        QObject::connect(&stopper, &QTimer::timeout, qApp, [] { QCoreApplication::exit(LoopStillRunning); });
        stopper.start(10000);
        return QApplication::exec();
    }

    ScratchLockFile m_file;
    MessageCapture m_capture;
    QWidget m_mainWindow;
    std::unique_ptr<TLockLogin> m_lock;
    QLineEdit *m_edit = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace

TEST_F(LockedStart, OnlyTheLockScreenShowsUntilTheRightPasswordOpensTheMainWindow)
{
    m_lock->guard(&m_mainWindow);
    EXPECT_TRUE(m_lock->isVisible());
    EXPECT_FALSE(m_mainWindow.isVisible());

    bool mainWindowHiddenAfterWrongTry = false;
    const int exitCode = runApplication([&] {
        typeText(m_edit, QStringLiteral("open sesame"));
        QTest::keyClick(m_edit, Qt::Key_Return);
        mainWindowHiddenAfterWrongTry = !m_mainWindow.isVisible() && m_lock->isVisible();
        typeText(m_edit, QStringLiteral("Open Sesame"));
        QTest::keyClick(m_edit, Qt::Key_Return);
        EXPECT_TRUE(m_mainWindow.isVisible());
        EXPECT_FALSE(m_lock->isVisible());
        // The main window is now the last one shown; closing it ends the program.
        m_mainWindow.close();
    });
    EXPECT_TRUE(mainWindowHiddenAfterWrongTry);
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(m_capture.messages.size(), 1u);
    EXPECT_TRUE(m_capture.nothingMentions(QStringLiteral("Sesame")));
    EXPECT_TRUE(m_capture.nothingMentions(QStringLiteral("sesame")));
}

TEST_F(LockedStart, CancellingEndsTheProgramWithoutShowingTheMainWindow)
{
    const std::function<void(LockedStart *)> cancellers[] = {
        [](LockedStart *t) { QTest::mouseClick(t->m_cancel, Qt::LeftButton); },
        [](LockedStart *t) { QTest::keyClick(t->m_edit, Qt::Key_Escape); },
        [](LockedStart *t) { t->m_lock->close(); },
        [](LockedStart *t) { // the lock file has gone: 确定 ends the program silently
            QFile::remove(t->m_file.path());
            QTest::keyClick(t->m_edit, Qt::Key_Return);
        },
    };
    for (const auto &cancel : cancellers) {
        m_lock = std::make_unique<TLockLogin>(m_file.path());
        m_edit = m_lock->findChild<QLineEdit *>(QStringLiteral("Edit1"));
        m_cancel = m_lock->findChild<QPushButton *>(QStringLiteral("SpeedButton2"));
        m_lock->guard(&m_mainWindow);
        const int exitCode = runApplication([&] {
            typeText(m_edit, QStringLiteral("Open Sesame"));
            cancel(this);
        });
        EXPECT_EQ(exitCode, 0);
        EXPECT_FALSE(m_mainWindow.isVisible());
        EXPECT_FALSE(m_lock->isVisible());
    }
    EXPECT_TRUE(m_capture.messages.empty());
}
