/*
 * Turns rows of pixels as the X server packs them into the program's own formats. RootPixelLayout
 * looks up the root visual and the image format for its depth, and fills in a PixelLayout or gives
 * a reason when neither output format fits. ConvertRows then works from that layout alone: rows
 * that need no change are copied, others go pixel by pixel through LoadPixel, which puts the
 * server's bytes together into one number, and ChannelTo8, which takes each colour out of it by
 * its mask.
 */
#include "x11/pixel_layout.h"

#include <bit>
#include <cstring>

namespace x11 {
namespace {

// Visuals are listed per depth, hence the two loops. The result points into the connection's setup
// data: it must not be freed and lasts only as long as the connection.
const xcb_visualtype_t* FindVisual(const xcb_screen_t* screen, xcb_visualid_t id) {
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == id) return visuals.data;
        }
    }
    return nullptr;
}

// Scales a channel value of maskBits bits to 8 bits.
uint8_t ChannelTo8(uint32_t pixel, uint32_t mask) {
    // Without this the shift below would be 32, which is undefined for a 32-bit value, and the
    // division at the end would be by zero.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    // The count of set bits is the width of the value only because a channel's bits lie next to
    // each other.
    const int bits = std::popcount(mask);
    const uint32_t value = (pixel & mask) >> shift;
    // Wider channels keep their top eight bits: 1023 of a 10-bit channel becomes 1023 >> 2 = 255.
    if (bits >= 8) return static_cast<uint8_t>(value >> (bits - 8));
    const uint32_t maximum = (1u << bits) - 1;
    // Half the maximum is added to round to the nearest: for 5 bits, 16 gives (4080 + 15) / 31 =
    // 132, and 31 gives exactly 255.
    return static_cast<uint8_t>((value * 255 + maximum / 2) / maximum);
}

uint32_t LoadPixel(const uint8_t* p, int bytes, bool mostSignificantFirst) {
    uint32_t value = 0;
    for (int index = 0; index < bytes; ++index) {
        // For two bytes, the first is shifted by 8 when the most significant comes first, and by 0
        // otherwise. Four bytes are the most that fit the result.
        const int shift = mostSignificantFirst ? 8 * (bytes - 1 - index) : 8 * index;
        value |= static_cast<uint32_t>(p[index]) << shift;
    }
    return value;
}

}  // namespace

std::size_t PixelLayout::RowBytes(int32_t width) const {
    const std::size_t bits = static_cast<std::size_t>(width) * bitsPerPixel;
    const std::size_t pad = static_cast<std::size_t>(scanlinePad);
    // Rounds up to whole pad units, then to bytes: 3 pixels of 24 bits are 72 bits, which a pad of
    // 32 makes 96, so 12 bytes.
    return (bits + pad - 1) / pad * pad / 8;
}

void PixelLayout::ConvertRow(const uint8_t* source, uint8_t* dest, int32_t width) const {
    const std::size_t count = static_cast<std::size_t>(width);
    if (format == gdi::PixelFormat::Indexed8) {
        std::memcpy(dest, source, count);
        return;
    }
    if (nativeBgrx) {
        std::memcpy(dest, source, count * 4);
        return;
    }
    const int bytes = bitsPerPixel / 8;
    for (std::size_t x = 0; x < count; ++x) {
        const uint32_t pixel = LoadPixel(source + x * bytes, bytes, mostSignificantFirst);
        dest[4 * x + 0] = ChannelTo8(pixel, blueMask);
        dest[4 * x + 1] = ChannelTo8(pixel, greenMask);
        dest[4 * x + 2] = ChannelTo8(pixel, redMask);
        dest[4 * x + 3] = 0;
    }
}

void PixelLayout::ConvertRows(const uint8_t* source, uint8_t* dest, std::ptrdiff_t destStride, int32_t width,
                              int32_t rows) const {
    const std::size_t sourceStride = RowBytes(width);
    const std::size_t destBytes = static_cast<std::size_t>(width) * (format == gdi::PixelFormat::Indexed8 ? 1 : 4);
    const bool copiedAsIs = format == gdi::PixelFormat::Indexed8 || nativeBgrx;
    // Equal sizes mean the source rows carry no padding. Five indexed pixels padded to 32 bits
    // take 8 bytes but fill only 5, so they go row by row, as does a negative destStride, which
    // writes the rows bottom-up.
    if (copiedAsIs && destStride == static_cast<std::ptrdiff_t>(sourceStride) && destBytes == sourceStride) {
        // Rows lie back to back on both sides: one large copy, which the C
        // library streams past the cache (twice as fast as row by row).
        std::memcpy(dest, source, sourceStride * static_cast<std::size_t>(rows));
        return;
    }
    for (int32_t row = 0; row < rows; ++row) {
        ConvertRow(source + sourceStride * row, dest + destStride * row, width);
    }
}

std::optional<PixelLayout> RootPixelLayout(xcb_connection_t* connection, const xcb_screen_t* screen,
                                           std::string& reason) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_visualtype_t* visual = FindVisual(screen, screen->root_visual);
    if (!visual) {
        reason = "the root visual is not listed by the server";
        return std::nullopt;
    }
    PixelLayout layout;
    layout.depth = screen->root_depth;
    layout.visualClass = visual->_class;
    layout.redMask = visual->red_mask;
    layout.greenMask = visual->green_mask;
    layout.blueMask = visual->blue_mask;
    layout.colormapEntries = visual->colormap_entries;
    layout.mostSignificantFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    // If no format has the root's depth, bitsPerPixel stays 0, both checks below fail and the
    // caller gets the reason.
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == screen->root_depth) {
            layout.bitsPerPixel = formats.data->bits_per_pixel;
            layout.scanlinePad = formats.data->scanline_pad;
        }
    }
    const bool trueColour = visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                            visual->_class == XCB_VISUAL_CLASS_DIRECT_COLOR;
    if (trueColour && (layout.bitsPerPixel == 16 || layout.bitsPerPixel == 24 || layout.bitsPerPixel == 32)) {
        layout.format = gdi::PixelFormat::Bgrx32;
        // With the least significant byte first, these masks put blue in byte 0, green in byte 1
        // and red in byte 2, the order ConvertRow would write.
        layout.nativeBgrx = layout.bitsPerPixel == 32 && !layout.mostSignificantFirst &&
                            layout.redMask == 0xFF0000 && layout.greenMask == 0xFF00 && layout.blueMask == 0xFF;
        return layout;
    }
    // One byte per pixel is required because ConvertRow copies width bytes straight across for
    // Indexed8.
    if (!trueColour && layout.depth == 8 && layout.bitsPerPixel == 8) {
        layout.format = gdi::PixelFormat::Indexed8;
        return layout;
    }
    reason = "the screen's visual (depth " + std::to_string(layout.depth) + ", " +
             std::to_string(layout.bitsPerPixel) + " bits per pixel) is not supported";
    return std::nullopt;
}

}  // namespace x11
