#pragma once
// Where XWayland's coordinates lie in the picture a Wayland desktop's portal
// gives. The portal's picture is the bounding box of every output's logical
// place, drawn at one density, the highest scale among the outputs (each
// output's mode over its logical size), outputs at lower scales scaled up;
// XWayland's root window uses the same logical coordinates, with the
// layout's 0,0 at its own 0,0, so outputs left of or above it lie at negative
// coordinates. One picture pixel at one density for the whole layout keeps
// an area across two outputs one rectangle, and Whole Screen the whole picture.

#include <cstdint>
#include <vector>

#include "display/display.h"
#include "wayland/output_layout.h"

namespace display {

class ScreenLayout {
public:
    explicit ScreenLayout(const std::vector<wayland::OutputPlace>& outputs);

    // The picture's size in device pixels.
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // A rectangle of XWayland's coordinates in the picture's pixels, and one of the picture's in XWayland's
    // (each side rounded outward, so the rectangle covers all it touches).
    RECT ToPicture(const RECT& logical) const;
    RECT ToLogical(const RECT& picture) const;

private:
    int64_t left_ = 0, top_ = 0, logicalWidth_ = 1, logicalHeight_ = 1;
    int32_t width_ = 0, height_ = 0;
};

}  // namespace display
