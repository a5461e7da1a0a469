/*
 * Lets the user pick a top-level window with a click, while the pointer and keyboard are grabbed.
 * PickWindow installs a listener that moves a small state machine from waiting, through the left
 * button's press, to done, and loops until it gets there. Listener, cursor and grabs are each held
 * by an object whose destructor gives them back, so every return cleans up. The order in which
 * these objects are declared matters, as they are undone in reverse.
 */
#include "x11/window_pick.h"

#include <xcb/xfixes.h>

#include <chrono>

#include "x11/session.h"

namespace x11 {
namespace {

constexpr uint16_t kCrosshairGlyph = 34;  // in the core cursor font
constexpr uint32_t kEscapeKeysym = 0xff1b;
// How long the toolkit may wait for a repaint while the pick is on.
constexpr std::chrono::milliseconds kPaintInterval{30};

// Looks Escape up in the keyboard mapping, as its keycode depends on the keyboard. Returns 0 when
// it is not found, which is never a real keycode since those start at 8.
xcb_keycode_t EscapeKeycode(const Connection& connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection.get());
    const uint8_t count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    auto mapping = TakeReply(connection.get(), xcb_get_keyboard_mapping_reply,
                             xcb_get_keyboard_mapping(connection.get(), setup->min_keycode, count));
    if (!mapping || mapping->keysyms_per_keycode == 0) return 0;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int length = xcb_get_keyboard_mapping_keysyms_length(mapping.get());
    // The mapping holds a fixed number of keysyms per keycode, and only the first, unshifted one
    // is compared. With 7 per keycode and a lowest keycode of 8, a match at index 7 gives 8 + 7 /
    // 7 = 9.
    for (int i = 0; i < length; i += mapping->keysyms_per_keycode)
        if (keysyms[i] == kEscapeKeysym) return static_cast<xcb_keycode_t>(setup->min_keycode + i / mapping->keysyms_per_keycode);
    return 0;
}

// The cross pointer, named so that anyone watching the pointer can tell it.
class CrossPointer {
public:
    explicit CrossPointer(const Connection& connection) : connection_(connection) {
        xcb_connection_t* c = connection.get();
        font_ = xcb_generate_id(c);
        xcb_open_font(c, font_, 6, "cursor");
        cursor_ = xcb_generate_id(c);
        // In the cursor font each shape is followed by its mask, hence the glyph plus one. The
        // colours make a black cross with a white outline.
        xcb_create_glyph_cursor(c, cursor_, font_, font_, kCrosshairGlyph, kCrosshairGlyph + 1, 0, 0, 0, 0xffff, 0xffff,
                                0xffff);
        // XFixes expects a client to agree on a version before it uses other requests; naming
        // cursors came with version 2.
        auto version = TakeReply(c, xcb_xfixes_query_version_reply, xcb_xfixes_query_version(c, 4, 0));
        if (version) xcb_xfixes_set_cursor_name(c, cursor_, 9, "crosshair");
    }
    ~CrossPointer() {
        xcb_free_cursor(connection_.get(), cursor_);
        xcb_close_font(connection_.get(), font_);
    }
    CrossPointer(const CrossPointer&) = delete;
    CrossPointer& operator=(const CrossPointer&) = delete;
    xcb_cursor_t Id() const { return cursor_; }

private:
    const Connection& connection_;
    xcb_font_t font_ = 0;
    xcb_cursor_t cursor_ = 0;
};

// The pointer and keyboard held for the pick, given back on every way out.
class HeldInput {
public:
    HeldInput(const Connection& connection, xcb_cursor_t cursor) : connection_(connection) {
        xcb_connection_t* c = connection.get();
        constexpr uint16_t kButtons = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE;
        // Without owner events (the 0), every button event is reported relative to the root, even
        // over our own windows. That is what makes the event's child a top-level window.
        auto pointer = TakeReply(c, xcb_grab_pointer_reply,
                                 xcb_grab_pointer(c, 0, connection.Root(), kButtons, XCB_GRAB_MODE_ASYNC,
                                                  XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE, cursor, XCB_CURRENT_TIME));
        pointer_ = pointer && pointer->status == XCB_GRAB_STATUS_SUCCESS;
        auto keyboard = TakeReply(c, xcb_grab_keyboard_reply,
                                  xcb_grab_keyboard(c, 0, connection.Root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                                                    XCB_GRAB_MODE_ASYNC));
        keyboard_ = keyboard && keyboard->status == XCB_GRAB_STATUS_SUCCESS;
    }
    ~HeldInput() {
        // Gives back only what was obtained: when the keyboard was refused but the pointer was
        // not, Held is false and the pointer is still released.
        if (pointer_) xcb_ungrab_pointer(connection_.get(), XCB_CURRENT_TIME);
        if (keyboard_) xcb_ungrab_keyboard(connection_.get(), XCB_CURRENT_TIME);
        // Otherwise the releases could still sit in the output buffer after the pick is over.
        connection_.Sync();
    }
    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;
    bool Held() const { return pointer_ && keyboard_; }

private:
    const Connection& connection_;
    bool pointer_ = false;
    bool keyboard_ = false;
};

// The listener the connection had, back on every way out.
class ListenerSwap {
public:
    // The connection must outlive this object, which keeps a reference to it for putting the
    // previous listener back.
    ListenerSwap(Connection& connection, Connection::EventListener listener)
        : connection_(connection), previous_(connection.SetEventListener(std::move(listener))) {}
    ~ListenerSwap() { connection_.SetEventListener(std::move(previous_)); }
    ListenerSwap(const ListenerSwap&) = delete;
    ListenerSwap& operator=(const ListenerSwap&) = delete;

private:
    Connection& connection_;
    Connection::EventListener previous_;
};

}  // namespace

