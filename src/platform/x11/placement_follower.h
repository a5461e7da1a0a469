#pragma once
// Sees a window's asked-for place through: the window manager's answer to
// each move (the ConfigureNotify it sends) is checked against the place last
// asked for, and the request is sent again when the window is not there. Some
// window managers let a move asked for while they still carry out the one
// before go unanswered (fvwm3 drops the last moves of a quick drag).

#include <xcb/xcb.h>

#include <map>
#include <memory>

#include "x11/connection.h"

namespace x11 {

class PlacementFollower {
public:
    PlacementFollower();
    ~PlacementFollower();
    PlacementFollower(const PlacementFollower&) = delete;
    PlacementFollower& operator=(const PlacementFollower&) = delete;

    bool Usable() const { return events_.Usable() && requests_.Usable(); }

    // Asks for the window itself at x, y on the screen, and asks again until
    // it is there or the window manager has answered a few times otherwise
    // (one that keeps a window on the screen may never put it there).
    void Ask(xcb_window_t window, int32_t x, int32_t y);

    void TakeEvents();

private:
    struct Asked {
        int32_t x = 0, y = 0;
        int answersLeft = 0;
    };
    void Send(xcb_window_t window, const Asked& asked) const;
    void Answered(xcb_window_t window);

    // Events on one connection, which asks nothing, so its descriptor tells of every one.
    Connection events_;
    Connection requests_;
    std::map<xcb_window_t, Asked> asked_;
    std::map<xcb_window_t, bool> answered_;
    std::shared_ptr<void> watch_;
};

}  // namespace x11
