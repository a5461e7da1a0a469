/*
 * Turns each capture request into a window handle, an origin and a pixel size, and hands them to
 * GrabWindowRegion, whose picture is returned as it comes. Forms are measured through their own
 * scale conversion, while the foreground window is measured from its screen rectangle.
 */
#include "capture/capture_methods.h"

#include "capture/grab_screen_area.h"
#include "capture/grab_window_region.h"
#include "display/display.h"
#include "numbers/numbers.h"
#include "runtime/units.h"

namespace tarnvel {

namespace {

// Second argument of GrabWindowRegion: 0 measures the origin from the whole window, -1 from its
// client area.
constexpr int16_t kWholeWindow = 0;
constexpr int16_t kClientArea = -1;

// Raises Overflow instead of wrapping: high 2147483647 with low -1 throws, while 300 and 100 give
// 200.
int32_t Difference(int32_t high, int32_t low) {
    int32_t result = 0;
    if (__builtin_sub_overflow(high, low, &result)) throw platform::RuntimeError::Overflow();
    return result;
}

}  // namespace

ole::PictureRef CaptureScreen() {
    const ScreenArea screen = WholeScreen();
    return GrabWindowRegion(display::GetDesktopWindow(), kWholeWindow, screen.left, screen.top, screen.width,
                            screen.height);
}

ole::PictureRef CaptureForm(runtime::Form& window) {
    const int32_t width = platform::ToInt32(window.ScaleX(window.Width(), runtime::ScaleTwips, runtime::ScalePixels));
    const int32_t height = platform::ToInt32(window.ScaleY(window.Height(), runtime::ScaleTwips, runtime::ScalePixels));
    return GrabWindowRegion(window.hWnd(), kWholeWindow, 0, 0, width, height);
}

ole::PictureRef CaptureClient(runtime::Form& window) {
    // ScaleWidth is in whatever unit the form's ScaleMode names, so that mode is the source unit
    // here, not twips as in CaptureForm.
    const int32_t width =
        platform::ToInt32(window.ScaleX(window.ScaleWidth(), window.ScaleMode(), runtime::ScalePixels));
    const int32_t height =
        platform::ToInt32(window.ScaleY(window.ScaleHeight(), window.ScaleMode(), runtime::ScalePixels));
    return GrabWindowRegion(window.hWnd(), kClientArea, 0, 0, width, height);
}

ole::PictureRef CaptureActiveWindow() {
    const display::HWND window = display::GetForegroundWindow();
    display::RECT rectangle;
    display::GetWindowRect(window, &rectangle);
    return GrabWindowRegion(window, kWholeWindow, 0, 0, Difference(rectangle.right, rectangle.left),
                            Difference(rectangle.bottom, rectangle.top));
}

}  // namespace tarnvel
