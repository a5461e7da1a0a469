// Leaving our see-through (layered) windows out of a screen read that the
// compositor makes (a Wayland desktop's portal). There XWayland hands the
// compositor a window's whole picture, whatever the window's shape, so the
// windows are unmapped for the length of the read and mapped again after.
// The round trip orders it: XWayland passes on what a request did to the
// compositor before it answers the next one, so by the time the read asks
// the compositor for its picture the windows are gone from it.

#include <utility>
#include <vector>

#include "display/display.h"
#include "x11/session.h"
#include "x11/window_tree.h"

namespace x11 {
namespace {

// Maps the windows again on every way out: a throw during the read must not
// leave them off the screen.
class UnmappedWindows {
public:
    // Sends the unmaps; the round trip that orders them is the caller's, once this owns them.
    UnmappedWindows(const Connection& connection, std::vector<xcb_window_t> windows)
        : connection_(connection), windows_(std::move(windows)) {
        for (xcb_window_t window : windows_) xcb_unmap_window(connection_.get(), window);
    }
    ~UnmappedWindows() {
        for (xcb_window_t window : windows_) xcb_map_window(connection_.get(), window);
        try {
            connection_.Sync();
        } catch (...) {
            xcb_flush(connection_.get());  // nothing may leave a destructor; the windows go back all the same
        }
    }
    UnmappedWindows(const UnmappedWindows&) = delete;
    UnmappedWindows& operator=(const UnmappedWindows&) = delete;

private:
    const Connection& connection_;
    std::vector<xcb_window_t> windows_;
};

}  // namespace

bool Session::ReadScreenFromCompositor(const Rectangle& request, const std::function<bool()>& read) {
    Settle();
    std::vector<xcb_window_t> toHide;
    for (const auto& [window, record] : windows) {
        if (!record.LeftOutOfReads() || !IsViewable(connection, window)) continue;
        Rectangle outer;
        if (!OuterRectangle(connection, window, outer) || Intersect(outer, request).Empty()) continue;
        toHide.push_back(window);
    }
    if (toHide.empty()) return read();

    const UnmappedWindows unmapped(connection, std::move(toHide));
    connection.Sync();
    return read();
}

}  // namespace x11
