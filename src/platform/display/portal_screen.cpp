#include "display/portal_screen.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "display/screen_layout.h"

#include "portal/screenshot.h"

namespace display {
namespace {

class PortalScreen : public ScreenSource {
public:
    explicit PortalScreen(int timeoutMs) : timeoutMs_(timeoutMs) {}

    // Without a Wayland compositor that tells where its outputs are (the
    // portal asked for on an X session), the window system's own
    // coordinates and screen size stand, and a picture of another size is refused.
    bool ScreenSize(const RECT& root, int32_t& width, int32_t& height) override {
        const std::optional<ScreenLayout> layout = Layout();
        if (!layout) return ScreenSource::ScreenSize(root, width, height);
        width = layout->Width();
        height = layout->Height();
        return true;
    }

    bool ToScreenPixels(const RECT& windowArea, RECT& out) override {
        const std::optional<ScreenLayout> layout = Layout();
        if (!layout) return ScreenSource::ToScreenPixels(windowArea, out);
        out = layout->ToPicture(windowArea);
        return true;
    }

    bool ToWindowArea(const RECT& screenArea, RECT& out) override {
        const std::optional<ScreenLayout> layout = Layout();
        if (!layout) return ScreenSource::ToWindowArea(screenArea, out);
        out = layout->ToLogical(screenArea);
        return true;
    }

    bool Read(const RECT& screen, int32_t x, int32_t y, int32_t width, int32_t height, const gdi::PixelBuffer& dest,
              int32_t destX, int32_t destY) override {
        if (dest.format != gdi::PixelFormat::Bgrx32) return false;
        const portal::ScreenshotOutcome outcome = portal::TakeScreenshot(timeoutMs_);
        if (!outcome.taken) {
            ReportScreenRefused(outcome.reason);
            return false;
        }
        const portal::Screenshot& shot = outcome.shot;
        // A picture of another size holds other pixels than the screen's
        // (the outputs changed since the grab was sized): cut to the
        // rectangle it would be wrong, or padded with black.
        const int64_t screenWidth = int64_t(screen.right) - screen.left;
        const int64_t screenHeight = int64_t(screen.bottom) - screen.top;
        if (shot.width != screenWidth || shot.height != screenHeight) {
            ReportScreenRefused("The desktop portal's picture is " + std::to_string(shot.width) + "x" +
                                std::to_string(shot.height) + " pixels, but the screen is " +
                                std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + " pixels.");
            return false;
        }
        CopyPictureArea(shot.pixels.data(), shot.width, shot.height, x, y, width, height, dest, destX, destY);
        return true;
    }

private:
    // Asked each time: outputs come, go and change their scale while we run.
    static std::optional<ScreenLayout> Layout() {
        std::vector<wayland::OutputPlace> outputs;
        std::string failure;
        if (!wayland::ReadOutputLayout(outputs, failure)) return std::nullopt;
        return ScreenLayout(outputs);
    }

    int timeoutMs_;
};

}  // namespace

std::shared_ptr<ScreenSource> MakePortalScreen(int timeoutMs) { return std::make_shared<PortalScreen>(timeoutMs); }

void CopyPictureArea(const uint8_t* picture, int32_t pictureWidth, int32_t pictureHeight, int32_t x, int32_t y,
                     int32_t width, int32_t height, const gdi::PixelBuffer& dest, int32_t destX, int32_t destY) {
    // The rectangle clipped to the picture and to dest, worked in 64 bits.
    int64_t left = std::max<int64_t>({x, 0, int64_t(x) - destX});
    int64_t top = std::max<int64_t>({y, 0, int64_t(y) - destY});
    const int64_t right = std::min<int64_t>({int64_t(x) + width, pictureWidth, int64_t(x) - destX + dest.width});
    const int64_t bottom =
        std::min<int64_t>({int64_t(y) + height, pictureHeight, int64_t(y) - destY + dest.height});
    if (left >= right || top >= bottom) return;
    const std::size_t rowBytes = std::size_t(right - left) * 4;
    for (int64_t row = top; row < bottom; ++row) {
        const uint8_t* from = picture + (std::size_t(row) * std::size_t(pictureWidth) + std::size_t(left)) * 4;
        uint8_t* to = dest.Row(int32_t(row - y + destY)) + std::size_t(left - x + destX) * 4;
        std::memcpy(to, from, rowBytes);
    }
}

}  // namespace display
