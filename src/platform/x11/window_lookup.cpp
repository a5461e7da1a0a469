/*
 * Finds the window a grab should take and the rectangle it covers, from properties that the window
 * manager and the clients leave on windows. ActiveClientWindow starts from the active window or
 * the focus and, when our own windows must not count, goes down the stacking order. Both it and
 * WindowGrabRectangle go through ClientWindowOf, which turns a frame into the client inside it by
 * looking for WM_STATE. Each property read waits for the server's reply, so a window may vanish
 * between two steps; a missing reply is taken as a missing property.
 */
#include "x11/window_lookup.h"

#include <unistd.h>

#include <vector>

#include "x11/window_tree.h"

namespace x11 {
namespace {

Reply<xcb_get_property_reply_t> ReadProperty(const Connection& connection, xcb_window_t window, xcb_atom_t property,
                                             xcb_atom_t type, uint32_t words) {
    // The length is counted in 32-bit units, so words = 1 fetches at most 4 bytes. The first 0
    // keeps the property from being deleted by the read.
    return TakeReply(connection.get(), xcb_get_property_reply,
                     xcb_get_property(connection.get(), 0, window, property, type, 0, words));
}

// The 32-bit values of a property; empty when it is not there or not of that type.
std::vector<uint32_t> ReadWords(const Connection& connection, xcb_window_t window, const char* name, xcb_atom_t type,
                                uint32_t words) {
    auto reply = ReadProperty(connection, window, connection.Atom(name), type, words);
    if (!reply || reply->format != 32 || reply->type != type) return {};
    const auto* first = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes: 16 bytes make 4 values.
    const auto count = static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / 4;
    return std::vector<uint32_t>(first, first + count);
}

bool HasWmState(const Connection& connection, xcb_window_t window) {
    const xcb_atom_t wmState = connection.Atom("WM_STATE");
    // Asks for no data at all: the type in the reply already tells whether the property is there,
    // as a missing one comes back with type None.
    auto reply = ReadProperty(connection, window, wmState, wmState, 0);
    return reply && reply->type == wmState;
}

bool IsOwnWindow(const Connection& connection, xcb_window_t window) {
    const std::vector<uint32_t> pid = ReadWords(connection, window, "_NET_WM_PID", XCB_ATOM_CARDINAL, 1);
    // A window that does not state its process counts as somebody else's.
    return !pid.empty() && pid.front() == static_cast<uint32_t>(getpid());
}

// Docks, desktops and the like are not windows anyone means to grab.
bool IsOrdinaryWindow(const Connection& connection, xcb_window_t window) {
    const std::vector<uint32_t> types = ReadWords(connection, window, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM, 16);
    // A window without any type skips the loop and counts as ordinary.
    for (const uint32_t type : types) {
        if (type == connection.Atom("_NET_WM_WINDOW_TYPE_DOCK") || type == connection.Atom("_NET_WM_WINDOW_TYPE_DESKTOP"))
            return false;
    }
    return true;
}

xcb_window_t FocusedWindow(const Connection& connection) {
    auto focus = TakeReply(connection.get(), xcb_get_input_focus_reply, xcb_get_input_focus(connection.get()));
    // None and PointerRoot are special values of the focus, not windows, so neither may be passed
    // on as one.
    if (!focus || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus->focus == XCB_WINDOW_NONE ||
        focus->focus == connection.Root())
        return XCB_WINDOW_NONE;
    return focus->focus;
}

xcb_window_t SearchClient(const Connection& connection, xcb_window_t window, int depth) {
    if (depth > 8) return XCB_WINDOW_NONE;
    auto tree = TakeReply(connection.get(), xcb_query_tree_reply, xcb_query_tree(connection.get(), window));
    if (!tree) return XCB_WINDOW_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // Topmost first: the one the user sees.
    for (int i = count - 1; i >= 0; --i)
        if (HasWmState(connection, children[i])) return children[i];
    // Goes deeper only when no direct child is a client, so a client just below the frame wins
    // over one nested further down. Each level costs a round trip per child, which the depth limit
    // keeps in bounds.
    for (int i = count - 1; i >= 0; --i)
        if (const xcb_window_t found = SearchClient(connection, children[i], depth + 1)) return found;
    return XCB_WINDOW_NONE;
}

}  // namespace

xcb_window_t ActiveClientWindow(const Connection& connection, bool skipOwn) {
    const xcb_window_t root = connection.Root();
    xcb_window_t active = XCB_WINDOW_NONE;
    const std::vector<uint32_t> named = ReadWords(connection, root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, 1);
    if (!named.empty() && named.front() != XCB_WINDOW_NONE) active = ClientWindowOf(connection, named.front());
    // Asks for the focus only when the property is absent. A property that holds None is an answer
    // too: the window manager says that no window is active.
    if (active == XCB_WINDOW_NONE && named.empty()) active = ClientWindowOf(connection, FocusedWindow(connection));
    if (active != XCB_WINDOW_NONE && !(skipOwn && IsOwnWindow(connection, active))) return active;
    if (!skipOwn) return active;
    const std::vector<uint32_t> stacking =
        ReadWords(connection, root, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW, 4096);
    // The list runs from bottom to top, so reading it backwards meets the topmost window first.
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) {
        if (*it == active || IsOwnWindow(connection, *it)) continue;
        if (IsViewable(connection, *it) && IsOrdinaryWindow(connection, *it)) return *it;
    }
    return XCB_WINDOW_NONE;
}

xcb_window_t ClientWindowOf(const Connection& connection, xcb_window_t window) {
    if (window == XCB_WINDOW_NONE || window == connection.Root()) return XCB_WINDOW_NONE;
    if (HasWmState(connection, window)) return window;
    const xcb_window_t client = SearchClient(connection, window, 0);
    // Falling back to the window itself keeps windows without WM_STATE, such as menus the window
    // manager does not handle, open to a grab.
    return client != XCB_WINDOW_NONE ? client : window;
}

bool WindowGrabRectangle(const Connection& connection, xcb_window_t window, bool withFrame, Rectangle& out) {
    const xcb_window_t client = ClientWindowOf(connection, window);
    if (client == XCB_WINDOW_NONE || !IsViewable(connection, client)) return false;
    if (!withFrame) return ClientRectangle(connection, client, out);
    const xcb_window_t frame = TopLevelFrame(connection, client);
    if (frame == XCB_WINDOW_NONE) return false;
    if (frame != client) return OuterRectangle(connection, frame, out);
    // Not reparented: the window manager draws its frame around the client and says how wide.
    Rectangle inside;
    if (!OuterRectangle(connection, client, inside)) return false;
    const std::vector<uint32_t> extents = ReadWords(connection, client, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, 4);
    // The order is left, right, top, bottom. A client at 100,100 of 800x600 with extents 1, 1, 30,
    // 1 becomes 99,70 of 802x631. Without four values the client's outer rectangle is used as it
    // is.
    if (extents.size() == 4) {
        const int64_t left = int64_t(inside.x) - extents[0];
        const int64_t top = int64_t(inside.y) - extents[2];
        const int64_t width = int64_t(inside.width) + extents[0] + extents[1];
        const int64_t height = int64_t(inside.height) + extents[2] + extents[3];
        // The extents are unsigned 32-bit values set by another program, so the sums are made in
        // 64 bits and refused when they do not fit; out is then left untouched.
        if (left < INT32_MIN || top < INT32_MIN || width > INT32_MAX || height > INT32_MAX) return false;
        inside = {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(width),
                  static_cast<int32_t>(height)};
    }
    out = inside;
    return true;
}

}  // namespace x11
