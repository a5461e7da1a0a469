/*
 * Opens the X connection and passes its events to the installed listener. A failed connect does
 * not throw: it leaves connection_ null and a reason in failure_, so Usable() must be true before
 * the other calls are made. Sync and WaitForEvents both go through TakeEvents, so either can run
 * the listener before it returns.
 */
#include "x11/connection.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

namespace x11 {
namespace {
constexpr int kConnectAttempts = 5;
}

Connection::Connection() {
    const char* name = std::getenv("DISPLAY");
    const std::string displayName = name ? name : "";
    if (displayName.empty()) {
        failure_ = "DISPLAY is not set";
        return;
    }
    int screenNumber = 0;
    xcb_connection_t* connection = nullptr;
    // A busy server now and then drops a connection while setting it up: try again briefly.
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        // No pause before the first try, then 10, 20, 30 and 40 ms, so five failures cost about
        // 100 ms of sleep.
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10 * attempt));
        connection = xcb_connect(displayName.c_str(), &screenNumber);
        if (!xcb_connection_has_error(connection)) break;
        // xcb_connect returns an object even on failure, and it must still be released.
        xcb_disconnect(connection);
        connection = nullptr;
    }
    if (!connection) {
        failure_ = "cannot open the X display \"" + displayName + "\"";
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int index = 0; screens.rem > 0 && index < screenNumber; ++index) xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        failure_ = "the X display \"" + displayName + "\" has no screen " + std::to_string(screenNumber);
        return;
    }
    connection_ = connection;
    // Points into setup data the connection owns, so it is valid only until the disconnect.
    screen_ = screens.data;
    screenNumber_ = screenNumber;
}

Connection::~Connection() {
    if (connection_) xcb_disconnect(connection_);
}

void Connection::Sync() const {
    // The focus itself is not wanted: the server handles one client's requests in order, so any
    // request with a reply serves as the round trip.
    TakeReply(connection_, xcb_get_input_focus_reply, xcb_get_input_focus(connection_));
    TakeEvents();
}

bool Connection::Check(xcb_void_cookie_t cookie) const {
    return Error(xcb_request_check(connection_, cookie)) == nullptr;
}

xcb_atom_t Connection::Atom(const char* name) const {
    auto reply = TakeReply(connection_, xcb_intern_atom_reply,
                           xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

Connection::EventListener Connection::SetEventListener(EventListener listener) {
    return std::exchange(listener_, std::move(listener));
}

bool Connection::TakeEvents() const {
    // Besides what a listener selected, what queues up is errors of unchecked
    // requests (a window that went away meanwhile). Nothing waits for them.
    bool any = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        any = true;
        if (listener_ && event->response_type != 0) listener_(*event);
        // The event is freed once the listener returns, so a listener must copy what it keeps.
        std::free(event);
    }
    return any;
}

void Connection::WaitForEvents(std::chrono::milliseconds timeout) const {
    xcb_flush(connection_);
    // Once xcb has read all there is, the socket tells when more comes.
    if (TakeEvents()) return;
    pollfd wait{xcb_get_file_descriptor(connection_), POLLIN, 0};
    // Clamped to zero because poll takes a negative timeout as no limit.
    poll(&wait, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, timeout.count())));
    TakeEvents();
}

}  // namespace x11
