#include "x11/x11_backend.h"

#include <algorithm>
#include <vector>

#include "x11/area_choice.h"
#include "x11/client_area.h"
#include "x11/cursor_image.h"
#include "x11/desktop_resources.h"
#include "x11/screen_area_surface.h"
#include "x11/placement_follower.h"
#include "x11/session.h"
#include "x11/stacking_guard.h"
#include "x11/window_shape.h"
#include "x11/window_lookup.h"
#include "x11/window_pick.h"
#include "x11/window_tree.h"

namespace x11 {
namespace {

constexpr uint32_t kNetWmStateAdd = 1;
constexpr uint32_t kSourceApplication = 1;

Reply<xcb_get_property_reply_t> GetProperty(const Connection& connection, xcb_window_t window, xcb_atom_t property,
                                            xcb_atom_t type, uint32_t length) {
    return TakeReply(connection.get(), xcb_get_property_reply,
                     xcb_get_property(connection.get(), 0, window, property, type, 0, length));
}

}  // namespace

std::unique_ptr<X11Backend> X11Backend::Create(const BackendOptions& options, std::string& failure) {
    auto session = std::make_shared<Session>(options.paintPump);
    if (!session->connection.Usable()) {
        failure = session->connection.FailureReason();
        return nullptr;
    }
    std::string reason;
    auto layout = RootPixelLayout(session->connection.get(), session->connection.Screen(), reason);
    if (!layout) {
        failure = reason;
        return nullptr;
    }
    session->reader.emplace(session->connection, *layout, options.useSharedMemory);
    session->screenSource = options.screenSource;
    session->hasShape = options.useShape && x11::HasShapeExtension(session->connection);
    session->hasCursorImage = x11::HasCursorImage(session->connection);
    return std::unique_ptr<X11Backend>(new X11Backend(std::move(session)));
}

X11Backend::X11Backend(std::shared_ptr<Session> session) : session_(std::move(session)) {}
X11Backend::~X11Backend() = default;

bool X11Backend::UsesSharedMemory() const { return session_->reader->UsesSharedMemory(); }
bool X11Backend::HasShapeExtension() const { return session_->hasShape; }

display::HWND X11Backend::DesktopWindow() { return display::HWND(session_->connection.Root()); }

std::shared_ptr<gdi::DisplaySurface> X11Backend::Surface(display::HWND window, bool clientArea) {
    const Connection& connection = session_->connection;
    Rectangle area;
    if (!window || window.value == connection.Root()) {
        // A screen read elsewhere than the server is in that source's pixels.
        if (session_->screenSource) {
            if (!SourceScreen(area)) return nullptr;
            return std::make_shared<ScreenAreaSurface>(session_, area, true);
        }
        area = session_->reader->ScreenRectangle();
    } else if (!(clientArea ? ClientRectangle(connection, window.value, area)
                            : OuterRectangle(connection, window.value, area))) {
        return nullptr;
    }
    if (clientArea && window.value != connection.Root()) NarrowToClientArea(window.value, area);
    return std::make_shared<ScreenAreaSurface>(session_, area);
}

display::HWND X11Backend::ForegroundWindow() {
    const Connection& connection = session_->connection;
    auto active = GetProperty(connection, connection.Root(), connection.Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 1);
    if (active && active->format == 32 && xcb_get_property_value_length(active.get()) >= 4) {
        const auto window = *static_cast<const xcb_window_t*>(xcb_get_property_value(active.get()));
        if (window != XCB_WINDOW_NONE) return display::HWND(window);
    }
    // No EWMH window manager: the window with the input focus.
    auto focus = TakeReply(connection.get(), xcb_get_input_focus_reply, xcb_get_input_focus(connection.get()));
    if (!focus || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus->focus == XCB_WINDOW_NONE) {
        return display::HWND();
    }
    return display::HWND(focus->focus);
}

bool X11Backend::SourceScreen(Rectangle& out) const {
    const Rectangle root = session_->reader->ScreenRectangle();
    int32_t width = 0, height = 0;
    if (!session_->screenSource->ScreenSize({root.x, root.y, root.x + root.width, root.y + root.height}, width,
                                            height) ||
        width <= 0 || height <= 0) {
        return false;
    }
    out = {0, 0, width, height};
    return true;
}

bool X11Backend::LogicalToPhysicalRect(display::RECT& rect) {
    if (!session_->screenSource) return true;
    display::RECT mapped;
    if (!session_->screenSource->ToScreenPixels(rect, mapped)) return false;
    rect = mapped;
    return true;
}

bool X11Backend::WindowRect(display::HWND window, display::RECT& out) {
    Rectangle outer;
    if (window && window.value == session_->connection.Root() && session_->screenSource) {
        if (!SourceScreen(outer)) return false;
        out = {outer.x, outer.y, outer.x + outer.width, outer.y + outer.height};
        return true;
    }
    if (!window || !OuterRectangle(session_->connection, window.value, outer)) return false;
    out = {outer.x, outer.y, outer.x + outer.width, outer.y + outer.height};
    return true;
}

bool X11Backend::ClientRect(display::HWND window, display::RECT& out) {
    Rectangle client;
    if (!window || window.value == session_->connection.Root() ||
        !ClientRectangle(session_->connection, window.value, client)) {
        return false;
    }
    out = {client.x, client.y, client.x + client.width, client.y + client.height};
    return true;
}

// Where the compositor, not the X server, shows the screen, the X server
// knows only some of the windows.
bool X11Backend::FindsWindows() { return session_->screenSource == nullptr; }

display::HWND X11Backend::ActiveWindow(bool skipOwn) {
    return display::HWND(ActiveClientWindow(session_->connection, skipOwn));
}

bool X11Backend::WindowGrabRect(display::HWND window, bool withFrame, display::RECT& out) {
    Rectangle area;
    if (!window || window.value == session_->connection.Root() ||
        !WindowGrabRectangle(session_->connection, window.value, withFrame, area))
        return false;
    out = {area.x, area.y, area.x + area.width, area.y + area.height};
    return true;
}

display::WindowPick X11Backend::PickWindow(display::HWND& picked) {
    picked = display::HWND();
    if (!FindsWindows()) return display::WindowPick::Unsupported;
    xcb_window_t window = XCB_WINDOW_NONE;
    switch (x11::PickWindow(*session_, window)) {
        case PickOutcome::Picked: picked = display::HWND(window); return display::WindowPick::Picked;
        case PickOutcome::Cancelled: return display::WindowPick::Cancelled;
        case PickOutcome::Refused: break;
    }
    return display::WindowPick::Refused;
}

// Window managers place a new window where they like unless its size hints say
// the position (and size) were asked for: say so, keeping the other hints.
// A place given for the client area itself asks for static gravity, which
// tells the window manager so.
void X11Backend::MarkPlacementAsAsked(uint32_t window, uint16_t configureMask, bool clientPlaced) {
    constexpr uint32_t kUserPosition = 1, kUserSize = 2, kWindowGravity = 1u << 9;
    constexpr uint32_t kHintWords = 18, kGravityWord = 17;
    const Connection& connection = session_->connection;
    std::vector<uint32_t> hints(kHintWords, 0);
    if (auto current = GetProperty(connection, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, kHintWords);
        current && current->format == 32) {
        const auto* first = static_cast<const uint32_t*>(xcb_get_property_value(current.get()));
        const auto count = std::min<uint32_t>(kHintWords, xcb_get_property_value_length(current.get()) / 4);
        std::copy(first, first + count, hints.begin());
    }
    if (configureMask & XCB_CONFIG_WINDOW_X) hints[0] |= kUserPosition;
    if (configureMask & XCB_CONFIG_WINDOW_WIDTH) hints[0] |= kUserSize;
    if (clientPlaced) {
        hints[0] |= kWindowGravity;
        hints[kGravityWord] = XCB_GRAVITY_STATIC;
    }
    xcb_change_property(connection.get(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, kHintWords, hints.data());
}

void X11Backend::MakeTopmost(uint32_t window, bool mapped) {
    const Connection& connection = session_->connection;
    const xcb_atom_t state = connection.Atom("_NET_WM_STATE");
    const xcb_atom_t above = connection.Atom("_NET_WM_STATE_ABOVE");
    if (mapped) {
        // A managed window's state belongs to the window manager: ask it.
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = state;
        message.data.data32[0] = kNetWmStateAdd;
        message.data.data32[1] = above;
        message.data.data32[3] = kSourceApplication;
        xcb_send_event(connection.get(), 0, connection.Root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    } else {
        // Not yet managed: the window manager reads the property when the window is mapped.
        std::vector<xcb_atom_t> states;
        if (auto current = GetProperty(connection, window, state, XCB_ATOM_ATOM, 64);
            current && current->format == 32) {
            const auto* first = static_cast<const xcb_atom_t*>(xcb_get_property_value(current.get()));
            states.assign(first, first + xcb_get_property_value_length(current.get()) / 4);
        }
        if (std::find(states.begin(), states.end(), above) == states.end()) states.push_back(above);
        xcb_change_property(connection.get(), XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(states.size()), states.data());
    }
    // Without a window manager this alone raises it; with one it is a restack request.
    const uint32_t stackMode = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(connection.get(), window, XCB_CONFIG_WINDOW_STACK_MODE, &stackMode);
    // Some window managers ignore the state, or let a window they raise cover it.
    if (!stackingGuard_) stackingGuard_ = std::make_unique<StackingGuard>();
    stackingGuard_->Keep(window);
}

bool X11Backend::SetWindowPos(display::HWND window, display::HWND insertAfter, int32_t x, int32_t y, int32_t width,
                              int32_t height, uint32_t flags) {
    const Connection& connection = session_->connection;
    if (!window) return false;
    auto attributes = TakeReply(connection.get(), xcb_get_window_attributes_reply,
                                xcb_get_window_attributes(connection.get(), window.value));
    if (!attributes) return false;
    const bool mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;

    if (insertAfter == display::HWND_TOPMOST) MakeTopmost(window.value, mapped);

    std::vector<uint32_t> values;
    uint16_t mask = 0;
    if (!(flags & display::SWP_NOMOVE)) {
        mask |= XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
        values.push_back(static_cast<uint32_t>(std::clamp<int32_t>(x, -32768, 32767)));
        values.push_back(static_cast<uint32_t>(std::clamp<int32_t>(y, -32768, 32767)));
    }
    if (!(flags & display::SWP_NOSIZE)) {
        // The size asked for is the outer size; the frame's share goes to the window manager.
        Rectangle outer, client;
        int32_t extraWidth = 0, extraHeight = 0;
        if (OuterRectangle(connection, window.value, outer) && ClientRectangle(connection, window.value, client)) {
            extraWidth = outer.width - client.width;
            extraHeight = outer.height - client.height;
        }
        // X has no empty windows: the smallest is one pixel.
        mask |= XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
        values.push_back(static_cast<uint32_t>(std::clamp<int64_t>(int64_t(width) - extraWidth, 1, 32767)));
        values.push_back(static_cast<uint32_t>(std::clamp<int64_t>(int64_t(height) - extraHeight, 1, 32767)));
    }
    if (mask) {
        MarkPlacementAsAsked(window.value, mask);
        xcb_configure_window(connection.get(), window.value, mask, values.data());
    }

    if ((flags & display::SWP_SHOWWINDOW) && !mapped) {
        if (flags & display::SWP_NOACTIVATE) {
            // A user time of 0 asks the window manager not to focus the window when it maps it.
            const uint32_t zero = 0;
            xcb_change_property(connection.get(), XCB_PROP_MODE_REPLACE, window.value,
                                connection.Atom("_NET_WM_USER_TIME"), XCB_ATOM_CARDINAL, 32, 1, &zero);
        }
        xcb_map_window(connection.get(), window.value);
    }
    // Done when it returns, as far as any client can see.
    connection.Sync();
    return true;
}

// Asked as xdotool's windowmove and a pager ask: the window's own place,
// which under static gravity is where its client area goes. Sent without a
// round trip, as a drag sends one after another.
bool X11Backend::MoveClientArea(display::HWND window, int32_t x, int32_t y) {
    const Connection& connection = session_->connection;
    if (!window || window.value == connection.Root() || !WindowExists(connection, window.value)) return false;
    const uint32_t values[] = {static_cast<uint32_t>(std::clamp<int32_t>(x, -32768, 32767)),
                               static_cast<uint32_t>(std::clamp<int32_t>(y, -32768, 32767))};
    MarkPlacementAsAsked(window.value, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, true);
    if (!placementFollower_) placementFollower_ = std::make_unique<PlacementFollower>();
    if (placementFollower_->Usable()) {
        xcb_flush(connection.get());
        placementFollower_->Ask(window.value, x, y);
        return true;
    }
    xcb_configure_window(connection.get(), window.value, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(connection.get());
    return true;
}

// A window made afresh (each grab frame is one) would otherwise leave the
// record of the one before it for good, and the server may give a later
// window its number.
void X11Backend::ForgetGoneWindows() {
    std::erase_if(session_->windows,
                  [this](const auto& entry) { return !WindowExists(session_->connection, entry.first); });
}

int32_t X11Backend::GetWindowLong(display::HWND window, int index) {
    if (index != display::GWL_EXSTYLE || !window || !WindowExists(session_->connection, window.value)) return 0;
    auto found = session_->windows.find(window.value);
    return found == session_->windows.end() ? 0 : found->second.extendedStyle;
}

int32_t X11Backend::SetWindowLong(display::HWND window, int index, int32_t value) {
    if (index != display::GWL_EXSTYLE || !window || !WindowExists(session_->connection, window.value)) return 0;
    if (!session_->windows.count(window.value)) ForgetGoneWindows();
    WindowRecord& record = session_->windows[window.value];
    const int32_t previous = record.extendedStyle;
    record.extendedStyle = value;
    if (!(value & display::WS_EX_LAYERED)) {
        // No longer layered: the window is opaque again.
        if (record.shapeApplied && session_->hasShape) ClearShape(session_->connection, window.value);
        record.shapeApplied = false;
        record.hasColourKey = false;
    }
    return previous;
}

bool X11Backend::SetLayeredWindowAttributes(display::HWND window, gdi::COLORREF key, uint8_t alpha, uint32_t flags) {
    auto found = session_->windows.find(window.value);
    if (!window || found == session_->windows.end() || !(found->second.extendedStyle & display::WS_EX_LAYERED) ||
        !WindowExists(session_->connection, window.value)) {
        return false;
    }
    WindowRecord& record = found->second;
    record.alpha = alpha;
    record.layeredFlags = flags;
    record.hasColourKey = (flags & display::LWA_COLORKEY) != 0;
    record.colourKey = key;
    // A colour key needs the Shape extension; without it the window stays opaque.
    return !record.hasColourKey || session_->hasShape;
}

bool X11Backend::ApplyColourKeyShape(display::HWND window, const gdi::PixelBuffer& renderedPixels) {
    auto found = session_->windows.find(window.value);
    if (!session_->hasShape || found == session_->windows.end() || !found->second.hasColourKey ||
        !(found->second.extendedStyle & display::WS_EX_LAYERED)) {
        return false;
    }
    std::vector<xcb_rectangle_t> rectangles = OpaqueRectangles(renderedPixels, found->second.colourKey);
    if (found->second.shapeHeld) {
        found->second.heldShape = std::move(rectangles);
        return true;
    }
    const bool shaped = SetShape(session_->connection, window.value, rectangles);
    found->second.shapeApplied = found->second.shapeApplied || shaped;
    return shaped;
}

double X11Backend::DesktopDotsPerInch() { return ResourceDotsPerInch(session_->connection); }

bool X11Backend::SetWindowDisplayAffinity(display::HWND window, uint32_t affinity) {
    if (affinity != display::WDA_NONE && affinity != display::WDA_EXCLUDEFROMCAPTURE) return false;
    if (!window || !WindowExists(session_->connection, window.value)) return false;
    if (!session_->windows.count(window.value)) ForgetGoneWindows();
    session_->windows[window.value].displayAffinity = affinity;
    // Left out by emptying its shape: without the Shape extension it cannot be.
    return affinity == display::WDA_NONE || session_->hasShape || session_->screenSource;
}

// The compositor draws the pointer on a Wayland desktop, and XWayland's is not it.
bool X11Backend::CanGiveCursorImage() { return session_->hasCursorImage && !session_->screenSource; }

bool X11Backend::CursorImage(display::CURSORIMAGE& out) {
    return CanGiveCursorImage() && ReadCursorImage(session_->connection, out);
}

// XWayland sees the pointer only over X windows: the desktop must do the choosing there.
bool X11Backend::CanChooseArea() { return !session_->screenSource; }

display::AreaChoice X11Backend::ChooseArea(display::RECT& out) {
    if (session_->screenSource) return display::AreaChoice::Unavailable;
    return x11::ChooseArea(session_->connection, session_->paintPump, out);
}

}  // namespace x11
