#pragma once
// A plain reference for the view's resampling, worked in doubles straight
// from the definitions: each destination pixel covers a span of the source;
// when shrinking it is the average of the source over that span, weighted by
// overlap; when growing it is the bilinear blend of the two source pixels
// around its centre. Each axis on its own.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "view_fixture.h"

namespace viewtest {

using Taps = std::vector<std::pair<int32_t, double>>;

inline Taps ReferenceTaps(int32_t index, int32_t destExtent, int32_t sourceExtent) {
    const double scale = double(sourceExtent) / destExtent;
    Taps taps;
    if (sourceExtent == destExtent) {
        taps.push_back({index, 1.0});
    } else if (sourceExtent > destExtent) {
        const double from = index * scale, to = (index + 1) * scale;
        for (int32_t s = int32_t(std::floor(from)); s < int32_t(std::ceil(to)); ++s) {
            const double overlap = std::min(to, s + 1.0) - std::max(from, double(s));
            if (overlap > 0) taps.push_back({s, overlap / scale});
        }
    } else {
        const double centre = (index + 0.5) * scale - 0.5;
        const double below = std::floor(centre);
        const double fraction = centre - below;
        const auto clampIndex = [sourceExtent](double s) { return std::clamp(int32_t(s), 0, sourceExtent - 1); };
        taps.push_back({clampIndex(below), 1 - fraction});
        taps.push_back({clampIndex(below + 1), fraction});
    }
    return taps;
}

inline Pixels ReferenceResample(const Pixels& source, int32_t width, int32_t height) {
    Pixels result{width, height, {}};
    for (int32_t y = 0; y < height; ++y) {
        const Taps rows = ReferenceTaps(y, height, source.height);
        for (int32_t x = 0; x < width; ++x) {
            const Taps columns = ReferenceTaps(x, width, source.width);
            double channel[3] = {0, 0, 0};
            for (const auto& [row, rowWeight] : rows) {
                for (const auto& [column, columnWeight] : columns) {
                    const uint32_t colour = source.At(column, row);
                    for (int c = 0; c < 3; ++c) channel[c] += rowWeight * columnWeight * ((colour >> (8 * c)) & 0xFF);
                }
            }
            uint32_t colour = 0;
            for (int c = 0; c < 3; ++c) {
                colour |= uint32_t(std::clamp(std::lround(channel[c]), 0L, 255L)) << (8 * c);
            }
            result.colours.push_back(colour);
        }
    }
    return result;
}

}  // namespace viewtest
