/*
 * Holds a Normal, Highlight or Down state, driven by hover and the left mouse button, and hands it
 * to the painter on each paint. The first button built installs an accessibility factory. Through
 * it, screen readers see each button as a push button whose press action calls click().
 */
#include "widgets/PictureButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>

namespace qelvio::widgets {

namespace {

// Drawn in code, the button is a plain widget to Qt; a screen reader is told it is a push
// button it can press.
class PictureButtonAccessible : public QAccessibleWidget
{
  public:
    explicit PictureButtonAccessible(PictureButton *button) : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            static_cast<PictureButton *>(widget())->click();
    }
};

// Qt asks the factory about each object; nullptr for anything other than a PictureButton leaves it
// with its usual interface.
QAccessibleInterface *accessibleOf(const QString &, QObject *object)
{
    if (auto *button = qobject_cast<PictureButton *>(object))
        return new PictureButtonAccessible(button);
    return nullptr;
}

} // namespace

PictureButton::PictureButton(Painter painter, QSize size, QWidget *parent)
    : QWidget(parent), m_painter(std::move(painter))
{
    setFixedSize(size);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    // A static local is initialised once, so the factory is installed a single time however many
    // buttons are built.
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleOf);
        return true;
    }();
    Q_UNUSED(accessible);
}

void PictureButton::setState(State state)
{
    // An unchanged state skips the repaint.
    if (m_state == state)
        return;
    m_state = state;
    update();
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_painter(painter, rect(), m_state);
}

void PictureButton::enterEvent(QEnterEvent *)
{
    // Re-entering while Down (pressed, then dragged out and back) keeps Down; hovered is emitted
    // on every entry.
    if (m_state == State::Normal)
        setState(State::Highlight);
    emit hovered();
}

void PictureButton::leaveEvent(QEvent *)
{
    // Held down, it stays down until the release says whether it was a click.
    if (m_state == State::Highlight)
        setState(State::Normal);
}

void PictureButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        setState(State::Down);
}

void PictureButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Right or middle releases, and releases without a prior Down state, do nothing.
    if (event->button() != Qt::LeftButton || m_state != State::Down)
        return;
    // The pressed widget keeps the mouse until release, so the release arrives even outside. Its
    // position is local: a release at (-5, 3) is outside, so the button returns to Normal without
    // a click.
    const bool inside = rect().contains(event->position().toPoint());
    setState(inside ? State::Highlight : State::Normal);
    if (inside)
        emit clicked();
}

void PictureButton::hideEvent(QHideEvent *event)
{
    // A button hidden while highlighted or down may never see a leave or release, so it is reset
    // here.
    setState(State::Normal);
    QWidget::hideEvent(event);
}

} // namespace qelvio::widgets
