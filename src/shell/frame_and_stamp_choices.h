#pragma once
// The Grab menu's checked items (Window Frames, Stamp Grabs): what the grabs
// follow, and, for the program a user runs, kept between runs.

#include "runtime/menu.h"

namespace tarnvel {

class FrameAndStampChoices {
public:
    // Both items checked, and the grabs follow them.
    FrameAndStampChoices(runtime::MenuItem& windowFramesItem, runtime::MenuItem& stampGrabsItem);

    // The items as the user left them last time; from now on each change is kept.
    void KeepBetweenRuns();
    void ToggleWindowFrames();
    void ToggleStamp();

private:
    void Apply();

    runtime::MenuItem& windowFramesItem_;
    runtime::MenuItem& stampGrabsItem_;
    bool kept_ = false;
};

}  // namespace tarnvel
