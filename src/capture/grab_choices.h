#pragma once
// What the user chose for every grab, whichever way it is made: the pointer
// drawn in, Tarnvel's own windows left out, the watermark, and whether a
// window grab takes the window manager's frame or the client area alone. The
// Grab menu and the command line set them; the grabs follow them.

namespace tarnvel {

struct GrabChoices {
    bool includePointer = false;
    bool hideOwnWindows = false;
    bool stamp = true;
    bool windowFrames = true;
};

// The choices in force for this program; one set, changed only from the
// toolkit's thread.
GrabChoices& CurrentGrabChoices();

}  // namespace tarnvel
