/*
 * Builds the frameless confirm dialog, runs it through ask(), and turns a ticked "下次不再提示" together
 * with "确  定" into a cleared flag and a settings write. The two button slots record the answer in
 * m_confirmed and m_turnOff before closing the dialog, and ask() reads both once exec() returns.
 */
#include "wallpaper/TInforFrm.h"

#include "support/TextFile.h"
#include "wallpaper/DialogParts.h"
#include "widgets/MessageBox.h"
#include "widgets/PaintedPicture.h"
#include "widgets/WindowDragger.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>

namespace qelvio::wallpaper {

using namespace qelvio::widgets;

TInforFrm::TInforFrm(qelvio::support::Settings settings, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_settings(std::move(settings))
{
    setObjectName(QStringLiteral("TInforFrm"));
    setWindowTitle(QStringLiteral("提示"));
    setFixedSize(Width, Height);
    setModal(true);
    // Pressing anywhere on the face that is not a control drags the dialog.
    (new qelvio::widgets::WindowDragger(this))->addHandle(this);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    m_imgques = new qelvio::widgets::PaintedPicture(dialogparts::paintQuestionMark, this);
    m_imgques->setObjectName(QStringLiteral("imgques"));
    m_imgques->setGeometry(28, 38, 44, 44);

    m_lblInfo = new QLabel(QStringLiteral("您确定要更换壁纸？"), this);
    m_lblInfo->setObjectName(QStringLiteral("lblInfo"));
    QFont bold(QStringLiteral("宋体"));
    bold.setPixelSize(14);
    bold.setBold(true);
    m_lblInfo->setFont(bold);
    m_lblInfo->setGeometry(90, 42, 230, 20);

    m_chkSetBgInfo = new QCheckBox(QStringLiteral("下次不再提示"), this);
    m_chkSetBgInfo->setObjectName(QStringLiteral("chkSetBgInfo"));
    m_chkSetBgInfo->setGeometry(90, 70, 200, 20);

    m_btnok = new QPushButton(QStringLiteral("确  定"), this);
    m_btnok->setObjectName(QStringLiteral("btnok"));
    m_btnok->setGeometry(150, 114, 80, 26);
    m_btncancel = new QPushButton(QStringLiteral("取  消"), this);
    m_btncancel->setObjectName(QStringLiteral("btncancel"));
    m_btncancel->setGeometry(244, 114, 80, 26);
    m_btnClose = new QPushButton(QStringLiteral("X"), this);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    m_btnClose->setGeometry(Width - 26, 3, 22, 20);
    m_btnClose->setFlat(true);
    m_btnClose->setFocusPolicy(Qt::NoFocus);
    // No button presses on Enter just because it has focus. Only 确  定 is the default, so Enter
    // confirms.
    for (QPushButton *button : {m_btnok, m_btncancel, m_btnClose})
        button->setAutoDefault(false);
    m_btnok->setDefault(true);

    connect(m_btnok, &QPushButton::clicked, this, &TInforFrm::btnokClick);
    connect(m_btncancel, &QPushButton::clicked, this, &TInforFrm::btncancelClick);
    // The title-bar X gives the same answer as 取  消.
    connect(m_btnClose, &QPushButton::clicked, this, &TInforFrm::btncancelClick);
}

bool TInforFrm::ask(bool &askSetBg)
{
    // Esc and the window manager's close reject the dialog: they count as "取  消".
    m_confirmed = false;
    // Both flags are reset on every call, so an answer from an earlier showing cannot carry over.
    m_turnOff = false;
    exec();
    if (m_confirmed && m_turnOff) {
        // The caller's flag is cleared before the write, so the question stays off for the rest of
        // this run even when saving fails.
        askSetBg = false;
        QString error;
        if (!m_settings.writeAskBeforeWallpaper(false, &error))
            qelvio::widgets::showError(
                parentWidget(),
                QStringLiteral("“下次不再提示”没能保存，下次启动后仍会询问。\n%1").arg(error));
    }
    return m_confirmed;
}

void TInforFrm::btnokClick()
{
    m_confirmed = true;
    // The check box is read only on 确  定, so ticking it and then cancelling changes nothing.
    m_turnOff = m_chkSetBgInfo->isChecked();
    accept();
}

void TInforFrm::btncancelClick()
{
    m_confirmed = false;
    reject();
}

void TInforFrm::showEvent(QShowEvent *event)
{
    // A spontaneous show comes from the window system, for example when the window is restored.
    // Only a show the program requests centres the dialog on its parent.
    if (!event->spontaneous() && parentWidget())
        move(parentWidget()->frameGeometry().center() - QPoint(Width / 2, Height / 2));
    QDialog::showEvent(event);
}

void TInforFrm::paintEvent(QPaintEvent *)
{
    // shpBG: the white face with its one-pixel border.
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QColor(216, 227, 243));
    // Adjusting by -1 keeps the right and bottom lines of the one-pixel pen inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace qelvio::wallpaper
