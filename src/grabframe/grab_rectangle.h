#pragma once
// The screen rectangle, in pixels, that a grab through the frame copies: where
// markedRectangle really lies on the screen. This is the one place that works it out.

#include <cstdint>

namespace tarnvel {

struct GrabPixels {
    int32_t left = 0, top = 0, width = 0, height = 0;
    bool operator==(const GrabPixels&) const = default;
};

// Where the frame's client area begins on the screen, in pixels, as the
// display reports it (whatever border the window manager draws round it).
struct ClientOrigin {
    int32_t x = 0, y = 0;
};

// markedRectangle's place inside the client area and its size in twips; each value is
// taken to whole device pixels as runtime::WholePixels does (rounded, then
// divided by the whole twips per pixel, truncating; exact where twips per
// pixel are fractional), so a part pixel never counts.
GrabPixels GrabRectangle(ClientOrigin origin, float areaLeft, float areaTop, float areaWidth, float areaHeight,
                         float twipsPerPixelX, float twipsPerPixelY);

}  // namespace tarnvel
