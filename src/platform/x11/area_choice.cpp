/*
 * Lets the user drag out a rectangle on the X root window. ChoiceWindows covers the screen with an
 * invisible input window, grabs pointer and keyboard for it, and draws the outline as four thin
 * windows. EventQueue stands in as the connection's event listener and stores button, motion and
 * Escape-relevant key events while the connection is being waited on. ChooseArea takes them from
 * the queue in order and turns them into a result. Both helpers undo their work in their
 * destructors, so each return path leaves the server and the listener as they were.
 */
#include "x11/area_choice.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <deque>
#include <optional>
#include <vector>

namespace x11 {
namespace {

constexpr uint16_t kCrosshairGlyph = 34;  // the cursor font's crosshair
constexpr uint32_t kEscapeKeysym = 0xff1b;
constexpr int32_t kOutlineThickness = 2;
// How long Grab keeps trying before ChooseArea answers PointerHeld.
constexpr auto kGrabLimit = std::chrono::milliseconds(1000);
// The pause between grab attempts, and the longest wait between two calls of paintPump while no
// events come.
constexpr auto kPollInterval = std::chrono::milliseconds(10);
// Named only once the pointer and keys are ours: whoever waits for the
// window knows the drag may start.
constexpr char kWindowName[] = "Tarnvel area choice";

// The keycodes the keyboard gives Escape on.
std::vector<xcb_keycode_t> EscapeKeys(const Connection& connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection.get());
    const uint8_t first = setup->min_keycode;
    // Keycodes run from 8 to 255 at the widest, which makes 248 and fits the byte the request
    // takes.
    const uint8_t count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    auto mapping = TakeReply(connection.get(), xcb_get_keyboard_mapping_reply,
                             xcb_get_keyboard_mapping(connection.get(), first, count));
    std::vector<xcb_keycode_t> keys;
    // With no keys found, Escape does not cancel, but the right button still does.
    if (!mapping || mapping->keysyms_per_keycode == 0) return keys;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int length = xcb_get_keyboard_mapping_keysyms_length(mapping.get());
    for (int i = 0; i < length; ++i) {
        // The symbols lie in one run per keycode, so the index divided by the run length gives the
        // key. With first 8 and 7 symbols per key, index 7 gives 8 + 7 / 7 = 9. A key with Escape
        // on several levels is listed more than once, which does no harm to the search.
        if (symbols[i] == kEscapeKeysym) keys.push_back(static_cast<xcb_keycode_t>(first + i / mapping->keysyms_per_keycode));
    }
    return keys;
}

// What the choice puts on the server, taken off on every way out: the
// window that takes the pointer, its cross, the outline, the grabs.
class ChoiceWindows {
public:
    explicit ChoiceWindows(const Connection& connection) : connection_(connection) {
        xcb_connection_t* c = connection.get();
        xcb_screen_t* screen = connection.Screen();
        font_ = xcb_generate_id(c);
        xcb_open_font(c, font_, 6, "cursor");
        cursor_ = xcb_generate_id(c);
        // In the cursor font each shape is followed by its mask, hence the glyph plus one. The
        // cross is black with a white edge, so it shows on any background.
        xcb_create_glyph_cursor(c, cursor_, font_, font_, kCrosshairGlyph, kCrosshairGlyph + 1, 0, 0, 0, 0xFFFF,
                                0xFFFF, 0xFFFF);

        input_ = xcb_generate_id(c);
        // The values must stand in the order of the mask bits: override-redirect, event mask,
        // cursor. Override-redirect keeps a window manager from moving or framing the window.
        const uint32_t inputValues[] = {1, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS |
                                               XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION,
                                        cursor_};
        // An input-only window is never drawn, so the live screen stays visible beneath it.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, input_, screen->root, 0, 0, screen->width_in_pixels,
                          screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_CURSOR, inputValues);
        // Mapped before Grab is called, because the server refuses a grab for a window that is not
        // viewable.
        xcb_map_window(c, input_);

