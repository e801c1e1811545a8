/*
 * Runs the frameless lock-screen window that stands between start-up and the main window. Each
 * press of OK rereads the lock file and checks the typed text against its first line. An old
 * clear-text password is rewritten as a hash. A correct password emits unlocked and hides the
 * window. From the fifth wrong password on, a one-second timer counts down a wait with the field
 * and OK button disabled. guard must be called before the event loop so that unlocking shows the
 * main window and cancelling quits the application.
 */
#include "lock/TLockLogin.h"

#include "lock/LockPictures.h"
#include "lock/LoginFile.h"
#include "widgets/MessageBox.h"
#include "widgets/WindowDragger.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>

namespace qelvio::lock {

using namespace qelvio::widgets;

namespace {

// The two panels behind the form; the rest is the lock windows' shared style.
const char *const LockPanels = R"(
QWidget#Panel1 { background: white; }
QWidget#Panel2 { background: rgb(228, 235, 253); }
)";

const QString WrongPassword = QStringLiteral("密码不正确,请重新输入登录密码!");
const QString WrongPasswordCaption = QStringLiteral("登陆提示");

} // namespace

// Only the path is kept: the file is read again on each OK, so the window holds no stored
// password.
TLockLogin::TLockLogin(const QString &lockFile, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_lockFile(lockFile)
{
    setObjectName(QStringLiteral("LockLogin"));
    setWindowTitle(qelvio::widgets::ApplicationTitle);
    // The fixed size matches the child geometries in buildControls, which are all absolute.
    setFixedSize(246, 144);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);
    setStyleSheet(lockpictures::formStyleSheet() + QString::fromUtf8(LockPanels));
    buildControls();
}

