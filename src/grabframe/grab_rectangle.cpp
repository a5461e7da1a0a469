#include "grabframe/grab_rectangle.h"

#include "numbers/numbers.h"

namespace tarnvel {

namespace {

constexpr float kPositionShift = 75;

}  // namespace

GrabPixels GrabRectangle(float formLeft, float formTop, float areaLeft, float areaTop, float areaWidth,
                         float areaHeight, float twipsPerPixelX, float twipsPerPixelY) {
    using platform::IntegerDivide;
    using platform::ToInt32;
    const int32_t tx = ToInt32(twipsPerPixelX);
    const int32_t ty = ToInt32(twipsPerPixelY);
    const float left = formLeft + areaLeft + kPositionShift;
    const float top = formTop + areaTop + kPositionShift;
    GrabPixels pixels;
    pixels.left = IntegerDivide(ToInt32(left), tx);
    pixels.top = IntegerDivide(ToInt32(top), ty);
    pixels.width = IntegerDivide(ToInt32(areaWidth), tx);
    pixels.height = IntegerDivide(ToInt32(areaHeight), ty);
    return pixels;
}

}  // namespace tarnvel
