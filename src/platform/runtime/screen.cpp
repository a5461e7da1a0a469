/*
 * Answers for the desktop's size in twips and for where the pointer last was. The size is asked
 * afresh at each call, from the display layer first and from Qt otherwise. The pointer's place is
 * stored by NotePointerPlace and read by PointerAtMouseEvent, so it must be noted before an
 * event's handlers run; until the first event it is (0, 0).
 */
#include "runtime/screen.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include "display/display.h"
#include "runtime/detail/control_impl.h"
#include "runtime/display_scale.h"

namespace runtime {

namespace {

// The desktop's size in device pixels: the display layer's desktop surface,
// or the toolkit's screens when there is no display layer to ask.
QSize DesktopPixels() {
    if (display::DisplayBackend* backend = display::Backend()) {
        if (auto surface = backend->Surface(backend->DesktopWindow(), false)) {
            return QSize(surface->Width(), surface->Height());
        }
    }
    // Also reached when the backend has no desktop surface to give. Qt measures all monitors
    // together in logical pixels, hence the conversion to device pixels.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize logical = screen->virtualGeometry().size();
        const DisplayScale& scale = CurrentDisplayScale();
        return QSize(scale.LogicalToDevice(logical.width()), scale.LogicalToDevice(logical.height()));
    }
    return QSize(0, 0);
}

PointerPlace& LastPointerPlace() {
    static PointerPlace place;
    return place;
}

}  // namespace

float ScreenObject::Width() const {
    return static_cast<float>(CurrentDisplayScale().PixelsToTwips(DesktopPixels().width()));
}

float ScreenObject::Height() const {
    return static_cast<float>(CurrentDisplayScale().PixelsToTwips(DesktopPixels().height()));
}

float ScreenObject::TwipsPerPixelX() const { return static_cast<float>(CurrentDisplayScale().TwipsPerPixel()); }
float ScreenObject::TwipsPerPixelY() const { return static_cast<float>(CurrentDisplayScale().TwipsPerPixel()); }

ScreenObject& Screen() {
    static ScreenObject screen;
    return screen;
}

PointerPlace PointerAtMouseEvent() { return LastPointerPlace(); }

namespace detail {

void NotePointerPlace(const QMouseEvent& event) {
    // The toolkit's global position is in its logical pixels.
    const QPointF global = event.globalPosition();
    // The factor for logical pixels, not the TwipsPerPixel used for device pixels: mixing them
    // would misplace the pointer on a scaled display.
    const double twips = CurrentDisplayScale().TwipsPerLogicalPixel();
    LastPointerPlace() = {static_cast<float>(global.x() * twips), static_cast<float>(global.y() * twips)};
}

}  // namespace detail

}  // namespace runtime
