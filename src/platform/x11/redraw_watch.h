#pragma once
// A compositing manager draws a window given back its opacity in its own
// time, often fading it in over a few hundred milliseconds. Made before the
// change, this watch waits until the compositor has drawn each area again
// since (a Damage object on the root says what reaches the screen), its
// paints have stopped for longer than twice the longest pause between two of
// them, and a further round trip brings no more.

#include <chrono>
#include <cstdint>
#include <vector>

#include "x11/connection.h"
#include "x11/uncovered_area.h"

namespace x11 {

class RedrawWatch {
public:
    RedrawWatch(Connection& connection, const std::vector<Rectangle>& areas);
    ~RedrawWatch();
    RedrawWatch(const RedrawWatch&) = delete;
    RedrawWatch& operator=(const RedrawWatch&) = delete;

    // False at the limit (a compositor that never draws them).
    bool WaitUntilDrawn(std::chrono::milliseconds limit);

private:
    using Clock = std::chrono::steady_clock;
    void Take(const xcb_generic_event_t& event);

    Connection& connection_;
    UncoveredArea area_;
    Connection::EventListener previousListener_;
    uint32_t damage_ = 0;
    uint8_t damageEvent_ = 0;
    bool counting_ = false;
    std::size_t paints_ = 0;
    Clock::time_point lastPaint_{};
    uint32_t lastPaintServerTime_ = 0;
    uint32_t longestPauseMs_ = 0;
};

}  // namespace x11
