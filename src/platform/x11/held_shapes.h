#pragma once
// While a screen read keeps our see-through windows hidden (their shapes
// emptied), it lets our own windows finish painting; a repaint of one of them
// would set its colour-key shape again and bring it back into the picture
// (icewm's frame reshaping round a window makes the toolkit repaint it). So
// for the length of the read a new shape is only kept, and set once the read
// has put the old one back and the window manager's frame has followed.

#include <xcb/xcb.h>

#include <vector>

namespace x11 {

struct Session;

class HeldShapes {
public:
    HeldShapes(Session& session, std::vector<xcb_window_t> windows);
    ~HeldShapes();  // sets the shapes kept meanwhile
    HeldShapes(const HeldShapes&) = delete;
    HeldShapes& operator=(const HeldShapes&) = delete;

private:
    Session& session_;
    std::vector<xcb_window_t> windows_;
};

}  // namespace x11
