#include "ijl/jpeg_encoder.h"

#include <turbojpeg.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "ijl/jpeg_bands.h"

namespace ijl::detail {
namespace {

// Large grabs are encoded in horizontal bands on several cores and joined
// with restart markers; below this the threads cost more than they save.
constexpr int64_t kPixelsWorthBands = int64_t(1) << 20;
constexpr unsigned kMostThreads = 8;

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

// Encodes every band, each worker with a compressor of its own.
IJLERR EncodeBands(void* encoder, const EncodeRequest& request, std::vector<EncodedBand>& bands) {
    std::atomic<std::size_t> next{0};
    std::atomic<IJLERR> failure{IJL_OK};
    const auto work = [&](tjhandle compressor) {
        for (std::size_t i = next++; i < bands.size() && failure == IJL_OK; i = next++) {
            const IJLERR result = EncodeRows(compressor, request, bands[i].top, bands[i].rows, bands[i].bytes,
                                             bands[i].size);
            if (result != IJL_OK) failure = result;
        }
    };
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
    std::vector<std::thread> helpers;
    std::vector<tjhandle> compressors;
    for (unsigned t = 1; t < threads && t < bands.size(); ++t) {
        tjhandle compressor = tjInitCompress();
        if (!compressor) break;
        try {
            helpers.emplace_back(work, compressor);
            compressors.push_back(compressor);
        } catch (const std::system_error&) {
            tjDestroy(compressor);  // fewer helpers; this thread does the rest
            break;
        }
    }
    work(encoder);
    for (std::thread& helper : helpers) helper.join();
    for (tjhandle compressor : compressors) tjDestroy(compressor);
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
            bands = PlanBands(request.width, request.height, mcuSide,
                              std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads));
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
