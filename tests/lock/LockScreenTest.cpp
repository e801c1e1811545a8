// The lock screen driven like a user: typing, 确定 / Enter, 取消 / Esc / closing, and
// what it reports to start-up.
#include "lock/LoginFile.h"
#include "lock/TLockLogin.h"
#include "tests/lock/LockTestSupport.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace qelvio::lock;

namespace {

// SetUp writes this as both password lines, so a test that writes no file of its own gets a screen
// that opens with any typed text, as the two marker rows of the table show.
// ClosingAfterUnlockingIsNoCancel relies on this when it presses 确定 with the field empty.
const QString Marker = QStringLiteral("ZKTQM4803176");
// Each rejected try must show exactly this text, because the table compares the whole string.
const QString WrongPassword = QStringLiteral("密码不正确,请重新输入登录密码!");

// Members are destroyed in reverse order: the spies go first, then the window, then m_capture and
// m_file. So the window closes while the capture and the scratch folder still exist.
class LockScreen : public ::testing::Test
{
  public: // the case tables below reach the helpers from lambdas
    // Runs before each test, so open() always finds a readable file even when the test writes
    // none. Every helper that rewrites the file writes the same third line.
    void SetUp() override { writeLines(m_file.path(), {Marker, Marker, QStringLiteral("-1")}); }

    // Creates and shows the lock screen after the test has written the lock file.
    void open()
    {
        // Table rows call this once each. Assigning a new window destroys the previous row's
        // window, and new spies replace the old ones, so every row starts with both counts at
        // zero. The file is read when 確定 is pressed, not only here:
        // AnUnreadableLockFileEndsItWithoutAMessage deletes it after open().
        m_lock = std::make_unique<TLockLogin>(m_file.path());
        // The controls are found by object name, so renaming them in TLockLogin breaks these
        // lookups. ASSERT_TRUE in a void helper returns only from open(), not from the calling
        // test.
        m_edit = m_lock->findChild<QLineEdit *>(QStringLiteral("Edit1"));
        m_ok = m_lock->findChild<QPushButton *>(QStringLiteral("SpeedButton1"));
        m_cancel = m_lock->findChild<QPushButton *>(QStringLiteral("SpeedButton2"));
        ASSERT_TRUE(m_edit && m_ok && m_cancel);
        // The spies connect after construction, so a signal emitted inside the constructor is not
        // counted.
        m_unlocked = std::make_unique<QSignalSpy>(m_lock.get(), &TLockLogin::unlocked);
        m_cancelled = std::make_unique<QSignalSpy>(m_lock.get(), &TLockLogin::cancelled);
        // The window must be shown before the isVisible and focusWidget checks can mean anything.
        m_lock->show();
    }

    // The checks use only the first line, as the "only the first line counts" row shows.
    void passwordLines(const QString &first, const QString &second)
    {
        writeLines(m_file.path(), {first, second, QStringLiteral("-1")});
    }

    // Both lines get the same hash, which is the layout the table uses for a hashed password.
    void passwordHashed(const QString &password)
    {
        const QString hash = *loginfile::hashPassword(password);
        passwordLines(hash, hash);
    }

    // Clearing first makes the field hold exactly the given text, even when a window is reused
    // across several tries.
    void type(const QString &text)
    {
        m_edit->clear();
        typeText(m_edit, text);
    }

    ScratchLockFile m_file;
    MessageCapture m_capture;
    std::unique_ptr<TLockLogin> m_lock;
    QLineEdit *m_edit = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    std::unique_ptr<QSignalSpy> m_unlocked;
    std::unique_ptr<QSignalSpy> m_cancelled;
};

} // namespace

