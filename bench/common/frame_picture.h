#pragma once
// A picture as a grab leaves it: a 32-bit bitmap owned by an IPictureDisp.

#include <QImage>

#include <cstdint>
#include <functional>

#include "gdi/gdi.h"
#include "ole/picture.h"
#include "screen_size.h"

namespace tarnvel::bench {

// fillRow writes the B,G,R,X pixels of row y; an empty picture when the
// bitmap or the picture cannot be made.
ole::PictureRef PictureOfRows(int32_t width, int32_t height, const std::function<void(int32_t y, uint32_t* row)>& fillRow);

// The same pixels as an RGB32 image.
ole::PictureRef PictureOf(const QImage& image);

// A screen-sized grab: its pixels as an image, and as the picture a grab leaves.
struct ScreenGrab {
    FrameSize size;
    QImage image;
    ole::PictureRef picture;
};

}  // namespace tarnvel::bench
