/*
 * Builds the expected images a test holds against screen reads, and measures how well they agree.
 * Crop and FromScreenshot turn a screen read into an RgbImage; Scaled, Mirrored and QuarterTurned
 * each derive a new image from one. They walk the result's pixels and look up where each comes
 * from, so the result has no gaps. Compare then lays an image over the screen at an origin and
 * tallies the differences.
 */
#include "user_session_reference.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace e2etest {

namespace {

// a and b are the upper pair, c and d the lower; fx and fy, from 0 to 1, weight the right and
// lower pixels. Channels are mixed separately so none carries into its neighbour.
uint32_t Blend(uint32_t a, uint32_t b, uint32_t c, uint32_t d, double fx, double fy) {
    uint32_t result = 0;
    for (const int shift : {16, 8, 0}) {
        const double top = ((a >> shift) & 0xFF) * (1 - fx) + ((b >> shift) & 0xFF) * fx;
        const double bottom = ((c >> shift) & 0xFF) * (1 - fx) + ((d >> shift) & 0xFF) * fx;
        const double value = top * (1 - fy) + bottom * fy;
        result |= static_cast<uint32_t>(std::clamp(std::lround(value), 0L, 255L)) << shift;
    }
    return result;
}

}  // namespace

RgbImage Crop(const Screenshot& screen, const Area& area) {
    RgbImage image(area.width, area.height);
    for (int32_t y = 0; y < area.height; ++y)
        for (int32_t x = 0; x < area.width; ++x) {
            const int32_t sx = area.x + x, sy = area.y + y;
            // Pixels off the screen keep the constructor's white, so the result has the area's
            // full size even when it overhangs.
            if (sx >= 0 && sy >= 0 && sx < screen.width && sy < screen.height) image.At(x, y) = screen.At(sx, sy);
        }
    return image;
}

RgbImage FromScreenshot(const Screenshot& image) { return Crop(image, {0, 0, image.width, image.height}); }

RgbImage Scaled(const RgbImage& source, int32_t width, int32_t height) {
    RgbImage result(std::max(width, 0), std::max(height, 0));
    if (source.width <= 0 || source.height <= 0) return result;
    const double scaleX = double(source.width) / width, scaleY = double(source.height) / height;
    for (int32_t y = 0; y < height; ++y) {
        // Pixel centres are mapped, not corners: halving 4 rows gives scaleY 2, so row 0 reads at
        // 0.5, an even mix of rows 0 and 1. When enlarging, the edge rows would fall outside the
        // source, hence the clamp.
        const double sy = std::clamp((y + 0.5) * scaleY - 0.5, 0.0, double(source.height - 1));
        const int32_t y0 = static_cast<int32_t>(sy), y1 = std::min(y0 + 1, source.height - 1);
        for (int32_t x = 0; x < width; ++x) {
            const double sx = std::clamp((x + 0.5) * scaleX - 0.5, 0.0, double(source.width - 1));
            const int32_t x0 = static_cast<int32_t>(sx), x1 = std::min(x0 + 1, source.width - 1);
            result.At(x, y) = Blend(source.At(x0, y0), source.At(x1, y0), source.At(x0, y1), source.At(x1, y1),
                                    sx - x0, sy - y0);
        }
    }
    return result;
}

RgbImage Mirrored(const RgbImage& source, bool leftRight, bool topBottom) {
    RgbImage result(source.width, source.height);
    for (int32_t y = 0; y < source.height; ++y)
        for (int32_t x = 0; x < source.width; ++x)
            result.At(x, y) = source.At(leftRight ? source.width - 1 - x : x, topBottom ? source.height - 1 - y : y);
    return result;
}

// The exact quarter turn: every pixel kept, none white.
SourcePoint QuarterTurnSource(int32_t width, int32_t height, bool clockwise, int32_t x, int32_t y) {
    // For a 3 x 2 source, result (0, 0) comes from (0, 1), the bottom-left corner;
    // counter-clockwise it comes from (2, 0), the top-right.
    if (clockwise) return {y, height - 1 - x};
    return {width - 1 - y, x};
}

RgbImage QuarterTurned(const RgbImage& source, bool clockwise) {
    RgbImage result(source.height, source.width);
    for (int32_t y = 0; y < result.height; ++y)
        for (int32_t x = 0; x < result.width; ++x) {
            const SourcePoint from = QuarterTurnSource(source.width, source.height, clockwise, x, y);
            if (from.x >= 0 && from.y >= 0 && from.x < source.width && from.y < source.height)
                result.At(x, y) = source.At(from.x, from.y);
        }
    return result;
}

Comparison Compare(const Screenshot& screen, int32_t originX, int32_t originY, const RgbImage& image,
                   const Area& visible, int tolerance, int step) {
    Comparison comparison;
    int64_t total = 0;
    // The loops cover only the overlap of visible, the placed image and the screen, which keeps
    // both At calls in range. step must be positive.
    const int32_t top = std::max({visible.y, originY, 0});
    const int32_t bottom = std::min({visible.y + visible.height, originY + image.height, screen.height});
    const int32_t left = std::max({visible.x, originX, 0});
    const int32_t right = std::min({visible.x + visible.width, originX + image.width, screen.width});
    for (int32_t y = top; y < bottom; y += step)
        for (int32_t x = left; x < right; x += step) {
            const int difference = ChannelDifference(screen.At(x, y), image.At(x - originX, y - originY));
            ++comparison.compared;
            total += difference;
            if (difference <= tolerance) ++comparison.within;
        }
    // Without overlap the mean is 0, as for a perfect match; compared tells them apart.
    comparison.meanDifference = comparison.compared ? double(total) / double(comparison.compared) : 0;
    return comparison;
}

}  // namespace e2etest
