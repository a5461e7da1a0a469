// Leaving our see-through (layered) windows out of a screen read.
//
// The windows are not unmapped or moved: their bounding shape is emptied for
// the length of the copy, which neither the program nor the window manager
// sees as a change of state. Then we wait until what lay under them has been
// painted again: the server repaints backgrounds at once, other clients (and
// a compositing manager, from its own buffers) a moment later, and until they
// do the server may still show our window's old pixels there. So we read the
// uncovered area every few milliseconds and go on once it no longer looks as
// it did with our windows on it and has then held still for 25 ms (or twice
// the longest pause seen between two changes, when that is longer); if it
// still looks the same after 50 ms, what lies under simply looks alike, and
// holding still is enough. Never longer than 150 ms (a second under a
// compositing manager, below). Then the request is read and the shapes go
// back at once. A compositing manager takes the window's contents away with
// the shape, but not the shadow it may draw under the whole window rectangle
// (which shows through the see-through inside): under one the windows also
// ask for opacity 0 for that moment (window_opacity.h). It may fade the
// shadow out over a few hundred milliseconds rather than at once, hence the
// longer limit there.
//
// The window manager keeps its frame's shape and opacity in step with the
// window's (openbox copies both onto its frame, in its own time). So we change
// only our own window and wait until the frame has followed, asking the server
// each time, both before the read and after the restore; only a frame that has
// not followed within a bound is changed by us. Changing the frame ourselves
// while the window manager still copies onto it would leave the last word to
// whoever comes last, and returning before the frame is back would let the
// program's next change (a resize) overtake the restore.

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "display/display.h"
#include "x11/held_shapes.h"
#include "x11/session.h"
#include "x11/window_opacity.h"
#include "x11/window_shape.h"
#include "x11/window_tree.h"

