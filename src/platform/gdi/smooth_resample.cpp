#include "gdi/smooth_resample.h"

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "gdi/worker_pool.h"

namespace gdi::detail {
namespace {

// Blended rows keep 7 extra bits: 255 << 7 still fits a signed 16-bit lane,
// which the pairwise multiply-add (pmaddwd) needs.
constexpr int32_t kLineBits = 7;
constexpr int32_t kRowShift = kWeightBits - kLineBits;
constexpr int32_t kColumnShift = kWeightBits + kLineBits;

// Rounds real weights to fixed point so that they sum to exactly one.
void StoreWeights(const double* real, int32_t count, int32_t* out) {
    double total = 0;
    for (int32_t t = 0; t < count; ++t) total += real[t];
    int32_t sum = 0;
    int32_t largest = 0;
    for (int32_t t = 0; t < count; ++t) {
        out[t] = int32_t(std::lround(real[t] / total * kWeightOne));
        sum += out[t];
        if (out[t] > out[largest]) largest = t;
    }
    out[largest] += kWeightOne - sum;
}

// Two 16-bit weights in one 32-bit lane, as pmaddwd takes them.
int32_t WeightPair(int32_t first, int32_t second) { return int32_t(uint32_t(first) | (uint32_t(second) << 16)); }

// Rows first: one destination row's worth of source bytes, blended from the
// source rows of its taps.
void BlendRows(const PixelBuffer& source, const AxisTaps& rows, int32_t j, int32_t columnBegin, int32_t columnEnd,
               int16_t* line) {
    const int32_t count = rows.count[std::size_t(j)];
    const int32_t* weights = &rows.weights[std::size_t(j) * rows.maxTaps];
    const int32_t first = rows.first[std::size_t(j)];
    const std::ptrdiff_t begin = std::ptrdiff_t(columnBegin) * 4;
    const std::ptrdiff_t bytes = std::ptrdiff_t(columnEnd - columnBegin) * 4;
    if (count == 1) {
        const uint8_t* s = source.Row(first) + begin;
        for (std::ptrdiff_t k = 0; k < bytes; ++k) line[k] = int16_t(s[k] << kLineBits);
        return;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i rounding = _mm_set1_epi32(1 << (kRowShift - 1));
    std::ptrdiff_t k = 0;
    if (count == 2) {
        // The common case of growing and of halving: one pair of rows.
        const uint8_t* rowA = source.Row(first) + begin;
        const uint8_t* rowB = source.Row(first + 1) + begin;
        const __m128i w = _mm_set1_epi32(WeightPair(weights[0], weights[1]));
        for (; k + 16 <= bytes; k += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowA + k));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowB + k));
            const __m128i low = _mm_unpacklo_epi8(a, b);   // a0 b0 a1 b1 ... as bytes
            const __m128i high = _mm_unpackhi_epi8(a, b);
            const __m128i sum0 = _mm_madd_epi16(_mm_unpacklo_epi8(low, zero), w);
            const __m128i sum1 = _mm_madd_epi16(_mm_unpackhi_epi8(low, zero), w);
            const __m128i sum2 = _mm_madd_epi16(_mm_unpacklo_epi8(high, zero), w);
            const __m128i sum3 = _mm_madd_epi16(_mm_unpackhi_epi8(high, zero), w);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + k),
                             _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(sum0, rounding), kRowShift),
                                             _mm_srai_epi32(_mm_add_epi32(sum1, rounding), kRowShift)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + k + 8),
                             _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(sum2, rounding), kRowShift),
                                             _mm_srai_epi32(_mm_add_epi32(sum3, rounding), kRowShift)));
        }
    }
    for (; count > 2 && k + 16 <= bytes; k += 16) {
        __m128i sum0 = rounding, sum1 = rounding, sum2 = rounding, sum3 = rounding;
        for (int32_t t = 0; t < count; t += 2) {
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
    for (; k < bytes; ++k) {
        int32_t sum = 1 << (kRowShift - 1);
        for (int32_t t = 0; t < count; ++t) sum += weights[t] * source.Row(first + t)[begin + k];
        line[k] = int16_t(sum >> kRowShift);
    }
}

// Then columns: each destination pixel from the blended line, two taps per
// multiply-add. The line has zeroed room past its end for odd tap counts.
void BlendColumns(const AxisTaps& columns, const std::vector<int32_t>& weightPairs, int32_t pairs,
                  const int16_t* line, int32_t columnBegin, uint8_t* out) {
    const __m128i rounding = _mm_set1_epi32(1 << (kColumnShift - 1));
    const int32_t size = columns.Size();
    int32_t i = 0;
    if (pairs == 1) {
        // At most two taps (growing, halving): two pixels per step.
        for (; i + 2 <= size; i += 2) {
            const __m128i a = _mm_loadu_si128(
                reinterpret_cast<const __m128i*>(line + std::ptrdiff_t(columns.first[std::size_t(i)] - columnBegin) * 4));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                line + std::ptrdiff_t(columns.first[std::size_t(i) + 1] - columnBegin) * 4));
            const __m128i sumA = _mm_madd_epi16(_mm_unpacklo_epi16(a, _mm_srli_si128(a, 8)),
                                                _mm_set1_epi32(weightPairs[std::size_t(i)]));
            const __m128i sumB = _mm_madd_epi16(_mm_unpacklo_epi16(b, _mm_srli_si128(b, 8)),
                                                _mm_set1_epi32(weightPairs[std::size_t(i) + 1]));
            const __m128i words = _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(sumA, rounding), kColumnShift),
                                                  _mm_srai_epi32(_mm_add_epi32(sumB, rounding), kColumnShift));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + std::ptrdiff_t(i) * 4), _mm_packus_epi16(words, words));
        }
    }
    for (; i < size; ++i) {
        const int16_t* p = line + std::ptrdiff_t(columns.first[std::size_t(i)] - columnBegin) * 4;
        const int32_t* w = &weightPairs[std::size_t(i) * pairs];
        const int32_t used = (columns.count[std::size_t(i)] + 1) / 2;
        __m128i sum = rounding;
        for (int32_t k = 0; k < used; ++k, p += 8) {
            const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
            const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 4));
            sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), _mm_set1_epi32(w[k])));
        }
        const __m128i words = _mm_packs_epi32(_mm_srai_epi32(sum, kColumnShift), sum);
        const int32_t pixel = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
        std::memcpy(out + std::ptrdiff_t(i) * 4, &pixel, 4);
    }
}

