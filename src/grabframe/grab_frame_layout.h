#pragma once
// The grab frame as designed: its window kind, position, size and controls.

#include "grabframe/grab_frame.h"

namespace tarnvel {

// The design client area, twips, and where it lies on the screen.
constexpr float kFrameClientWidth = 2655;
constexpr float kFrameClientHeight = 2490;
constexpr float kFrameClientLeft = 6330;
constexpr float kFrameClientTop = 7545;

void LayOutGrabFrame(GrabFrame& form);

}  // namespace tarnvel
