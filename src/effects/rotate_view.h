#pragma once
// The quarter-turn commands of the main window.

#include <cstdint>

#include "view/image_view.h"

namespace tarnvel {

// Angles as RotateView takes them: they count anticlockwise on the screen.
constexpr int16_t kClockwiseAngle = 270;
constexpr int16_t kAnticlockwiseAngle = 90;

// Turns the view's picture by angle degrees and re-bases sizeMaster on the
// result; originalGrab is not touched. Nothing happens on an empty view.
void RotateView(ImageView& view, int16_t angle);

// rotateIcon and "90": a quarter turn clockwise.
void RotateClockwise(ImageView& view);
// "270": a quarter turn anticlockwise.
void RotateAnticlockwise(ImageView& view);

}  // namespace tarnvel
