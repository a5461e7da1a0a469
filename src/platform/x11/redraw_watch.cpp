/*
 * Tells from Damage notices when the painting over the given areas has come to rest. The
 * constructor puts its own listener in front of the connection's earlier one, Take records each
 * paint that touches the areas, and WaitUntilDrawn handles events and compares the quiet since the
 * last paint with the pauses Take measured. The destructor puts the earlier listener back, so
 * watches nested on one connection must end in reverse order.
 */
#include "x11/redraw_watch.h"

#include <xcb/damage.h>

#include <algorithm>

namespace x11 {
namespace {

constexpr auto kQuietAtLeast = std::chrono::milliseconds(25);
constexpr auto kPollInterval = std::chrono::milliseconds(5);

Rectangle Bounds(const std::vector<Rectangle>& areas) {
    Rectangle bounds;
    for (const Rectangle& area : areas) bounds = Union(bounds, area);
    return bounds;
}

}  // namespace

RedrawWatch::RedrawWatch(Connection& connection, const std::vector<Rectangle>& areas)
    : connection_(connection), area_(Bounds(areas)) {
    for (const Rectangle& area : areas) area_.Uncover(area);
    area_.Seal();
    xcb_connection_t* c = connection.get();
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(c, &xcb_damage_id);
    // Returning early leaves damage_ at 0, so WaitUntilDrawn answers false at once and the
    // destructor has nothing to undo.
    if (!data || !data->present) return;
    if (!TakeReply(c, xcb_damage_query_version_reply, xcb_damage_query_version(c, 1, 1))) return;
    damageEvent_ = data->first_event;
    previousListener_ = connection.SetEventListener([this](const xcb_generic_event_t& event) { Take(event); });
    damage_ = xcb_generate_id(c);
    xcb_damage_create(c, damage_, connection.Root(), XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    // A new Damage object reports the whole root at once, which no one painted.
    connection.Sync();
    counting_ = true;
}

RedrawWatch::~RedrawWatch() {
    if (!damage_) return;
    xcb_damage_destroy(connection_.get(), damage_);
    xcb_flush(connection_.get());
    connection_.SetEventListener(std::move(previousListener_));
}

void RedrawWatch::Take(const xcb_generic_event_t& event) {
    if ((event.response_type & 0x7F) != damageEvent_ + XCB_DAMAGE_NOTIFY) {
        // The earlier listener still gets every event that is not a Damage notice.
        if (previousListener_) previousListener_(event);
        return;
    }
    const auto& notice = reinterpret_cast<const xcb_damage_notify_event_t&>(event);
    if (notice.damage != damage_ || !counting_) return;
    const Rectangle painted{notice.area.x, notice.area.y, notice.area.width, notice.area.height};
    if (!area_.Touches(painted)) return;
    area_.Painted(painted, UncoveredArea::Paint::AtExposure);
    // Pauses are measured in server time, so a delay in reading the notices does not lengthen
    // them. Paints at 1000, 1040 and 1050 ms give a longest pause of 40.
    if (paints_ > 0) longestPauseMs_ = std::max(longestPauseMs_, notice.timestamp - lastPaintServerTime_);
    ++paints_;
    lastPaint_ = Clock::now();
    lastPaintServerTime_ = notice.timestamp;
}

bool RedrawWatch::WaitUntilDrawn(std::chrono::milliseconds limit) {
    if (!damage_) return false;
    const auto deadline = Clock::now() + limit;
    for (;;) {
        connection_.TakeEvents();
        auto waitAtMost = std::chrono::duration_cast<std::chrono::milliseconds>(kPollInterval);
        if (area_.Ready()) {
            // A longest pause of 40 ms asks for 80 ms of quiet; one of 10 ms would give 20, so the
            // minimum of 25 holds.
            const auto quiet = std::max<Clock::duration>(kQuietAtLeast, 2 * std::chrono::milliseconds(longestPauseMs_));
            const auto still = Clock::now() - lastPaint_;
            if (still >= quiet) {
                const std::size_t paints = paints_;
                // The round trip brings in notices still on their way. If one of them counted as a
                // paint, the wait for quiet starts over.
                connection_.Sync();
                if (paints_ == paints) return true;
                continue;
            }
            // Rounded up, because a remainder below one millisecond would otherwise become a wait
            // of 0 and the loop would spin.
            waitAtMost = std::min(waitAtMost, std::chrono::ceil<std::chrono::milliseconds>(quiet - still));
        }
        const auto now = Clock::now();
        if (now >= deadline) return false;
        connection_.WaitForEvents(
            std::min(waitAtMost, std::chrono::ceil<std::chrono::milliseconds>(deadline - now)));
    }
}

}  // namespace x11
