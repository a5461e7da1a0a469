#pragma once
// The dragged-area grab: the user drags a rectangle over the live screen and
// exactly its pixels are grabbed.

#include <optional>

#include "capture/grab_screen_area.h"
#include "view/image_view.h"

namespace tarnvel {

// Whether this desktop lets Tarnvel follow a drag over the screen; the reason
// shown where it does not.
bool AreaCanBeDragged();
extern const char kNoDraggedAreaTip[];

// The area the user dragged, device pixels; none when they gave up. Raises
// platform::RuntimeError when this desktop does not let Tarnvel do it.
std::optional<ScreenArea> DragScreenArea();

// The command: the dragged area into the view, stamped; a failure says why
// in a message and leaves the view as it was; giving up changes nothing.
// borderChecked: ShowImageBorder is checked, and pictureView gets its border.
void GrabDraggedArea(ImageView& view, bool borderChecked);

}  // namespace tarnvel