void TLockLogin::buildControls()
{
    using namespace lockpictures;

    auto *shape1 = makePicture(QStringLiteral("Shape1"), paintLockFrame, this);
    shape1->setGeometry(0, 0, 246, 144);

    auto *panel1 = new QWidget(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setAttribute(Qt::WA_StyledBackground);
    // The margins are 5 pixels on each side: 5 + 236 + 5 = 246 and 5 + 134 + 5 = 144. Children
    // created later are drawn above earlier ones, so the outer frame drawn by Shape1 shows only in
    // this margin.
    panel1->setGeometry(5, 5, 236, 134);

    auto *shape2 = makePicture(QStringLiteral("Shape2"), paintLockPanelFrame, panel1);
    shape2->setGeometry(0, 0, 236, 134);

    auto *image1 = makePicture(QStringLiteral("Image1"), paintLockTopStrip, panel1);
    image1->setGeometry(1, 1, 234, 22);
    (new qelvio::widgets::WindowDragger(this))->addHandle(image1);

    auto *image2 = makePicture(QStringLiteral("Image2"), paintLockBottomStrip, panel1);
    // The rows inside the panel's 1-pixel border add up to its height: 1 + 22 (top strip) + 104
    // (side picture and form) + 6 (bottom strip) + 1 = 134.
    image2->setGeometry(1, 127, 234, 6);

    auto *image3 = makePicture(QStringLiteral("Image3"), paintLockSidePicture, panel1);
    image3->setGeometry(1, 23, 66, 104);

    auto *panel2 = new QWidget(panel1);
    panel2->setObjectName(QStringLiteral("Panel2"));
    panel2->setAttribute(Qt::WA_StyledBackground);
    // The form panel starts where the 66-wide side picture ends (1 + 66 = 67) and stops at 235,
    // leaving the border column free.
    panel2->setGeometry(67, 23, 168, 104);

    auto *img1 = makePicture(QStringLiteral("img1"), paintLockHeader, panel2);
    img1->setGeometry(0, 0, 168, 20);

    auto *label1 = new QLabel(QStringLiteral("用户名：viri"), panel2);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setGeometry(14, 26, 130, 18);

    auto *label2 = new QLabel(QStringLiteral("密  码："), panel2);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setGeometry(14, 50, 48, 20);
    label2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_Edit1 = new QLineEdit(panel2);
    m_Edit1->setObjectName(QStringLiteral("Edit1"));
    m_Edit1->setGeometry(64, 50, 78, 20);
    m_Edit1->setEchoMode(QLineEdit::Password);
    // Enter (or the keypad's Enter) in the field acts as "确定".
    connect(m_Edit1, &QLineEdit::returnPressed, this, &TLockLogin::SpeedButton1Click);

    auto addButton = [panel2](const QString &name, const QString &text, int left) {
        auto *button = new QPushButton(text, panel2);
        button->setObjectName(name);
        button->setGeometry(left, 78, 48, 21);
        // Flat buttons that a click does not take the focus to; Tab still reaches them.
        button->setFocusPolicy(Qt::TabFocus);
        return button;
    };
    QPushButton *ok = addButton(QStringLiteral("SpeedButton1"), QStringLiteral("确定"), 40);
    // The OK button is kept so the countdown can disable it and show the seconds left on it.
    m_ok = ok;
    m_waitTimer = new QTimer(this);
    m_waitTimer->setInterval(1000);
    connect(m_waitTimer, &QTimer::timeout, this, &TLockLogin::waitTick);
    QPushButton *cancel = addButton(QStringLiteral("SpeedButton2"), QStringLiteral("取消"), 94);
    connect(ok, &QPushButton::clicked, this, &TLockLogin::SpeedButton1Click);
    connect(cancel, &QPushButton::clicked, this, &TLockLogin::SpeedButton2Click);

    // The tab order runs from the field to OK to Cancel.
    setTabOrder(m_Edit1, ok);
    setTabOrder(ok, cancel);
    m_Edit1->setFocus();
}

void TLockLogin::guard(QWidget *mainWindow)
{
    // The main window is shown only through this signal.
    connect(this, &TLockLogin::unlocked, mainWindow, &QWidget::show);
    // Queued, so a cancel that comes before the event loop runs still ends it.
    connect(this, &TLockLogin::cancelled, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    show();
}

void TLockLogin::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore. Only shows the program
    // itself asks for recentre the window on the primary screen.
    if (event->spontaneous())
        return;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_Edit1->setFocus();
}

void TLockLogin::SpeedButton1Click()
{
    // If the file cannot be read, the window closes; closeEvent then emits cancelled unless the
    // window was already unlocked.
    const std::optional<loginfile::LockState> state = loginfile::readLockState(m_lockFile);
    if (!state) {
        close();
        return;
    }
    // While a wait runs, the press is ignored even though the field and button are disabled.
    if (m_secondsLeft > 0)
        return;
    // With the no-password form, any text unlocks the window.
    if (!state->hasPassword() || loginfile::checkPassword(state->passwordLine, m_Edit1->text())) {
        // A clear-text password of an old version is stored as its hash from now on.
        if (state->hasPassword() && !loginfile::isPasswordHash(state->passwordLine) &&
            !loginfile::writePassword(m_lockFile, m_Edit1->text()))
            qWarning("The old password could not be stored as a hash; it stays as it was.");
        unlock();
        return;
    }
    ++m_failures;
    qelvio::widgets::showInformation(this, WrongPassword, WrongPasswordCaption);
    m_Edit1->clear();
    m_Edit1->setFocus();
    // The failure count reaches waitSecondsAfter only after the message box has been dismissed.
    startWaiting(waitSecondsAfter(m_failures));
}

// Failures 1 to 4 wait 0 seconds, failure 5 waits 2, failure 6 waits 4, failure 18 waits 28, and
// failure 19 onwards waits 30.
int TLockLogin::waitSecondsAfter(int failures)
{
    return failures < 5 ? 0 : std::min(30, 2 * (failures - 4));
}

void TLockLogin::startWaiting(int seconds)
{
    // A wait of zero leaves the controls enabled.
    if (seconds <= 0)
        return;
    m_secondsLeft = seconds;
    m_Edit1->setEnabled(false);
    m_ok->setEnabled(false);
    m_ok->setText(QStringLiteral("%1秒").arg(m_secondsLeft));
    m_waitTimer->start();
}

void TLockLogin::waitTick()
{
    // A wait of 2 shows "2秒", then "1秒" after one tick, and the second tick re-enables the
    // controls.
    if (--m_secondsLeft > 0) {
        m_ok->setText(QStringLiteral("%1秒").arg(m_secondsLeft));
        return;
    }
    m_waitTimer->stop();
    m_ok->setText(QStringLiteral("确定"));
    m_ok->setEnabled(true);
    m_Edit1->setEnabled(true);
    m_Edit1->setFocus();
}

void TLockLogin::unlock()
{
    // The flag is set before anything else, so a later closeEvent at the application's end does
    // not count as a cancel.
    m_unlocked = true;
    // The hidden window keeps no copy of the password.
    m_Edit1->clear();
    emit unlocked();
    hide();
}

void TLockLogin::SpeedButton2Click()
{
    close();
}

void TLockLogin::keyPressEvent(QKeyEvent *event)
{
    // Only a bare Escape cancels. Other keys, and Escape with modifiers, get the default handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        SpeedButton2Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TLockLogin::closeEvent(QCloseEvent *event)
{
    event->accept();
    // After unlocking, closing the hidden window at the application's end is no cancel.
    if (m_unlocked || m_cancelled)
        return;
    // The flag keeps a second close from emitting cancelled again. The event is accepted either
    // way.
    m_cancelled = true;
    emit cancelled();
}

} // namespace qelvio::lock
