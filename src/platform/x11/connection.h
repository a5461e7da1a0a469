#pragma once
// One connection to the X server, and ownership of everything xcb hands out:
// replies, errors and images are malloc'ed by xcb and freed here on every path.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace x11 {

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};

template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;
using Error = std::unique_ptr<xcb_generic_error_t, FreeDeleter>;

// Waits for the reply of a request; null when the server answered with an error.
template <class ReplyFunction, class Cookie>
auto TakeReply(xcb_connection_t* connection, ReplyFunction replyFunction, Cookie cookie) {
    xcb_generic_error_t* rawError = nullptr;
    auto* raw = replyFunction(connection, cookie, &rawError);
    Error error(rawError);
    using ReplyType = std::remove_pointer_t<decltype(raw)>;
    if (error) {
        std::free(raw);
        return Reply<ReplyType>();
    }
    return Reply<ReplyType>(raw);
}

class Connection {
public:
    // Connects to the display named by DISPLAY; check Usable() afterwards.
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Usable() const { return connection_ != nullptr; }
    const std::string& FailureReason() const { return failure_; }

    xcb_connection_t* get() const { return connection_; }
    xcb_screen_t* Screen() const { return screen_; }
    xcb_window_t Root() const { return screen_->root; }
    int ScreenNumber() const { return screenNumber_; }

    // A round trip: every request sent before it has been handled by the server.
    void Sync() const;
    // Sends a void request checked and reports whether the server accepted it.
    bool Check(xcb_void_cookie_t cookie) const;
    xcb_atom_t Atom(const char* name) const;

    // Events go to the listener while one is set (someone who selected
    // events on this connection); otherwise they are let go. Gives back the
    // listener it replaces.
    using EventListener = std::function<void(const xcb_generic_event_t&)>;
    EventListener SetEventListener(EventListener listener);
    // Hands every event that has arrived to the listener; whether there was any.
    bool TakeEvents() const;
    // Sends what is pending and waits until the server sends something or the
    // timeout passes; then hands over the events.
    void WaitForEvents(std::chrono::milliseconds timeout) const;

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    int screenNumber_ = 0;
    std::string failure_;
    EventListener listener_;
};

}  // namespace x11
