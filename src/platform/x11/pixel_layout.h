#pragma once
// How the server lays out a pixel of the root window, and the copy of image
// rows it sends into our own formats: 32-bit B,G,R,X for true colour, 8-bit
// indices for an indexed (PseudoColor) visual.

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>

#include "gdi/gdi.h"

namespace x11 {

struct PixelLayout {
    gdi::PixelFormat format = gdi::PixelFormat::Bgrx32;
    int depth = 0;
    int bitsPerPixel = 0;        // in the images the server sends
    int scanlinePad = 32;        // bits
    bool mostSignificantFirst = false;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0;
    uint8_t visualClass = 0;
    int colormapEntries = 0;
    // The server sends exactly our B,G,R,X bytes: rows are copied as they are.
    bool nativeBgrx = false;

    // Bytes of one image row of the given width, padded as the server pads.
    std::size_t RowBytes(int32_t width) const;
    // Converts width pixels of one row the server sent into our format.
    void ConvertRow(const uint8_t* source, uint8_t* dest, int32_t width) const;
    // Converts rows rows of width pixels (source rows RowBytes(width) apart).
    void ConvertRows(const uint8_t* source, uint8_t* dest, std::ptrdiff_t destStride, int32_t width,
                     int32_t rows) const;
};

// The layout of the screen's root visual; empty (with a reason) for visuals we cannot read.
std::optional<PixelLayout> RootPixelLayout(xcb_connection_t* connection, const xcb_screen_t* screen,
                                           std::string& reason);

}  // namespace x11
