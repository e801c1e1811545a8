// The password dialog driven like a user: showing it, ticking, typing, applying,
// closing, and what ends up in the lock file.
#include "lock/LoginFile.h"
#include "lock/TpwsetFrm.h"
#include "tests/helpers/TestFiles.h"
#include "tests/lock/LockTestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qelvio::lock;

namespace {

// Failure messages carry the application title as caption, success messages carry Hint, and Marker
// is the line a file holds when there is no password.
const QString Title = qelvio::widgets::ApplicationTitle;
const QString Hint = QStringLiteral("提示");
const QString Marker = QStringLiteral("ZKTQM4803176");

class PasswordDialog : public ::testing::Test
{
  protected:
    // Each test starts from a file with no password. The controls are looked up by object name, so
    // renaming them in the dialog breaks every test here.
    void SetUp() override
    {
        writeLines(m_file.path(), {Marker, Marker, QStringLiteral("0")});
        m_dialog = std::make_unique<TpwsetFrm>(m_file.path());
        m_box = m_dialog->findChild<QCheckBox *>(QStringLiteral("JCheckbox1"));
        m_edit1 = m_dialog->findChild<QLineEdit *>(QStringLiteral("edit1"));
        m_edit2 = m_dialog->findChild<QLineEdit *>(QStringLiteral("edit2"));
        m_apply = m_dialog->findChild<QPushButton *>(QStringLiteral("JvXPButton1"));
        m_close = m_dialog->findChild<QToolButton *>(QStringLiteral("JvXPToolButton1"));
        // An ASSERT failing in SetUp skips the test body, so the tests below can use the pointers
        // directly.
        ASSERT_TRUE(m_box && m_edit1 && m_edit2 && m_apply && m_close);
    }

    void type(QLineEdit *field, const QString &text)
    {
        // Cleared first because typeText adds keystrokes to whatever text is already there.
        field->clear();
        typeText(field, text);
    }

    // Clicks the way a user does, so the apply runs through the button's own signal.
    void apply() { QTest::mouseClick(m_apply, Qt::LeftButton); }

    QString focusName() const
    {
        // Returns an empty string when no widget in the dialog has focus.
        return m_dialog->focusWidget() ? m_dialog->focusWidget()->objectName() : QString();
    }

    ScratchLockFile m_file;
    // messages collects each message the dialog reports, with caption, text and icon, so the tests
    // can check them without a box appearing.
    MessageCapture m_capture;
    std::unique_ptr<TpwsetFrm> m_dialog;
    QCheckBox *m_box = nullptr;
    QLineEdit *m_edit1 = nullptr;
    QLineEdit *m_edit2 = nullptr;
    QPushButton *m_apply = nullptr;
    QToolButton *m_close = nullptr;
};

} // namespace