TEST_F(LockScreen, ShowsItsControlsWithTheFocusInThePasswordField)
{
    open();
    EXPECT_EQ(m_lock->size(), QSize(246, 144));
    EXPECT_EQ(m_lock->findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("用户名：viri"));
    EXPECT_EQ(m_lock->findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("密  码："));
    EXPECT_EQ(m_ok->text(), QStringLiteral("确定"));
    EXPECT_EQ(m_cancel->text(), QStringLiteral("取消"));
    for (const char *name : {"Shape1", "Panel1", "Shape2", "Image1", "Image2", "Image3", "Panel2", "img1"})
        EXPECT_TRUE(m_lock->findChild<QWidget *>(QString::fromLatin1(name))) << name;
    EXPECT_EQ(m_edit->width(), 78);
    EXPECT_EQ(m_edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(m_lock->focusWidget(), m_edit);
    EXPECT_TRUE(m_lock->windowFlags().testFlag(Qt::FramelessWindowHint));
    // The window is frameless, so its frame geometry is its own geometry. The check passes only
    // when the window is centred on the screen's available area, not on its full area.
    EXPECT_EQ(m_lock->frameGeometry().center(), m_lock->screen()->availableGeometry().center());
    expectTextsFit(m_lock.get());
}

TEST_F(LockScreen, OkChecksTheTypedTextExactlyAgainstTheFirstLine)
{
    // These hashes are computed once, outside the table. The [&] rows capture them by reference,
    // and they stay alive for the whole loop.
    const QString hashOfA = *loginfile::hashPassword(QStringLiteral("a"));
    const QString hashOfB = *loginfile::hashPassword(QStringLiteral("b"));
    enum class Press { Button, Return, KeypadEnter };
    // opens selects which outcome the row expects. If true, the row must emit unlocked once and
    // hide the window with no message. If false, it must show exactly one WrongPassword box, keep
    // the window, empty the field and give it the focus.
    struct Case
    {
        const char *what;
        std::function<void(LockScreen *)> prepare;
        QString typed;
        Press press;
        bool opens;
    } cases[] = {
        {"hash, right", [](LockScreen *t) { t->passwordHashed(QStringLiteral("Secret")); },
         QStringLiteral("Secret"), Press::Button, true},
        {"hash, right, Enter", [](LockScreen *t) { t->passwordHashed(QStringLiteral("Secret")); },
         QStringLiteral("Secret"), Press::Return, true},
        {"hash, right, keypad Enter", [](LockScreen *t) { t->passwordHashed(QStringLiteral("Secret")); },
         QStringLiteral("Secret"), Press::KeypadEnter, true},
        {"hash, other case", [](LockScreen *t) { t->passwordHashed(QStringLiteral("Secret")); },
         QStringLiteral("secret"), Press::Return, false},
        {"hash, empty", [](LockScreen *t) { t->passwordHashed(QStringLiteral("Secret")); }, QString(),
         Press::Button, false},
        {"hash with spaces, same spaces", [](LockScreen *t) { t->passwordHashed(QStringLiteral(" s p ")); },
         QStringLiteral(" s p "), Press::Button, true},
        {"hash with spaces, trimmed", [](LockScreen *t) { t->passwordHashed(QStringLiteral(" s p ")); },
         QStringLiteral("s p"), Press::Button, false},
        {"hash with spaces, leading only", [](LockScreen *t) { t->passwordHashed(QStringLiteral(" s p ")); },
         QStringLiteral(" s p"), Press::Button, false},
        {"only the first line counts", [&](LockScreen *t) { t->passwordLines(hashOfA, hashOfB); },
         QStringLiteral("b"), Press::Button, false},
        {"the stored hash typed as it stands", [&](LockScreen *t) { t->passwordLines(hashOfA, hashOfA); },
         hashOfA, Press::Return, false},
        {"old clear text, right",
         [](LockScreen *t) { t->passwordLines(QStringLiteral("Old pw"), QStringLiteral("Old pw")); },
         QStringLiteral("Old pw"), Press::Return, true},
        {"old clear text, other case",
         [](LockScreen *t) { t->passwordLines(QStringLiteral("Old pw"), QStringLiteral("Old pw")); },
         QStringLiteral("old pw"), Press::Return, false},
        {"old clear text in Chinese",
         [](LockScreen *t) { t->passwordLines(QStringLiteral("芝麻开门"), QStringLiteral("芝麻开门")); },
         QStringLiteral("芝麻开门"), Press::Button, true},
        {"old clear text starting like a hash",
         [](LockScreen *t) {
             // This first line only starts like a stored hash, yet typing it as it stands opens.
             // In the row "the stored hash typed as it stands", typing a real hash does not open.
             // So the check tells a real hash from clear text by more than its opening characters.
             t->passwordLines(QStringLiteral("$argon2id$x"), QStringLiteral("$argon2id$x"));
         },
         QStringLiteral("$argon2id$x"), Press::Button, true},
        {"marker, anything typed", [](LockScreen *t) { t->passwordLines(Marker, Marker); },
         QStringLiteral("whatever"), Press::Button, true},
        {"marker, nothing typed", [](LockScreen *t) { t->passwordLines(Marker, Marker); }, QString(),
         Press::Return, true},
    };
    // The fixture and its one MessageCapture serve every row, so each row writes its file, then
    // opens a new window, then types. That order matters because open() creates the window the
    // later steps drive.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The capture lives for the whole test and keeps collecting, so each row clears it to
        // count only its own messages.
        m_capture.messages.clear();
        c.prepare(this);
        open();
        type(c.typed);
        switch (c.press) {
        case Press::Button:
            QTest::mouseClick(m_ok, Qt::LeftButton);
            break;
        case Press::Return:
            QTest::keyClick(m_edit, Qt::Key_Return);
            break;
        case Press::KeypadEnter:
            // The keypad Enter key is Key_Enter with KeypadModifier, a different key from Return.
            // Both must submit, like the button.
            QTest::keyClick(m_edit, Qt::Key_Enter, Qt::KeypadModifier);
            break;
        }
        // No key or button in the table may count as cancelling, whatever the outcome.
        EXPECT_EQ(m_cancelled->count(), 0);
        if (c.opens) {
            EXPECT_EQ(m_unlocked->count(), 1);
            EXPECT_FALSE(m_lock->isVisible());
            EXPECT_TRUE(m_capture.messages.empty());
            continue;
        }
        EXPECT_EQ(m_unlocked->count(), 0);
        EXPECT_TRUE(m_lock->isVisible());
        // ASSERT is used rather than EXPECT because messages[0] needs exactly one entry. A failure
        // here also skips the remaining rows.
        ASSERT_EQ(m_capture.messages.size(), 1u);
        EXPECT_EQ(m_capture.messages[0].caption, QStringLiteral("登陆提示"));
        EXPECT_EQ(m_capture.messages[0].text, WrongPassword);
        // After a rejection the field is emptied and keeps the focus, so the next try can be typed
        // at once.
        EXPECT_TRUE(m_edit->text().isEmpty());
        EXPECT_EQ(m_lock->focusWidget(), m_edit);
    }
}

