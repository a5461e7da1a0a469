#pragma once
// The grab frame as designed: its window kind, position, size and controls.

#include "grabframe/form2.h"

namespace tarnvel {

// The design client area, twips, and where it lies on the screen.
constexpr float kFrameClientWidth = 2655;
constexpr float kFrameClientHeight = 2490;
constexpr float kFrameClientLeft = 6330;
constexpr float kFrameClientTop = 7545;

void LayOutForm2(Form2& form);

}  // namespace tarnvel
