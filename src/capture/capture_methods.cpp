#include "capture/capture_methods.h"

#include "capture/grab_window_region.h"
#include "display/display.h"
#include "numbers/numbers.h"
#include "runtime/screen.h"
#include "runtime/units.h"

namespace tarnvel {

namespace {

constexpr int16_t kWholeWindow = 0;
constexpr int16_t kClientArea = -1;

int32_t Difference(int32_t high, int32_t low) {
    int32_t result = 0;
    if (__builtin_sub_overflow(high, low, &result)) throw platform::RuntimeError::Overflow();
    return result;
}

}  // namespace

ole::PictureRef CaptureScreen(ImageView& view, bool borderChecked) {
    const display::HWND desktop = display::GetDesktopWindow();

    const runtime::ScreenObject& screen = runtime::Screen();
    const float screenWidth = screen.Width();
    const float twipsPerPixelX = screen.TwipsPerPixelX();
    const float screenHeight = screen.Height();
    const float twipsPerPixelY = screen.TwipsPerPixelY();

    // Whole device pixels of the twips: every pixel of the screen also where
    // twips per pixel are not whole (7.5 at 192 DPI).
    const int32_t pixelWidth = runtime::WholePixels(screenWidth, twipsPerPixelX);
    const int32_t pixelHeight = runtime::WholePixels(screenHeight, twipsPerPixelY);

    ole::PictureRef picture = GrabWindowRegion(desktop, kWholeWindow, 0, 0, pixelWidth, pixelHeight);
    // No picture of the screen: the view stays as it was.
    if (!picture) return picture;

    view.pictureView.SetWidth(screenWidth);
    view.pictureView.SetHeight(screenHeight);
    view.GrabWidth = platform::ToInt32(screenWidth);
    view.GrabHeight = platform::ToInt32(screenHeight);
    view.pictureView.SetTop(600);
    view.pictureView.SetLeft(240);
    view.pictureView.SetVisible(true);
    if (borderChecked) view.pictureView.SetBorderStyle(1);
    return picture;
}

ole::PictureRef CaptureForm(runtime::Form& window) {
    const int32_t width = platform::ToInt32(window.ScaleX(window.Width(), runtime::ScaleTwips, runtime::ScalePixels));
    const int32_t height = platform::ToInt32(window.ScaleY(window.Height(), runtime::ScaleTwips, runtime::ScalePixels));
    return GrabWindowRegion(window.hWnd(), kWholeWindow, 0, 0, width, height);
}

ole::PictureRef CaptureClient(runtime::Form& window) {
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
