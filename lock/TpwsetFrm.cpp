/*
 * Builds and runs the frameless password dialog, whose drawn frame, title strip and body act as
 * its window chrome. The close cross rejects the dialog. The apply button writes the lock file
 * through loginfile. Each show the program asks for centres the dialog on its parent's window and
 * reads the lock file so that the checkbox is ticked when the switch is on. Applying with the box
 * unticked writes the no-password form; with it ticked, two equal, non-empty entries go to
 * writePassword. Success shows a message and accepts; any failure shows the error and leaves the
 * dialog open.
 */
#include "lock/TpwsetFrm.h"

#include "lock/LockPictures.h"
#include "lock/LoginFile.h"
#include "support/TextFile.h"
#include "widgets/MessageBox.h"
#include "widgets/WindowDragger.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>

namespace qelvio::lock {

using namespace qelvio::widgets;

namespace {

// Sized in pixels rather than points, so the text keeps to the fixed pixel geometry of the
// controls.
QFont pixelFont(const QString &family, int pixels)
{
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

QPixmap crossPixmap(const QSize &size, const QColor &colour)
{
    // Drawn at twice the size so the cross stays sharp on high-density screens.
    QPixmap pixmap(size * 2);
    // The ratio of 2 makes the doubled pixmap paint at `size` logical pixels, which matches the
    // 12×12 icon size set on the close button.
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // The painter scales by the pixmap's device pixel ratio, so the cross is drawn in logical
    // coordinates from (0,0) to `size`.
    lockpictures::paintCloseCross(painter, QRectF(QPointF(0, 0), QSizeF(size)), colour);
    return pixmap;
}

// The dialog's own parts; the rest is the lock windows' shared style.
const char *const DialogStyle = R"(
QLabel#Label1 { color: rgb(40, 72, 132); }
QCheckBox { color: rgb(44, 56, 78); spacing: 5px; }
QLineEdit { padding: 0 3px; }
QToolButton#JvXPToolButton1 { border: none; background: transparent; }
QToolButton#JvXPToolButton1:hover { background: rgb(229, 72, 77); }
QToolButton#JvXPToolButton1:pressed { background: rgb(196, 43, 28); }
)";

} // namespace

// The frameless flag removes the system title bar; the painted strip, icon and close button built
// below take its place.
TpwsetFrm::TpwsetFrm(const QString &lockFile, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_lockFile(lockFile)
{
    setObjectName(QStringLiteral("pwsetFrm"));
    setWindowTitle(QStringLiteral("登录密码设置"));
    // The size matches Shape1, the frame picture, which covers the whole dialog.
    setFixedSize(442, 222);
    setFont(pixelFont(QStringLiteral("宋体"), 12));
    setStyleSheet(lockpictures::formStyleSheet() + QString::fromUtf8(DialogStyle));
    buildControls();
}

void TpwsetFrm::buildControls()
{
    using namespace lockpictures;
    // The dragger is a child of the dialog, so it lives as long as the dialog does.
    auto *dragger = new qelvio::widgets::WindowDragger(this);

    auto *shape1 = makePicture(QStringLiteral("Shape1"), paintDialogFrame, this);
    shape1->setGeometry(0, 0, 442, 222);
    dragger->addHandle(shape1);

    auto *image1 = makePicture(QStringLiteral("Image1"), paintDialogTitleStrip, this);
    image1->setGeometry(1, 1, 440, 22);
    dragger->addHandle(image1);

    // The icon lets presses through to the strip below, so it drags too.
    auto *image2 = makePicture(QStringLiteral("Image2"), paintDialogIcon, this);
    image2->setGeometry(5, 4, 16, 16);
    image2->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Qt uses the Active mode of an auto-raised tool button's icon while the pointer is over it,
    // so the cross turns white on the red hover background from the style sheet.
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("JvXPToolButton1"));
    close->setGeometry(424, 1, 17, 21);
    close->setToolTip(QStringLiteral("关闭"));
    // Without focus the cross is left out of the tab chain.
    close->setFocusPolicy(Qt::NoFocus);
    close->setAutoRaise(true);
    QIcon cross;
    cross.addPixmap(crossPixmap(QSize(12, 12), QColor(92, 108, 132)), QIcon::Normal);
    cross.addPixmap(crossPixmap(QSize(12, 12), Qt::white), QIcon::Active);
    close->setIcon(cross);
    close->setIconSize(QSize(12, 12));
    connect(close, &QToolButton::clicked, this, &TpwsetFrm::JvXPToolButton1Click);

    auto *image3 = makePicture(QStringLiteral("Image3"), paintDialogBody, this);
    image3->setGeometry(1, 23, 440, 198);
    dragger->addHandle(image3);

    // The labels lie on the body picture; presses go through them to it.
    auto addLabel = [this](const QString &name, const QString &text, const QRect &geometry,
                           Qt::Alignment alignment) {
        auto *label = new QLabel(text, this);
        label->setObjectName(name);
        label->setGeometry(geometry);
        label->setAlignment(alignment);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        return label;
    };
    QLabel *title = addLabel(QStringLiteral("Label1"), QStringLiteral("登录密码设置"), QRect(64, 29, 300, 28),
                             Qt::AlignLeft | Qt::AlignVCenter);
    title->setFont(pixelFont(QStringLiteral("Verdana"), 19));

    m_JCheckbox1 = new QCheckBox(QStringLiteral("启动登录密码"), this);
    m_JCheckbox1->setObjectName(QStringLiteral("JCheckbox1"));
    m_JCheckbox1->setGeometry(64, 67, 140, 18);

    addLabel(QStringLiteral("Label2"), QStringLiteral("请输入登录密码："), QRect(60, 102, 110, 21),
             Qt::AlignRight | Qt::AlignVCenter);
    m_edit1 = new QLineEdit(this);
    m_edit1->setObjectName(QStringLiteral("edit1"));
    m_edit1->setGeometry(174, 102, 169, 21);

    addLabel(QStringLiteral("Label3"), QStringLiteral("请再次输入密码："), QRect(61, 135, 110, 21),
             Qt::AlignRight | Qt::AlignVCenter);
    m_edit2 = new QLineEdit(this);
    m_edit2->setObjectName(QStringLiteral("edit2"));
    m_edit2->setGeometry(175, 135, 169, 21);

    m_edit1->setEchoMode(QLineEdit::Password);
    m_edit2->setEchoMode(QLineEdit::Password);

    m_JvXPButton1 = new QPushButton(QStringLiteral("应   用"), this);
    m_JvXPButton1->setObjectName(QStringLiteral("JvXPButton1"));
    m_JvXPButton1->setGeometry(352, 180, 75, 25);
    // Enter in a field does not apply: only the button does.
    m_JvXPButton1->setAutoDefault(false);
    connect(m_JvXPButton1, &QPushButton::clicked, this, &TpwsetFrm::JvXPButton1Click);

    setTabOrder(m_JCheckbox1, m_edit1);
    setTabOrder(m_edit1, m_edit2);
    setTabOrder(m_edit2, m_JvXPButton1);
}

// Spontaneous shows come from the window system, such as a restore after minimising. Only shows
// the program asks for re-centre the dialog and re-read the file, so a restore neither moves the
// dialog nor re-ticks the box.
void TpwsetFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    centreOnMainWindow();
    FormShow();
}