PickOutcome PickWindow(Session& session, xcb_window_t& picked) {
    picked = XCB_WINDOW_NONE;
    // A menu that chose this must be gone, and its hold on the pointer with it.
    session.Settle();
    Connection& connection = session.connection;
    const xcb_keycode_t escape = EscapeKeycode(connection);

    // These variables are written by the listener through references, so they are declared before
    // ListenerSwap: it then takes the listener away while they still exist.
    enum class Step { Waiting, PressedLeft, Done } step = Step::Waiting;
    PickOutcome outcome = PickOutcome::Cancelled;
    xcb_window_t under = XCB_WINDOW_NONE;
    ListenerSwap listening(connection, [&](const xcb_generic_event_t& event) {
        // The top bit only marks events sent by another client; without it 0x84 reads as 4, a
        // button press.
        switch (event.response_type & 0x7f) {
            case XCB_BUTTON_PRESS: {
                const auto& press = reinterpret_cast<const xcb_button_press_event_t&>(event);
                // Once the left button is down, further presses are ignored, and so is Escape:
                // only releasing the left button finishes the pick.
                if (step != Step::Waiting) break;
                if (press.detail == 1) {
                    // The window is fixed at the press, so dragging elsewhere before the release
                    // does not change it. Over the bare desktop the child is None.
                    under = press.child;
                    step = Step::PressedLeft;
                } else if (press.detail == 3) {
                    outcome = PickOutcome::Cancelled;
                    step = Step::Done;
                }
                break;
            }
            case XCB_BUTTON_RELEASE: {
                // The release ends the pick, so no window sees half a click.
                const auto& release = reinterpret_cast<const xcb_button_release_event_t&>(event);
                if (step == Step::PressedLeft && release.detail == 1) {
                    picked = under;
                    outcome = PickOutcome::Picked;
                    step = Step::Done;
                }
                break;
            }
            case XCB_KEY_PRESS: {
                const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
                // The check against 0 covers a keyboard on which Escape was not found; the right
                // button then remains the way to give up.
                if (step == Step::Waiting && escape != 0 && key.detail == escape) {
                    outcome = PickOutcome::Cancelled;
                    step = Step::Done;
                }
                break;
            }
            default: break;
        }
    });

    CrossPointer cross(connection);
    // Declared after the cross, so the pointer is released before its cursor is freed.
    HeldInput input(connection, cross.Id());
    // The pick needs both grabs: the pointer for the click, the keyboard for Escape.
    if (!input.Held()) return PickOutcome::Refused;
    while (step != Step::Done) {
        // A server that went away ends the pick as if given up.
        if (xcb_connection_has_error(connection.get())) return PickOutcome::Cancelled;
        connection.WaitForEvents(kPaintInterval);
        // The pump is optional; it runs after each wait because this loop keeps the caller from
        // returning to its own.
        if (session.paintPump) session.paintPump();
    }
    return outcome;
}

}  // namespace x11
