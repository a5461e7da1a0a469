#pragma once
// Owns the grab frame for the main window: ShowGrabFrame loads a fresh frame
// from the design layout when none is loaded and only brings a loaded one
// forward; a frame that unloads itself goes with the next turn of the loop.
//
// The main window holds one and calls:
//   areaGrabButton Click, selectAreaItem Click  ->  ShowGrabFrame()
//   its own Unload, when GrabFrameOpen    ->  UnloadGrabFrame()

#include <memory>

#include "grabframe/grab_frame.h"

namespace tarnvel {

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
};

}  // namespace tarnvel
