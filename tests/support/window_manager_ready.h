#pragma once
// Starting a window manager is not the moment it manages windows: it names
// itself on the root window (_NET_SUPPORTING_WM_CHECK) first and frames
// windows only once it has taken the screen over. A test waits for both
// events: the name, then a probe window of its own reparented into a frame
// (asked for again while the window manager still drops such requests).

#include <string>
#include <vector>

namespace testsupport {

// openbox with its stock configuration: a user's own settings must not change the tests.
std::vector<std::string> OpenboxCommand();

// Waits, on the display, until a window manager has named itself and framed
// a window mapped after that; false with the reason when it did not within timeoutMs.
bool WaitUntilWindowsAreManaged(const std::string& display, int timeoutMs, std::string& failure);

}  // namespace testsupport
