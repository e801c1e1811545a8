#include "ScreenSize.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace screen {
namespace {
std::optional<QSize> &overridden()
{
    static std::optional<QSize> size;
    return size;
}
} // namespace

void setOverride(std::optional<QSize> size) { overridden() = size; }

QSize sizeFor(const QWidget *widget)
{
    if (overridden())
        return *overridden();
    const QScreen *screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(1024, 768);
}

} // namespace screen
