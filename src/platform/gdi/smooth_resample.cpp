/*
 * Scales 32-bit pixels in two passes driven by precomputed weights. BuildAxisTaps runs once per
 * axis and turns its geometry into source indices and fixed-point weights; ResampleBgrx32 then
 * packs the column weights in pairs, splits the destination rows into bands and has RowJob::Run
 * fill them. For each row, source rows are blended into a 16-bit line, which is then blended
 * across into destination pixels. Bands read the same job but write separate rows, each through
 * its own line.
 */
#include "gdi/smooth_resample.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "gdi/blend_kernels.h"
#include "gdi/worker_pool.h"

namespace gdi::detail {
namespace {

// Rounds real weights to fixed point so that they sum to exactly one.
void StoreWeights(const double* real, int32_t count, int32_t* out) {
    // Needs a total above zero: BuildAxisTaps replaces an empty span by a single weight of 1
    // before calling.
    double total = 0;
    for (int32_t t = 0; t < count; ++t) total += real[t];
    int32_t sum = 0;
    int32_t largest = 0;
    for (int32_t t = 0; t < count; ++t) {
        out[t] = int32_t(std::lround(real[t] / total * kWeightOne));
        sum += out[t];
        if (out[t] > out[largest]) largest = t;
    }
    // Rounding can miss by a few units either way, and the largest weight hides that best. Weights
    // 0.5, 1, 1 round to 3277, 6554, 6554, one too many, so the second becomes 6553.
    out[largest] += kWeightOne - sum;
}

// Shared by the bands of one call. It owns nothing: what it points to must live until the last
// band ends.
struct RowJob {
    const PixelBuffer* source;
    const AxisTaps* columns;
    const AxisTaps* rows;
    const std::vector<int32_t>* weightPairs;
    int32_t pairs;
    int32_t columnBegin, columnEnd;
    const PixelBuffer* dest;
    int32_t destX, destY;

    const BlendKernels* kernels;

