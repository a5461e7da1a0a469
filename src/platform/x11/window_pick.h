#pragma once
// Picking a window with the pointer: the pointer becomes a cross (named
// "crosshair", as cursor themes name it) until the next click; the left button
// picks the window under it, the right button or Escape gives up. Our own
// windows go on painting meanwhile.

#include <xcb/xcb.h>

namespace x11 {

struct Session;

enum class PickOutcome {
    Picked,     // picked holds the top-level window under the click (XCB_WINDOW_NONE: the bare desktop)
    Cancelled,  // Escape or the right button
    Refused,    // someone else holds the pointer or the keyboard
};

PickOutcome PickWindow(Session& session, xcb_window_t& picked);

}  // namespace x11
