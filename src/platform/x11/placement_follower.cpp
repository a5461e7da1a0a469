/*
 * Repeats a window move until the window stands where it was asked to, or the tries run out. Ask
 * stores the target and sends it; the listener set in the constructor notes which windows were
 * configured, and TakeEvents then has Answered check each of them once, which drops the entry or
 * sends the move again.
 */
#include "x11/placement_follower.h"

#include <algorithm>

#include "x11/descriptor_watch.h"
#include "x11/window_tree.h"

namespace x11 {

namespace {

// How many answers elsewhere a request gets sent again after.
constexpr int kAnswersToFollow = 3;

}  // namespace

PlacementFollower::PlacementFollower() {
    if (!Usable()) return;
    events_.SetEventListener([this](const xcb_generic_event_t& event) {
        const uint8_t kind = event.response_type & 0x7F;
        if (kind == XCB_CONFIGURE_NOTIFY) {
            // Only noted here: several notices for one window in a batch lead to one check and use
            // up one try.
            answered_[reinterpret_cast<const xcb_configure_notify_event_t&>(event).window] = true;
        } else if (kind == XCB_DESTROY_NOTIFY) {
            asked_.erase(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
        }
    });
    watch_ = WatchDescriptor(xcb_get_file_descriptor(events_.get()), [this] { TakeEvents(); });
}

PlacementFollower::~PlacementFollower() { watch_.reset(); }

void PlacementFollower::Ask(xcb_window_t window, int32_t x, int32_t y) {
    if (!Usable()) return;
    if (!asked_.count(window)) {
        const uint32_t windowEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(events_.get(), window, XCB_CW_EVENT_MASK, &windowEvents);
        // Sent off before the move goes out on the other connection, so that the answer to it can
        // be seen.
        xcb_flush(events_.get());
    }
    Asked& asked = asked_[window];
    // A newer target replaces the older one and starts with all its tries again.
    asked = {x, y, kAnswersToFollow};
    Send(window, asked);
}

void PlacementFollower::Send(xcb_window_t window, const Asked& asked) const {
    // The protocol carries window positions as signed 16-bit numbers.
    const uint32_t values[] = {static_cast<uint32_t>(std::clamp<int32_t>(asked.x, -32768, 32767)),
                               static_cast<uint32_t>(std::clamp<int32_t>(asked.y, -32768, 32767))};
    xcb_configure_window(requests_.get(), window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(requests_.get());
}

void PlacementFollower::TakeEvents() {
    answered_.clear();
    events_.TakeEvents();
    for (const auto& [window, answered] : answered_) {
        if (answered) Answered(window);
    }
    // What queues up there is errors for windows that went meanwhile: let go.
    requests_.TakeEvents();
}

void PlacementFollower::Answered(xcb_window_t window) {
    const auto found = asked_.find(window);
    if (found == asked_.end()) return;
    Rectangle now;
    if (!ClientRectangle(requests_, window, now)) {
        asked_.erase(found);
        return;
    }
    Asked& asked = found->second;
    // Three answers elsewhere each send the move again, taking answersLeft from 3 to 0; the fourth
    // gives up.
    if ((now.x == asked.x && now.y == asked.y) || asked.answersLeft <= 0) {
        asked_.erase(found);
        return;
    }
    --asked.answersLeft;
    Send(window, asked);
}

}  // namespace x11
