/*
 * Answers screen questions for the window code, with a test override that stands one screen of a
 * fixed size in for the real ones. sizeFor and screenRects check the override first, and it lives
 * in a function-local static. reachablePosition is arithmetic on the rectangles it is given and
 * reads no screen itself.
 */
#include "app/ScreenSize.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace qelvio::app {

namespace screen {
namespace {
std::optional<QSize> &overridden()
{
    static std::optional<QSize> size;
    return size;
}
} // namespace

void setOverride(std::optional<QSize> size)
{
    overridden() = size;
}

QSize sizeFor(const QWidget *widget)
{
    if (overridden())
        return *overridden();
    const QScreen *screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // The fallbacks run in order: the widget's screen, then the primary screen, then 1024 x 768
    // when Qt reports no screen at all.
    return screen ? screen->size() : QSize(1024, 768);
}

QList<QRect> screenRects()
{
    if (overridden())
        return {QRect(QPoint(0, 0), *overridden())};
    QList<QRect> rects;
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        rects << primary->geometry();
    // The primary screen comes first and is skipped here so it is not listed twice; the others
    // follow in Qt's order.
    for (const QScreen *other : QGuiApplication::screens()) {
        if (other != QGuiApplication::primaryScreen())
            rects << other->geometry();
    }
    if (rects.isEmpty())
        rects << QRect(0, 0, 1024, 768);
    return rects;
}

QPoint reachablePosition(const QRect &window, int stripHeight, const QList<QRect> &screens)
{
    const QRect strip(window.topLeft(), QSize(window.width(), stripHeight));
    for (const QRect &screen : screens) {
        const QRect shown = strip & screen;
        // The strip counts as reachable when it spans its full height on one screen and covers as
        // much width as that screen allows. For example, an 1800-wide strip on a 1366-wide screen
        // passes only when it covers all 1366 pixels.
        if (shown.height() == stripHeight && shown.width() == std::min(strip.width(), screen.width()))
            return window.topLeft();
    }
    const QRect *best = nullptr;
    qint64 bestArea = 0;
    for (const QRect &screen : screens) {
        const QRect shared = window & screen;
        const qint64 area = qint64(shared.width()) * shared.height();
        // Strict > keeps the earlier screen on a tie, and a screen with no overlap never wins.
        if (area > bestArea) {
            best = &screen;
            bestArea = area;
        }
    }
    if (!best) {
        if (screens.isEmpty())
            return window.topLeft();
        const QRect &first = screens.first();
        // The horizontal offset can be negative for a window wider than the screen, while the
        // vertical one is held at 0 or more so the strip stays on.
        return {first.x() + (first.width() - window.width()) / 2,
                first.y() + std::max(0, (first.height() - window.height()) / 2)};
    }
    // A window at least as wide as the screen is aligned to its left edge; this also keeps
    // std::clamp from getting a low bound above its high one.
    const int left = window.width() >= best->width()
                         ? best->x()
                         : std::clamp(window.x(), best->x(), best->x() + best->width() - window.width());
    // Only the strip is kept on the screen, so the bottom of a tall window may still hang below
    // it.
    const int top = std::clamp(window.y(), best->y(), best->y() + best->height() - stripHeight);
    return {left, top};
}

} // namespace screen

} // namespace qelvio::app
