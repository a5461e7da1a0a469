#pragma once
// The two inner loops of smooth resampling, in twins: plain C++ on every
// processor, SSE2 where the compiler targets it. Both give the same bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gdi/smooth_resample.h"

namespace gdi::detail {

// Blended rows keep 7 extra bits: 255 << 7 still fits a signed 16-bit lane,
// which the pairwise multiply-add (pmaddwd) needs.
constexpr int32_t kLineBits = 7;
constexpr int32_t kRowShift = kWeightBits - kLineBits;
constexpr int32_t kColumnShift = kWeightBits + kLineBits;

// Two 16-bit weights in one 32-bit lane, as pmaddwd takes them.
inline int32_t WeightPair(int32_t first, int32_t second) { return int32_t(uint32_t(first) | (uint32_t(second) << 16)); }

// One destination row's taps over the source: count rows from first, their
// weights, and the bytes of each from begin (the columns the row needs).
struct RowTaps {
    int32_t count;
    int32_t first;
    const int32_t* weights;
    std::ptrdiff_t begin;
    std::ptrdiff_t bytes;
};

struct BlendKernels {
    const char* name;
    // Rows first: the bytes of two or more source rows blended by their
    // weights into line (a row of one tap is the caller's plain copy).
    void (*blendRows)(const PixelBuffer& source, const RowTaps& taps, int16_t* line);
    // Then columns: each destination pixel from the blended line; weightPairs
    // holds pairs (WeightPair) per destination pixel. The line has one zeroed
    // pixel past its end for odd tap counts.
    void (*blendColumns)(const AxisTaps& columns, const std::vector<int32_t>& weightPairs, int32_t pairs,
                         const int16_t* line, int32_t columnBegin, uint8_t* out);
};

extern const BlendKernels kPlainBlend;
// Null where the build has no SSE2.
extern const BlendKernels* const kSse2Blend;

// The twin resampling uses: the build's choice (SSE2 where there is one,
// unless the build asked for plain code) until a test picks another.
const BlendKernels& ResampleKernels();
void UseResampleKernels(const BlendKernels& kernels);

}  // namespace gdi::detail
