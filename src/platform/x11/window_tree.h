#pragma once
// Where windows are: the window manager's frame around a window, and outer and
// client rectangles in root coordinates.

#include <xcb/xcb.h>

#include "x11/connection.h"
#include "x11/screen_reader.h"

namespace x11 {

// The ancestor of window that is a child of the root: the window manager's
// frame, or the window itself when nobody reparented it. 0 when window is gone.
xcb_window_t TopLevelFrame(const Connection& connection, xcb_window_t window);

// The whole window, frame and border included, in root coordinates.
bool OuterRectangle(const Connection& connection, xcb_window_t window, Rectangle& out);
// The window's own area (its client area), in root coordinates.
bool ClientRectangle(const Connection& connection, xcb_window_t window, Rectangle& out);

bool IsViewable(const Connection& connection, xcb_window_t window);
bool WindowExists(const Connection& connection, xcb_window_t window);

}  // namespace x11
