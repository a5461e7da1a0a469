#pragma once
// The screen rectangle, in pixels, that a grab through the frame copies: where
// markedRectangle really lies on the screen. This is the one place that works it out.

#include <cstdint>

#include "runtime/display_scale.h"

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

// markedRectangle's place inside the client area and its size in twips, taken
// to device pixels as the runtime places the control itself
// (DisplayScale::PlacedPixels): the grab covers exactly the pixels its outline
// is drawn on, at every DPI, a half pixel included or left out as the outline is.
GrabPixels GrabRectangle(ClientOrigin origin, float areaLeft, float areaTop, float areaWidth, float areaHeight,
                         const runtime::DisplayScale& scale);

}  // namespace tarnvel