        // A colour that shows on light and dark screens alike, in any visual.
        uint32_t pixel = screen->black_pixel;
        // If the colour cannot be had, the outline is black and colourmap_ stays XCB_NONE, which
        // tells the destructor there is nothing to free.
        if (auto colour = TakeReply(c, xcb_alloc_color_reply,
                                    xcb_alloc_color(c, screen->default_colormap, 0xFFFF, 0x2000, 0x2000))) {
            pixel = colour->pixel;
            colourmap_ = screen->default_colormap;
            allocatedPixel_ = pixel;
        }
        // The sides are created unmapped; the first call of Outline gives them their place and
        // shows them.
        for (xcb_window_t& side : outline_) {
            side = xcb_generate_id(c);
            const uint32_t values[] = {pixel, 1};
            xcb_create_window(c, XCB_COPY_FROM_PARENT, side, screen->root, -10, -10, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                              XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        }
    }
    ~ChoiceWindows() {
        xcb_connection_t* c = connection_.get();
        // Grab may have obtained only one of the two before giving up, so each is released by its
        // own flag.
        if (pointerGrabbed_) xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        if (keyboardGrabbed_) xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        for (xcb_window_t side : outline_) xcb_destroy_window(c, side);
        xcb_destroy_window(c, input_);
        xcb_free_cursor(c, cursor_);
        xcb_close_font(c, font_);
        if (colourmap_ != XCB_NONE) xcb_free_colors(c, colourmap_, 0, 1, &allocatedPixel_);
        try {
            // Waits for the server to catch up, so the outline is off the screen before the caller
            // goes on to use the area.
            connection_.Sync();
        } catch (...) {
            xcb_flush(c);  // nothing may leave a destructor; the requests go out all the same
        }
    }
    ChoiceWindows(const ChoiceWindows&) = delete;
    ChoiceWindows& operator=(const ChoiceWindows&) = delete;

    // Takes the pointer and the keyboard; a menu of ours that is closing
    // may hold them a moment longer.
    bool Grab() {
        xcb_connection_t* c = connection_.get();
        const auto start = std::chrono::steady_clock::now();
        // Each grab is remembered separately: one that succeeded is kept while the other is tried
        // again.
        while (!pointerGrabbed_ || !keyboardGrabbed_) {
            if (!pointerGrabbed_) {
                // Owner events are off, so the pointer events asked for are reported to the input
                // window even over another window of ours.
                auto pointer = TakeReply(
                    c, xcb_grab_pointer_reply,
                    xcb_grab_pointer(c, 0, input_,
                                     XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                         XCB_EVENT_MASK_POINTER_MOTION,
                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, cursor_, XCB_CURRENT_TIME));
                pointerGrabbed_ = pointer && pointer->status == XCB_GRAB_STATUS_SUCCESS;
            }
            if (!keyboardGrabbed_) {
                auto keyboard = TakeReply(c, xcb_grab_keyboard_reply,
                                          xcb_grab_keyboard(c, 0, input_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                                                            XCB_GRAB_MODE_ASYNC));
                keyboardGrabbed_ = keyboard && keyboard->status == XCB_GRAB_STATUS_SUCCESS;
            }
            if (pointerGrabbed_ && keyboardGrabbed_) break;
            // Checked after the attempt, so both grabs are tried at least once. A grab already
            // held is released by the destructor.
            if (std::chrono::steady_clock::now() - start >= kGrabLimit) return false;
            connection_.WaitForEvents(kPollInterval);
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, input_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            static_cast<uint32_t>(std::strlen(kWindowName)), kWindowName);
        xcb_flush(c);
        return true;
    }

    // The outline just outside the rectangle, so no part of it is inside the grab.
    void Outline(const display::RECT& area) {
        xcb_connection_t* c = connection_.get();
        const int32_t t = kOutlineThickness;
        const int32_t width = area.right - area.left, height = area.bottom - area.top;
        // Right and bottom are exclusive, so those sides start exactly there. For 100,100 to
        // 200,150 and thickness 2, the top bar is 104x2 at 98,98, the left one 2x50 at 98,100 and
        // the right one 2x50 at 200,100. The top and bottom bars include the corners.
        const std::array<std::array<int32_t, 4>, 4> sides{{
            {area.left - t, area.top - t, width + 2 * t, t},
            {area.left - t, area.bottom, width + 2 * t, t},
            {area.left - t, area.top, t, height},
            {area.right, area.top, t, height},
        }};
        for (std::size_t i = 0; i < sides.size(); ++i) {
            const auto& [x, y, w, h] = sides[i];
            // Again in the order of the mask bits. X refuses a window of zero width or height,
            // hence the minimum of 1. Raising the sides each time keeps them above windows that
            // have come up since.
            const uint32_t values[] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                                       static_cast<uint32_t>(std::max(1, w)), static_cast<uint32_t>(std::max(1, h)),
                                       XCB_STACK_MODE_ABOVE};
            xcb_configure_window(c, outline_[i],
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                     XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                                 values);
            // Mapped after it has been placed, so it never appears at its initial position.
            if (!outlineShown_) xcb_map_window(c, outline_[i]);
        }
        outlineShown_ = true;
        xcb_flush(c);
    }

