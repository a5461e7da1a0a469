#pragma once
// Learns from the server when what our hidden windows uncovered has been
// painted again. A Damage object on the root reports every drawing that
// reaches the screen; shape notices on our windows and on the window
// manager's frames round them (and, under a compositing manager, opacity
// notices) tell where in that stream each was taken away. The stream keeps
// the server's order: the paints the server makes itself while it handles
// the request that uncovers come before the notice of that request's shape,
// and a program underneath paints after it, once it has read its exposure.

#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <set>
#include <vector>

#include "x11/connection.h"
#include "x11/uncovered_area.h"

namespace x11 {

struct HiddenTopLevel {
    xcb_window_t window;
    xcb_window_t frame;  // the window manager's frame round it; none when it is its own
};

class RepaintWatch {
public:
    // Starts watching; make it before the windows are hidden.
    RepaintWatch(Connection& connection, UncoveredArea& area, const std::vector<HiddenTopLevel>& hidden,
                 bool composited);
    ~RepaintWatch();
    RepaintWatch(const RepaintWatch&) = delete;
    RepaintWatch& operator=(const RepaintWatch&) = delete;

    // Whether the server reports what is drawn (it has the Damage extension).
    bool Watching() const { return damage_ != 0; }
    // Waits until every uncovered pixel has been painted as it needs, the
    // paints over the area have then stopped for longer than twice the longest
    // pause between two of them (a repaint may come in parts; a compositing
    // manager fades in steps), and a further round trip brings no more.
    // The limit only ends a wait for a program that never paints. Runs pump
    // meanwhile, for our own windows that may lie beneath. False at the limit.
    bool WaitUntilRepainted(std::chrono::milliseconds limit, const std::function<void()>& pump);

private:
    using Clock = std::chrono::steady_clock;
    void Take(const xcb_generic_event_t& event);
    UncoveredArea::Paint Now() const;

    Connection& connection_;
    UncoveredArea& area_;
    bool composited_;
    Connection::EventListener previousListener_;
    uint32_t damage_ = 0;
    bool counting_ = false;
    uint8_t damageEvent_ = 0, shapeEvent_ = 0;
    xcb_atom_t opacity_ = XCB_ATOM_NONE;
    std::vector<xcb_window_t> watched_;          // shape notices selected
    std::vector<xcb_window_t> propertyWatched_;  // opacity notices selected
    std::set<xcb_window_t> clientsToEmpty_;      // framed windows whose own emptying is not yet seen
    std::set<xcb_window_t> exposersToEmpty_;     // what must be emptied for the area to be uncovered
    std::set<xcb_window_t> exposersToFade_;      // under a compositing manager: opacity 0 not yet seen
    std::size_t paintsOverArea_ = 0;
    Clock::time_point lastPaint_{};
    uint32_t lastPaintServerTime_ = 0;
    uint32_t longestPauseMs_ = 0;
};

}  // namespace x11
