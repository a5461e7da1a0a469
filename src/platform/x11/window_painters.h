#pragma once
// Who paints each uncovered pixel now that our windows are out of the way:
// the topmost window there, and whether its program paints it on exposure
// (some client asked for its Expose events) or the server alone does (a
// background, a border, a window nobody draws on).

#include <xcb/xcb.h>

#include <vector>

#include "x11/connection.h"
#include "x11/uncovered_area.h"

namespace x11 {

// Walks the window tree from the root, bottom to top, over the area's
// bounds; the given top-level windows (our hidden ones) are left out.
void MarkWindowPainters(const Connection& connection, const std::vector<xcb_window_t>& leftOut, UncoveredArea& area);

}  // namespace x11
