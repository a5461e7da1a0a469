#pragma once
// "Horizontal", "Vertical" and "180": the view's picture painted backwards
// onto its own surface along one axis or both. The view keeps its size and
// place; sizeMaster is re-based on the result and originalGrab is not touched. Nothing
// happens on an empty view.

#include "view/image_view.h"

namespace tarnvel {

void FlipHorizontal(ImageView& view);  // result (x, y) = source (W - 1 - x, y)
void FlipVertical(ImageView& view);    // result (x, y) = source (x, H - 1 - y)
void RotateHalfTurn(ImageView& view);  // result (x, y) = source (W - 1 - x, H - 1 - y)

}  // namespace tarnvel