// Centres on the parent's top-level window when it is visible, otherwise on the primary screen's
// available area; with no screen the position is left as it is. Example: a host frame at (100,100)
// sized 800×600 has centre (499,399), because QRect's centre is (100+899)/2 and (100+699)/2. The
// dialog's rect centre is (220,110), so the dialog moves to (279,289).
void TpwsetFrm::centreOnMainWindow()
{
    const QWidget *host = parentWidget() ? parentWidget()->window() : nullptr;
    QRect area;
    if (host && host->isVisible())
        area = host->frameGeometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    else
        return;
    move(area.center() - rect().center());
}

void TpwsetFrm::FormShow()
{
    // Only ticks: the box keeps whatever the user left it at when the file says off.
    QString error;
    const std::optional<loginfile::LockState> state = loginfile::readLockState(m_lockFile, &error);
    // A read error or a file without its switch line shows an error and leaves the box as it was.
    if (!state) {
        qelvio::widgets::showError(this, error);
        return;
    }
    // A missing switch line is reported as a file shorter than three lines.
    if (!state->switchLine) {
        qelvio::widgets::showError(
            this, qelvio::support::cannotOpenFileMessage(m_lockFile, QStringLiteral("文件少于三行。")));
        return;
    }
    if (state->switchOn())
        m_JCheckbox1->setChecked(true);
}

// An unticked box cancels the password whatever the fields hold. A failed write shows the error
// and keeps the dialog open.
void TpwsetFrm::JvXPButton1Click()
{
    QString error;
    if (!m_JCheckbox1->isChecked()) {
        if (!loginfile::writeNoPassword(m_lockFile, &error)) {
            qelvio::widgets::showError(this, error);
            return;
        }
        qelvio::widgets::showInformation(this, QStringLiteral("取消密码成功!"), QStringLiteral("提示"));
        accept();
        return;
    }

    // The checks run in order: empty first field, empty second field, then a mismatch. Each shows
    // a message and returns without writing. Focus moves to the empty field; on a mismatch it
    // stays where it was.
    const QString first = m_edit1->text();
    const QString second = m_edit2->text();
    if (first.isEmpty()) {
        qelvio::widgets::showInformation(this, QStringLiteral("请输入登录密码!"));
        m_edit1->setFocus();
        return;
    }
    if (second.isEmpty()) {
        qelvio::widgets::showInformation(this, QStringLiteral("请再次输入登录密码!"));
        m_edit2->setFocus();
        return;
    }
    if (first != second) {
        qelvio::widgets::showInformation(this, QStringLiteral("两次输入的密码不一致!"));
        return;
    }

    // Hashing takes a noticeable moment by design.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written = loginfile::writePassword(m_lockFile, first, &error);
    // The cursor is restored before any message box, whether or not the write succeeded.
    QGuiApplication::restoreOverrideCursor();
    if (!written) {
        qelvio::widgets::showError(this, error);
        return;
    }
    qelvio::widgets::showInformation(this, QStringLiteral("设置登录密码成功!"), QStringLiteral("提示"));
    accept();
}

// The close cross rejects, so exec() returns Rejected and nothing is written.
void TpwsetFrm::JvXPToolButton1Click()
{
    reject();
}

} // namespace qelvio::lock
