/*
 * Turns the outputs' places into one bounding box with one density, then maps rectangles between
 * that box and the portal's picture. The constructor fixes the box's origin, its logical size and
 * the picture size. Both conversions then scale by the ratio of those sizes, in 64 bits, flooring
 * left and top, raising right and bottom, and clamping to 32 bits.
 */
#include "display/screen_layout.h"

#include <algorithm>
#include <limits>

namespace display {
namespace {

// a * b / c rounded down or up, c > 0, in 64 bits (screens are far below the limits).
int64_t ScaledDown(int64_t a, int64_t b, int64_t c) {
    // Division truncates toward zero, so a negative product needs its own branch to round down: -7
    // / 2 becomes -((7 + 1) / 2) = -4, not -3.
    const int64_t product = a * b;
    return product >= 0 ? product / c : -((-product + c - 1) / c);
}

int64_t ScaledUp(int64_t a, int64_t b, int64_t c) { return -ScaledDown(-a, b, c); }

int32_t Clamped(int64_t value) {
    return int32_t(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

ScreenLayout::ScreenLayout(const std::vector<wayland::OutputPlace>& outputs) {
    // With no outputs the picture size stays 0x0 and the logical size 1x1, so ToPicture still
    // divides by a nonzero number.
    if (outputs.empty()) return;
    int64_t right = std::numeric_limits<int64_t>::min(), bottom = right;
    left_ = top_ = std::numeric_limits<int64_t>::max();
    double scale = 1;
    for (const wayland::OutputPlace& output : outputs) {
        left_ = std::min<int64_t>(left_, output.x);
        top_ = std::min<int64_t>(top_, output.y);
        right = std::max<int64_t>(right, int64_t(output.x) + output.width);
        bottom = std::max<int64_t>(bottom, int64_t(output.y) + output.height);
        // A 1920-wide output with a 2880-wide mode gives 1.5; the scale never drops below 1.
        if (output.width > 0 && output.modeWidth > 0) scale = std::max(scale, double(output.modeWidth) / output.width);
    }
    logicalWidth_ = std::max<int64_t>(1, right - left_);
    logicalHeight_ = std::max<int64_t>(1, bottom - top_);
    // The picture's side is the layout's at that scale, a part pixel dropped,
    // as the portal's screenshooter (grim) sizes it.
    width_ = Clamped(int64_t(double(logicalWidth_) * scale));
    height_ = Clamped(int64_t(double(logicalHeight_) * scale));
}

RECT ScreenLayout::ToPicture(const RECT& logical) const {
    return {Clamped(ScaledDown(logical.left - left_, width_, logicalWidth_)),
            Clamped(ScaledDown(logical.top - top_, height_, logicalHeight_)),
            Clamped(ScaledUp(logical.right - left_, width_, logicalWidth_)),
            Clamped(ScaledUp(logical.bottom - top_, height_, logicalHeight_))};
}

RECT ScreenLayout::ToLogical(const RECT& picture) const {
    // The picture size can be 0, so the divisor is held at 1 or more. Rounding outward both ways
    // can widen a round trip: at 1.5 with origin 0, the span 1..3 becomes 1..5 and returns as
    // 0..4.
    const int64_t width = std::max(width_, 1), height = std::max(height_, 1);
    return {Clamped(left_ + ScaledDown(picture.left, logicalWidth_, width)),
            Clamped(top_ + ScaledDown(picture.top, logicalHeight_, height)),
            Clamped(left_ + ScaledUp(picture.right, logicalWidth_, width)),
            Clamped(top_ + ScaledUp(picture.bottom, logicalHeight_, height))};
}

}  // namespace display
