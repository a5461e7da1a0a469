#pragma once
// What every grab follows, as the Grab menu's checked items or the command
// line set it: whether the watermark goes on, and whether a window grab takes
// the window manager's frame or the client area alone.

namespace tarnvel {

struct GrabOptions {
    bool stamp = true;
    bool windowFrames = true;
};

// The options in force for this program; one set, changed only from the
// toolkit's thread.
GrabOptions& CurrentGrabOptions();

}  // namespace tarnvel
