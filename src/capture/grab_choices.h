#pragma once
// What the user chose for every grab, whichever way it is made: the pointer
// drawn in, Tarnvel's own windows left out. The Grab menu and the command
// line set them; the one screen read applies them.

namespace tarnvel {

struct GrabChoices {
    bool includePointer = false;
    bool hideOwnWindows = false;
};

const GrabChoices& CurrentGrabChoices();
void SetGrabChoices(const GrabChoices& choices);

}  // namespace tarnvel
