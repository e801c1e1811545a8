/*
 * Gives a note field a focus ring drawn over whatever its surface paints. showFocusFrame attaches
 * one filter object to the field and, for scroll areas, to the viewport that draws the text. Focus
 * changes on the field repaint the surface. A paint of the surface while the field has focus is
 * first delivered to the surface itself, and the ring is then painted on top.
 */
#include "widgets/FocusFrame.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace qelvio::widgets {

namespace {

// Watches the field's focus and draws the frame after the surface's own painting.
class FocusFrameFilter : public QObject
{
  public:
    // Parented to the field, the filter is deleted together with it.
    FocusFrameFilter(QWidget *field, QWidget *surface) : QObject(field), m_field(field), m_surface(surface)
    {
        field->installEventFilter(this);
        if (surface != field)
            surface->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
            // A repaint is needed on both gain and loss, so the ring is drawn or cleared.
            m_surface->update();
        } else if (watched == m_surface && event->type() == QEvent::Paint && m_field->hasFocus()) {
            // The surface paints first; the frame goes over its edges.
            m_surface->removeEventFilter(this);
            // The filter is off while the event is resent, so this filter does not catch its own
            // resend and recurse.
            QCoreApplication::sendEvent(m_surface, event);
            m_surface->installEventFilter(this);
            QPainter painter(m_surface);
            paintFocusFrame(painter, m_surface->rect());
            // The event was already handled by the resend; returning true keeps it from reaching
            // the surface twice.
            return true;
        }
        return false;
    }

  private:
    QWidget *m_field;
    QWidget *m_surface;
};

} // namespace

void paintFocusFrame(QPainter &painter, const QRect &rect)
{
    const int w = FocusFrameWidth;
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), w), FocusFrameColour);
    // bottom() is top + height - 1. For a 100x50 rectangle at the origin with w = 2, the top band
    // is rows 0–1, the bottom band is rows 48–49, and the side bands cover the 46 rows between
    // them.
    painter.fillRect(QRect(rect.left(), rect.bottom() + 1 - w, rect.width(), w), FocusFrameColour);
    painter.fillRect(QRect(rect.left(), rect.top() + w, w, rect.height() - 2 * w), FocusFrameColour);
    painter.fillRect(QRect(rect.right() + 1 - w, rect.top() + w, w, rect.height() - 2 * w), FocusFrameColour);
}

void showFocusFrame(QWidget *field)
{
    auto *area = qobject_cast<QAbstractScrollArea *>(field);
    // A scroll area paints its content on the viewport, so the ring must be drawn there to lie
    // over the text.
    new FocusFrameFilter(field, area ? area->viewport() : field);
}

} // namespace qelvio::widgets
