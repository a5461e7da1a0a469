#pragma once
// What the user should see, worked out in the test from the known picture on
// the screen, independently of the program: images of red-green-blue pixels,
// scaled (bilinear, pixel centres), mirrored and turned by the exact maps a
// grab, a zoom, a flip or a quarter turn must give; and ways to compare such
// an image with what the screen shows.

#include <cstdint>
#include <vector>

#include "desktop_session.h"
#include "outside_programs.h"

namespace e2etest {

constexpr uint32_t kWhite = 0xFFFFFF;

struct RgbImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top-down
    RgbImage() = default;
    RgbImage(int32_t w, int32_t h, uint32_t fill = kWhite)
        : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    uint32_t& At(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A rectangle of the screen, or of a screen read.
struct Area {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool Contains(int32_t px, int32_t py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

RgbImage Crop(const Screenshot& screen, const Area& area);
RgbImage FromScreenshot(const Screenshot& image);
// Scaled so the whole source fills the new size, each axis on its own.
RgbImage Scaled(const RgbImage& source, int32_t width, int32_t height);
RgbImage Mirrored(const RgbImage& source, bool leftRight, bool topBottom);
// The quarter turn of the view, exact (the result is H wide and W high).
// clockwise is the "90" item.
RgbImage QuarterTurned(const RgbImage& source, bool clockwise);
// Where result pixel (x, y) of QuarterTurned comes from in a W x H source.
struct SourcePoint {
    int32_t x, y;
};
SourcePoint QuarterTurnSource(int32_t width, int32_t height, bool clockwise, int32_t x, int32_t y);

// How an image compares with what the screen shows at origin, counting only
// screen pixels inside visible.
struct Comparison {
    int64_t compared = 0;
    int64_t within = 0;      // channel difference at most the tolerance
    double meanDifference = 0;
    double Fraction() const { return compared ? double(within) / double(compared) : 0; }
};
Comparison Compare(const Screenshot& screen, int32_t originX, int32_t originY, const RgbImage& image,
                   const Area& visible, int tolerance, int step = 1);

// The best placement within reach of a guess: the origin (and, for images
// whose size is known only to a pixel, the size) that the screen matches best.
struct Placement {
    int32_t originX = 0, originY = 0;
    RgbImage image;
    Comparison comparison;
};
template <class MakeImage>
Placement BestPlacement(const Screenshot& screen, int32_t originX, int32_t originY, int32_t width, int32_t height,
                        int32_t sizeSlack, int32_t originSlack, const Area& visible, int tolerance,
                        MakeImage makeImage) {
    Placement best;
    double bestFraction = -1;
    for (int32_t dh = -sizeSlack; dh <= sizeSlack; ++dh)
        for (int32_t dw = -sizeSlack; dw <= sizeSlack; ++dw) {
            RgbImage candidate = makeImage(width + dw, height + dh);
            for (int32_t dy = -originSlack; dy <= originSlack; ++dy)
                for (int32_t dx = -originSlack; dx <= originSlack; ++dx) {
                    const Comparison comparison =
                        Compare(screen, originX + dx, originY + dy, candidate, visible, tolerance, 3);
                    if (comparison.Fraction() > bestFraction ||
                        (comparison.Fraction() == bestFraction &&
                         comparison.meanDifference < best.comparison.meanDifference)) {
                        bestFraction = comparison.Fraction();
                        best.originX = originX + dx;
                        best.originY = originY + dy;
                        best.image = candidate;
                        best.comparison = comparison;
                    }
                }
        }
    // the chosen one, compared at every pixel
    best.comparison = Compare(screen, best.originX, best.originY, best.image, visible, tolerance, 1);
    return best;
}

}  // namespace e2etest

namespace e2etest {

// Whether the view after a flip or a turn holds, pixel for pixel, the view
// before it under the command's exact map: after (x, y) = before (map(W, H, x,
// y)), both read on the screen with the view's client area at the same origin.
// The size before is known to sizeSlack pixels and the origin to originSlack
// (an origin fitted to a scaled view, which the test cannot work out exactly,
// may be a few pixels off); the best fit counts. exchanged: the result is H
// wide and W high (a quarter turn). Both slacks 0: the geometry is known exactly.
struct ExactCheck {
    int64_t compared = 0;
    int64_t equal = 0;
    int32_t width = 0, height = 0, originX = 0, originY = 0;
    double Fraction() const { return compared ? double(equal) / double(compared) : 0; }
};
template <class Map>
ExactCheck CheckExactMap(const Screenshot& before, const Screenshot& after, int32_t originX, int32_t originY,
                         int32_t width, int32_t height, bool exchanged, const Area& visible, Map map,
                         int32_t sizeSlack, int32_t originSlack) {
    ExactCheck best;
    for (int32_t dh = -sizeSlack; dh <= sizeSlack; ++dh)
        for (int32_t dw = -sizeSlack; dw <= sizeSlack; ++dw)
            for (int32_t dy = -originSlack; dy <= originSlack; ++dy)
                for (int32_t dx = -originSlack; dx <= originSlack; ++dx) {
                    ExactCheck check;
                    check.width = width + dw;
                    check.height = height + dh;
                    check.originX = originX + dx;
                    check.originY = originY + dy;
                    const int32_t resultW = exchanged ? check.height : check.width;
                    const int32_t resultH = exchanged ? check.width : check.height;
                    for (int32_t y = 0; y < resultH; ++y) {
                        const int32_t screenY = check.originY + y;
                        if (screenY < visible.y || screenY >= visible.y + visible.height) continue;
                        for (int32_t x = 0; x < resultW; ++x) {
                            const int32_t screenX = check.originX + x;
                            if (screenX < visible.x || screenX >= visible.x + visible.width) continue;
                            const SourcePoint from = map(check.width, check.height, x, y);
                            if (from.x < 0 || from.y < 0 || from.x >= check.width || from.y >= check.height)
                                continue;  // white where the source has no pixel: the reference checks that
                            if (!visible.Contains(check.originX + from.x, check.originY + from.y)) continue;
                            ++check.compared;
                            if (after.At(screenX, screenY) == before.At(check.originX + from.x, check.originY + from.y))
                                ++check.equal;
                        }
                    }
                    if (check.Fraction() > best.Fraction() ||
                        (check.Fraction() == best.Fraction() && check.compared > best.compared))
                        best = check;
                }
    return best;
}

}  // namespace e2etest
