#include "runtime/screen.h"

#include <QGuiApplication>
#include <QScreen>

#include "display/display.h"
#include "runtime/detail/qt_support.h"

namespace runtime {

namespace {

// The desktop's size in pixels: the display layer's desktop surface, or the
// primary screen when there is no display layer to ask.
QSize DesktopPixels() {
    if (display::DisplayBackend* backend = display::Backend()) {
        if (auto surface = backend->Surface(backend->DesktopWindow(), false)) {
            return QSize(surface->Width(), surface->Height());
        }
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->geometry().size();
    return QSize(0, 0);
}

}  // namespace

float ScreenObject::Width() const {
    return static_cast<float>(DesktopPixels().width() * detail::TwipsPerPixelX());
}

float ScreenObject::Height() const {
    return static_cast<float>(DesktopPixels().height() * detail::TwipsPerPixelY());
}

float ScreenObject::TwipsPerPixelX() const { return static_cast<float>(detail::TwipsPerPixelX()); }
float ScreenObject::TwipsPerPixelY() const { return static_cast<float>(detail::TwipsPerPixelY()); }

ScreenObject& Screen() {
    static ScreenObject screen;
    return screen;
}

}  // namespace runtime