namespace x11 {
namespace {

constexpr auto kWaitLimit = std::chrono::milliseconds(150);
constexpr auto kCompositedWaitLimit = std::chrono::milliseconds(1000);
constexpr auto kChangeExpectedWithin = std::chrono::milliseconds(50);
constexpr auto kStillFor = std::chrono::milliseconds(25);
constexpr auto kPollInterval = std::chrono::milliseconds(5);
constexpr auto kFollowLimit = std::chrono::milliseconds(500);

Rectangle Union(const Rectangle& a, const Rectangle& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    const int32_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int32_t right = std::max(a.x + a.width, b.x + b.width);
    const int32_t bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

bool ReadArea(ScreenReader& reader, const Rectangle& area, std::vector<uint8_t>& pixels) {
    const int bytesPerPixel = reader.Layout().format == gdi::PixelFormat::Indexed8 ? 1 : 4;
    const std::ptrdiff_t stride = std::ptrdiff_t(area.width) * bytesPerPixel;
    pixels.assign(std::size_t(stride) * area.height, 0);
    gdi::PixelBuffer buffer{pixels.data(), stride, area.width, area.height, reader.Layout().format, nullptr};
    return reader.Read(area.x, area.y, area.width, area.height, buffer, 0, 0);
}

// One of our windows taken out of the picture, with the window manager's frame round it.
struct HiddenWindow {
    HiddenWindow(const Connection& connection, xcb_window_t window, xcb_window_t frame, bool composited)
        : shape(connection, window), frame(frame) {
        if (composited) opacity.emplace(connection, window);
        if (frame != XCB_WINDOW_NONE) {
            frameShape.emplace(connection, frame);
            if (composited) frameOpacity.emplace(connection, frame);
        }
    }
    SavedBoundingShape shape;
    std::optional<SavedOpacity> opacity;
    xcb_window_t frame;
    std::optional<SavedBoundingShape> frameShape;
    std::optional<SavedOpacity> frameOpacity;
};

bool FrameHidden(const Connection& connection, const HiddenWindow& hidden) {
    if (!hidden.frameShape) return true;
    if (!CurrentBoundingShape(connection, hidden.frame).Empty()) return false;
    return !hidden.frameOpacity || CurrentOpacity(connection, hidden.frame) == uint32_t(0);
}

bool FrameRestored(const Connection& connection, const HiddenWindow& hidden) {
    if (!hidden.frameShape) return true;
    if (!(CurrentBoundingShape(connection, hidden.frame) == hidden.frameShape->State())) return false;
    return !hidden.frameOpacity || CurrentOpacity(connection, hidden.frame) == hidden.frameOpacity->Saved();
}

// Waits, asking the server, until every frame is in the state the test asks
// for; a frame that is not by the limit is put in it by us.
template <class Done, class Apply>
void FollowFrames(const Connection& connection, const std::vector<HiddenWindow>& hidden, Done done, Apply apply) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<const HiddenWindow*> waiting;
    for (const HiddenWindow& window : hidden) waiting.push_back(&window);
    for (;;) {
        std::erase_if(waiting, [&](const HiddenWindow* window) { return done(connection, *window); });
        if (waiting.empty()) return;
        if (std::chrono::steady_clock::now() - start >= kFollowLimit) break;
        std::this_thread::sleep_for(kPollInterval);
    }
    for (const HiddenWindow* window : waiting) apply(*window);
    connection.Sync();
}

}  // namespace

bool Session::ReadScreen(const Rectangle& request, const std::function<bool()>& read) {
    Settle();
    // Our layered windows over the request.
    std::vector<std::pair<xcb_window_t, xcb_window_t>> toHide;  // window, frame (none: it is its own)
    Rectangle uncovered;
    if (hasShape) {
        for (const auto& [window, record] : windows) {
            if (!(record.extendedStyle & display::WS_EX_LAYERED) || !IsViewable(connection, window)) continue;
            Rectangle outer;
            if (!OuterRectangle(connection, window, outer)) continue;
            const Rectangle overlap = Intersect(outer, request);
            if (overlap.Empty()) continue;
            uncovered = Union(uncovered, overlap);
            const xcb_window_t frame = TopLevelFrame(connection, window);
            toHide.emplace_back(window, frame != window ? frame : xcb_window_t(XCB_WINDOW_NONE));
        }
    }
    if (toHide.empty()) return read();

    std::vector<xcb_window_t> ours;
    for (const auto& [window, frame] : toHide) ours.push_back(window);
    const HeldShapes held(*this, ours);
    std::vector<uint8_t> covered, previous, current;
    ReadArea(*reader, uncovered, covered);
    const bool composited = CompositorRunning(connection);
    std::vector<HiddenWindow> hidden;
    hidden.reserve(toHide.size());
    for (const auto& [window, frame] : toHide) hidden.emplace_back(connection, window, frame, composited);
    for (const HiddenWindow& window : hidden) {
        window.shape.Empty();
        if (window.opacity) window.opacity->MakeInvisible();
    }
    connection.Sync();
    FollowFrames(connection, hidden, FrameHidden, [](const HiddenWindow& window) {
        window.frameShape->Empty();
        if (window.frameOpacity) window.frameOpacity->MakeInvisible();
    });
    Settle();
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    ReadArea(*reader, uncovered, previous);
    auto stillSince = start;
    // A fade goes in steps; on a busy machine they come further apart, and a
    // pause between two of them must not pass for the end.
    int changes = 0;
    Clock::duration longestPause{};
    const auto limit = composited ? kCompositedWaitLimit : kWaitLimit;
    while (Clock::now() - start < limit) {
        std::this_thread::sleep_for(kPollInterval);
        Settle();
        ReadArea(*reader, uncovered, current);
        const auto now = Clock::now();
        if (current != previous) {
            if (changes++ > 0) longestPause = std::max(longestPause, now - stillSince);
            stillSince = now;
            previous.swap(current);
            continue;
        }
        const bool repainted = previous != covered || now - start >= kChangeExpectedWithin;
        if (repainted && now - stillSince >= std::max<Clock::duration>(kStillFor, 2 * longestPause)) break;
    }
    const bool ok = read();
    for (const HiddenWindow& window : hidden) {
        window.shape.Restore();
        if (window.opacity) window.opacity->Restore();
    }
    connection.Sync();
    // Back in place before we return, for every client that looks next.
    FollowFrames(connection, hidden, FrameRestored, [](const HiddenWindow& window) {
        window.frameShape->Restore();
        if (window.frameOpacity) window.frameOpacity->Restore();
    });
    return ok;
}

}  // namespace x11
