#pragma once
// The grab itself: a rectangle of the screen as it is now, in device pixels,
// as the one picture every way of grabbing starts from.

#include <cstdint>
#include <optional>

#include "ole/picture.h"

namespace tarnvel {

// A rectangle of the screen, device pixels.
struct ScreenArea {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The whole desktop, every monitor; empty when there is no display.
ScreenArea WholeScreen();

// The area in 32-bit colour (a palette display's indices become their
// colours); what of it lies off the screen is black. Raises
// platform::RuntimeError with the sentence and its cause when there is no
// picture: the desktop did not let us read the screen, there is not enough
// memory for one that large, or the display gave none.
ole::PictureRef GrabScreenArea(const ScreenArea& area);

// The area of the last grab that gave a picture, by any way of grabbing;
// none before the first.
std::optional<ScreenArea> LastGrabbedArea();

}  // namespace tarnvel
