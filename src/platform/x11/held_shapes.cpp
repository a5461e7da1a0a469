/*
 * Marks the windows' records as held for this object's lifetime, then clears the marks and applies
 * any shape left in heldShape. The session is kept by reference and must outlive it.
 */
#include "x11/held_shapes.h"

#include <utility>

#include "x11/session.h"
#include "x11/window_shape.h"

namespace x11 {

HeldShapes::HeldShapes(Session& session, std::vector<xcb_window_t> windows)
    : session_(session), windows_(std::move(windows)) {
    for (const xcb_window_t window : windows_) session_.windows[window].shapeHeld = true;
}

HeldShapes::~HeldShapes() {
    for (const xcb_window_t window : windows_) {
        // Looked up with find, since indexing would create a record anew for a window dropped
        // meanwhile.
        auto found = session_.windows.find(window);
        if (found == session_.windows.end()) continue;
        WindowRecord& record = found->second;
        record.shapeHeld = false;
        if (!record.heldShape) continue;
        // Still see-through: the shape its last paint asked for.
        if (record.hasColourKey && SetShape(session_.connection, window, *record.heldShape)) record.shapeApplied = true;
        record.heldShape.reset();
    }
}

}  // namespace x11
