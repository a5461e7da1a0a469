/*
 * Lets Qt work on the pixels of a gdi surface, fills such pixels with a plain colour, and makes a
 * font for printing text. The two wrappers put a QImage around the surface's own memory without
 * copying, so that memory must outlive the image; they return a null image for a format or stride
 * they cannot wrap.
 */
#include "runtime/detail/surface_image.h"

#include <algorithm>
#include <cstring>

#include "runtime/detail/qt_support.h"

namespace runtime::detail {

QImage WrapSurfaceForReading(gdi::HBITMAP bitmap) {
    gdi::PixelBuffer pixels;
    if (!bitmap || !gdi::GetBitmapPixelsForReading(bitmap, pixels)) return {};
    // Qt is given the first row and a positive step to the next, so a surface whose rows run
    // backwards is refused.
    if (pixels.format != gdi::PixelFormat::Bgrx32 || pixels.stride <= 0) return {};
    // B,G,R,X bytes are Qt's RGB32 on a little-endian machine.
    return QImage(static_cast<const uchar*>(pixels.firstRow), pixels.width, pixels.height,
                  static_cast<qsizetype>(pixels.stride), QImage::Format_RGB32);
}

QImage WrapSurfaceForWriting(const gdi::PixelBuffer& pixels) {
    if (pixels.format != gdi::PixelFormat::Bgrx32 || pixels.stride <= 0 || !pixels.firstRow) return {};
    // The non-const pointer makes QImage writable in place: painting on it changes the surface
    // itself.
    return QImage(static_cast<uchar*>(pixels.firstRow), pixels.width, pixels.height,
                  static_cast<qsizetype>(pixels.stride), QImage::Format_RGB32);
}

uint32_t SurfaceWord(Color plainColor) {
    // Swaps the lowest and third bytes and leaves the top one zero: 0x112233 becomes 0x332211.
    return ((plainColor & 0xFFu) << 16) | (plainColor & 0xFF00u) | ((plainColor >> 16) & 0xFFu);
}

void FillRun(uint8_t* row, int32_t count, uint32_t word) {
    if (count <= 0) return;
    const size_t bytes = static_cast<size_t>(count) * 4;
    // The product repeats the low byte four times. Words from SurfaceWord have a zero top byte, so
    // of those only black passes; white, 0x00FFFFFF, does not equal 0xFFFFFFFF.
    if ((word & 0xFFu) * 0x01010101u == word) {
        std::memset(row, static_cast<int>(word & 0xFFu), bytes);  // black: every byte the same
        return;
    }
    // Rows of a surface are 4-byte aligned words: a plain word loop the compiler widens.
    auto* out = reinterpret_cast<uint32_t*>(row);
    for (int32_t i = 0; i < count; ++i) out[i] = word;
}

void FillPixels(const gdi::PixelBuffer& pixels, Color plainColor) {
    if (pixels.format != gdi::PixelFormat::Bgrx32) return;
    const uint32_t word = SurfaceWord(plainColor);
    // Row by row, so any padding between the width and the stride is left untouched.
    for (int32_t y = 0; y < pixels.height; ++y) FillRun(pixels.Row(y), pixels.width, word);
}

QFont ToPrintingFont(const Font& font) {
    QFont result = ToQFont(font);
    const double dotsPerInch = 1440.0 / TwipsPerPixelY();
    // Points become whole pixels, rounded: 15 twips per pixel mean 96 dots per inch, so size 10
    // gives 13.33 and then 13. The lower limit of 1 is there because Qt does not accept a pixel
    // size of 0.
    result.setPixelSize(std::max(1, static_cast<int>(font.Size * dotsPerInch / 72.0 + 0.5)));
    result.setStyleStrategy(QFont::NoAntialias);
    result.setHintingPreference(QFont::PreferFullHinting);
    return result;
}

}  // namespace runtime::detail
