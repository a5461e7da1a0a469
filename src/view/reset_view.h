#pragma once
// Reset (resetItem): brings back the grab as it was taken.

#include "view/image_view.h"

namespace tarnvel {

// pictureView and sizeMaster take originalGrab's picture; pictureView takes the grab's size through
// AutoSize and keeps its place. A cleared view, hidden off the window's edge, is shown again where a
// grab puts it, so what Save and Print write is what the window shows. Nothing before the first grab.
void ResetView(ImageView& view);

}  // namespace tarnvel