// Three failures stay below the five at which waiting begins (see the waitSecondsAfter table), so
// each try is answered immediately and the right password still opens.
TEST_F(LockScreen, WrongTriesHaveNoLimit)
{
    passwordHashed(QStringLiteral("right"));
    open();
    for (int i = 0; i < 3; ++i) {
        type(QStringLiteral("wrong"));
        QTest::keyClick(m_edit, Qt::Key_Return);
    }
    EXPECT_EQ(m_capture.messages.size(), 3u);
    // Both the right and the wrong password are checked against every caption, message text and
    // logged line.
    EXPECT_TRUE(m_capture.nothingMentions(QStringLiteral("right")));
    EXPECT_TRUE(m_capture.nothingMentions(QStringLiteral("wrong")));
    type(QStringLiteral("right"));
    QTest::keyClick(m_edit, Qt::Key_Return);
    EXPECT_EQ(m_unlocked->count(), 1);
}

TEST_F(LockScreen, CancelEscAndClosingEndTheLockScreenOnce)
{
    // The third way, close(), stands for the window manager's close button and must count as a
    // cancel like the other two.
    const std::function<void(LockScreen *)> cancellers[] = {
        [](LockScreen *t) { QTest::mouseClick(t->m_cancel, Qt::LeftButton); },
        [](LockScreen *t) { QTest::keyClick(t->m_edit, Qt::Key_Escape); },
        [](LockScreen *t) { t->m_lock->close(); }, // what the window manager's close does
    };
    for (const auto &cancel : cancellers) {
        open();
        type(QStringLiteral("typed"));
        cancel(this);
        EXPECT_EQ(m_cancelled->count(), 1);
        EXPECT_EQ(m_unlocked->count(), 0);
        EXPECT_FALSE(m_lock->isVisible());
        // A second close after cancelling must not emit cancelled again, so start-up sees exactly
        // one end.
        m_lock->close();
        EXPECT_EQ(m_cancelled->count(), 1);
    }
    EXPECT_TRUE(m_capture.messages.empty());
}

// The file is deleted after the window opens, so the check at 确定 cannot read it. This ends the
// screen as a cancel, with no box shown.
TEST_F(LockScreen, AnUnreadableLockFileEndsItWithoutAMessage)
{
    open();
    QFile::remove(m_file.path());
    type(QStringLiteral("anything"));
    QTest::mouseClick(m_ok, Qt::LeftButton);
    EXPECT_EQ(m_cancelled->count(), 1);
    EXPECT_EQ(m_unlocked->count(), 0);
    EXPECT_TRUE(m_capture.messages.empty());
}

// SetUp's marker file opens on an empty field, so pressing 确定 alone unlocks before close() is
// tested.
TEST_F(LockScreen, ClosingAfterUnlockingIsNoCancel)
{
    open();
    QTest::mouseClick(m_ok, Qt::LeftButton);
    ASSERT_EQ(m_unlocked->count(), 1);
    EXPECT_TRUE(m_edit->text().isEmpty());
    m_lock->close();
    EXPECT_EQ(m_cancelled->count(), 0);
}

