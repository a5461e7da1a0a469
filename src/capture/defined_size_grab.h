#pragma once
// The defined-size grab: an area typed in screen pixels (Width, Height, Left,
// Top), prefilled with the last area grabbed, checked against the desktop.

#include <functional>
#include <optional>

#include "capture/grab_screen_area.h"
#include "view/image_view.h"

namespace tarnvel {

// Why the area cannot be grabbed; none when it lies wholly on the desktop.
std::optional<std::string> AreaOffTheDesktop(const ScreenArea& area, const ScreenArea& desktop);

// The command: asks for the area; one outside the desktop is refused with a
// message; else afterDelay runs its grab into the view.
// borderChecked: ShowImageBorder is checked, and pictureView gets its border.
void GrabDefinedSize(ImageView& view, bool borderChecked,
                     const std::function<void(std::function<void()>)>& afterDelay);

}  // namespace tarnvel
