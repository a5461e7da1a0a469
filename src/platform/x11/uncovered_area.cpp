/*
 * Keeps one byte of flags for each pixel of a fixed rectangle, to tell when what was uncovered has
 * been painted again. Uncover and SetPainter lay down the flags, then Seal counts the uncovered
 * pixels still waiting. From then on Painted lowers that count as pixels become ready, so asking
 * whether all is done costs a comparison instead of a scan.
 */
#include "x11/uncovered_area.h"

namespace x11 {

UncoveredArea::UncoveredArea(const Rectangle& bounds)
    : bounds_(bounds.Empty() ? Rectangle{} : bounds),
      pixels_(std::size_t(bounds_.width) * std::size_t(bounds_.height), 0) {}

template <class Visit>
void UncoveredArea::ForEach(const Rectangle& area, Visit visit) {
    // Clipping first lets callers pass rectangles that reach outside the bounds; one that misses
    // them visits nothing.
    const Rectangle inside = Intersect(area, bounds_);
    if (inside.Empty()) return;
    for (int32_t y = inside.y; y < inside.y + inside.height; ++y) {
        uint8_t* row = pixels_.data() + std::size_t(y - bounds_.y) * std::size_t(bounds_.width);
        for (int32_t x = inside.x; x < inside.x + inside.width; ++x) visit(row[x - bounds_.x]);
    }
}

bool UncoveredArea::PixelReady(uint8_t state) {
    if (!(state & kUncovered)) return true;
    // With flags 1 + 2 + 4 = 7 the pixel still waits, since a paint at exposure does not count for
    // it; 7 + 8 = 15 is ready.
    if (state & kRepaintsItself) return (state & kPaintedAfter) != 0;
    return (state & (kPaintedAtExposure | kPaintedAfter)) != 0;
}

void UncoveredArea::Uncover(const Rectangle& area) {
    ForEach(area, [](uint8_t& state) { state |= kUncovered; });
}

void UncoveredArea::SetPainter(const Rectangle& area, bool repaintsItself) {
    ForEach(area, [&](uint8_t& state) {
        state = repaintsItself ? uint8_t(state | kRepaintsItself) : uint8_t(state & ~kRepaintsItself);
    });
}

void UncoveredArea::Seal() {
    waiting_ = 0;
    for (uint8_t state : pixels_) waiting_ += PixelReady(state) ? 0 : 1;
    sealed_ = true;
}

void UncoveredArea::Painted(const Rectangle& area, Paint when) {
    if (when == Paint::BeforeUncover) return;
    const uint8_t mark = when == Paint::AtExposure ? kPaintedAtExposure : kPaintedAfter;
    ForEach(area, [&](uint8_t& state) {
        const bool before = PixelReady(state);
        state |= mark;
        // Only the change from waiting to ready counts, so painting a pixel twice lowers waiting_
        // once.
        if (sealed_ && !before && PixelReady(state)) --waiting_;
    });
}

bool UncoveredArea::Touches(const Rectangle& area) const {
    const Rectangle inside = Intersect(area, bounds_);
    for (int32_t y = inside.y; y < inside.y + inside.height; ++y) {
        const uint8_t* row = pixels_.data() + std::size_t(y - bounds_.y) * std::size_t(bounds_.width);
        for (int32_t x = inside.x; x < inside.x + inside.width; ++x) {
            if (row[x - bounds_.x] & kUncovered) return true;
        }
    }
    return false;
}

}  // namespace x11
