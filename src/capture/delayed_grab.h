#pragma once
// A grab that waits: a countdown in a small topmost window, which no grab
// shows, then the grab. Escape (or a click on the countdown) gives up.

#include <functional>
#include <memory>

#include "runtime/timer.h"

namespace tarnvel {

class CountdownWindow;

class DelayedGrab {
public:
    DelayedGrab();
    ~DelayedGrab();
    DelayedGrab(const DelayedGrab&) = delete;
    DelayedGrab& operator=(const DelayedGrab&) = delete;

    // Runs grab after that many seconds; at once for 0. A countdown already
    // running is given up first.
    void Start(int seconds, std::function<void()> grab);
    // Gives up a running countdown; nothing is grabbed.
    void Cancel();
    bool Running() const { return bool(grab_); }

private:
    void Tick();
    void CloseCountdown();

    runtime::Timer timer_;
    std::unique_ptr<CountdownWindow> window_;
    std::function<void()> grab_;
    int secondsLeft_ = 0;
};

}  // namespace tarnvel
