#pragma once
// The screen rectangle, in pixels, that a grab through the frame copies.

#include <cstdint>

namespace tarnvel {

struct GrabPixels {
    int32_t left = 0, top = 0, width = 0, height = 0;
    bool operator==(const GrabPixels&) const = default;
};

// Twips in, device pixels out. The position is shifted by 75 twips; each
// value is taken to whole pixels as runtime::WholePixels does (rounded, then
// divided by the whole twips per pixel, truncating; exact where twips per
// pixel are fractional), so a part pixel never counts.
GrabPixels GrabRectangle(float formLeft, float formTop, float areaLeft, float areaTop, float areaWidth,
                         float areaHeight, float twipsPerPixelX, float twipsPerPixelY);

}  // namespace tarnvel