TEST_F(LockScreen, PressingOnTheTopStripDragsTheWindow)
{
    open();
    // Mouse events sent to windowHandle() need a window that is actually exposed on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_lock.get()));
    const QPoint start = m_lock->pos();
    // (120, 12) is in window coordinates, inside the top strip that acts as the drag handle.
    const QPoint grip(120, 12);
    QTest::mousePress(m_lock->windowHandle(), Qt::LeftButton, {}, grip);
    QTest::mouseMove(m_lock->windowHandle(), grip + QPoint(-15, 25));
    // The window followed the pointer, so the pointer is over the grip point again.
    QTest::mouseRelease(m_lock->windowHandle(), Qt::LeftButton, {}, grip);
    // The pointer moved by (-15, 25), so the window must move by the same amount from its start
    // position.
    EXPECT_EQ(m_lock->pos(), start + QPoint(-15, 25));

    // The field panel is no handle.
    const QPoint moved = m_lock->pos();
    // The point (100, 60) lies over the field panel. Dragging from it by (40, 30) must leave the
    // window where it is.
    QTest::mousePress(m_lock->windowHandle(), Qt::LeftButton, {}, QPoint(100, 60));
    QTest::mouseMove(m_lock->windowHandle(), QPoint(140, 90));
    QTest::mouseRelease(m_lock->windowHandle(), Qt::LeftButton, {}, QPoint(140, 90));
    EXPECT_EQ(m_lock->pos(), moved);
}

// The table fits 2 × (failures − 4) seconds from five failures on, capped at 30. For example, 10
// gives 12, 18 gives 28, 19 gives exactly 30, and 100 is held at 30. Four or fewer failures give
// 0.
TEST(LockScreenWait, GrowsByTwoSecondsAfterTheFifthWrongTryUpToThirty)
{
    const std::pair<int, int> cases[] = {{0, 0},   {4, 0},   {5, 2},   {6, 4},
                                         {10, 12}, {18, 28}, {19, 30}, {100, 30}};
    for (const auto &[failures, seconds] : cases)
        EXPECT_EQ(TLockLogin::waitSecondsAfter(failures), seconds) << failures;
}

// After five wrong passwords in a row the next try waits, and the dialog shows for how
// long; the right password then still opens.
TEST_F(LockScreen, FiveWrongTriesInARowMakeTheNextOneWait)
{
    passwordHashed(QStringLiteral("right"));
    open();
    for (int i = 0; i < 5; ++i) {
        type(QStringLiteral("wrong"));
        QTest::keyClick(m_edit, Qt::Key_Return);
    }
    EXPECT_EQ(m_capture.messages.size(), 5u);
    // After the fifth failure both the field and 确定 are disabled. The button's text counts down
    // from 2 seconds, as waitSecondsAfter(5) gives.
    EXPECT_FALSE(m_ok->isEnabled());
    EXPECT_FALSE(m_edit->isEnabled());
    EXPECT_TRUE(m_ok->text().contains(QLatin1Char('2'))) << m_ok->text().toStdString();
    // Return on the disabled field must produce no further try, so the message count stays at
    // five.
    QTest::keyClick(m_edit, Qt::Key_Return);
    EXPECT_EQ(m_capture.messages.size(), 5u) << "no try while waiting";
    // The check polls for up to 4000 ms, twice the 2-second wait, before it fails. The button's
    // text must then be plain 确定 again.
    QTRY_VERIFY_WITH_TIMEOUT(m_ok->isEnabled(), 4000);
    EXPECT_EQ(m_ok->text(), QStringLiteral("确定"));
    type(QStringLiteral("right"));
    QTest::keyClick(m_edit, Qt::Key_Return);
    EXPECT_EQ(m_unlocked->count(), 1);
}

// A password an old version stored as clear text opens as before and is stored as its
// hash from then on.
TEST_F(LockScreen, AnOldClearTextPasswordIsHashedAtTheFirstUnlock)
{
    passwordLines(QStringLiteral("Old pw"), QStringLiteral("Old pw"));
    open();
    type(QStringLiteral("Old pw"));
    QTest::keyClick(m_edit, Qt::Key_Return);
    ASSERT_EQ(m_unlocked->count(), 1);
    // The file is read back after unlocking, to see what the unlock wrote in place of the
    // clear-text first line.
    const auto state = loginfile::readLockState(m_file.path());
    ASSERT_TRUE(state);
    EXPECT_TRUE(loginfile::isPasswordHash(state->passwordLine));
    EXPECT_TRUE(loginfile::checkPassword(state->passwordLine, QStringLiteral("Old pw")));
    EXPECT_TRUE(state->switchOn());
    QFile file(m_file.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // readAll() covers the whole file, so the clear text must be gone from the second line as well
    // as the first.
    EXPECT_FALSE(file.readAll().contains("Old pw"));
}
