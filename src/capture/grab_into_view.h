#pragma once
// The one way a grab reaches the view: the screen area read, stamped where
// the view shows it (unless the options say no stamp), and shown.

#include "capture/grab_screen_area.h"
#include "view/image_view.h"

namespace tarnvel {

// giveBorder: pictureView gets its border first (else it stays as it is).
// Raises platform::RuntimeError, the sentence and its cause, when the screen
// cannot be read or the view cannot hold the grab; the view then keeps the
// picture it had.
void GrabIntoView(ImageView& view, const ScreenArea& area, GrabSize size, bool giveBorder);

// The size the view shows a grab of that many device pixels at, twips.
GrabSize ShownSizeOf(const ScreenArea& area);

}  // namespace tarnvel
