#pragma once
// The region copy: a rectangle of a window's surface (the screen, for
// the desktop window) into a new bitmap in the display's format, with the
// system palette on 256-colour displays, handed back as a picture object.

#include <cstdint>

#include "display/display.h"
#include "gdi/gdi.h"
#include "ole/picture.h"

namespace tarnvel {

// Why a region copy gave no picture.
enum class RegionCopyFailure {
    None,
    EmptyArea,  // no pixel asked for
    NoSurface,  // no display, or no such window
    NoMemory,   // no memory for the bitmap of the copy
    NotRead,    // the display gave no pixels (a desktop that refused says why: display::TakeScreenRefusal)
};

// clientArea non-zero: the window's client area (GetDC); zero: the whole
// window, frame included (GetWindowDC). The picture owns the bitmap and
// palette. Empty when the copy could not be made, the reason in failure.
ole::PictureRef GrabWindowRegion(display::HWND window, int16_t clientArea, int32_t left, int32_t top, int32_t width,
                                 int32_t height, RegionCopyFailure* failure = nullptr);

// Wraps the bitmap (and its palette, or 0) as a picture that owns both;
// empty when that fails, both freed then.
ole::PictureRef WrapBitmapAsPicture(gdi::HBITMAP bitmap, gdi::HPALETTE palette);

}  // namespace tarnvel
