#include "effects/quarter_turn.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "gdi/worker_pool.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarnvel {

namespace {

// A square of this many pixels a side of each buffer stays in the second-level
// cache while it is turned; inside it the pixels go in blocks of 4 x 4.
constexpr int32_t kTileSide = 128;
constexpr int32_t kBlockSide = 4;
constexpr std::ptrdiff_t kPixelBytes = 4;
// Below about half a megabyte a band is not worth waking a thread for.
constexpr int64_t kPixelsPerBand = int64_t(1) << 17;

uint32_t LoadPixel(const uint8_t* address) {
    uint32_t pixel;
    std::memcpy(&pixel, address, sizeof pixel);
    return pixel;
}

void StorePixel(uint8_t* address, uint32_t pixel) { std::memcpy(address, &pixel, sizeof pixel); }

// Where the result's pixels lie in the source: result (x, y) is the source
// pixel at origin + y * columnStep + x * rowStep.
struct SourceWalk {
    const uint8_t* origin;
    std::ptrdiff_t columnStep;  // one result row further: +-1 source column
    std::ptrdiff_t rowStep;     // one result column further: +-1 source row
    const uint8_t* At(int32_t x, int32_t y) const { return origin + y * columnStep + x * rowStep; }
};

struct Area {
    int32_t left, top, right, bottom;  // right and bottom excluded
};

void TurnPixels(const SourceWalk& walk, const gdi::PixelBuffer& destination, Area area) {
    for (int32_t y = area.top; y < area.bottom; ++y) {
        uint8_t* target = destination.Row(y) + area.left * kPixelBytes;
        const uint8_t* from = walk.At(area.left, y);
        for (int32_t x = area.left; x < area.right; ++x) {
            StorePixel(target, LoadPixel(from));
            target += kPixelBytes;
            from += walk.rowStep;
        }
    }
}

#if defined(__SSE2__)
// The 4 x 4 block of the result at (x, y): four runs of four source pixels,
// transposed in registers. The four pixels of one result column lie side by
// side in a source row; walking backwards, the run starts at the last of them.
template <bool Forwards>
inline void TurnBlock(const SourceWalk& walk, const gdi::PixelBuffer& destination, int32_t x, int32_t y) {
    const uint8_t* run = walk.At(x, Forwards ? y : y + kBlockSide - 1);
    const __m128i run0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run));
    const __m128i run1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run + walk.rowStep));
    const __m128i run2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run + 2 * walk.rowStep));
    const __m128i run3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run + 3 * walk.rowStep));
    const __m128i low01 = _mm_unpacklo_epi32(run0, run1);
    const __m128i high01 = _mm_unpackhi_epi32(run0, run1);
    const __m128i low23 = _mm_unpacklo_epi32(run2, run3);
    const __m128i high23 = _mm_unpackhi_epi32(run2, run3);
    const __m128i lane0 = _mm_unpacklo_epi64(low01, low23);
    const __m128i lane1 = _mm_unpackhi_epi64(low01, low23);
    const __m128i lane2 = _mm_unpacklo_epi64(high01, high23);
    const __m128i lane3 = _mm_unpackhi_epi64(high01, high23);
    uint8_t* target = destination.Row(y) + x * kPixelBytes;
    const std::ptrdiff_t stride = destination.stride;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target), Forwards ? lane0 : lane3);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + stride), Forwards ? lane1 : lane2);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 2 * stride), Forwards ? lane2 : lane1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 3 * stride), Forwards ? lane3 : lane0);
}

template <bool Forwards>
void TurnBlocks(const SourceWalk& walk, const gdi::PixelBuffer& destination, Area blocks) {
    for (int32_t y = blocks.top; y < blocks.bottom; y += kBlockSide) {
        for (int32_t x = blocks.left; x < blocks.right; x += kBlockSide) TurnBlock<Forwards>(walk, destination, x, y);
    }
}

void TurnTileSse2(const SourceWalk& walk, const gdi::PixelBuffer& destination, Area tile) {
    const int32_t blocksRight = tile.left + (tile.right - tile.left) / kBlockSide * kBlockSide;
    const int32_t blocksBottom = tile.top + (tile.bottom - tile.top) / kBlockSide * kBlockSide;
    const Area blocks{tile.left, tile.top, blocksRight, blocksBottom};
    if (walk.columnStep > 0) {
        TurnBlocks<true>(walk, destination, blocks);
    } else {
        TurnBlocks<false>(walk, destination, blocks);
    }
    TurnPixels(walk, destination, {blocksRight, tile.top, tile.right, tile.bottom});
    TurnPixels(walk, destination, {tile.left, blocksBottom, blocksRight, tile.bottom});
}
#endif

