#include "x11/repaint_watch.h"

#include <xcb/damage.h>
#include <xcb/shape.h>

#include <algorithm>

namespace x11 {
namespace {

// How long the paints over the area must have stopped, at least. A program's
// repaint may reach the screen in parts: xlogo fills its window and then draws
// its X in further requests, and on a busy machine the server may take another
// client's request (ours) between them, so a round trip that brings nothing
// does not yet mean the program is done.
constexpr auto kQuietAtLeast = std::chrono::milliseconds(25);
// How often our own windows get to paint while we wait on the server.
constexpr auto kPumpInterval = std::chrono::milliseconds(5);

bool ExtensionPresent(xcb_connection_t* c, xcb_extension_t* extension, uint8_t& firstEvent) {
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(c, extension);
    if (!data || !data->present) return false;
    firstEvent = data->first_event;
    return true;
}

}  // namespace

RepaintWatch::RepaintWatch(Connection& connection, UncoveredArea& area, const std::vector<HiddenTopLevel>& hidden,
                           bool composited)
    : connection_(connection), area_(area), composited_(composited) {
    xcb_connection_t* c = connection.get();
    if (!ExtensionPresent(c, &xcb_damage_id, damageEvent_) || !ExtensionPresent(c, &xcb_shape_id, shapeEvent_)) return;
    // The server takes Damage requests only from a client that has told it its version.
    if (!TakeReply(c, xcb_damage_query_version_reply, xcb_damage_query_version(c, 1, 1))) return;
    if (composited) opacity_ = connection.Atom("_NET_WM_WINDOW_OPACITY");

    for (const HiddenTopLevel& window : hidden) {
        const bool framed = window.frame != XCB_WINDOW_NONE;
        const xcb_window_t exposer = framed ? window.frame : window.window;
        watched_.push_back(window.window);
        if (framed) {
            watched_.push_back(window.frame);
            clientsToEmpty_.insert(window.window);
        }
        exposersToEmpty_.insert(exposer);
        if (composited) {
            propertyWatched_.push_back(exposer);
            exposersToFade_.insert(exposer);
        }
    }
    previousListener_ = connection.SetEventListener([this](const xcb_generic_event_t& event) { Take(event); });
    for (xcb_window_t window : watched_) xcb_shape_select_input(c, window, 1);
    // This connection selects no other events on any window, so the mask goes back to none afterwards.
    const uint32_t propertyChanges = XCB_EVENT_MASK_PROPERTY_CHANGE;
    for (xcb_window_t window : propertyWatched_) {
        xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &propertyChanges);
    }
    damage_ = xcb_generate_id(c);
    xcb_damage_create(c, damage_, connection.Root(), XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    // A new Damage object reports the whole root at once, which no one painted.
    connection.Sync();
    counting_ = true;
}

RepaintWatch::~RepaintWatch() {
    if (!damage_) return;
    xcb_connection_t* c = connection_.get();
    xcb_damage_destroy(c, damage_);
    for (xcb_window_t window : watched_) xcb_shape_select_input(c, window, 0);
    const uint32_t none = 0;
    for (xcb_window_t window : propertyWatched_) xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &none);
    connection_.SetEventListener(std::move(previousListener_));
}

UncoveredArea::Paint RepaintWatch::Now() const {
    const bool uncovered = exposersToEmpty_.empty() && exposersToFade_.empty();
    // A compositing manager paints only once it has seen the change; what it painted before is the old picture.
    if (composited_) return uncovered ? UncoveredArea::Paint::AtExposure : UncoveredArea::Paint::BeforeUncover;
    if (uncovered) return UncoveredArea::Paint::AfterExposure;
    return clientsToEmpty_.empty() ? UncoveredArea::Paint::AtExposure : UncoveredArea::Paint::BeforeUncover;
}

void RepaintWatch::Take(const xcb_generic_event_t& event) {
    const uint8_t type = event.response_type & 0x7F;
    if (type == damageEvent_ + XCB_DAMAGE_NOTIFY) {
        const auto& notice = reinterpret_cast<const xcb_damage_notify_event_t&>(event);
        if (notice.damage != damage_ || !counting_) return;
        const Rectangle painted{notice.area.x, notice.area.y, notice.area.width, notice.area.height};
        const UncoveredArea::Paint when = Now();
        if (when == UncoveredArea::Paint::BeforeUncover || !area_.Touches(painted)) return;
        // The pauses within a repaint (or between a compositing manager's steps), not
        // the wait for a slow program to start one.
        const bool within = composited_ || area_.Ready();
        area_.Painted(painted, when);
        if (paintsOverArea_ > 0 && within) {
            longestPauseMs_ = std::max(longestPauseMs_, notice.timestamp - lastPaintServerTime_);
        }
        ++paintsOverArea_;
        lastPaint_ = Clock::now();
        lastPaintServerTime_ = notice.timestamp;
    } else if (type == shapeEvent_ + XCB_SHAPE_NOTIFY) {
        const auto& notice = reinterpret_cast<const xcb_shape_notify_event_t&>(event);
        const bool emptied = notice.shape_kind == XCB_SHAPE_SK_BOUNDING && notice.shaped &&
                             (notice.extents_width == 0 || notice.extents_height == 0);
        if (!emptied) return;
        clientsToEmpty_.erase(notice.affected_window);
        exposersToEmpty_.erase(notice.affected_window);
    } else if (type == XCB_PROPERTY_NOTIFY) {
        const auto& notice = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (notice.atom == opacity_ && notice.state == XCB_PROPERTY_NEW_VALUE) exposersToFade_.erase(notice.window);
    }
}

bool RepaintWatch::WaitUntilRepainted(std::chrono::milliseconds limit, const std::function<void()>& pump) {
    if (!damage_) return false;
    const auto deadline = Clock::now() + limit;
    for (;;) {
        if (pump) pump();
        connection_.TakeEvents();
        auto waitAtMost = std::chrono::duration_cast<std::chrono::milliseconds>(kPumpInterval);
        if (area_.Ready()) {
            // Quiet first, asking nothing: while we wait, the server serves the painters alone.
            const auto quiet = std::max<Clock::duration>(kQuietAtLeast, 2 * std::chrono::milliseconds(longestPauseMs_));
            const auto still = Clock::now() - lastPaint_;
            if (still >= quiet) {
                const std::size_t paints = paintsOverArea_;
                connection_.Sync();
                if (paintsOverArea_ == paints) return true;
                continue;
            }
            waitAtMost = std::min(waitAtMost, std::chrono::ceil<std::chrono::milliseconds>(quiet - still));
        }
        const auto now = Clock::now();
        if (now >= deadline) return false;
        connection_.WaitForEvents(
            std::min(waitAtMost, std::chrono::ceil<std::chrono::milliseconds>(deadline - now)));
    }
}

}  // namespace x11