    xcb_window_t Input() const { return input_; }

private:
    const Connection& connection_;
    xcb_font_t font_ = XCB_NONE;
    xcb_cursor_t cursor_ = XCB_NONE;
    xcb_window_t input_ = XCB_NONE;
    std::array<xcb_window_t, 4> outline_{};
    // Set only when a colour was allocated, so it also marks that allocatedPixel_ must be freed.
    xcb_colormap_t colourmap_ = XCB_NONE;
    uint32_t allocatedPixel_ = 0;
    bool pointerGrabbed_ = false;
    bool keyboardGrabbed_ = false;
    bool outlineShown_ = false;
};

// The events of the choice, kept while the connection hands them over.
class EventQueue {
public:
    // The listener captures this, which is why the queue cannot be copied. While it is installed
    // the previous listener is not called, and events that Keep does not want are dropped.
    explicit EventQueue(Connection& connection)
        : connection_(connection),
          previous_(connection.SetEventListener([this](const xcb_generic_event_t& event) { Keep(event); })) {}
    // Puts back the listener found at construction, so anything that sets a listener during the
    // queue's life must restore it before this runs.
    ~EventQueue() { connection_.SetEventListener(std::move(previous_)); }
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    struct Event {
        uint8_t type = 0;
        uint8_t detail = 0;  // the button or the keycode
        int16_t x = 0, y = 0;  // on the root
    };
    std::optional<Event> Next() {
        if (events_.empty()) return std::nullopt;
        const Event event = events_.front();
        events_.pop_front();
        return event;
    }

private:
    void Keep(const xcb_generic_event_t& event) {
        // The top bit only marks an event sent by another client; masked off, the type compares
        // equal either way.
        const uint8_t type = event.response_type & 0x7F;
        if (type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE || type == XCB_MOTION_NOTIFY ||
            type == XCB_KEY_PRESS) {
            // Button, motion and key events share their layout.
            const auto& input = reinterpret_cast<const xcb_button_press_event_t&>(event);
            // Root coordinates, since both the outline windows and the resulting rectangle are
            // placed on the root.
            events_.push_back({type, input.detail, input.root_x, input.root_y});
        }
    }

    Connection& connection_;
    Connection::EventListener previous_;
    std::deque<Event> events_;
};

// The pixel pressed on and the pixel let go on are both inside: a drag to
// the screen's last pixel takes it in.
display::RECT Spanned(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // The drag may go in any direction: from 50,40 back to 10,20 gives 10,20 to 51,41, which is 41
    // by 21 pixels. The result is never empty.
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1};
}

}  // namespace

display::AreaChoice ChooseArea(Connection& connection, const std::function<void()>& paintPump,
                               display::RECT& out) {
    const std::vector<xcb_keycode_t> escapeKeys = EscapeKeys(connection);
    // Made before the windows, so events are kept from the first moment of the grab. Being
    // destroyed after them, it still receives what arrives while they are taken down.
    EventQueue queue(connection);
    ChoiceWindows windows(connection);
    if (!windows.Grab()) return display::AreaChoice::PointerHeld;

    bool pressed = false;
    int32_t startX = 0, startY = 0;
    for (;;) {
        // A display that went away sends no more events: the choice cannot end otherwise.
        if (xcb_connection_has_error(connection.get())) return display::AreaChoice::Unavailable;
        if (paintPump) paintPump();
        connection.WaitForEvents(kPollInterval);
        // One wait may bring several events, so the queue is emptied before painting and waiting
        // again.
        while (const auto event = queue.Next()) {
            switch (event->type) {
                case XCB_KEY_PRESS:
                    if (std::find(escapeKeys.begin(), escapeKeys.end(), event->detail) != escapeKeys.end())
                        return display::AreaChoice::Cancelled;
                    break;
                case XCB_BUTTON_PRESS:
                    // Gives up in the middle of a drag as well as before one.
                    if (event->detail == XCB_BUTTON_INDEX_3) return display::AreaChoice::Cancelled;
                    if (event->detail != XCB_BUTTON_INDEX_1) break;
                    pressed = true;
                    // The start stays fixed for the whole drag; motion and release are measured
                    // against it.
                    startX = event->x;
                    startY = event->y;
                    break;
                case XCB_MOTION_NOTIFY:
                    if (pressed) windows.Outline(Spanned(startX, startY, event->x, event->y));
                    break;
                case XCB_BUTTON_RELEASE: {
                    // A release without a press seen here, as when the button was already down at
                    // the grab, does not end the choice.
                    if (!pressed || event->detail != XCB_BUTTON_INDEX_1) break;
                    pressed = false;
                    // A click without a drag marks nothing: the user may try again.
                    if (event->x == startX && event->y == startY) break;
                    // The only place that writes out; with any other result the caller's rectangle
                    // is unchanged.
                    out = Spanned(startX, startY, event->x, event->y);
                    return display::AreaChoice::Chosen;
                }
                default: break;
            }
        }
    }
}

}  // namespace x11
