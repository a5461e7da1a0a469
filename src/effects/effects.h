#pragma once
// The effects module: runs an effect on the shown box, with the view's
// hidden box turnScratch as scratch. The quarter turn is the one effect there is.
//
// Calling order: RotateView, ApplyEffect, RunEffect, RotatePicture.

#include <cstdint>

#include "runtime/picture_box.h"

namespace tarnvel {

// The effect number of the rotation.
constexpr int32_t kRotationEffect = 3;

// The angle of the next turn: degrees when RotateView sets it, radians after
// RotatePicture has used it.
extern float EffectAngle;

// Runs the effect on the shown box, then makes whatever its surface holds its
// picture (also after a failure).
void ApplyEffect(runtime::PictureBox& shown, runtime::PictureBox& scratch, int32_t effectNumber);

// Copies the view into the scratch, clears the view to white and runs the
// effect from the scratch onto the view. A failure shows what failed and why
// ("The picture could not be turned.") and ends it.
void RunEffect(int32_t effectNumber, runtime::PictureBox& view, runtime::PictureBox& scratch);

// Draws the source turned by angle (degrees on entry, radians on return)
// onto the destination. For exactly 90 and 270 the destination's outer width
// and height change places first. A failure shows what failed and why, and
// ends it.
void RotatePicture(runtime::PictureBox& source, runtime::PictureBox& destination, float& angle);

}  // namespace tarnvel
