#include "png/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>

namespace png {
namespace {

constexpr int kZlibLevel = 2;
// PNG's own limit on a side.
constexpr int32_t kLargestSide = 0x7FFFFFFF / 4;

// What libpng's callbacks share with the write. Plain data only: libpng leaves
// through longjmp, which must not skip a destructor.
struct WriteState {
    const ByteSink* sink = nullptr;
    bool sinkFailed = false;
    char message[200] = {};
};

WriteState& StateOf(png_structp writer) { return *static_cast<WriteState*>(png_get_io_ptr(writer)); }

void OnError(png_structp writer, png_const_charp message) {
    auto* state = static_cast<WriteState*>(png_get_error_ptr(writer));
    if (state && state->message[0] == '\0') std::strncpy(state->message, message, sizeof state->message - 1);
    png_longjmp(writer, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnWrite(png_structp writer, png_bytep data, png_size_t size) {
    WriteState& state = StateOf(writer);
    const bool written = (*state.sink)(data, size);
    if (!written) {
        state.sinkFailed = true;
        png_error(writer, "the bytes could not be written");
    }
}

void OnFlush(png_structp) {}

// Measured on screen-like pictures: level 2 with these two filters is a
// third of the time of zlib's default level with every filter, for about the
// same size; run-length matching alone (Z_RLE) makes a third larger files.
void SetFastScreenSettings(png_structp writer) {
    png_set_compression_level(writer, kZlibLevel);
    png_set_filter(writer, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB | PNG_FILTER_UP);
    png_set_compression_strategy(writer, Z_DEFAULT_STRATEGY);
}

// Called inside the setjmp frame; holds nothing that needs destroying.
bool WriteImage(png_structp writer, png_infop info, const ImageRows& rows, WriteState& state) {
    png_set_IHDR(writer, info, static_cast<png_uint_32>(rows.width), static_cast<png_uint_32>(rows.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    SetFastScreenSettings(writer);
    png_write_info(writer, info);
    png_set_bgr(writer);
    for (int32_t y = 0; y < rows.height; ++y) {
        const uint8_t* row = rows.bgrRow(y);
        if (!row) {
            std::strncpy(state.message, "a row of the picture could not be read", sizeof state.message - 1);
            return false;
        }
        png_write_row(writer, row);
    }
    png_write_end(writer, info);
    return true;
}

}  // namespace

bool WritePng(const ImageRows& rows, const ByteSink& sink, std::string& error) {
    error.clear();
    if (rows.width <= 0 || rows.height <= 0 || rows.width > kLargestSide || rows.height > kLargestSide ||
        !rows.bgrRow || !sink) {
        error = "the picture has no pixels to write";
        return false;
    }
    WriteState state;
    state.sink = &sink;
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
    if (!writer) {
        error = "the PNG library could not start";
        return false;
    }
    png_infop info = png_create_info_struct(writer);
    bool written = false;
    if (info) {
        png_set_write_fn(writer, &state, OnWrite, OnFlush);
        if (setjmp(png_jmpbuf(writer)) == 0) {
            written = WriteImage(writer, info, rows, state);
        } else {
            written = false;
        }
    } else {
        std::strncpy(state.message, "the PNG library could not start", sizeof state.message - 1);
    }
    png_destroy_write_struct(&writer, info ? &info : nullptr);
    if (!written) error = state.message[0] ? state.message : "the PNG could not be written";
    return written;
}

}  // namespace png
