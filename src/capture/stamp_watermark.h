#pragma once
// The watermark every grab carries: the product's web address in light grey
// at the grab's left edge, its line's top at a random tenth of the height the
// grab is shown at.

#include <string>

#include "gdi/gdi.h"
#include "ole/picture.h"

namespace tarnvel {

constexpr gdi::COLORREF kStampColour = 0x00E0E0E0;

// Writes the stamp on the grab's own pixels. shownHeight, twips: the height
// the grab is shown at (the view's, its border included; a file's own).
void StampWatermark(const ole::PictureRef& grab, float shownHeight);

// Two spaces and the web address without its scheme.
std::string StampText();

// The share of the shown height at which the stamp starts: the last digit of
// r as the runtime writes it, in tenths (0.0 to 0.9).
double StampHeightFraction(float r);

}  // namespace tarnvel
