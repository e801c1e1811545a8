/*
 * A window-size dialog that offers the sizes of Choices as radio buttons. Each time it is shown it
 * checks the entry matching the width given to showFor and disables sizes the screen cannot hold.
 * Its button emits sizeChosen with the checked entry's width and height and leaves the dialog
 * open.
 */
#include "app/TFrmSetFrm.h"

#include "support/Settings.h"

#include "app/ScreenSize.h"

#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qelvio::app {

using namespace qelvio::support;

// The caption names the size, but the emitted height is the stored one: "1280*800" gives 1280 by
// 770. FormShow matches entries by width alone, so no two entries may share a width.
const TFrmSetFrm::Choice TFrmSetFrm::Choices[4] = {
    {"1024*768(默认)", qelvio::support::WindowSettings::DefaultWidth,
     qelvio::support::WindowSettings::DefaultHeight},
    {"1280*800", 1280, 770},
    {"1366*768", 1366, 738},
    {"1400*900", 1400, 870},
};

TFrmSetFrm::TFrmSetFrm(QWidget *parent)
    // Only a close box: without CustomizeWindowHint the window manager adds its own
    // minimise and maximise buttons.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FrmSetFrm"));
    setWindowTitle(QStringLiteral("窗体大小设置"));
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 16);
    layout->setSpacing(10);
    for (int i = 0; i < 4; ++i) {
        m_choices[i] = new QRadioButton(QString::fromUtf8(Choices[i].caption), this);
        m_choices[i]->setObjectName(QStringLiteral("JvRadioButton%1").arg(i + 1));
        layout->addWidget(m_choices[i]);
    }
    auto *save = new QPushButton(QStringLiteral("确  定"), this);
    save->setObjectName(QStringLiteral("btnSave"));
    save->setAutoDefault(false);
    layout->addSpacing(6);
    layout->addWidget(save, 0, Qt::AlignRight);
    connect(save, &QPushButton::clicked, this, &TFrmSetFrm::btnSaveClick);
    // The dialog is fixed at its natural size, made at least 240 pixels wide.
    setFixedSize(sizeHint().expandedTo(QSize(240, 0)));
}

// m_currentWidth is read only by FormShow, which runs from showEvent; show() on a dialog already
// visible raises no such event.
void TFrmSetFrm::showFor(int currentWidth)
{
    // Already open, it keeps the choice the user may have made meanwhile.
    m_currentWidth = currentWidth;
    show();
    raise();
}

void TFrmSetFrm::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TFrmSetFrm::FormShow()
{
    const int width = m_currentWidth;
    int selected = 0;
    // Index 0 is the default, so the search starts at 1. A stored width of 1366 checks index 2; a
    // width no entry has, such as 1100, leaves the first entry checked.
    for (int i = 1; i < 4; ++i) {
        if (Choices[i].width == width)
            selected = i;
    }
    m_choices[selected]->setChecked(true);
    // A size the screen cannot hold would push the title strip and its buttons off it.
    const QSize screen = screen::sizeFor(parentWidget() ? parentWidget() : this);
    // For example, 1400*900 stays enabled only on a screen at least 1400 wide and at least 870
    // plus BottomReserve high.
    for (int i = 0; i < 4; ++i)
        m_choices[i]->setEnabled(Choices[i].width <= screen.width() &&
                                 Choices[i].height <= screen.height() - screen::BottomReserve);
    // The dialog is centred on the main window's frame, title strip included; without a parent it
    // stays where the window manager puts it.
    if (parentWidget()) {
        const QRect frame = parentWidget()->frameGeometry();
        move(frame.center() - rect().center());
    }
}

// Radio buttons in one parent exclude each other, so at most one emits; with none checked nothing
// is sent.
void TFrmSetFrm::btnSaveClick()
{
    for (int i = 0; i < 4; ++i) {
        if (m_choices[i]->isChecked())
            emit sizeChosen(Choices[i].width, Choices[i].height);
    }
}

} // namespace qelvio::app
