// The size of the screen the window is on. Every window-size rule asks here, so tests
// can pretend to run on a 1366 x 768 screen.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

class QWidget;

namespace qelvio::app {

namespace screen {

QSize sizeFor(const QWidget *widget);
// Tests set a fixed screen size; std::nullopt goes back to the real screen.
void setOverride(std::optional<QSize> size);

// The height kept free at the bottom of the screen (for the task bar).
constexpr int BottomReserve = 30;

// Every screen's geometry on the virtual desktop, the primary one first (with an
// override, one screen of that size at the origin).
QList<QRect> screenRects();

// Where a window goes so that its title strip (its top `stripHeight` pixels) can be
// reached to drag it: where it is when the strip lies on a screen (as much of the
// strip as that screen is wide), else moved onto the screen that holds most of the
// window, else centred on the first screen. The size is never changed.
QPoint reachablePosition(const QRect &window, int stripHeight, const QList<QRect> &screens);

} // namespace screen

} // namespace qelvio::app
