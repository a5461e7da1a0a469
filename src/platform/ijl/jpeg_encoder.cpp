#include "ijl/jpeg_encoder.h"

#include <turbojpeg.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "gdi/worker_pool.h"
#include "ijl/jpeg_bands.h"

namespace ijl::detail {
namespace {

// Large grabs are encoded in horizontal bands on several cores and joined
// with restart markers; below this the threads cost more than they save.
constexpr int64_t kPixelsWorthBands = int64_t(1) << 20;
constexpr std::size_t kMostLanes = 8;

int TurboSampling(IJL_JPGSUBSAMPLING subsampling) { return subsampling == IJL_420 ? TJSAMP_420 : TJSAMP_444; }

// Rows [top, top + rows) of the image, top-down, as one standalone JPEG.
IJLERR EncodeRows(tjhandle encoder, const EncodeRequest& request, int32_t top, int32_t rows, JpegBytes& bytes,
                  std::size_t& size) {
    const int sampling = TurboSampling(request.subsampling);
    // Sized for the worst case up front, so the encoder never reallocates midway.
    const unsigned long capacity = tjBufSize(request.width, rows, sampling);
    if (capacity == static_cast<unsigned long>(-1)) return IJL_INVALID_ARGUMENT;
    if (capacity > static_cast<unsigned long>(INT32_MAX)) return IJL_MEMORY_ERROR;
    JpegBytes output(tjAlloc(static_cast<int>(capacity)));
    if (!output) return IJL_MEMORY_ERROR;
    const int32_t firstMemoryRow = request.bottomUp ? request.height - top - rows : top;
    const uint8_t* source = request.firstRowInMemory + static_cast<std::ptrdiff_t>(firstMemoryRow) * request.pitch;
    unsigned char* outputBytes = output.get();
    unsigned long outputSize = capacity;
    const int flags = TJFLAG_NOREALLOC | (request.bottomUp ? TJFLAG_BOTTOMUP : 0);
    // Baseline sequential, standard Huffman tables: what every decoder reads.
    if (tjCompress2(encoder, source, request.width, request.pitch, rows, TJPF_BGR, &outputBytes, &outputSize,
                    sampling, request.quality, flags) != 0)
        return IJL_ENCODE_ERROR;
    bytes = std::move(output);
    size = outputSize;
    return IJL_OK;
}

struct CompressorDeleter {
    void operator()(void* compressor) const { tjDestroy(compressor); }
};
using Compressor = std::unique_ptr<void, CompressorDeleter>;

// The bands encoded at once, each lane with a compressor of its own.
int32_t Lanes(std::size_t bands) {
    return int32_t(std::min<std::size_t>({std::size_t(gdi::AvailableWorkers()), kMostLanes, bands}));
}

// Encodes every band on the pixel workers, each lane with a compressor of its own.
IJLERR EncodeBands(void* encoder, const EncodeRequest& request, std::vector<EncodedBand>& bands) {
    // Made here, before the lanes start: a lane without one of its own would share one.
    std::vector<Compressor> extra;
    for (int32_t lane = 1; lane < Lanes(bands.size()); ++lane) {
        Compressor compressor(tjInitCompress());
        if (!compressor) break;  // fewer lanes
        extra.push_back(std::move(compressor));
    }
    std::atomic<IJLERR> failure{IJL_OK};
    gdi::RunInParallelInOrder(
        int32_t(bands.size()), int32_t(extra.size()) + 1,
        [&](int32_t lane, int32_t index) {
            if (failure != IJL_OK) return;
            EncodedBand& band = bands[std::size_t(index)];
            tjhandle compressor = lane == 0 ? encoder : extra[std::size_t(lane - 1)].get();
            const IJLERR result = EncodeRows(compressor, request, band.top, band.rows, band.bytes, band.size);
            if (result != IJL_OK) failure = result;
        },
        [](int32_t) {});
    return failure;
}

}  // namespace

void JpegBytesDeleter::operator()(uint8_t* bytes) const { tjFree(bytes); }

void* NewEncoder() { return tjInitCompress(); }

void DeleteEncoder(void* encoder) {
    if (encoder) tjDestroy(encoder);
}

IJLERR Encode(void* encoder, const EncodeRequest& request, EncodedJpeg& out) {
    try {
        const int mcuSide = request.subsampling == IJL_420 ? 16 : 8;
        std::vector<EncodedBand> bands;
        if (int64_t(request.width) * request.height >= kPixelsWorthBands)
            bands = PlanBands(request.width, request.height, mcuSide, unsigned(Lanes(kMostLanes)));
        if (bands.size() <= 1) return EncodeRows(encoder, request, 0, request.height, out.whole, out.size);
        if (const IJLERR encoded = EncodeBands(encoder, request, bands); encoded != IJL_OK) return encoded;
        if (JoinBands(bands, request.width, request.height, mcuSide, out.assembled)) {
            out.size = out.assembled.size();
            return IJL_OK;
        }
        // Bands the environment made unlike each other: one pass is always a valid file.
        bands.clear();
        out.assembled.clear();
        return EncodeRows(encoder, request, 0, request.height, out.whole, out.size);
    } catch (const std::bad_alloc&) {
        return IJL_MEMORY_ERROR;
    }
}

}  // namespace ijl::detail