struct RowJob {
    const PixelBuffer* source;
    const AxisTaps* columns;
    const AxisTaps* rows;
    const std::vector<int32_t>* weightPairs;
    int32_t pairs;
    int32_t columnBegin, columnEnd;
    const PixelBuffer* dest;
    int32_t destX, destY;

    void Run(int32_t rowBegin, int32_t rowEnd, int16_t* line) const {
        for (int32_t j = rowBegin; j < rowEnd; ++j) {
            BlendRows(*source, *rows, j, columnBegin, columnEnd, line);
            BlendColumns(*columns, *weightPairs, pairs, line, columnBegin,
                         dest->Row(destY + j) + std::ptrdiff_t(destX) * 4);
        }
    }
};

// Below this many destination pixels a band is not worth handing out.
constexpr int64_t kPixelsPerBand = 1 << 15;

}  // namespace

int32_t AxisTaps::SourceBegin() const {
    int32_t begin = INT32_MAX;
    for (int32_t i = 0; i < Size(); ++i) begin = std::min(begin, first[std::size_t(i)]);
    return begin;
}

int32_t AxisTaps::SourceEnd() const {
    int32_t end = INT32_MIN;
    for (int32_t i = 0; i < Size(); ++i) end = std::max(end, first[std::size_t(i)] + count[std::size_t(i)]);
    return end;
}