TEST_F(PasswordDialog, NamedControlsCarryTheirTextsAndHideTyping)
{
    // The dialog's fixed size; expectTextsFit is called only after show, once the layout has been
    // applied.
    EXPECT_EQ(m_dialog->size(), QSize(442, 222));
    EXPECT_EQ(m_box->text(), QStringLiteral("启动登录密码"));
    EXPECT_EQ(m_apply->text(), QStringLiteral("应   用"));
    EXPECT_EQ(m_close->toolTip(), QStringLiteral("关闭"));
    EXPECT_EQ(m_dialog->findChild<QLabel *>(QStringLiteral("Label1"))->text(),
              QStringLiteral("登录密码设置"));
    for (const char *name : {"Shape1", "Image1", "Image2", "Image3", "Label2", "Label3"})
        EXPECT_TRUE(m_dialog->findChild<QWidget *>(QString::fromLatin1(name))) << name;
    EXPECT_EQ(m_edit1->echoMode(), QLineEdit::Password);
    EXPECT_EQ(m_edit2->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(m_dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
    m_dialog->show();
    expectTextsFit(m_dialog.get());
}

TEST_F(PasswordDialog, ShowsCentredOnTheMainWindow)
{
    QWidget mainWindow;
    mainWindow.setGeometry(120, 90, 800, 600);
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    // Given a parent, the dialog places its frame centre on the parent's frame centre when shown.
    TpwsetFrm dialog(m_file.path(), &mainWindow);
    dialog.show();
    EXPECT_EQ(dialog.frameGeometry().center(), mainWindow.frameGeometry().center());
}

// Each show reads the file again. An exact "-1" ticks the box, and any other line leaves the box
// as it was, so a box that is already ticked stays ticked when the file says "0". None of these
// lines produces a message.
TEST_F(PasswordDialog, ShowingTicksTheBoxOnlyForExactlyMinusOneAndNeverUnticks)
{
    struct Case
    {
        QString switchLine;
        bool tickedBefore;
        bool tickedAfter;
    } cases[] = {
        {QStringLiteral("-1"), false, true},    {QStringLiteral("0"), false, false},
        {QStringLiteral(" -1"), false, false},  {QStringLiteral("-1 "), false, false},
        {QStringLiteral("True"), false, false}, {QStringLiteral("0"), true, true},
    };
    for (const Case &c : cases) {
        writeLines(m_file.path(), {Marker, Marker, c.switchLine});
        m_box->setChecked(c.tickedBefore);
        m_dialog->show();
        EXPECT_EQ(m_box->isChecked(), c.tickedAfter) << c.switchLine.toStdString();
        m_dialog->hide();
    }
    EXPECT_TRUE(m_capture.messages.empty());
}

TEST_F(PasswordDialog, ApplyingFollowsTheTickAndBothFields)
{
    enum class Outcome { Unchanged, NoPassword, Password };
    struct Case
    {
        const char *what;
        bool tick;
        QString first;
        QString second;
        QString caption;
        QString message;
        Outcome outcome;
        bool stillOpen;
        // Used only for the empty-field cases, where the dialog moves focus to the field that
        // needs input.
        QString focus; // empty: not checked
    } cases[] = {
        {"set",
         true,
         QStringLiteral("abc"),
         QStringLiteral("abc"),
         Hint,
         QStringLiteral("设置登录密码成功!"),
         Outcome::Password,
         false,
         {}},
        {"set with spaces",
         true,
         QStringLiteral(" a b "),
         QStringLiteral(" a b "),
         Hint,
         QStringLiteral("设置登录密码成功!"),
         Outcome::Password,
         false,
         {}},
        {"cancel ignores the fields",
         false,
         QStringLiteral("abc"),
         QStringLiteral("xyz"),
         Hint,
         QStringLiteral("取消密码成功!"),
         Outcome::NoPassword,
         false,
         {}},
        {"mismatch",
         true,
         QStringLiteral("abc"),
         QStringLiteral("abd"),
         Title,
         QStringLiteral("两次输入的密码不一致!"),
         Outcome::Unchanged,
         true,
         {}},
        {"letter case differs",
         true,
         QStringLiteral("Abc"),
         QStringLiteral("abc"),
         Title,
         QStringLiteral("两次输入的密码不一致!"),
         Outcome::Unchanged,
         true,
         {}},
        {"trailing space differs",
         true,
         QStringLiteral("abc "),
         QStringLiteral("abc"),
         Title,
         QStringLiteral("两次输入的密码不一致!"),
         Outcome::Unchanged,
         true,
         {}},
        {"both empty",
         true,
         {},
         {},
         Title,
         QStringLiteral("请输入登录密码!"),
         Outcome::Unchanged,
         true,
         QStringLiteral("edit1")},
        {"first empty",
         true,
         {},
         QStringLiteral("abc"),
         Title,
         QStringLiteral("请输入登录密码!"),
         Outcome::Unchanged,
         true,
         QStringLiteral("edit1")},
        {"second empty",
         true,
         QStringLiteral("abc"),
         {},
         Title,
         QStringLiteral("请再次输入登录密码!"),
         Outcome::Unchanged,
         true,
         QStringLiteral("edit2")},
    };
    // Every case starts from the same old file with the switch line at "0", so Unchanged can be
    // checked by comparing bytes.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeLines(m_file.path(), {QStringLiteral("old"), QStringLiteral("old"), QStringLiteral("0")});
        const QByteArray before = testfiles::readAll(m_file.path());
        m_capture.messages.clear();
        m_dialog->show();
        m_box->setChecked(c.tick);
        type(m_edit1, c.first);
        type(m_edit2, c.second);
        m_apply->setFocus(); // as after a click on it
        apply();

        // Each apply reports exactly one message, whether it succeeds or fails.
        ASSERT_EQ(m_capture.messages.size(), 1u);
        EXPECT_EQ(m_capture.messages[0].caption, c.caption);
        EXPECT_EQ(m_capture.messages[0].text, c.message);
        EXPECT_EQ(m_dialog->isVisible(), c.stillOpen);
        if (!c.focus.isEmpty()) {
            EXPECT_EQ(focusName(), c.focus);
        }
        if (!c.first.isEmpty()) {
            // No message may contain the typed password; trimming it keeps the search from
            // depending on the outer spaces.
            EXPECT_TRUE(m_capture.nothingMentions(c.first.trimmed()));
        }

        const QByteArray after = testfiles::readAll(m_file.path());
        switch (c.outcome) {
        case Outcome::Unchanged:
            EXPECT_EQ(after, before);
            break;
        case Outcome::NoPassword:
            // Unticking writes the no-password file whatever the two fields hold.
            EXPECT_EQ(after, QByteArray("ZKTQM4803176\r\nZKTQM4803176\r\n0\r\n"));
            break;
        case Outcome::Password: {
            EXPECT_FALSE(after.contains(c.first.toUtf8()));
            const QStringList lines = QString::fromLatin1(after).split(QStringLiteral("\r\n"));
            ASSERT_EQ(lines.size(), 4); // three lines, each ended by CR LF
            EXPECT_EQ(lines[2], QStringLiteral("-1"));
            // Both hash lines verify against the typed text, and a different text fails.
            EXPECT_TRUE(loginfile::checkPassword(lines[0], c.first));
            EXPECT_TRUE(loginfile::checkPassword(lines[1], c.first));
            EXPECT_FALSE(loginfile::checkPassword(lines[0], c.first.trimmed() + QStringLiteral("x")));
            break;
        }
        }
        m_dialog->hide();
    }
}

// Each closer is tried in turn: the close button, Escape in a field, and close(). Each must
// reject, leave the file untouched and keep both fields' text for the next showing.
TEST_F(PasswordDialog, ClosingInAnyWayWritesNothingAndTheFieldsKeepTheirText)
{
    writeLines(m_file.path(), {QStringLiteral("old"), QStringLiteral("old"), QStringLiteral("-1")});
    const QByteArray before = testfiles::readAll(m_file.path());
    const std::function<void()> closers[] = {
        [this] { QTest::mouseClick(m_close, Qt::LeftButton); },
        [this] { QTest::keyClick(m_edit1, Qt::Key_Escape); },
        [this] { m_dialog->close(); }, // what the window manager's close does
    };
    for (const auto &closeDialog : closers) {
        m_dialog->show();
        type(m_edit1, QStringLiteral("typed"));
        type(m_edit2, QStringLiteral("other"));
        closeDialog();
        EXPECT_FALSE(m_dialog->isVisible());
        // Rejected tells the closes apart from an apply.
        EXPECT_EQ(m_dialog->result(), QDialog::Rejected);
        EXPECT_EQ(testfiles::readAll(m_file.path()), before);

        m_dialog->show();
        EXPECT_EQ(m_edit1->text(), QStringLiteral("typed"));
        EXPECT_EQ(m_edit2->text(), QStringLiteral("other"));
        m_dialog->hide();
    }
    EXPECT_TRUE(m_capture.messages.empty());
}

// Return in a field neither applies nor closes the dialog: the file is untouched and no message
// appears.
TEST_F(PasswordDialog, EnterInAFieldDoesNotApply)
{
    m_dialog->show();
    m_box->setChecked(true);
    type(m_edit1, QStringLiteral("abc"));
    type(m_edit2, QStringLiteral("abc"));
    const QByteArray before = testfiles::readAll(m_file.path());
    QTest::keyClick(m_edit2, Qt::Key_Return);
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_EQ(testfiles::readAll(m_file.path()), before);
    EXPECT_TRUE(m_capture.messages.empty());
}

// Runs with the box ticked and unticked. In both, the write fails, the old bytes stay, one
// critical message names the file without the password, and the dialog stays open.
TEST_F(PasswordDialog, AFailedWriteKeepsTheOldFileReportsItAndStaysOpen)
{
    writeLines(m_file.path(), {QStringLiteral("old"), QStringLiteral("old"), QStringLiteral("-1")});
    const QByteArray before = testfiles::readAll(m_file.path());
    for (bool tick : {true, false}) {
        m_capture.messages.clear();
        m_dialog->show();
        m_box->setChecked(tick);
        type(m_edit1, QStringLiteral("brandNew"));
        type(m_edit2, QStringLiteral("brandNew"));
        {
            WriteFailure failure(m_file.folder());
            apply();
        }
        EXPECT_TRUE(m_dialog->isVisible()) << tick;
        EXPECT_EQ(testfiles::readAll(m_file.path()), before) << tick;
        ASSERT_EQ(m_capture.messages.size(), 1u) << tick;
        EXPECT_EQ(m_capture.messages[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(m_capture.messages[0].text.contains(QStringLiteral("loginstr.db")));
        EXPECT_TRUE(m_capture.nothingMentions(QStringLiteral("brandNew")));
        m_dialog->hide();
    }
}

// Replaces the lock file with a folder of the same path. The read on showing reports once, and
// applying reports critically without replacing the folder.
TEST_F(PasswordDialog, ALockFileThatBecameAFolderIsReportedNotReplaced)
{
    QFile::remove(m_file.path());
    ASSERT_TRUE(QDir().mkdir(m_file.path()));
    m_dialog->show();
    ASSERT_EQ(m_capture.messages.size(), 1u); // reading it on showing fails
    m_box->setChecked(false);
    apply();
    ASSERT_EQ(m_capture.messages.size(), 2u);
    EXPECT_EQ(m_capture.messages[1].icon, QMessageBox::Critical);
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_TRUE(QFileInfo(m_file.path()).isDir());
}

// A missing file and a file of only two lines are each reported once when the dialog is shown,
// under the title caption, and the tick that was already set is kept.
TEST_F(PasswordDialog, AMissingOrShortLockFileIsReportedOnShowingAndLeavesTheBoxAlone)
{
    const std::function<void()> damages[] = {
        [this] { QFile::remove(m_file.path()); },
        [this] {
            writeLines(m_file.path(), {Marker, Marker});
        },
    };
    for (const auto &damage : damages) {
        m_capture.messages.clear();
        damage();
        m_box->setChecked(true);
        m_dialog->show();
        EXPECT_TRUE(m_box->isChecked());
        ASSERT_EQ(m_capture.messages.size(), 1u);
        EXPECT_EQ(m_capture.messages[0].caption, Title);
        EXPECT_TRUE(m_capture.messages[0].text.contains(QStringLiteral("loginstr.db")));
        m_dialog->hide();
    }
}

TEST_F(PasswordDialog, PressingOnTheFramePicturesDragsTheWindow)
{
    m_dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dialog.get()));
    // Title strip, body picture, and the title label lying on the body picture.
    for (const QPoint grip : {QPoint(200, 10), QPoint(30, 200), QPoint(100, 40)}) {
        const QPoint start = m_dialog->pos();
        QTest::mousePress(m_dialog->windowHandle(), Qt::LeftButton, {}, grip);
        QTest::mouseMove(m_dialog->windowHandle(), grip + QPoint(30, 20));
        // The window followed the pointer, so the pointer is over the grip point again.
        QTest::mouseRelease(m_dialog->windowHandle(), Qt::LeftButton, {}, grip);
        // The window moved by the pointer's offset, 30 right and 20 down.
        EXPECT_EQ(m_dialog->pos(), start + QPoint(30, 20)) << grip.x() << "," << grip.y();
    }
}
