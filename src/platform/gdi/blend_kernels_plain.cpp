/*
 * Blends source pixels for smooth resampling in two passes of integer arithmetic, rows first and
 * columns after. The row pass leaves 16-bit values with extra precision in a line, and the column
 * pass reads that line and shifts the rest away to get bytes. The two must agree on the line's
 * scale, so a change to one shift needs a change to the other.
 */
#include <algorithm>

#include "gdi/blend_kernels.h"

namespace gdi::detail {
namespace {

void BlendRowsPlain(const PixelBuffer& source, const RowTaps& taps, int16_t* line) {
    for (std::ptrdiff_t k = 0; k < taps.bytes; ++k) {
        // Half the divisor is added first, so the shift rounds to nearest.
        int32_t sum = 1 << (kRowShift - 1);
        for (int32_t t = 0; t < taps.count; ++t) sum += taps.weights[t] * source.Row(taps.first + t)[taps.begin + k];
        line[k] = int16_t(sum >> kRowShift);
    }
}

// The weights come out of their pairs as the SSE2 twin reads them: signed 16 bits each.
void BlendColumnsPlain(const AxisTaps& columns, const std::vector<int32_t>& weightPairs, int32_t pairs,
                       const int16_t* line, int32_t columnBegin, uint8_t* out) {
    const int32_t size = columns.Size();
    for (int32_t i = 0; i < size; ++i) {
        const int16_t* p = line + std::ptrdiff_t(columns.first[std::size_t(i)] - columnBegin) * 4;
        const int32_t* w = &weightPairs[std::size_t(i) * pairs];
        // Three taps make (3 + 1) / 2 = 2 pairs, so an odd count reads one pixel beyond its taps.
        const int32_t used = (columns.count[std::size_t(i)] + 1) / 2;
        for (int32_t channel = 0; channel < 4; ++channel) {
            int32_t sum = 1 << (kColumnShift - 1);
            for (int32_t k = 0; k < used; ++k) {
                const auto first = int16_t(uint32_t(w[k]) & 0xFFFFu);
                const auto second = int16_t(uint32_t(w[k]) >> 16);
                sum += first * p[8 * k + channel] + second * p[8 * k + 4 + channel];
            }
            // Clamped before the cast, which would turn 256 into 0.
            out[std::ptrdiff_t(i) * 4 + channel] = uint8_t(std::clamp(sum >> kColumnShift, 0, 255));
        }
    }
}

}  // namespace

const BlendKernels kPlainBlend{"plain", BlendRowsPlain, BlendColumnsPlain};

}  // namespace gdi::detail
