#pragma once
// Print without a control: one line of text written on a bitmap as
// PictureBox::Print writes it on a box's surface (the font at the display's
// DPI, glyphs only, no smoothing), for text that belongs to a picture before
// any box shows it. Needs the toolkit: an Application or a
// WindowlessApplication.

#include <cstdint>
#include <string>

#include "gdi/gdi.h"
#include "runtime/colors.h"
#include "runtime/font.h"

namespace runtime {

// The line's top-left at (x, y), in the bitmap's pixels; what falls outside
// the bitmap is cut off, and only the line's own area is written. False when
// the bitmap has no 32-bit pixels to write (another format, or no memory for
// a copy of its own).
bool PrintOnBitmap(gdi::HBITMAP bitmap, int32_t x, int32_t y, const std::string& text, const Font& font,
                   Color colour);

}  // namespace runtime
