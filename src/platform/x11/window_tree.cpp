/*
 * Answers where a window is by asking the X server afresh on each call, keeping nothing between
 * calls. The outer rectangle is measured on the frame found by climbing the parent links, while
 * the client rectangle is measured on the window itself. A missing reply becomes XCB_WINDOW_NONE
 * or false, and the out rectangle is then left untouched.
 */
#include "x11/window_tree.h"

namespace x11 {

xcb_window_t TopLevelFrame(const Connection& connection, xcb_window_t window) {
    if (window == connection.Root()) return window;
    xcb_window_t current = window;
    // Bounded: window trees are shallow, and a broken one must not hang us.
    for (int depth = 0; depth < 64; ++depth) {
        auto tree = TakeReply(connection.get(), xcb_query_tree_reply, xcb_query_tree(connection.get(), current));
        if (!tree) return XCB_WINDOW_NONE;
        // The root's direct child ends the climb: with root > A > B > window, the third query
        // returns A.
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) return current;
        current = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

// A frame at 100,50 of 640x480 with a border of 2 gives {100, 50, 644, 484}.
bool OuterRectangle(const Connection& connection, xcb_window_t window, Rectangle& out) {
    const xcb_window_t frame = TopLevelFrame(connection, window);
    if (frame == XCB_WINDOW_NONE) return false;
    auto geometry = TakeReply(connection.get(), xcb_get_geometry_reply, xcb_get_geometry(connection.get(), frame));
    if (!geometry) return false;
    if (frame == connection.Root()) {
        out = {0, 0, geometry->width, geometry->height};
        return true;
    }
    // A child of the root: its position is in root coordinates, at the outer edge of its border.
    out = {geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
           geometry->height + 2 * geometry->border_width};
    return true;
}

bool ClientRectangle(const Connection& connection, xcb_window_t window, Rectangle& out) {
    xcb_connection_t* c = connection.get();
    // Both requests go out before either reply is awaited, so the two answers cost about one round
    // trip.
    auto geometryCookie = xcb_get_geometry(c, window);
    auto translateCookie = xcb_translate_coordinates(c, window, connection.Root(), 0, 0);
    auto geometry = TakeReply(c, xcb_get_geometry_reply, geometryCookie);
    auto translated = TakeReply(c, xcb_translate_coordinates_reply, translateCookie);
    if (!geometry || !translated) return false;
    // The translated origin lies inside the border, so border width is not added here.
    out = {translated->dst_x, translated->dst_y, geometry->width, geometry->height};
    return true;
}

bool IsViewable(const Connection& connection, xcb_window_t window) {
    auto attributes = TakeReply(connection.get(), xcb_get_window_attributes_reply,
                                xcb_get_window_attributes(connection.get(), window));
    // A mapped window under an unmapped ancestor is unviewable, so this gives false for it.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool WindowExists(const Connection& connection, xcb_window_t window) {
    auto attributes = TakeReply(connection.get(), xcb_get_window_attributes_reply,
                                xcb_get_window_attributes(connection.get(), window));
    return attributes != nullptr;
}

}  // namespace x11
