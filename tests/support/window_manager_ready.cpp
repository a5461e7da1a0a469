#include "support/window_manager_ready.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

bool HasWindowProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1),
                               nullptr),
        &std::free);
    return reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 4;
}

// The next event, blocking on the connection until the deadline; null once it has passed or the connection broke.
Owned<xcb_generic_event_t> NextEvent(xcb_connection_t* connection, Clock::time_point deadline) {
    while (true) {
        if (xcb_generic_event_t* event = xcb_poll_for_event(connection)) return {event, &std::free};
        if (xcb_connection_has_error(connection)) return {nullptr, &std::free};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return {nullptr, &std::free};
        pollfd readable{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&readable, 1, static_cast<int>(left));
    }
}

}  // namespace

std::vector<std::string> OpenboxCommand() {
    return {"openbox", "--sm-disable", "--config-file", "/etc/xdg/openbox/rc.xml"};
}

bool WaitUntilWindowsAreManaged(const std::string& display, int timeoutMs, std::string& failure) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    Connection connection(xcb_connect(display.c_str(), nullptr));
    if (xcb_connection_has_error(connection.get())) {
        failure = "could not connect to " + display;
        return false;
    }
    xcb_connection_t* c = connection.get();
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;

    // Heard of first, then asked: a name set between the two is not missed.
    const uint32_t rootEvents[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, rootEvents);
    const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
    while (!HasWindowProperty(c, screen->root, check)) {
        Owned<xcb_generic_event_t> event = NextEvent(c, deadline);
        if (!event) {
            failure = "no window manager named itself on " + display;
            return false;
        }
    }

    const xcb_window_t probe = xcb_generate_id(c);
    const uint32_t probeEvents[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_EVENT_MASK, probeEvents);
    // openbox names itself before it has finished starting, and throws away
    // the map requests that reach it until then: the probe asks again, shown
    // afresh, each time half a second goes by without an answer. The frame
    // round the probe is the event waited for.
    bool framed = false;
    while (!framed && Clock::now() < deadline) {
        xcb_unmap_window(c, probe);
        xcb_map_window(c, probe);
        xcb_flush(c);
        const Clock::time_point askedUntil = std::min(deadline, Clock::now() + std::chrono::milliseconds(500));
        while (Owned<xcb_generic_event_t> event = NextEvent(c, askedUntil)) {
            if ((event->response_type & 0x7F) == XCB_REPARENT_NOTIFY &&
                reinterpret_cast<xcb_reparent_notify_event_t*>(event.get())->window == probe) {
                framed = true;
                break;
            }
        }
    }
    if (!framed) {
        failure = "the window manager on " + display + " framed no window";
        return false;
    }
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    return true;
}

}  // namespace testsupport
