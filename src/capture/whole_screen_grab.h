#pragma once
// The whole-screen grab command: the screen as it is now, main window
// included, into the view, stamped; a grab that fails says why in a message
// and leaves the view as it was.

#include "view/image_view.h"

namespace tarnvel {

// borderChecked: ShowImageBorder is checked, and pictureView gets its border.
void GrabWholeScreen(ImageView& view, bool borderChecked);

}  // namespace tarnvel
