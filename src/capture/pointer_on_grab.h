#pragma once
// The pointer's picture drawn into a grab where the screen shows it.

#include "capture/grab_screen_area.h"
#include "ole/picture.h"

namespace tarnvel {

// Whether this desktop gives the pointer's picture at all.
bool PointerCanBeDrawn();

// Blends the pointer over the grab of area (32-bit pixels), its hot spot at
// the pointer's place; nothing when the pointer lies outside the area or the
// desktop does not give its picture.
void DrawPointerOnGrab(const ole::PictureRef& grab, const ScreenArea& area);

}  // namespace tarnvel
