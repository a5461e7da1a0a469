#pragma once
// Zoom: grows or shrinks the shown image by a fixed percentage of the sizing
// master's outer size, so steps compound.

#include <cstdint>

#include "view/image_view.h"

namespace tarnvel {

// percent ÷ 100 + 1 when growing, 1 − percent ÷ 100 when shrinking.
double ZoomFactor(int32_t percent, bool grow);

// pictureView becomes sizeMaster's outer size times the factor and is rendered at it;
// its position stays. Nothing happens on an empty view. A size the view
// cannot hold leaves the view as it was, with a message.
void ZoomByPercent(ImageView& view, int32_t percent, bool grow);

// The Zoom menu's items.
inline void ZoomMinus50(ImageView& view) { ZoomByPercent(view, 50, false); }
inline void ZoomMinus25(ImageView& view) { ZoomByPercent(view, 25, false); }
inline void Zoom25(ImageView& view) { ZoomByPercent(view, 25, true); }
inline void Zoom50(ImageView& view) { ZoomByPercent(view, 50, true); }
inline void Zoom100(ImageView& view) { ZoomByPercent(view, 100, true); }

}  // namespace tarnvel
