// Leaving our see-through (layered) windows out of a screen read.
//
// The windows are not unmapped or moved: their bounding shape is emptied for
// the length of the copy, which neither the program nor the window manager
// sees as a change of state. Then we wait until what lay under them has been
// painted again, as the server reports it (repaint_watch.h): the server
// paints backgrounds at once, other programs a moment later, and until they
// do the screen may still show our window's old pixels there. The wait ends
// when every uncovered pixel has been painted since (by the program whose
// window lies there, where that program paints on exposure), the paints have
// stopped for a while (a program may repaint in parts) and a further round
// trip brings no more; only a program that never paints runs into its limit.
// Then the request is read and the shapes go back at once.
//
// A compositing manager takes the window's contents away with the shape, but
// not the shadow it may draw under the whole window rectangle (which shows
// through the see-through inside): under one the windows also ask for opacity
// 0 for that moment (window_opacity.h), and the wait is for its paints of the
// whole rectangle. It may fade the window out over a few hundred milliseconds
// rather than at once, in steps: there the wait goes on until its paints have
// stopped for longer than the pauses between them, within a longer limit.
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
#include <utility>
#include <vector>

#include "display/display.h"
#include "x11/held_shapes.h"
#include "x11/repaint_watch.h"
#include "x11/session.h"
#include "x11/uncovered_area.h"
#include "x11/window_opacity.h"
#include "x11/window_painters.h"
#include "x11/window_shape.h"
#include "x11/window_tree.h"

namespace x11 {
namespace {

constexpr auto kRepaintLimit = std::chrono::milliseconds(300);
constexpr auto kCompositedRepaintLimit = std::chrono::milliseconds(1000);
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
        // Wakes early for a shape notice while the repaint watch selects them.
        connection.WaitForEvents(kPollInterval);
    }
    for (const HiddenWindow* window : waiting) apply(*window);
    connection.Sync();
}

// Our windows while they are out of the picture, put back on every way out:
// a throw that left a shape empty would leave the window, and the frame that
// follows it, invisible and letting clicks through to what lies beneath.
class HiddenWindows {
public:
    explicit HiddenWindows(const Connection& connection) : connection_(connection) {}
    HiddenWindows(const HiddenWindows&) = delete;
    HiddenWindows& operator=(const HiddenWindows&) = delete;
    ~HiddenWindows() {
        try {
            Restore();
        } catch (...) {
            xcb_flush(connection_.get());  // nothing may leave a destructor; what was put back goes out
        }
    }

    std::vector<HiddenWindow> windows;

    // Takes the windows out, and waits until their frames have followed.
    void Hide() {
        hidden_ = true;
        for (const HiddenWindow& window : windows) {
            window.shape.Empty();
            if (window.opacity) window.opacity->MakeInvisible();
        }
        connection_.Sync();
        FollowFrames(connection_, windows, FrameHidden, [](const HiddenWindow& window) {
            window.frameShape->Empty();
            if (window.frameOpacity) window.frameOpacity->MakeInvisible();
        });
    }

    // Puts the windows back as they were, and waits until their frames have followed.
    void Restore() {
        if (!hidden_) return;
        hidden_ = false;
        for (const HiddenWindow& window : windows) {
            window.shape.Restore();
            if (window.opacity) window.opacity->Restore();
        }
        connection_.Sync();
        // Back in place before we return, for every client that looks next.
        FollowFrames(connection_, windows, FrameRestored, [](const HiddenWindow& window) {
            window.frameShape->Restore();
            if (window.frameOpacity) window.frameOpacity->Restore();
        });
    }

private:
    const Connection& connection_;
    bool hidden_ = false;
};

}  // namespace

bool Session::ReadScreen(const Rectangle& request, const std::function<bool()>& read) {
    Settle();
    // Our layered windows over the request.
    std::vector<std::pair<xcb_window_t, xcb_window_t>> toHide;  // window, frame (none: it is its own)
    std::vector<Rectangle> outers;
    Rectangle bounds;
    if (hasShape) {
        for (const auto& [window, record] : windows) {
            if (!record.LeftOutOfReads() || !IsViewable(connection, window)) continue;
            Rectangle outer;
            if (!OuterRectangle(connection, window, outer)) continue;
            const Rectangle overlap = Intersect(outer, request);
            if (overlap.Empty()) continue;
            bounds = Union(bounds, overlap);
            outers.push_back(overlap);
            const xcb_window_t frame = TopLevelFrame(connection, window);
            toHide.emplace_back(window, frame != window ? frame : xcb_window_t(XCB_WINDOW_NONE));
        }
    }
    if (toHide.empty()) return read();

    std::vector<xcb_window_t> layered;
    for (const auto& [window, frame] : toHide) layered.push_back(window);
    const HeldShapes held(*this, layered);
    const bool composited = CompositorRunning(connection);
    HiddenWindows hidden(connection);
    hidden.windows.reserve(toHide.size());
    std::vector<HiddenTopLevel> topLevels;
    std::vector<xcb_window_t> ours;
    for (const auto& [window, frame] : toHide) {
        hidden.windows.emplace_back(connection, window, frame, composited);
        topLevels.push_back({window, frame});
        ours.push_back(frame != XCB_WINDOW_NONE ? frame : window);
    }
    // What the windows showed over the request, which hiding them uncovers.
    // Under a compositing manager the whole rectangle: its shadow lies under
    // the see-through inside too.
    UncoveredArea uncovered(bounds);
    if (composited) {
        for (const Rectangle& outer : outers) uncovered.Uncover(outer);
    } else {
        for (const HiddenWindow& window : hidden.windows) {
            for (const Rectangle& shown : window.shape.ShownRectangles()) uncovered.Uncover(Intersect(shown, request));
            if (!window.frameShape) continue;
            for (const Rectangle& shown : window.frameShape->ShownRectangles()) {
                uncovered.Uncover(Intersect(shown, request));
            }
        }
    }

    bool ok = false;
    {
        RepaintWatch watch(connection, uncovered, topLevels, composited);
        hidden.Hide();
        // Who paints what now shows there: the server alone, or the program beneath on its exposure.
        if (!composited) MarkWindowPainters(connection, ours, uncovered);
        uncovered.Seal();
        if (watch.Watching()) {
            watch.WaitUntilRepainted(composited ? kCompositedRepaintLimit : kRepaintLimit, paintPump);
        } else {
            Settle();  // a server without Damage: its own paints are done, the programs' are not known
        }
        ok = read();
    }
    hidden.Restore();
    return ok;
}

}  // namespace x11
