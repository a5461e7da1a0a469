// Leaving our see-through (layered) windows out of a screen read that the
// compositor makes (a Wayland desktop's portal). There XWayland hands the
// compositor a window's whole picture, whatever the window's shape, so the
// windows are unmapped for the length of the read and mapped again after.
// The round trip orders it: XWayland passes on what a request did to the
// compositor before it answers the next one, so by the time the read asks
// the compositor for its picture the windows are gone from it.

#include <vector>

#include "display/display.h"
#include "x11/session.h"
#include "x11/window_tree.h"

namespace x11 {

bool Session::ReadScreenFromCompositor(const Rectangle& request, const std::function<bool()>& read) {
    Settle();
    std::vector<xcb_window_t> toHide;
    for (const auto& [window, record] : windows) {
        if (!(record.extendedStyle & display::WS_EX_LAYERED) || !IsViewable(connection, window)) continue;
        Rectangle outer;
        if (!OuterRectangle(connection, window, outer) || Intersect(outer, request).Empty()) continue;
        toHide.push_back(window);
    }
    if (toHide.empty()) return read();

    for (xcb_window_t window : toHide) xcb_unmap_window(connection.get(), window);
    connection.Sync();
    const bool ok = read();
    for (xcb_window_t window : toHide) xcb_map_window(connection.get(), window);
    connection.Sync();
    return ok;
}

}  // namespace x11
