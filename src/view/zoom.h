#pragma once
// Zoom: grows or shrinks the shown image by a fixed percentage of the
// picture's own size in pixels, as the sizing master holds it, so steps
// compound. The border round the picture takes no part in the sum.

#include <cstdint>

#include "view/image_view.h"

namespace tarnvel {

// percent ÷ 100 + 1 when growing, 1 − percent ÷ 100 when shrinking.
double ZoomFactor(int32_t percent, bool grow);

// pictureView's picture becomes sizeMaster's picture with each side times the
// factor, to the nearest pixel with halves rounded up (-50% of 1919 is 960,
// -25% of 1919 is 1439) and never below one pixel; pictureView's border, if
// any, goes round that. Its position stays. Nothing happens on an empty view.
// A size the view cannot hold leaves the view as it was, with a message.
void ZoomByPercent(ImageView& view, int32_t percent, bool grow);

// pictureView's picture becomes sizeMaster's picture with each side at
// percent of its own (100: one picture pixel a screen pixel), rounded as
// above, never below one pixel. The same limits and messages as a step.
void ZoomToPercent(ImageView& view, int32_t percent);

// Zoom ▸ Custom: asks for the percentage of the grab's own size, from 1 to
// the largest the view can hold, prefilled with what it shows now.
void ZoomCustom(ImageView& view);

// The Zoom menu's items.
inline void ZoomMinus50(ImageView& view) { ZoomByPercent(view, 50, false); }
inline void ZoomMinus25(ImageView& view) { ZoomByPercent(view, 25, false); }
inline void Zoom25(ImageView& view) { ZoomByPercent(view, 25, true); }
inline void Zoom50(ImageView& view) { ZoomByPercent(view, 50, true); }
inline void Zoom100(ImageView& view) { ZoomByPercent(view, 100, true); }

}  // namespace tarnvel
