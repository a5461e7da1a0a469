#pragma once
// Clear (clearIcon): puts the view into its empty state.

#include "view/image_view.h"

namespace tarnvel {

// No picture, 1 x 1 twips, Left -10 (just off the window's left edge),
// hidden. originalGrab, sizeMaster and the grab size stay as they are, so Reset still works.
void ClearView(ImageView& view);

}  // namespace tarnvel
