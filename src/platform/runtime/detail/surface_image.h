#pragma once
// Pixel memory of gdi bitmaps seen as Qt images, without copying, and the
// font that printing on a surface uses. Runtime-internal.

#include <QFont>
#include <QImage>

#include "gdi/gdi.h"
#include "runtime/colors.h"
#include "runtime/font.h"

namespace runtime::detail {

// A read-only image over a Bgrx32 bitmap's memory (null for none). It is
// valid until the bitmap is next written or freed: use it at once.
QImage WrapSurfaceForReading(gdi::HBITMAP bitmap);
// A writable image over pixel memory got from GetBitmapPixels.
QImage WrapSurfaceForWriting(const gdi::PixelBuffer& pixels);
// Every pixel of a Bgrx32 buffer set to the colour (0x00BBGGRR, no system colour).
void FillPixels(const gdi::PixelBuffer& pixels, Color plainColor);
// The Bgrx32 word of a colour (0x00BBGGRR, no system colour).
uint32_t SurfaceWord(Color plainColor);
// count pixels of a Bgrx32 row set to the word.
void FillRun(uint8_t* row, int32_t count, uint32_t word);
// The font for text printed on a surface: sized for the screen's DPI, drawn
// without smoothing so that every pixel of a glyph is exactly the fore colour.
QFont ToPrintingFont(const Font& font);

}  // namespace runtime::detail
