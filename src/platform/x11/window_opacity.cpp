/*
 * Hides a window from a compositing manager through its opacity property and puts the old value
 * back later. SavedOpacity reads the property when it is made, MakeInvisible overwrites it with 0,
 * and Restore writes or deletes it according to what was read. Both of these only queue requests,
 * without waiting for the server.
 */
#include "x11/window_opacity.h"

#include <string>

namespace x11 {

bool CompositorRunning(const Connection& connection) {
    // A compositing manager owns a selection named after its screen, _NET_WM_CM_S0 for screen 0;
    // no owner means none is running.
    const std::string selection = "_NET_WM_CM_S" + std::to_string(connection.ScreenNumber());
    const xcb_atom_t atom = connection.Atom(selection.c_str());
    if (atom == XCB_ATOM_NONE) return false;
    auto owner = TakeReply(connection.get(), xcb_get_selection_owner_reply,
                           xcb_get_selection_owner(connection.get(), atom));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

std::optional<uint32_t> CurrentOpacity(const Connection& connection, xcb_window_t window) {
    const xcb_atom_t property = connection.Atom("_NET_WM_WINDOW_OPACITY");
    auto reply = TakeReply(connection.get(), xcb_get_property_reply,
                           xcb_get_property(connection.get(), 0, window, property, XCB_ATOM_CARDINAL, 0, 1));
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4) {
        return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    }
    return std::nullopt;
}

// Must be made before the window is hidden: made afterwards, it would save the 0 and Restore would
// keep the window invisible.
SavedOpacity::SavedOpacity(const Connection& connection, xcb_window_t window)
    : connection_(connection),
      window_(window),
      property_(connection.Atom("_NET_WM_WINDOW_OPACITY")),
      opacity_(CurrentOpacity(connection, window)) {}

void SavedOpacity::MakeInvisible() const {
    const uint32_t transparent = 0;
    xcb_change_property(connection_.get(), XCB_PROP_MODE_REPLACE, window_, property_, XCB_ATOM_CARDINAL, 32, 1,
                        &transparent);
}

void SavedOpacity::Restore() const {
    if (opacity_) {
        xcb_change_property(connection_.get(), XCB_PROP_MODE_REPLACE, window_, property_, XCB_ATOM_CARDINAL, 32, 1,
                            &*opacity_);
    } else {
        // Deleting the property leaves the window asking for no opacity, as it was found.
        xcb_delete_property(connection_.get(), window_, property_);
    }
}

}  // namespace x11
