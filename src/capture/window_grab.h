#pragma once
// Window grabs: the active window or one picked with the pointer, framed or
// not as the options say, read as the screen shows it through the one grab
// every other way takes.

#include <optional>

#include "capture/grab_screen_area.h"
#include "display/display.h"
#include "view/image_view.h"

namespace tarnvel {

// Whether this desktop lets us find windows (not where only the compositor knows them).
bool WindowGrabsPossible();
// Why not, where it does not.
extern const char kNoWindowGrabsTip[];

// The screen area a grab of the window takes, clipped to the desktop. Raises
// platform::RuntimeError when the window is gone, not shown, or wholly off
// the desktop, or when this desktop does not let us find windows.
ScreenArea WindowArea(display::HWND window, bool withFrame);

// The window active now (skipOwn: the last active one that is not ours).
// Raises platform::RuntimeError when there is none or windows cannot be found.
display::HWND ActiveWindowToGrab(bool skipOwn);

// The window the user clicks on, after the pointer becomes a cross; none when
// the user gave up. Raises platform::RuntimeError when no window can be
// picked now, or there is no window where the user clicked.
std::optional<display::HWND> PickWindowToGrab();

// The menu's commands: the grab into the view, stamped as the options say; a
// failure is shown in a message and the view stays as it was, as it does
// when the pick is given up.
void GrabActiveWindow(ImageView& view, bool borderChecked);
void GrabPickedWindow(ImageView& view, bool borderChecked);

}  // namespace tarnvel
