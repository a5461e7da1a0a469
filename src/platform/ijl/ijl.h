#pragma once
// The JPEG library calls the program makes: initialise a record, write a whole
// image from DIB pixels to a file, free the record. Our own record, holding
// only what the writer needs; the encoder itself is hidden behind it.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace ijl {

using IJLERR = int32_t;
constexpr IJLERR IJL_OK = 0;
constexpr IJLERR IJL_NOT_INITIALISED = -1;       // ijlWrite on a record ijlInit did not prepare
constexpr IJLERR IJL_INVALID_ARGUMENT = -2;      // no record, no pixels, no file name, a bad size or quality
constexpr IJLERR IJL_UNSUPPORTED_MODE = -3;      // an ijlWrite mode other than a whole-image file write
constexpr IJLERR IJL_UNSUPPORTED_LAYOUT = -4;    // channels, colours or a JPEG size the DIB does not match
constexpr IJLERR IJL_MEMORY_ERROR = -5;          // the encoder or its output could not be allocated
constexpr IJLERR IJL_ENCODE_ERROR = -6;          // the encoder refused the image
constexpr IJLERR IJL_FILE_OPEN_ERROR = -7;       // the file could not be opened for writing
constexpr IJLERR IJL_FILE_WRITE_ERROR = -8;      // writing or flushing the file failed

enum IJLIOTYPE : int32_t {
    IJL_JFILE_WRITEWHOLEIMAGE = 8,
};

enum IJL_COLOR : int32_t {
    IJL_BGR = 1,
    IJL_YCBCR = 2,
};

// How the chroma planes are sampled against the luma plane.
enum IJL_JPGSUBSAMPLING : int32_t {
    IJL_444 = 1,  // full resolution: coloured text and one-pixel lines stay crisp
    IJL_420 = 2,  // half in each direction
};

// Zero it, then ijlInit; ijlFree releases what ijlInit set up.
struct JPEG_CORE_PROPERTIES {
    // The source: rows of DIBWidth pixels, DIBChannels bytes each, followed by
    // DIBPadBytes filler; a negative DIBHeight means the first row in memory
    // is the bottom row of the image.
    const uint8_t* DIBBytes = nullptr;
    int32_t DIBWidth = 0;
    int32_t DIBHeight = 0;
    int32_t DIBPadBytes = 0;
    int32_t DIBChannels = 0;
    IJL_COLOR DIBColor = IJL_COLOR(0);

    // The output: a file path, NUL-terminated, and the image size written.
    // A caller that has made the file itself sets JPGOutput instead: the
    // finished JPEG is handed to it whole (false: it could not be written).
    const char* JPGFile = nullptr;
    std::function<bool(const uint8_t* bytes, std::size_t size)> JPGOutput;
    int32_t JPGWidth = 0;
    int32_t JPGHeight = 0;
    int32_t JPGChannels = 0;
    IJL_COLOR JPGColor = IJL_COLOR(0);
    IJL_JPGSUBSAMPLING JPGSubSampling = IJL_JPGSUBSAMPLING(0);
    int32_t jquality = 0;  // 1 to 100

    void* encoder = nullptr;  // the library's own state
};

IJLERR ijlInit(JPEG_CORE_PROPERTIES* record);
IJLERR ijlWrite(JPEG_CORE_PROPERTIES* record, IJLIOTYPE mode);
IJLERR ijlFree(JPEG_CORE_PROPERTIES* record);

}  // namespace ijl
