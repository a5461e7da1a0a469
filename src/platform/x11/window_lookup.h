#pragma once
// The windows a window grab takes: the active one, the client inside a
// window manager's frame, and the rectangle of a window with or without the
// frame the window manager gives it, in root coordinates.

#include <xcb/xcb.h>

#include "x11/connection.h"
#include "x11/screen_reader.h"

namespace x11 {

// The client window the window manager calls active (_NET_ACTIVE_WINDOW, or
// the input focus without one). With skipOwn, a window of this process does
// not count: the topmost of the other clients in the window manager's stacking
// order is taken instead, the one that was active before ours took the focus.
// XCB_WINDOW_NONE when there is none.
xcb_window_t ActiveClientWindow(const Connection& connection, bool skipOwn);

// The client window inside window (the one the window manager keeps WM_STATE
// on), window itself when it is a client or holds none.
xcb_window_t ClientWindowOf(const Connection& connection, xcb_window_t window);

// withFrame: the client's frame as the screen shows it, its border included
// (the window manager's reparenting parent below the root; where there is none,
// the client grown by _NET_FRAME_EXTENTS). Otherwise the client area alone.
// False when the window is gone or not shown.
bool WindowGrabRectangle(const Connection& connection, xcb_window_t window, bool withFrame, Rectangle& out);

}  // namespace x11
