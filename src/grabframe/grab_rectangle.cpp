#include "grabframe/grab_rectangle.h"

#include "runtime/units.h"

namespace tarnvel {

namespace {

constexpr float kPositionShift = 75;

}  // namespace

GrabPixels GrabRectangle(float formLeft, float formTop, float areaLeft, float areaTop, float areaWidth,
                         float areaHeight, float twipsPerPixelX, float twipsPerPixelY) {
    using runtime::WholePixels;
    const float left = formLeft + areaLeft + kPositionShift;
    const float top = formTop + areaTop + kPositionShift;
    GrabPixels pixels;
    pixels.left = WholePixels(left, twipsPerPixelX);
    pixels.top = WholePixels(top, twipsPerPixelY);
    pixels.width = WholePixels(areaWidth, twipsPerPixelX);
    pixels.height = WholePixels(areaHeight, twipsPerPixelY);
    return pixels;
}

}  // namespace tarnvel