void TurnTile(TurnKernel kernel, const SourceWalk& walk, const gdi::PixelBuffer& destination, Area tile) {
#if defined(__SSE2__)
    if (kernel == TurnKernel::Sse2Blocks) return TurnTileSse2(walk, destination, tile);
#endif
    (void)kernel;
    TurnPixels(walk, destination, tile);
}

}  // namespace

std::vector<TurnKernel> BuiltTurnKernels() {
#if defined(__SSE2__) && !defined(TARNVEL_PLAIN_CODE)
    return {TurnKernel::Sse2Blocks, TurnKernel::Plain};
#elif defined(__SSE2__)
    return {TurnKernel::Plain, TurnKernel::Sse2Blocks};
#else
    return {TurnKernel::Plain};
#endif
}

void TurnQuarter(const gdi::PixelBuffer& source, const gdi::PixelBuffer& destination, QuarterTurn direction) {
    TurnQuarter(source, destination, direction, BuiltTurnKernels().front());
}

void TurnQuarter(const gdi::PixelBuffer& source, const gdi::PixelBuffer& destination, QuarterTurn direction,
                 TurnKernel kernel) {
    if (source.width <= 0 || source.height <= 0) return;
    const SourceWalk walk = direction == QuarterTurn::Clockwise
                                ? SourceWalk{source.Row(source.height - 1), kPixelBytes, -source.stride}
                                : SourceWalk{source.Row(0) + (source.width - 1) * kPixelBytes, -kPixelBytes,
                                             source.stride};
    const int32_t width = std::min(destination.width, source.height);
    const int32_t height = std::min(destination.height, source.width);
    if (width <= 0 || height <= 0) return;
    // Rows of tiles are independent: a large frame shares them out in bands,
    // since one thread turns it at well under the memory's speed.
    const int32_t tileRows = (height + kTileSide - 1) / kTileSide;
    const int64_t pixels = int64_t(width) * height;
    const int32_t bands = int32_t(
        std::clamp<int64_t>(pixels / kPixelsPerBand, 1, std::min(tileRows, gdi::AvailableWorkers())));
    const auto turnBand = [&](int32_t band) {
        const int32_t firstTileRow = int32_t(int64_t(tileRows) * band / bands);
        const int32_t lastTileRow = int32_t(int64_t(tileRows) * (band + 1) / bands);
        const auto bandBottom = int32_t(std::min<int64_t>(int64_t(lastTileRow) * kTileSide, height));
        for (int32_t top = firstTileRow * kTileSide; top < bandBottom; top += kTileSide) {
            for (int32_t left = 0; left < width; left += kTileSide) {
                TurnTile(kernel, walk, destination,
                         {left, top, std::min(left + kTileSide, width), std::min(top + kTileSide, height)});
            }
        }
    };
    gdi::RunInParallel(bands, turnBand);
}

void TurnAboutCentre(const gdi::PixelBuffer& source, const gdi::PixelBuffer& destination, double radians) {
    if (source.width <= 0 || source.height <= 0) return;
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    // Centres of the pixel grids, so that a turn by 0 or by a half turn maps
    // every pixel onto one exactly.
    const double sourceCentreX = (source.width - 1) / 2.0;
    const double sourceCentreY = (source.height - 1) / 2.0;
    const double destinationCentreX = (destination.width - 1) / 2.0;
    const double destinationCentreY = (destination.height - 1) / 2.0;
    for (int32_t y = 0; y < destination.height; ++y) {
        const double v = y - destinationCentreY;
        uint8_t* target = destination.Row(y);
        for (int32_t x = 0; x < destination.width; ++x, target += kPixelBytes) {
            const double u = x - destinationCentreX;
            const double sourceX = std::nearbyint(sourceCentreX + u * cosine - v * sine);
            const double sourceY = std::nearbyint(sourceCentreY + u * sine + v * cosine);
            if (sourceX < 0 || sourceY < 0 || sourceX >= source.width || sourceY >= source.height) continue;
            const auto column = static_cast<int32_t>(sourceX);
            const auto row = static_cast<int32_t>(sourceY);
            StorePixel(target, LoadPixel(source.Row(row) + column * kPixelBytes));
        }
    }
}

}  // namespace tarnvel
