#pragma once
// Keeps the windows asked to be topmost above the other windows where the
// window manager does not (some ignore the "above" state, or let a raised
// window cover it): a connection of its own hears every restack and map of
// the root's children and every change in a kept window's visibility, and a
// kept window another has come over is raised again. Only managed windows
// count as covering it: a menu or tooltip of any program stays over it, and
// so does a window that asks to be above everything itself.

#include <xcb/xcb.h>

#include <memory>
#include <set>

#include "x11/connection.h"

namespace x11 {

class StackingGuard {
public:
    StackingGuard();
    ~StackingGuard();
    StackingGuard(const StackingGuard&) = delete;
    StackingGuard& operator=(const StackingGuard&) = delete;

    bool Usable() const { return events_.Usable() && requests_.Usable(); }

    // Keeps the window on top from now on, until it is destroyed.
    void Keep(xcb_window_t window);

    // Takes what the server has sent and raises every kept window that is covered.
    void TakeEvents();

    // The window lies below a managed window that overlaps it.
    bool Covered(xcb_window_t window) const;

private:
    void Take(const xcb_generic_event_t& event);
    void RaiseIfCovered(xcb_window_t window) const;
    // The managed window (it has WM_STATE) at or just below this child of the root; none for none.
    xcb_window_t ManagedWindowIn(xcb_window_t topLevel) const;
    bool AsksToBeAbove(xcb_window_t window) const;

    // The events come on one connection, which sends nothing but what it
    // selects, so that every event it has is read when its descriptor is:
    // the questions and the restacking go on the other.
    Connection events_;
    Connection requests_;
    std::set<xcb_window_t> kept_;
    xcb_atom_t wmState_ = XCB_ATOM_NONE;
    xcb_atom_t netWmState_ = XCB_ATOM_NONE;
    xcb_atom_t above_ = XCB_ATOM_NONE;
    bool restackSeen_ = false;
    std::shared_ptr<void> watch_;
};

}  // namespace x11
