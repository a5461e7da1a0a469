#include "x11/stacking_guard.h"

#include <algorithm>
#include <vector>

#include "x11/descriptor_watch.h"
#include "x11/window_tree.h"

namespace x11 {

namespace {

bool Overlap(const Rectangle& a, const Rectangle& b) { return !Intersect(a, b).Empty(); }

}  // namespace

StackingGuard::StackingGuard() {
    if (!Usable()) return;
    wmState_ = requests_.Atom("WM_STATE");
    netWmState_ = requests_.Atom("_NET_WM_STATE");
    above_ = requests_.Atom("_NET_WM_STATE_ABOVE");
    events_.SetEventListener([this](const xcb_generic_event_t& event) { Take(event); });
    // Restacks, maps and moves of every window the window manager (or anyone) puts on the root.
    const uint32_t rootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(events_.get(), events_.Root(), XCB_CW_EVENT_MASK, &rootEvents);
    xcb_flush(events_.get());
    watch_ = WatchDescriptor(xcb_get_file_descriptor(events_.get()), [this] { TakeEvents(); });
}

StackingGuard::~StackingGuard() {
    // The watch first: nothing may call in while the connections go.
    watch_.reset();
}

void StackingGuard::Keep(xcb_window_t window) {
    if (!Usable() || !kept_.insert(window).second) return;
    const uint32_t windowEvents = XCB_EVENT_MASK_VISIBILITY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(events_.get(), window, XCB_CW_EVENT_MASK, &windowEvents);
    xcb_flush(events_.get());
    RaiseIfCovered(window);
}

void StackingGuard::TakeEvents() {
    restackSeen_ = false;
    events_.TakeEvents();
    if (restackSeen_) {
        for (xcb_window_t window : kept_) RaiseIfCovered(window);
    }
    // What queues up there is errors for windows that went meanwhile: let go.
    requests_.TakeEvents();
}

void StackingGuard::Take(const xcb_generic_event_t& event) {
    // A window manager that turns a restack down says so with a made-up
    // ConfigureNotify: asking again would never end.
    const bool sent = (event.response_type & 0x80) != 0;
    switch (event.response_type & 0x7F) {
        case XCB_DESTROY_NOTIFY: {
            const auto& destroyed = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
            kept_.erase(destroyed.window);
            break;
        }
        case XCB_VISIBILITY_NOTIFY: {
            const auto& visibility = reinterpret_cast<const xcb_visibility_notify_event_t&>(event);
            if (visibility.state != XCB_VISIBILITY_UNOBSCURED) restackSeen_ = true;
            break;
        }
        case XCB_CONFIGURE_NOTIFY:
            if (!sent) restackSeen_ = true;
            break;
        case XCB_MAP_NOTIFY:
        case XCB_CIRCULATE_NOTIFY:
        case XCB_REPARENT_NOTIFY:
            restackSeen_ = true;
            break;
        default:
            break;
    }
}

xcb_window_t StackingGuard::ManagedWindowIn(xcb_window_t topLevel) const {
    xcb_connection_t* c = requests_.get();
    auto hasState = [&](xcb_window_t window) {
        auto state = TakeReply(c, xcb_get_property_reply, xcb_get_property(c, 0, window, wmState_, wmState_, 0, 1));
        return state && state->type == wmState_;
    };
    if (hasState(topLevel)) return topLevel;
    // A window manager's frame holds the window it manages a level or two down.
    std::vector<xcb_window_t> level{topLevel};
    for (int depth = 0; depth < 2 && !level.empty(); ++depth) {
        std::vector<xcb_window_t> next;
        for (xcb_window_t parent : level) {
            auto tree = TakeReply(c, xcb_query_tree_reply, xcb_query_tree(c, parent));
            if (!tree) continue;
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
                if (hasState(children[i])) return children[i];
                next.push_back(children[i]);
            }
        }
        level = std::move(next);
    }
    return XCB_WINDOW_NONE;
}

bool StackingGuard::AsksToBeAbove(xcb_window_t window) const {
    xcb_connection_t* c = requests_.get();
    auto states =
        TakeReply(c, xcb_get_property_reply, xcb_get_property(c, 0, window, netWmState_, XCB_ATOM_ATOM, 0, 64));
    if (!states || states->format != 32) return false;
    const auto* first = static_cast<const xcb_atom_t*>(xcb_get_property_value(states.get()));
    const auto* last = first + xcb_get_property_value_length(states.get()) / 4;
    return std::find(first, last, above_) != last;
}

bool StackingGuard::Covered(xcb_window_t window) const {
    if (!IsViewable(requests_, window)) return false;
    const xcb_window_t topLevel = TopLevelFrame(requests_, window);
    Rectangle ours;
    if (topLevel == XCB_WINDOW_NONE || topLevel == requests_.Root() || !OuterRectangle(requests_, topLevel, ours)) {
        return false;
    }
    xcb_connection_t* c = requests_.get();
    auto tree = TakeReply(c, xcb_query_tree_reply, xcb_query_tree(c, requests_.Root()));
    if (!tree) return false;
    // Bottom first: what comes after our own top-level lies over it.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    const xcb_window_t* at = std::find(children, children + count, topLevel);
    for (const xcb_window_t* above = at == children + count ? at : at + 1; above < children + count; ++above) {
        auto attributes =
            TakeReply(c, xcb_get_window_attributes_reply, xcb_get_window_attributes(c, *above));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY) {
            continue;
        }
        Rectangle theirs;
        if (!OuterRectangle(requests_, *above, theirs) || !Overlap(ours, theirs)) continue;
        const xcb_window_t managed = ManagedWindowIn(*above);
        if (managed != XCB_WINDOW_NONE && !AsksToBeAbove(managed)) return true;
    }
    return false;
}

void StackingGuard::RaiseIfCovered(xcb_window_t window) const {
    if (!Covered(window)) return;
    xcb_connection_t* c = requests_.get();
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    // Asked of the window manager, which restacks its frame where it honours the request.
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    // A window manager that leaves its frames to the server (they are
    // override-redirect) takes no such request: its frame is raised directly.
    const xcb_window_t topLevel = TopLevelFrame(requests_, window);
    if (topLevel != window && topLevel != XCB_WINDOW_NONE) {
        auto attributes = TakeReply(c, xcb_get_window_attributes_reply, xcb_get_window_attributes(c, topLevel));
        if (attributes && attributes->override_redirect) {
            xcb_configure_window(c, topLevel, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        }
    }
    xcb_flush(c);
}

}  // namespace x11
