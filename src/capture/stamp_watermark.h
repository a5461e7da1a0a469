#pragma once
// The watermark that ends every grab: the product's web address in light
// grey at a random tenth of pictureView's height; the stamped surface then becomes
// pictureView's picture, the Reset copy originalGrab and the sizing master sizeMaster.

#include <string>

#include "gdi/gdi.h"
#include "view/image_view.h"

namespace tarnvel {

constexpr gdi::COLORREF kStampColour = 0x00E0E0E0;

void StampWatermark(ImageView& view);

// Two spaces and the web address without its scheme.
std::string StampText();

// The share of pictureView's height at which the stamp starts: the last digit of r
// as the runtime writes it, in tenths (0.0 to 0.9).
double StampHeightFraction(float r);

}  // namespace tarnvel
