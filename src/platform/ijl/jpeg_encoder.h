#pragma once
// The TurboJPEG side of the library: one compressor per record, and one call
// that turns B,G,R rows into a complete baseline JPEG in memory.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ijl/ijl.h"

namespace ijl::detail {

// JPEG bytes in memory the encoder allocated.
struct JpegBytesDeleter {
    void operator()(uint8_t* bytes) const;
};
using JpegBytes = std::unique_ptr<uint8_t, JpegBytesDeleter>;

void* NewEncoder();
void DeleteEncoder(void* encoder);

struct EncodeRequest {
    const uint8_t* firstRowInMemory = nullptr;
    int32_t width = 0;
    int32_t height = 0;  // positive
    int32_t pitch = 0;   // bytes from one row in memory to the next, padding included
    bool bottomUp = false;
    IJL_JPGSUBSAMPLING subsampling = IJL_444;
    int32_t quality = 0;
};

// A finished JPEG: encoded in one piece, or assembled from bands.
struct EncodedJpeg {
    JpegBytes whole;
    std::vector<uint8_t> assembled;
    const uint8_t* Data() const { return whole ? whole.get() : assembled.data(); }
    std::size_t size = 0;
};

IJLERR Encode(void* encoder, const EncodeRequest& request, EncodedJpeg& out);

}  // namespace ijl::detail
