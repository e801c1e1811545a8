/*
 * Builds the window's title strip from a painted picture covering the whole strip, which draws the
 * window title and drags the window, and three title buttons placed from the right edge on every
 * resize. Button clicks are passed on as the strip's own signals. A hover on any button resets the
 * other two. setRestoreShown swaps the middle button's kind and name, and restoreShown reads it
 * back from that kind.
 */
#include "app/TitleStrip.h"

#include "app/FramePictures.h"
#include "widgets/PaintedPicture.h"

#include <QPainter>

namespace qelvio::app {

using namespace qelvio::widgets;

TitleStrip::TitleStrip(QWidget *window) : QWidget(window)
{
    setObjectName(QStringLiteral("titleStrip"));
    m_strip = new qelvio::widgets::PaintedPicture(
        [window](QPainter &painter, const QRect &rect) {
            // The window title is read at each paint rather than copied here, so the picture draws
            // whatever title the window has when it is painted.
            frame::paintTitleStrip(painter, rect, window->windowTitle());
        },
        this);
    m_strip->setObjectName(QStringLiteral("img1"));
    m_strip->setMouseTracking(true);
    m_strip->dragsWindow();
    connect(m_strip, &qelvio::widgets::PaintedPicture::mouseMoved, this, &TitleStrip::mouseMoved);

    m_close = new TitleButton(frame::TitleButtonKind::Close, QSize(39, 20), this);
    m_close->setObjectName(QStringLiteral("img_close"));
    m_close->setToolTip(QStringLiteral("关闭"));
    m_close->setAccessibleName(QStringLiteral("关闭"));
    m_max = new TitleButton(frame::TitleButtonKind::Maximise, QSize(28, 20), this);
    m_max->setObjectName(QStringLiteral("img_max"));
    m_mini = new TitleButton(frame::TitleButtonKind::Minimise, QSize(28, 20), this);
    m_mini->setObjectName(QStringLiteral("img_mini"));
    m_mini->setToolTip(QStringLiteral("最小化"));
    m_mini->setAccessibleName(QStringLiteral("最小化"));
    // Sets the maximise button's accessible name to match its starting kind; it must run after
    // m_max is created.
    setRestoreShown(false);
    connect(m_close, &TitleButton::clicked, this, &TitleStrip::closeClicked);
    connect(m_max, &TitleButton::clicked, this, &TitleStrip::maximiseClicked);
    connect(m_mini, &TitleButton::clicked, this, &TitleStrip::minimiseClicked);
    // One button highlighted at a time, even when the mouse left another too fast for
    // its leave event.
    for (TitleButton *button : {m_close, m_max, m_mini}) {
        // Only the other buttons are reset; the hovered one keeps the state it set for itself.
        connect(button, &TitleButton::hovered, this, [this, button] {
            for (TitleButton *other : {m_close, m_max, m_mini}) {
                if (other != button)
                    other->setState(TitleButton::State::Normal);
            }
        });
    }
}

void TitleStrip::setRestoreShown(bool restore)
{
    m_max->setKind(restore ? frame::TitleButtonKind::Restore : frame::TitleButtonKind::Maximise);
    // Named by what a press does now: the picture changes with it.
    m_max->setAccessibleName(restore ? QStringLiteral("还原") : QStringLiteral("全屏宽度"));
}

bool TitleStrip::restoreShown() const
{
    return m_max->kind() == frame::TitleButtonKind::Restore;
}

void TitleStrip::resetButtons()
{
    for (TitleButton *button : {m_close, m_max, m_mini})
        button->setState(TitleButton::State::Normal);
}

void TitleStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The buttons, created after the picture, stack above it, so the picture takes mouse presses
    // only where no button covers it.
    m_strip->setGeometry(rect());
    // A 39-wide close button sits 4 pixels from the right edge, and the two 28-wide buttons sit
    // against it. For a 400-wide strip: close at 357, maximise at 329, minimise at 301.
    m_close->move(width() - 39 - 4, 0);
    m_max->move(m_close->x() - 28, 0);
    m_mini->move(m_max->x() - 28, 0);
}

} // namespace qelvio::app
