#pragma once
// Our pop-up windows (menus) that are closing while the command chosen from
// them runs. The toolkit takes a menu off the screen just before it runs the
// command, in requests of its own connection, and then the server, the
// programs beneath and a compositing manager (which may fade the menu out)
// each repaint what it covered in their own time. So the watch starts before
// the menu goes: a Damage object on the root, and unmap notices of each popup,
// tell in the server's order when a popup went and what was painted since.
// A screen read then waits until every popup has gone and what it covered
// (and the menu-bar title that opened it) has been painted again, as a hidden
// frame's area is (uncovered_area.h), the paints have stopped, and a further
// round trip brings no more.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "x11/connection.h"
#include "x11/uncovered_area.h"

namespace x11 {

class ClosingPopups {
public:
    // Starts watching the screen's paints; composited: a compositing manager paints the screen.
    ClosingPopups(Connection& connection, bool composited);
    ~ClosingPopups();
    ClosingPopups(const ClosingPopups&) = delete;
    ClosingPopups& operator=(const ClosingPopups&) = delete;

    // A popup about to close (or just closed); opener is what lit up with it
    // in root coordinates (the title in a menu bar), empty when none.
    void Add(xcb_window_t popup, const Rectangle& opener);
    bool Empty() const { return popups_.empty(); }

    // Waits until every popup is off the screen and what it covered has been
    // painted again; runs pump meanwhile, for our own windows beneath. False
    // when the limit ended the wait (a program beneath that never paints).
    bool WaitUntilGone(const std::function<void()>& pump);

private:
    using Clock = std::chrono::steady_clock;
    struct Popup {
        xcb_window_t window = XCB_WINDOW_NONE;
        std::unique_ptr<UncoveredArea> area;  // its rectangle and its opener, with room for a shadow round it
        bool unmapped = false;                // its unmap notice has come
        bool exposed = false;                 // the server's own paints of what it uncovered are in
    };

    void Take(const xcb_generic_event_t& event);
    bool AllUnmapped() const;
    bool AllReady() const;

    Connection& connection_;
    bool composited_;
    Connection::EventListener previousListener_;
    uint32_t damage_ = 0;
    uint8_t damageEvent_ = 0;
    bool counting_ = false;
    std::vector<Popup> popups_;
    std::size_t paints_ = 0;
    Clock::time_point lastPaint_{};
    uint32_t lastPaintServerTime_ = 0;
    uint32_t longestPauseMs_ = 0;
};

}  // namespace x11
