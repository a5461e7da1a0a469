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

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "display/display.h"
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

}  // namespace

bool Session::ReadScreen(const Rectangle& request, const std::function<bool()>& read) {
    Settle();
    // Our layered windows over the request, with the window manager's frames around them.
    std::vector<xcb_window_t> toHide;
    Rectangle uncovered;
    if (hasShape) {
        for (const auto& [window, record] : windows) {
            if (!(record.extendedStyle & display::WS_EX_LAYERED) || !IsViewable(connection, window)) continue;
            Rectangle outer;
            if (!OuterRectangle(connection, window, outer)) continue;
            const Rectangle overlap = Intersect(outer, request);
            if (overlap.Empty()) continue;
            uncovered = Union(uncovered, overlap);
            toHide.push_back(window);
            const xcb_window_t frame = TopLevelFrame(connection, window);
            if (frame != XCB_WINDOW_NONE && frame != window) toHide.push_back(frame);
        }
    }
    if (toHide.empty()) return read();

    std::vector<uint8_t> covered, previous, current;
    ReadArea(*reader, uncovered, covered);
    std::vector<SavedBoundingShape> shapes;
    std::vector<SavedOpacity> opacities;
    const bool composited = CompositorRunning(connection);
    for (xcb_window_t window : toHide) {
        shapes.emplace_back(connection, window);
        if (composited) opacities.emplace_back(connection, window);
    }
    for (const SavedBoundingShape& shape : shapes) shape.Empty();
    for (const SavedOpacity& opacity : opacities) opacity.MakeInvisible();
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
    for (const SavedBoundingShape& shape : shapes) shape.Restore();
    for (const SavedOpacity& opacity : opacities) opacity.Restore();
    // Back in place before we return, for every client that looks next.
    connection.Sync();
    return ok;
}

}  // namespace x11
