#include "x11/closing_popups.h"

#include <xcb/damage.h>

#include <algorithm>

#include "x11/window_painters.h"
#include "x11/window_tree.h"

namespace x11 {
namespace {

// Limits that only a program beneath that never paints reaches; a
// compositing manager's fade-out takes a few hundred milliseconds.
constexpr auto kRepaintLimit = std::chrono::milliseconds(300);
constexpr auto kCompositedRepaintLimit = std::chrono::milliseconds(1000);
// How long the paints must have stopped at least (a repaint may come in parts).
constexpr auto kQuietAtLeast = std::chrono::milliseconds(25);
constexpr auto kPumpInterval = std::chrono::milliseconds(5);
// A compositing manager may draw a shadow round a menu and fade it with the
// menu: its paints there belong to the menu's going too.
constexpr int32_t kShadowReach = 32;

Rectangle Widened(const Rectangle& area, int32_t by) {
    return {area.x - by, area.y - by, area.width + 2 * by, area.height + 2 * by};
}

}  // namespace

ClosingPopups::ClosingPopups(Connection& connection, bool composited)
    : connection_(connection), composited_(composited) {
    xcb_connection_t* c = connection.get();
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(c, &xcb_damage_id);
    if (!data || !data->present) return;
    // The server takes Damage requests only from a client that has told it its version.
    if (!TakeReply(c, xcb_damage_query_version_reply, xcb_damage_query_version(c, 1, 1))) return;
    damageEvent_ = data->first_event;
    previousListener_ = connection.SetEventListener([this](const xcb_generic_event_t& event) { Take(event); });
    damage_ = xcb_generate_id(c);
    xcb_damage_create(c, damage_, connection.Root(), XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    // A new Damage object reports the whole root at once, which no one painted.
    connection.Sync();
    counting_ = true;
}

ClosingPopups::~ClosingPopups() {
    if (!damage_) return;
    xcb_connection_t* c = connection_.get();
    xcb_damage_destroy(c, damage_);
    // This connection selects nothing else on the toolkit's menus.
    const uint32_t none = 0;
    for (const Popup& popup : popups_) xcb_change_window_attributes(c, popup.window, XCB_CW_EVENT_MASK, &none);
    xcb_flush(c);
    connection_.SetEventListener(std::move(previousListener_));
}

void ClosingPopups::Add(xcb_window_t popup, const Rectangle& opener) {
    if (!damage_ || popup == XCB_WINDOW_NONE) return;
    for (const Popup& known : popups_) {
        if (known.window == popup) return;
    }
    xcb_connection_t* c = connection_.get();
    const uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, popup, XCB_CW_EVENT_MASK, &structure);
    // Asked after the selection, so that no unmap falls between the answer and the notices.
    auto attributes =
        TakeReply(c, xcb_get_window_attributes_reply, xcb_get_window_attributes(c, popup));
    Rectangle shown;
    if (!attributes || !OuterRectangle(connection_, popup, shown)) {
        const uint32_t none = 0;
        xcb_change_window_attributes(c, popup, XCB_CW_EVENT_MASK, &none);
        return;
    }
    const Rectangle screen{0, 0, connection_.Screen()->width_in_pixels, connection_.Screen()->height_in_pixels};
    Popup entry;
    entry.window = popup;
    entry.unmapped = attributes->map_state == XCB_MAP_STATE_UNMAPPED;
    entry.area = std::make_unique<UncoveredArea>(Intersect(Union(Widened(shown, kShadowReach), opener), screen));
    // Only what is on the screen is ever painted again.
    entry.area->Uncover(Intersect(shown, screen));
    entry.area->Uncover(Intersect(opener, screen));
    popups_.push_back(std::move(entry));
}

bool ClosingPopups::AllUnmapped() const {
    return std::all_of(popups_.begin(), popups_.end(), [](const Popup& popup) { return popup.unmapped; });
}

bool ClosingPopups::AllReady() const {
    return std::all_of(popups_.begin(), popups_.end(), [](const Popup& popup) { return popup.area->Ready(); });
}

void ClosingPopups::Take(const xcb_generic_event_t& event) {
    const uint8_t type = event.response_type & 0x7F;
    if (type == XCB_UNMAP_NOTIFY) {
        const auto& notice = reinterpret_cast<const xcb_unmap_notify_event_t&>(event);
        for (Popup& popup : popups_) {
            if (popup.window == notice.window) popup.unmapped = true;
        }
        return;
    }
    if (type != damageEvent_ + XCB_DAMAGE_NOTIFY) {
        if (previousListener_) previousListener_(event);
        return;
    }
    const auto& notice = reinterpret_cast<const xcb_damage_notify_event_t&>(event);
    if (notice.damage != damage_ || !counting_) return;
    const Rectangle painted{notice.area.x, notice.area.y, notice.area.width, notice.area.height};
    bool touched = false;
    for (Popup& popup : popups_) {
        // What was painted while the popup was still shown is the popup itself.
        if (!popup.unmapped || Intersect(painted, popup.area->Bounds()).Empty()) continue;
        touched = true;
        // The server paints backgrounds while it handles the unmap; the programs
        // beneath paint once they have read their exposures, after that.
        popup.area->Painted(painted, popup.exposed ? UncoveredArea::Paint::AfterExposure
                                                   : UncoveredArea::Paint::AtExposure);
    }
    if (!touched) return;
    // The pauses within a repaint (or between a compositing manager's steps),
    // not the wait for a slow program to start one.
    const bool within = composited_ || AllReady();
    if (paints_ > 0 && within) longestPauseMs_ = std::max(longestPauseMs_, notice.timestamp - lastPaintServerTime_);
    ++paints_;
    lastPaint_ = Clock::now();
    lastPaintServerTime_ = notice.timestamp;
}

bool ClosingPopups::WaitUntilGone(const std::function<void()>& pump) {
    if (!damage_ || popups_.empty()) return true;
    const auto deadline = Clock::now() + (composited_ ? kCompositedRepaintLimit : kRepaintLimit);
    // The toolkit sent the unmaps before the command ran; the server makes them in its own time.
    // Our windows are not pumped yet, so none of their repaints can come before this.
    while (!AllUnmapped()) {
        const auto now = Clock::now();
        if (now >= deadline) break;
        connection_.WaitForEvents(std::min(std::chrono::ceil<std::chrono::milliseconds>(deadline - now),
                                           std::chrono::duration_cast<std::chrono::milliseconds>(kPumpInterval)));
    }
    // The server's own paints of what the unmaps uncovered come before this answer.
    connection_.Sync();
    for (Popup& popup : popups_) {
        popup.exposed = popup.unmapped;
        // Who paints what now shows there: the server alone, or the program beneath on its exposure.
        // Under a compositing manager it paints all, and any paint of its after the unmap counts.
        if (!composited_) MarkWindowPainters(connection_, {}, *popup.area);
        popup.area->Seal();
    }
    for (;;) {
        if (pump) pump();
        connection_.TakeEvents();
        auto waitAtMost = std::chrono::duration_cast<std::chrono::milliseconds>(kPumpInterval);
        if (AllReady()) {
            // Quiet first, asking nothing: while we wait, the server serves the painters alone.
            const auto quiet = std::max<Clock::duration>(kQuietAtLeast, 2 * std::chrono::milliseconds(longestPauseMs_));
            const auto still = Clock::now() - lastPaint_;
            if (still >= quiet) {
                const std::size_t paints = paints_;
                connection_.Sync();
                if (paints_ == paints) return true;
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
