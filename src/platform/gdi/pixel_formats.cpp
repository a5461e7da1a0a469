/*
 * Reads and writes pixels in three formats through function tables picked by OpsOf. A conversion
 * between two formats goes row by row through B,G,R,X words: the source's readRun fills a
 * temporary run and the destination's writeRun stores it, so a format needs one table and not a
 * converter for each partner. The row functions check no bounds and rely on the caller for row, x
 * and count. Colour tables and the matcher are passed in; nothing is kept between calls.
 */
#include "gdi/pixel_formats.h"

#include <cstring>
#include <vector>

namespace gdi::detail {
namespace {

// ---- Bgrx32 ----
void ReadBgrx32(const uint8_t* row, int32_t x, int32_t count, const PALETTEENTRY*, uint32_t* out) {
    // The row already holds the common words, so the fourth byte travels along unchanged. The
    // offset is widened before multiplying, so x * 4 cannot overflow 32 bits.
    std::memcpy(out, row + std::ptrdiff_t(x) * 4, std::size_t(count) * 4);
}
void WriteBgrx32(uint8_t* row, int32_t x, int32_t count, const uint32_t* in, ColourMatcher*) {
    std::memcpy(row + std::ptrdiff_t(x) * 4, in, std::size_t(count) * 4);
}
COLORREF GetBgrx32(const uint8_t* row, int32_t x, const PALETTEENTRY*) {
    uint32_t word;
    std::memcpy(&word, row + std::ptrdiff_t(x) * 4, 4);
    return ColourFromBgrx(word);
}
COLORREF SetBgrx32(uint8_t* row, int32_t x, COLORREF colour, const PALETTEENTRY*) {
    // The word's top byte is 0, so setting a pixel also clears its fourth byte.
    const uint32_t word = BgrxFromColour(colour);
    std::memcpy(row + std::ptrdiff_t(x) * 4, &word, 4);
    return colour & 0xFFFFFFu;
}

// ---- Bgr24 ----
void ReadBgr24(const uint8_t* row, int32_t x, int32_t count, const PALETTEENTRY*, uint32_t* out) {
    const uint8_t* p = row + std::ptrdiff_t(x) * 3;
    for (int32_t i = 0; i < count; ++i, p += 3) out[i] = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
}
void WriteBgr24(uint8_t* row, int32_t x, int32_t count, const uint32_t* in, ColourMatcher*) {
    uint8_t* p = row + std::ptrdiff_t(x) * 3;
    for (int32_t i = 0; i < count; ++i, p += 3) {
        p[0] = uint8_t(in[i]);
        p[1] = uint8_t(in[i] >> 8);
        p[2] = uint8_t(in[i] >> 16);
    }
}
COLORREF GetBgr24(const uint8_t* row, int32_t x, const PALETTEENTRY*) {
    const uint8_t* p = row + std::ptrdiff_t(x) * 3;
    return RGB(p[2], p[1], p[0]);
}
COLORREF SetBgr24(uint8_t* row, int32_t x, COLORREF colour, const PALETTEENTRY*) {
    uint8_t* p = row + std::ptrdiff_t(x) * 3;
    // COLORREF has red in the low byte while memory starts with blue: 0x00102030 is stored as the
    // bytes 10 20 30.
    p[0] = uint8_t(colour >> 16);
    p[1] = uint8_t(colour >> 8);
    p[2] = uint8_t(colour);
    return colour & 0xFFFFFFu;
}

// ---- Indexed8 ----
uint32_t BgrxOfEntry(const PALETTEENTRY& entry) {
    return uint32_t(entry.peBlue) | (uint32_t(entry.peGreen) << 8) | (uint32_t(entry.peRed) << 16);
}
void ReadIndexed8(const uint8_t* row, int32_t x, int32_t count, const PALETTEENTRY* colours, uint32_t* out) {
    uint32_t table[256];
    // Built on every call, whatever the count, so one long run is cheaper than many short ones.
    // Without a colour table an index reads as a grey: 128 gives 0x808080.
    for (int i = 0; i < 256; ++i) table[i] = colours ? BgrxOfEntry(colours[i]) : uint32_t(i * 0x010101u);
    const uint8_t* p = row + x;
    for (int32_t i = 0; i < count; ++i) out[i] = table[p[i]];
}
void WriteIndexed8(uint8_t* row, int32_t x, int32_t count, const uint32_t* in, ColourMatcher* matcher) {
    uint8_t* p = row + x;
    // Without a matcher the word's low byte becomes the index, which reverses the grey words
    // ReadIndexed8 makes: 0x808080 is stored as 128.
    for (int32_t i = 0; i < count; ++i) p[i] = matcher ? matcher->NearestCached(in[i]) : uint8_t(in[i]);
}
COLORREF GetIndexed8(const uint8_t* row, int32_t x, const PALETTEENTRY* colours) {
    const uint8_t index = row[x];
    if (!colours) return RGB(index, index, index);
    return RGB(colours[index].peRed, colours[index].peGreen, colours[index].peBlue);
}
COLORREF SetIndexed8(uint8_t* row, int32_t x, COLORREF colour, const PALETTEENTRY* colours) {
    // With no table there is no nearest colour, so the row stays untouched.
    if (!colours) return CLR_INVALID;
    // A matcher is set up for this one pixel; runs share the one their caller passes to
    // WriteIndexed8.
    const ColourMatcher matcher(colours, 256);
    const uint8_t index = matcher.Nearest(uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16));
    row[x] = index;
    return RGB(colours[index].peRed, colours[index].peGreen, colours[index].peBlue);
}

constexpr PixelFormatOps kIndexed8{1, ReadIndexed8, WriteIndexed8, GetIndexed8, SetIndexed8};
constexpr PixelFormatOps kBgr24{3, ReadBgr24, WriteBgr24, GetBgr24, SetBgr24};
constexpr PixelFormatOps kBgrx32{4, ReadBgrx32, WriteBgrx32, GetBgrx32, SetBgrx32};

}  // namespace

