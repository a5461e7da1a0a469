/*
 * Blends rows and then columns for smooth resampling with SSE2 integer instructions, where the
 * compiler targets them. The row pass widens source bytes to 16 bits, multiplies and adds them two
 * rows at a time and writes 16 line values per step, with a scalar loop for the remainder. The
 * column pass blends neighbouring pixels of that line into each output pixel. Without SSE2 only a
 * null kSse2Blend is defined, so callers must test the pointer before using it.
 */
#include "gdi/blend_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstring>

namespace gdi::detail {
namespace {

// Rows first: one destination row's worth of source bytes, blended from the
// source rows of its taps.
void BlendRowsSse2(const PixelBuffer& source, const RowTaps& taps, int16_t* line) {
    const int32_t count = taps.count;
    const int32_t* weights = taps.weights;
    const int32_t first = taps.first;
    const std::ptrdiff_t begin = taps.begin;
    const std::ptrdiff_t bytes = taps.bytes;
    const __m128i zero = _mm_setzero_si128();
    const __m128i rounding = _mm_set1_epi32(1 << (kRowShift - 1));
    std::ptrdiff_t k = 0;
    // A single tap matches neither vector loop and is done wholly by the scalar loop at the end.
    if (count == 2) {
        // The common case of growing and of halving: one pair of rows.
        const uint8_t* rowA = source.Row(first) + begin;
        const uint8_t* rowB = source.Row(first + 1) + begin;
        // Each 32-bit lane holds both weights, so one multiply-add gives a * weights[0] + b *
        // weights[1] for one byte position.
        const __m128i w = _mm_set1_epi32(WeightPair(weights[0], weights[1]));
        for (; k + 16 <= bytes; k += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowA + k));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowB + k));
            const __m128i low = _mm_unpacklo_epi8(a, b);   // a0 b0 a1 b1 ... as bytes
            const __m128i high = _mm_unpackhi_epi8(a, b);
            // Interleaving with zero widens the bytes to 16 bits without a sign, so 255 stays 255
            // in the signed multiply.
            const __m128i sum0 = _mm_madd_epi16(_mm_unpacklo_epi8(low, zero), w);
            const __m128i sum1 = _mm_madd_epi16(_mm_unpackhi_epi8(low, zero), w);
            const __m128i sum2 = _mm_madd_epi16(_mm_unpacklo_epi8(high, zero), w);
            const __m128i sum3 = _mm_madd_epi16(_mm_unpackhi_epi8(high, zero), w);
            // sum0 and sum1 hold bytes 0 to 3 and 4 to 7 of this step, and packing them in that
            // order keeps the line in source order.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + k),
                             _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(sum0, rounding), kRowShift),
                                             _mm_srai_epi32(_mm_add_epi32(sum1, rounding), kRowShift)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + k + 8),
                             _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(sum2, rounding), kRowShift),
                                             _mm_srai_epi32(_mm_add_epi32(sum3, rounding), kRowShift)));
        }
    }
    // The count test keeps two-tap rows out, so their leftover bytes go straight to the scalar
    // loop.
    for (; count > 2 && k + 16 <= bytes; k += 16) {
        // The sums start from the rounding term, so it enters once however many pairs of rows
        // follow.
        __m128i sum0 = rounding, sum1 = rounding, sum2 = rounding, sum3 = rounding;
        for (int32_t t = 0; t < count; t += 2) {
            // With three taps, t = 0 blends rows 0 and 1, and t = 2 blends row 2 with zeros at
            // weight 0. No row beyond the taps is read.
            const bool pair = t + 1 < count;
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source.Row(first + t) + begin + k));
            const __m128i b = pair ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(source.Row(first + t + 1) + begin + k))
                                   : zero;
            const __m128i w = _mm_set1_epi32(WeightPair(weights[t], pair ? weights[t + 1] : 0));
            const __m128i aLow = _mm_unpacklo_epi8(a, zero), aHigh = _mm_unpackhi_epi8(a, zero);
            const __m128i bLow = _mm_unpacklo_epi8(b, zero), bHigh = _mm_unpackhi_epi8(b, zero);
            sum0 = _mm_add_epi32(sum0, _mm_madd_epi16(_mm_unpacklo_epi16(aLow, bLow), w));
            sum1 = _mm_add_epi32(sum1, _mm_madd_epi16(_mm_unpackhi_epi16(aLow, bLow), w));
            sum2 = _mm_add_epi32(sum2, _mm_madd_epi16(_mm_unpacklo_epi16(aHigh, bHigh), w));
            sum3 = _mm_add_epi32(sum3, _mm_madd_epi16(_mm_unpackhi_epi16(aHigh, bHigh), w));
        }
        const __m128i low = _mm_packs_epi32(_mm_srai_epi32(sum0, kRowShift), _mm_srai_epi32(sum1, kRowShift));
        const __m128i high = _mm_packs_epi32(_mm_srai_epi32(sum2, kRowShift), _mm_srai_epi32(sum3, kRowShift));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line + k), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line + k + 8), high);
    }
    // Vector steps stop while 16 whole bytes remain, so they never load past the range asked for.
    // With 40 bytes and two or more taps they cover 0 to 31 and this loop does the last 8, using
    // the same rounding and shift.
    for (; k < bytes; ++k) {
        int32_t sum = 1 << (kRowShift - 1);
        for (int32_t t = 0; t < count; ++t) sum += weights[t] * source.Row(first + t)[begin + k];
        line[k] = int16_t(sum >> kRowShift);
    }
}

