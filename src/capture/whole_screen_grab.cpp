/*
 * Passes the whole desktop's area to the shared grab into the view, and shows exceptions as a
 * message.
 */
#include "capture/whole_screen_grab.h"

#include <exception>

#include "capture/grab_failure.h"
#include "capture/grab_into_view.h"

namespace tarnvel {

void GrabWholeScreen(ImageView& view, bool borderChecked) {
    try {
        const ScreenArea screen = WholeScreen();
        // An empty desktop joins the same failure path.
        if (screen.width <= 0 || screen.height <= 0) throw ScreenNotRead();
        GrabIntoView(view, screen, ShownSizeOf(screen), borderChecked);
    } catch (const std::exception& failure) {
        ShowGrabFailure(failure);
    }
}

}  // namespace tarnvel
