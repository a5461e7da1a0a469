/*
 * Blends the mouse pointer's image into a grab that has already been taken. The pointer's screen
 * rectangle is moved into the grab's coordinates and clipped, and only that part of the bitmap is
 * opened for writing and blended pixel by pixel.
 */
#include "capture/pointer_on_grab.h"

#include <algorithm>

#include "display/display.h"
#include "gdi/gdi.h"

namespace tarnvel {
namespace {

// One channel of a premultiplied source over an opaque destination.
uint8_t Over(uint32_t source, uint32_t destination, uint32_t alpha) {
    // Adding 127 rounds the division to nearest. Source 100 with alpha 128 over 200 gives 100 +
    // (200 * 127 + 127) / 255 = 200.
    const uint32_t value = source + (destination * (255 - alpha) + 127) / 255;
    return static_cast<uint8_t>(std::min<uint32_t>(value, 255));
}

}  // namespace

bool PointerCanBeDrawn() { return display::CanGetCursorImage(); }

void DrawPointerOnGrab(const ole::PictureRef& grab, const ScreenArea& area) {
    display::CURSORIMAGE pointer;
    if (!grab || !display::GetCursorImage(&pointer)) return;
    // The pointer's rectangle in the grab's own pixels, clipped to it.
    const int64_t left = int64_t(pointer.left) - area.left;
    const int64_t top = int64_t(pointer.top) - area.top;
    // For an area starting at 100 and a pointer 32 wide at 90, left is -10, so x runs from 0 to 21
    // and reading starts at source column 10.
    const int64_t fromX = std::max<int64_t>(0, left), toX = std::min<int64_t>(area.width, left + pointer.width);
    const int64_t fromY = std::max<int64_t>(0, top), toY = std::min<int64_t>(area.height, top + pointer.height);
    if (fromX >= toX || fromY >= toY) return;
    gdi::PixelBuffer pixels;
    const gdi::PixelRect touched{static_cast<int32_t>(fromX), static_cast<int32_t>(fromY),
                                 static_cast<int32_t>(toX - fromX), static_cast<int32_t>(toY - fromY)};
    if (!gdi::GetBitmapAreaForWriting(grab.Handle(), touched, pixels) ||
        pixels.format != gdi::PixelFormat::Bgrx32)
        return;
    for (int64_t y = fromY; y < toY; ++y) {
        uint8_t* row = pixels.Row(static_cast<int32_t>(y));
        const uint32_t* source = pointer.pixels.data() + (y - top) * pointer.width;
        for (int64_t x = fromX; x < toX; ++x) {
            const uint32_t argb = source[x - left];
            const uint32_t alpha = argb >> 24;
            // A fully transparent pixel leaves the grab as it is.
            if (alpha == 0) continue;
            uint8_t* pixel = row + x * 4;
            pixel[0] = Over(argb & 0xFF, pixel[0], alpha);
            pixel[1] = Over((argb >> 8) & 0xFF, pixel[1], alpha);
            pixel[2] = Over((argb >> 16) & 0xFF, pixel[2], alpha);
        }
    }
}

}  // namespace tarnvel