AxisTaps BuildAxisTaps(int32_t begin, int32_t end, int32_t destExtent, int32_t sourceExtent, bool flip,
                       int32_t validBegin, int32_t validEnd, int32_t sourceOffset) {
    AxisTaps taps;
    const double scale = double(sourceExtent) / double(destExtent);
    const bool shrinking = sourceExtent > destExtent;
    taps.maxTaps = shrinking ? int32_t(std::ceil(scale)) + 1 : 2;
    if (sourceExtent == destExtent) taps.maxTaps = 1;
    const int32_t size = std::max(end - begin, 0);
    taps.first.resize(std::size_t(size));
    taps.count.resize(std::size_t(size));
    taps.weights.assign(std::size_t(size) * taps.maxTaps, 0);
    std::vector<double> real(std::size_t(taps.maxTaps) + 1);
    for (int32_t i = begin; i < end; ++i) {
        const int32_t slot = i - begin;
        const int32_t m = flip ? destExtent - 1 - i : i;
        int32_t* weights = &taps.weights[std::size_t(slot) * taps.maxTaps];
        int32_t first = 0;
        int32_t count = 0;
        if (sourceExtent == destExtent) {
            first = std::clamp(m, validBegin, validEnd - 1);
            count = 1;
            real[0] = 1;
        } else if (shrinking) {
            // The source span this pixel covers, each source pixel weighted by its share.
            const double from = std::max(m * scale, double(validBegin));
            const double to = std::min((m + 1) * scale, double(validEnd));
            first = std::clamp(int32_t(std::floor(from)), validBegin, validEnd - 1);
            const int32_t last = std::clamp(int32_t(std::ceil(to)) - 1, first, validEnd - 1);
            for (int32_t s = first; s <= last && count < taps.maxTaps; ++s) {
                const double overlap = std::min(to, s + 1.0) - std::max(from, double(s));
                real[std::size_t(count++)] = std::max(overlap, 0.0);
            }
        } else {
            // Bilinear between the two source pixels around this pixel's centre.
            const double centre = (m + 0.5) * scale - 0.5;
            const int32_t left = int32_t(std::floor(centre));
            const double fraction = centre - left;
            const int32_t a = std::clamp(left, validBegin, validEnd - 1);
            const int32_t b = std::clamp(left + 1, validBegin, validEnd - 1);
            first = a;
            if (a == b) {
                count = 1;
                real[0] = 1;
            } else {
                count = 2;
                real[0] = 1 - fraction;
                real[1] = fraction;
            }
        }
        double total = 0;
        for (int32_t t = 0; t < count; ++t) total += real[std::size_t(t)];
        if (total <= 0) {  // the span lies outside: the nearest edge pixel
            count = 1;
            real[0] = 1;
        }
        StoreWeights(real.data(), count, weights);
        taps.first[std::size_t(slot)] = first + sourceOffset;
        taps.count[std::size_t(slot)] = count;
    }
    // Exact ratios (halving) use fewer taps than the bound: keep only what is used.
    int32_t used = 1;
    for (const int32_t count : taps.count) used = std::max(used, count);
    if (used < taps.maxTaps) {
        std::vector<int32_t> packed(std::size_t(size) * used);
        for (int32_t slot = 0; slot < size; ++slot) {
            std::copy_n(&taps.weights[std::size_t(slot) * taps.maxTaps], used, &packed[std::size_t(slot) * used]);
        }
        taps.weights = std::move(packed);
        taps.maxTaps = used;
    }
    return taps;
}

bool ResampleBgrx32(const PixelBuffer& source, const AxisTaps& columns, const AxisTaps& rows,
                    const PixelBuffer& dest, int32_t destX, int32_t destY) {
    if (columns.Size() == 0 || rows.Size() == 0) return true;
    const int32_t pairs = (columns.maxTaps + 1) / 2;
    std::vector<int32_t> weightPairs(std::size_t(columns.Size()) * pairs, 0);
    for (int32_t i = 0; i < columns.Size(); ++i) {
        const int32_t* w = &columns.weights[std::size_t(i) * columns.maxTaps];
        const int32_t count = columns.count[std::size_t(i)];
        for (int32_t k = 0; k < pairs; ++k) {
            const int32_t a = 2 * k < count ? w[2 * k] : 0;
            const int32_t b = 2 * k + 1 < count ? w[2 * k + 1] : 0;
            weightPairs[std::size_t(i) * pairs + k] = WeightPair(a, b);
        }
    }
    const RowJob job{&source, &columns, &rows, &weightPairs, pairs, columns.SourceBegin(), columns.SourceEnd(),
                     &dest, destX, destY};
    // One spare zeroed pixel past the end for the second half of an odd pair.
    const std::size_t lineSize = std::size_t(job.columnEnd - job.columnBegin + 1) * 4;

    const int64_t pixels = int64_t(columns.Size()) * rows.Size();
    const int32_t bands = int32_t(std::clamp<int64_t>(pixels / kPixelsPerBand, 1, std::min(AvailableWorkers() * 4, 64)));
    // Each band blends into a line of its own, given back when the band is
    // done: a line kept per thread would hold the widest job's size for good.
    std::atomic<bool> failed{false};
    auto runBand = [&](int32_t band) {
        std::vector<int16_t> line;
        try {
            line.resize(lineSize);
        } catch (...) {
            failed = true;  // the call reports it by returning false
            return;
        }
        const int32_t first = int32_t(int64_t(rows.Size()) * band / bands);
        const int32_t last = int32_t(int64_t(rows.Size()) * (band + 1) / bands);
        job.Run(first, last, line.data());
    };
    if (bands == 1) {
        runBand(0);
    } else {
        RunInParallel(bands, runBand);
    }
    return !failed;
}

}  // namespace gdi::detail
