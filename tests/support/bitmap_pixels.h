#pragma once
// What a bitmap, a picture or a picture box's surface holds, read back as
// colours to compare with what a test expects.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "gdi/gdi.h"
#include "ole/picture.h"
#include "runtime/picture_box.h"

namespace testsupport {

// The colours of a bitmap as 0x00BBGGRR, row by row.
struct Pixels {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> colours;
    uint32_t At(int32_t x, int32_t y) const { return colours[static_cast<size_t>(y) * width + x]; }
    bool operator==(const Pixels&) const = default;
};

// The size, and the colours themselves when there are few enough to read.
inline std::ostream& operator<<(std::ostream& out, const Pixels& pixels) {
    out << pixels.width << " x " << pixels.height << " pixels";
    if (pixels.colours.size() <= 64) {
        out << " {" << std::hex;
        for (uint32_t colour : pixels.colours) out << ' ' << colour;
        out << std::dec << " }";
    }
    return out;
}

// Empty when there is no bitmap or it cannot be read.
inline Pixels ReadBitmap(gdi::HBITMAP bitmap) {
    Pixels result;
    gdi::PixelBuffer buffer;
    if (!bitmap || !gdi::GetBitmapPixelsForReading(bitmap, buffer)) return result;
    EXPECT_EQ(buffer.format, gdi::PixelFormat::Bgrx32);
    result.width = buffer.width;
    result.height = buffer.height;
    result.colours.reserve(static_cast<size_t>(buffer.width) * buffer.height);
    for (int32_t y = 0; y < buffer.height; ++y) {
        const uint8_t* row = buffer.Row(y);
        for (int32_t x = 0; x < buffer.width; ++x) {
            const uint8_t* pixel = row + x * 4;
            result.colours.push_back(gdi::RGB(pixel[2], pixel[1], pixel[0]));
        }
    }
    return result;
}

inline Pixels ReadPicture(const ole::PictureRef& picture) { return ReadBitmap(picture.Handle()); }
inline Pixels ReadSurface(const runtime::PictureBox& box) { return ReadBitmap(gdi::GetSelectedBitmap(box.hDC())); }

}  // namespace testsupport
