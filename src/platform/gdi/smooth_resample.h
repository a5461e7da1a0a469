#pragma once
// Smooth resampling of B,G,R,X pixels: area averaging when shrinking,
// bilinear when growing, exact where an axis keeps its scale. Separable
// (rows first, then columns) in 14-bit fixed point.

#include <cstdint>
#include <vector>

#include "gdi/gdi.h"

namespace gdi::detail {

constexpr int32_t kWeightBits = 14;
constexpr int32_t kWeightOne = 1 << kWeightBits;

// For each destination index along one axis: the source indices it reads
// (first .. first + count - 1) and their weights, which sum to kWeightOne.
struct AxisTaps {
    std::vector<int32_t> first;
    std::vector<int32_t> count;
    std::vector<int32_t> weights;  // maxTaps per destination index
    int32_t maxTaps = 1;
    int32_t Size() const { return int32_t(first.size()); }
    int32_t SourceBegin() const;
    int32_t SourceEnd() const;
};

// Taps for destination indices begin .. end - 1 of an axis that maps
// destExtent pixels onto sourceExtent source pixels (mirrored when flip);
// source indices are clamped to validBegin .. validEnd - 1 and then offset
// by sourceOffset.
AxisTaps BuildAxisTaps(int32_t begin, int32_t end, int32_t destExtent, int32_t sourceExtent, bool flip,
                       int32_t validBegin, int32_t validEnd, int32_t sourceOffset);

// Writes dest pixels (destX + i, destY + j) for every tap entry i of columns
// and j of rows, reading source (Bgrx32). Threads share the rows of large jobs.
// False when working memory could not be had (the destination is then partly drawn).
bool ResampleBgrx32(const PixelBuffer& source, const AxisTaps& columns, const AxisTaps& rows,
                    const PixelBuffer& dest, int32_t destX, int32_t destY);

}  // namespace gdi::detail
