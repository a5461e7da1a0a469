#pragma once
// The window managers an end-to-end desktop runs: openbox, which draws no
// border round a window without a title bar, and icewm, which draws one round
// every frame and tells its size in _NET_FRAME_EXTENTS, as most users'
// desktops do; and three that bend what a window asks for: i3 (every window
// floating), which ignores the "above" state and leaves its frames
// override-redirect, fvwm3, which drops the state and answers quick moves
// late, and jwm; the last two with focus that follows the pointer, as their
// stock settings have it. Each runs with a configuration of the test's own, in a private
// home folder, so neither a user's settings nor the test's leftovers meet.

#include <memory>
#include <ostream>
#include <string>

#include "outside_programs.h"

namespace e2etest {

enum class WindowManager { Openbox, IceWm, I3, Fvwm3, Jwm };

// "openbox", "icewm", "i3", "fvwm3", "jwm": also the name a parameterised test is shown with.
std::string WindowManagerName(WindowManager manager);
inline std::ostream& operator<<(std::ostream& out, WindowManager manager) {
    return out << WindowManagerName(manager);
}

// Starts it on DISPLAY, its configuration and home inside privateFolder, and
// waits until it has taken over the screen (it names itself on the root
// window and frames a window). Null, with the reason in failure, if it did not.
std::unique_ptr<BackgroundProgram> StartWindowManager(WindowManager manager, const std::string& privateFolder,
                                                      std::string& failure);

}  // namespace e2etest
