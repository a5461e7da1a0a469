#pragma once
// What taking our see-through windows away uncovered, pixel by pixel, and
// whether each pixel has been painted again by whoever lies beneath.
//
// A pixel shows a window whose program paints it on exposure (it asked for
// Expose events), or one the server paints alone (a background, a border,
// the root). The server paints backgrounds while it handles the request that
// uncovers; a program paints after it has read its exposure. So a pixel of a
// window that repaints itself is ready once painted after the exposure; any
// other pixel once painted at all since it was uncovered.

#include <cstdint>
#include <vector>

#include "x11/screen_reader.h"

namespace x11 {

class UncoveredArea {
public:
    // When a paint reached the screen, as the repaint watch tells it.
    enum class Paint {
        BeforeUncover,  // on what still covers the area (a frame's inside): does not count
        AtExposure,     // the server's own paint of what was uncovered, and anything alongside
        AfterExposure,  // the programs beneath, once they have read their exposures
    };

    // Nothing uncovered yet; bounds hold everything that will be.
    explicit UncoveredArea(const Rectangle& bounds);

    const Rectangle& Bounds() const { return bounds_; }
    // Pixels our windows showed, which taking them away uncovers (before Seal).
    void Uncover(const Rectangle& area);
    // Who paints the pixels of the area now; later calls lie above earlier ones (before Seal).
    void SetPainter(const Rectangle& area, bool repaintsItself);
    // After the painters are known: from here on Ready() tells.
    void Seal();

    void Painted(const Rectangle& area, Paint when);
    // Whether the area holds an uncovered pixel.
    bool Touches(const Rectangle& area) const;
    // Every uncovered pixel is painted as its painter needs (never before Seal).
    bool Ready() const { return sealed_ && waiting_ == 0; }
    std::size_t Waiting() const { return waiting_; }

private:
    enum : uint8_t { kUncovered = 1, kRepaintsItself = 2, kPaintedAtExposure = 4, kPaintedAfter = 8 };
    static bool PixelReady(uint8_t state);
    template <class Visit>
    void ForEach(const Rectangle& area, Visit visit);

    Rectangle bounds_;
    std::vector<uint8_t> pixels_;
    bool sealed_ = false;
    std::size_t waiting_ = 0;
};

}  // namespace x11