    void Run(int32_t rowBegin, int32_t rowEnd, int16_t* line) const {
        // The line starts at columnBegin, not at source column 0, so offsets into it are relative
        // to that column.
        const std::ptrdiff_t begin = std::ptrdiff_t(columnBegin) * 4;
        const std::ptrdiff_t bytes = std::ptrdiff_t(columnEnd - columnBegin) * 4;
        for (int32_t j = rowBegin; j < rowEnd; ++j) {
            const RowTaps taps{rows->count[std::size_t(j)], rows->first[std::size_t(j)],
                               &rows->weights[std::size_t(j) * rows->maxTaps], begin, bytes};
            if (taps.count == 1) {
                // One source row: its bytes with the line's extra bits, nothing to blend.
                const uint8_t* from = source->Row(taps.first) + begin;
                for (std::ptrdiff_t k = 0; k < bytes; ++k) line[k] = int16_t(from[k] << kLineBits);
            } else {
                kernels->blendRows(*source, taps, line);
            }
            kernels->blendColumns(*columns, *weightPairs, pairs, line, columnBegin,
                                  dest->Row(destY + j) + std::ptrdiff_t(destX) * 4);
        }
    }
};

// Below this many destination pixels a band is not worth handing out.
constexpr int64_t kPixelsPerBand = 1 << 15;

std::atomic<const BlendKernels*>& ChosenKernels() {
#if defined(TARNVEL_PLAIN_CODE)
    static std::atomic<const BlendKernels*> chosen{&kPlainBlend};
#else
    static std::atomic<const BlendKernels*> chosen{kSse2Blend ? kSse2Blend : &kPlainBlend};
#endif
    return chosen;
}

}  // namespace

const BlendKernels& ResampleKernels() { return *ChosenKernels().load(std::memory_order_relaxed); }

// Keeps only the address, so the kernels must outlive their use. A resample already running stays
// with the set it loaded.
void UseResampleKernels(const BlendKernels& kernels) { ChosenKernels().store(&kernels, std::memory_order_relaxed); }

// Without entries this gives INT32_MAX and SourceEnd INT32_MIN, so ResampleBgrx32 returns before
// asking for either.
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
    // A span can touch one pixel more than its rounded-up length: shrinking 10 to 4 has scale 2.5
    // and a bound of 4 taps.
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
            // The clamps need validBegin below validEnd.
            first = std::clamp(m, validBegin, validEnd - 1);
            count = 1;
            real[0] = 1;
        } else if (shrinking) {
            // The source span this pixel covers, each source pixel weighted by its share.
            const double from = std::max(m * scale, double(validBegin));
            const double to = std::min((m + 1) * scale, double(validEnd));
            first = std::clamp(int32_t(std::floor(from)), validBegin, validEnd - 1);
            // Subtracting 1 after rounding up leaves out a pixel the span only touches: shrinking
            // 10 to 4, pixel 1 covers 2.5 to 5 and reads 2, 3 and 4 with weights 0.5, 1 and 1.
            const int32_t last = std::clamp(int32_t(std::ceil(to)) - 1, first, validEnd - 1);
            for (int32_t s = first; s <= last && count < taps.maxTaps; ++s) {
                const double overlap = std::min(to, s + 1.0) - std::max(from, double(s));
                real[std::size_t(count++)] = std::max(overlap, 0.0);
            }
        } else {
            // Bilinear between the two source pixels around this pixel's centre.
            const double centre = (m + 0.5) * scale - 0.5;
            // Floor, not truncation, as the centre can be negative: growing 2 to 4, pixel 0 has
            // centre -0.25, so left is -1 and both neighbours clamp to 0. Pixel 1 has centre 0.25
            // and weights 0.75 and 0.25.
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
        // Added after clamping: the valid range is in axis coordinates, while first indexes the
        // caller's buffer.
        taps.first[std::size_t(slot)] = first + sourceOffset;
        taps.count[std::size_t(slot)] = count;
    }
    // Exact ratios (halving) use fewer taps than the bound: keep only what is used.
    int32_t used = 1;
    for (const int32_t count : taps.count) used = std::max(used, count);
    if (used < taps.maxTaps) {
        std::vector<int32_t> packed(std::size_t(size) * used);
        for (int32_t slot = 0; slot < size; ++slot) {
            // Drops only zeros, as no count exceeds used.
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
            // Slots past the count become zero, so 3 taps make two pairs, the last half empty.
            const int32_t a = 2 * k < count ? w[2 * k] : 0;
            const int32_t b = 2 * k + 1 < count ? w[2 * k + 1] : 0;
            weightPairs[std::size_t(i) * pairs + k] = WeightPair(a, b);
        }
    }
    const RowJob job{&source, &columns, &rows, &weightPairs, pairs, columns.SourceBegin(), columns.SourceEnd(),
                     &dest, destX, destY, &ResampleKernels()};
    // One spare zeroed pixel past the end for the second half of an odd pair.
    const std::size_t lineSize = std::size_t(job.columnEnd - job.columnBegin + 1) * 4;

    const int64_t pixels = int64_t(columns.Size()) * rows.Size();
    // 800 by 600 pixels give 480000 / 32768 = 14 bands, or fewer if four per available worker is
    // less.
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
        // Each band starts where the one before ends, so no row is skipped or drawn twice: 600
        // rows in 14 bands give 0 to 42, then 42 to 85.
        const int32_t first = int32_t(int64_t(rows.Size()) * band / bands);
        const int32_t last = int32_t(int64_t(rows.Size()) * (band + 1) / bands);
        job.Run(first, last, line.data());
    };
    if (bands == 1) {
        runBand(0);
    } else {
        RunInParallel(bands, runBand);
    }
    // RunInParallel returns only after the last band, so the flag is final here.
    return !failed;
}

}  // namespace gdi::detail
