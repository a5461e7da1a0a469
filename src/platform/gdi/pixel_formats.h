#pragma once
// One function table per pixel format: reading and writing runs of pixels as
// B,G,R,X words (the common form conversions go through) and single pixels
// as COLORREF. Rows are reached through PixelBuffer's signed stride.

#include <cstdint>

#include "gdi/colour_matcher.h"
#include "gdi/gdi.h"

namespace gdi::detail {

// A B,G,R,X word as little-endian memory holds it: blue in the low byte.
constexpr uint32_t BgrxFromColour(COLORREF colour) {
    return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}
constexpr COLORREF ColourFromBgrx(uint32_t bgrx) {
    return ((bgrx >> 16) & 0xFFu) | (bgrx & 0xFF00u) | ((bgrx & 0xFFu) << 16);
}

struct PixelFormatOps {
    int bytesPerPixel;
    void (*readRun)(const uint8_t* row, int32_t x, int32_t count, const PALETTEENTRY* colours, uint32_t* out);
    // matcher: nearest colour of the colour table, Indexed8 only.
    void (*writeRun)(uint8_t* row, int32_t x, int32_t count, const uint32_t* in, ColourMatcher* matcher);
    COLORREF (*getPixel)(const uint8_t* row, int32_t x, const PALETTEENTRY* colours);
    // Returns the colour actually stored (the nearest palette colour for Indexed8).
    COLORREF (*setPixel)(uint8_t* row, int32_t x, COLORREF colour, const PALETTEENTRY* colours);
};

const PixelFormatOps& OpsOf(PixelFormat format);

// Copies a width x height block from source (sourceX, sourceY) to dest (destX,
// destY), converting formats; the rectangles must lie inside both buffers.
// Same formats copy bytes (indices included); matcher serves Indexed8 destinations.
void ConvertBlock(const PixelBuffer& source, int32_t sourceX, int32_t sourceY, const PixelBuffer& dest,
                  int32_t destX, int32_t destY, int32_t width, int32_t height, ColourMatcher* matcher);

}  // namespace gdi::detail