// Then columns: each destination pixel from the blended line, two taps per
// multiply-add. The line has zeroed room past its end for odd tap counts.
void BlendColumnsSse2(const AxisTaps& columns, const std::vector<int32_t>& weightPairs, int32_t pairs,
                      const int16_t* line, int32_t columnBegin, uint8_t* out) {
    const __m128i rounding = _mm_set1_epi32(1 << (kColumnShift - 1));
    const int32_t size = columns.Size();
    int32_t i = 0;
    if (pairs == 1) {
        // At most two taps (growing, halving): two pixels per step.
        for (; i + 2 <= size; i += 2) {
            // This loads two neighbouring pixels even when the column has one tap. At the last
            // pixel of the line the second one comes from the zeroed pixel past the end.
            const __m128i a = _mm_loadu_si128(
                reinterpret_cast<const __m128i*>(line + std::ptrdiff_t(columns.first[std::size_t(i)] - columnBegin) * 4));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                line + std::ptrdiff_t(columns.first[std::size_t(i) + 1] - columnBegin) * 4));
            // Shifting by 8 bytes brings the second pixel down beside the first, so each lane
            // pairs the same channel of both.
            const __m128i sumA = _mm_madd_epi16(_mm_unpacklo_epi16(a, _mm_srli_si128(a, 8)),
                                                _mm_set1_epi32(weightPairs[std::size_t(i)]));
            const __m128i sumB = _mm_madd_epi16(_mm_unpacklo_epi16(b, _mm_srli_si128(b, 8)),
                                                _mm_set1_epi32(weightPairs[std::size_t(i) + 1]));
            const __m128i words = _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(sumA, rounding), kColumnShift),
                                                  _mm_srai_epi32(_mm_add_epi32(sumB, rounding), kColumnShift));
            // The unsigned pack clamps to 0 to 255, and the low 8 bytes are the two finished
            // pixels.
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + std::ptrdiff_t(i) * 4), _mm_packus_epi16(words, words));
        }
    }
    // Takes all pixels when there are more pairs, and the odd one out otherwise: for size 5 and
    // one pair, the loop above does 0 to 3 and this one does 4.
    for (; i < size; ++i) {
        const int16_t* p = line + std::ptrdiff_t(columns.first[std::size_t(i)] - columnBegin) * 4;
        const int32_t* w = &weightPairs[std::size_t(i) * pairs];
        // Weights are spaced by pairs, the same for all pixels, but a pixel with fewer taps stops
        // at its own count, so p does not run on through the line.
        const int32_t used = (columns.count[std::size_t(i)] + 1) / 2;
        __m128i sum = rounding;
        for (int32_t k = 0; k < used; ++k, p += 8) {
            // Half-register loads take exactly one pixel of four 16-bit channels, so p advances by
            // 8 values for each pair.
            const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
            const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 4));
            sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), _mm_set1_epi32(w[k])));
        }
        // The second operand only fills the upper half; the pixel is in the low four words.
        const __m128i words = _mm_packs_epi32(_mm_srai_epi32(sum, kColumnShift), sum);
        const int32_t pixel = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
        // memcpy writes the four bytes without needing out to be aligned for an int32_t.
        std::memcpy(out + std::ptrdiff_t(i) * 4, &pixel, 4);
    }
}

}  // namespace

// Being const at namespace scope, this object is local to the file, so other code reaches it
// through the pointer below.
const BlendKernels kSse2BlendKernels{"sse2", BlendRowsSse2, BlendColumnsSse2};
const BlendKernels* const kSse2Blend = &kSse2BlendKernels;

}  // namespace gdi::detail
#else
namespace gdi::detail {
const BlendKernels* const kSse2Blend = nullptr;
}  // namespace gdi::detail
#endif
