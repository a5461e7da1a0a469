#include "ijl/ijl.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "ijl/jpeg_encoder.h"
#include "ijl/jpeg_file.h"

namespace ijl {
namespace {

constexpr int32_t kDefaultQuality = 75;
constexpr int64_t kLargestJpegSide = 65535;  // the frame header's 16-bit fields

// The pitch and size of the source rows, or an error when they make no sense.
IJLERR CheckSource(const JPEG_CORE_PROPERTIES& record, detail::EncodeRequest& request) {
    const bool named = record.JPGFile && record.JPGFile[0] != '\0';
    if (!record.DIBBytes || (!named && !record.JPGOutput)) return IJL_INVALID_ARGUMENT;
    if (record.DIBWidth <= 0 || record.DIBHeight == 0 || record.DIBPadBytes < 0) return IJL_INVALID_ARGUMENT;
    if (record.jquality < 1 || record.jquality > 100) return IJL_INVALID_ARGUMENT;
    const int64_t height = std::llabs(static_cast<int64_t>(record.DIBHeight));
    if (record.DIBWidth > kLargestJpegSide || height > kLargestJpegSide) return IJL_INVALID_ARGUMENT;
    if (record.DIBChannels != 3 || record.DIBColor != IJL_BGR || record.JPGChannels != 3 ||
        record.JPGColor != IJL_YCBCR)
        return IJL_UNSUPPORTED_LAYOUT;
    // No scaling: the JPEG is the DIB's size.
    if (record.JPGWidth != record.DIBWidth || record.JPGHeight != height) return IJL_UNSUPPORTED_LAYOUT;
    if (record.JPGSubSampling != IJL_444 && record.JPGSubSampling != IJL_420) return IJL_UNSUPPORTED_LAYOUT;
    const int64_t pitch = 3 * static_cast<int64_t>(record.DIBWidth) + record.DIBPadBytes;
    if (pitch > INT32_MAX) return IJL_INVALID_ARGUMENT;
    request.firstRowInMemory = record.DIBBytes;
    request.width = record.DIBWidth;
    request.height = static_cast<int32_t>(height);
    request.pitch = static_cast<int32_t>(pitch);
    request.bottomUp = record.DIBHeight < 0;
    request.subsampling = record.JPGSubSampling;
    request.quality = record.jquality;
    return IJL_OK;
}

}  // namespace

IJLERR ijlInit(JPEG_CORE_PROPERTIES* record) {
    if (!record) return IJL_INVALID_ARGUMENT;
    *record = JPEG_CORE_PROPERTIES{};
    record->DIBChannels = 3;
    record->DIBColor = IJL_BGR;
    record->JPGChannels = 3;
    record->JPGColor = IJL_YCBCR;
    // Screen grabs are mostly text and one-pixel lines: full-resolution chroma keeps coloured edges sharp.
    record->JPGSubSampling = IJL_444;
    record->jquality = kDefaultQuality;
    record->encoder = detail::NewEncoder();
    return record->encoder ? IJL_OK : IJL_MEMORY_ERROR;
}

IJLERR ijlWrite(JPEG_CORE_PROPERTIES* record, IJLIOTYPE mode) {
    if (!record) return IJL_INVALID_ARGUMENT;
    if (mode != IJL_JFILE_WRITEWHOLEIMAGE) return IJL_UNSUPPORTED_MODE;
    if (!record->encoder) return IJL_NOT_INITIALISED;
    detail::EncodeRequest request;
    if (const IJLERR checked = CheckSource(*record, request); checked != IJL_OK) return checked;
    try {
        // Encoded in memory first: an image the encoder refuses never touches the file.
        detail::EncodedJpeg jpeg;
        if (const IJLERR encoded = detail::Encode(record->encoder, request, jpeg); encoded != IJL_OK) return encoded;
        if (record->JPGOutput) return record->JPGOutput(jpeg.Data(), jpeg.size) ? IJL_OK : IJL_FILE_WRITE_ERROR;
        return detail::WriteWholeFile(record->JPGFile, jpeg.Data(), jpeg.size);
    } catch (const std::bad_alloc&) {
        return IJL_MEMORY_ERROR;  // a result code, as every other failure of the call
    }
}

IJLERR ijlFree(JPEG_CORE_PROPERTIES* record) {
    if (!record) return IJL_INVALID_ARGUMENT;
    detail::DeleteEncoder(record->encoder);
    record->encoder = nullptr;
    return IJL_OK;
}

}  // namespace ijl