const PixelFormatOps& OpsOf(PixelFormat format) {
    switch (format) {
        case PixelFormat::Indexed8: return kIndexed8;
        case PixelFormat::Bgr24: return kBgr24;
        // Bgrx32 leaves the switch so that the final return also serves any value outside the
        // enum.
        case PixelFormat::Bgrx32: break;
    }
    return kBgrx32;
}

void ConvertBlock(const PixelBuffer& source, int32_t sourceX, int32_t sourceY, const PixelBuffer& dest,
                  int32_t destX, int32_t destY, int32_t width, int32_t height, ColourMatcher* matcher) {
    if (width <= 0 || height <= 0) return;
    // Equal formats skip the words, so neither the matcher nor the colour tables are consulted:
    // index 5 stays 5 even where the two tables differ. memmove allows source and destination to
    // overlap within a row; the rows themselves are copied in rising y.
    if (source.format == dest.format) {
        const std::size_t bytesPerPixel = std::size_t(BytesPerPixel(source.format));
        const std::size_t rowBytes = std::size_t(width) * bytesPerPixel;
        for (int32_t y = 0; y < height; ++y) {
            std::memmove(dest.Row(destY + y) + destX * bytesPerPixel, source.Row(sourceY + y) + sourceX * bytesPerPixel,
                         rowBytes);
        }
        return;
    }
    const PixelFormatOps& from = OpsOf(source.format);
    const PixelFormatOps& to = OpsOf(dest.format);
    // One row of words, reused for each row. Its allocation may throw, and that is not caught
    // here.
    std::vector<uint32_t> run(static_cast<std::size_t>(width));
    for (int32_t y = 0; y < height; ++y) {
        from.readRun(source.Row(sourceY + y), sourceX, width, source.colours, run.data());
        to.writeRun(dest.Row(destY + y), destX, width, run.data(), matcher);
    }
}

}  // namespace gdi::detail

namespace gdi {
// Taken from the same tables as the row functions, so the pixel size and the code that steps by it
// agree.
int BytesPerPixel(PixelFormat format) { return detail::OpsOf(format).bytesPerPixel; }
}  // namespace gdi
