// The size of the screen the window is on. Every window-size rule asks here, so tests
// can pretend to run on a 1366 x 768 screen.
#pragma once

#include <QSize>
#include <optional>

class QWidget;

namespace screen {

QSize sizeFor(const QWidget *widget);
// Tests set a fixed screen size; std::nullopt goes back to the real screen.
void setOverride(std::optional<QSize> size);

// The height kept free at the bottom of the screen (for the task bar).
constexpr int BottomReserve = 30;

} // namespace screen
