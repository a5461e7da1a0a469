/*
 * Lets the display layer run the drag, turns the rectangle it reports into a ScreenArea and sends
 * that to the view. A cancelled drag travels as an empty optional and ends quietly, whereas a drag
 * that could not take place is thrown and becomes a message in GrabDraggedArea.
 */
#include "capture/dragged_area_grab.h"

#include <exception>

#include "capture/grab_failure.h"
#include "capture/grab_into_view.h"
#include "display/display.h"

namespace tarnvel {

const char kNoDraggedAreaTip[] =
    "This desktop does not let Tarnvel follow the pointer over other windows; use Select Area or Whole Screen.";

bool AreaCanBeDragged() { return display::CanChooseScreenArea(); }

std::optional<ScreenArea> DragScreenArea() {
    display::RECT chosen;
    switch (display::ChooseScreenArea(&chosen)) {
        case display::AreaChoice::Chosen:
            // Right and bottom lie just past the area, so plain subtraction gives the size: left
            // 100 and right 300 make 200 pixels.
            return ScreenArea{chosen.left, chosen.top, chosen.right - chosen.left, chosen.bottom - chosen.top};
        case display::AreaChoice::Cancelled: return std::nullopt;
        // Kept apart from Unavailable because this one can pass: it depends on another program's
        // hold, not on the desktop.
        case display::AreaChoice::PointerHeld:
            throw platform::RuntimeError::Telling(platform::RuntimeError::PermissionDenied().Number(),
                                                  "An area cannot be dragged now.")
                .WithCause("Another program holds the pointer or the keyboard.");
        // Leaves the switch for the throw below, which also catches a value outside the listed
        // cases.
        case display::AreaChoice::Unavailable: break;
    }
    throw platform::RuntimeError::Telling(platform::RuntimeError::PermissionDenied().Number(),
                                          "An area cannot be dragged on this desktop.")
        .WithCause("The desktop does not let a program follow the pointer over other windows.");
}

void GrabDraggedArea(ImageView& view, bool borderChecked) {
    // The try covers both the drag and the grab, so either failure is told the same way.
    try {
        const std::optional<ScreenArea> area = DragScreenArea();
        if (!area) return;
        GrabIntoView(view, *area, ShownSizeOf(*area), borderChecked);
    } catch (const std::exception& failure) {
        ShowGrabFailure(failure);
    }
}

}  // namespace tarnvel
