#pragma once
// Owns the grab frame for the main window: ShowGrabFrame loads a fresh frame
// from the design layout when none is loaded and only brings a loaded one
// forward; a frame that unloads itself goes with the next turn of the loop.
// Where the desktop cannot make the frame see-through, the first frame shown
// says so; the frame still grabs.
//
// The main window holds one and calls:
//   areaGrabButton Click, selectAreaItem Click  ->  ShowGrabFrame()
//   its own Unload, when GrabFrameOpen    ->  UnloadGrabFrame()

#include <memory>

#include "grabframe/grab_frame.h"

namespace tarnvel {

// What the user is told when the frame cannot be see-through.
extern const char kOpaqueFrameMessage[];

class GrabFrameHost {
public:
    explicit GrabFrameHost(GrabFrameTarget target);
    ~GrabFrameHost();
    GrabFrameHost(const GrabFrameHost&) = delete;
    GrabFrameHost& operator=(const GrabFrameHost&) = delete;

    void ShowGrabFrame();
    void UnloadGrabFrame();

    // The frame while it is loaded; null otherwise.
    GrabFrame* Frame() const;

private:
    GrabFrameTarget target_;
    std::unique_ptr<GrabFrame> form_;
    bool toldOpaque_ = false;  // the user has heard that frames here cannot be see-through
};

}  // namespace tarnvel
