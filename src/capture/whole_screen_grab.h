#pragma once
// The whole-screen grab command: the screen as it is now, main window
// included, into the view, stamped.

#include "view/image_view.h"

namespace tarnvel {

void GrabWholeScreen(ImageView& view, bool borderChecked);

}  // namespace tarnvel
