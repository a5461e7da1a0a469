#pragma once
// Pictures of known pixels for the save tests, made through the graphics
// layer and wrapped as the capture wraps a grab.

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>

#include "gdi/gdi.h"
#include "ole/picture.h"

namespace tarnvel::testing {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

using PixelColour = std::function<Rgb(int32_t x, int32_t y)>;

// A grey ramp of the indices, with a few strong colours at the start.
inline std::array<gdi::PALETTEENTRY, 256> TestColourTable() {
    std::array<gdi::PALETTEENTRY, 256> table{};
    for (int i = 0; i < 256; ++i) table[i] = {uint8_t(255 - i), uint8_t(i), uint8_t((i * 7) & 0xFF), 0};
    table[0] = {255, 0, 0, 0};
    table[1] = {0, 255, 0, 0};
    table[2] = {0, 0, 255, 0};
    return table;
}

inline Rgb ColourOfIndex(uint8_t index) {
    const auto entry = TestColourTable()[index];
    return {entry.peRed, entry.peGreen, entry.peBlue};
}

// Paints a bitmap of the format with colour(x, y) (for Indexed8, with the index
// given by the red part through the test colour table) and wraps it as an
// owning picture.
inline ole::PictureRef MakePicture(gdi::PixelFormat format, int32_t width, int32_t height, const PixelColour& colour) {
    const gdi::HBITMAP bitmap = gdi::CreateBitmapOfFormat(format, width, height);
    if (!bitmap) throw std::runtime_error("no bitmap");
    if (format == gdi::PixelFormat::Indexed8) {
        const auto table = TestColourTable();
        gdi::SetBitmapColourTable(bitmap, table.data(), 256);
    }
    gdi::PixelBuffer pixels;
    if (!gdi::GetBitmapPixels(bitmap, pixels)) throw std::runtime_error("no pixels");
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = pixels.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const Rgb c = colour(x, y);
            switch (format) {
                case gdi::PixelFormat::Bgrx32: row[4 * x] = c.b, row[4 * x + 1] = c.g, row[4 * x + 2] = c.r; break;
                case gdi::PixelFormat::Bgr24: row[3 * x] = c.b, row[3 * x + 1] = c.g, row[3 * x + 2] = c.r; break;
                case gdi::PixelFormat::Indexed8: row[x] = c.r; break;
            }
        }
    }
    ole::PICTDESC description;
    description.cbSizeofstruct = sizeof description;
    description.picType = ole::PICTYPE_BITMAP;
    description.hbitmap = bitmap.value;
    void* picture = nullptr;
    if (ole::OleCreatePictureIndirect(&description, ole::IID_IPictureDisp, true, &picture) != ole::S_OK)
        throw std::runtime_error("no picture");
    return ole::PictureRef::Adopt(static_cast<ole::IPictureDisp*>(picture));
}

// What colour(x, y) means once painted: the index's colour for Indexed8.
inline Rgb PaintedColour(gdi::PixelFormat format, const PixelColour& colour, int32_t x, int32_t y) {
    const Rgb c = colour(x, y);
    return format == gdi::PixelFormat::Indexed8 ? ColourOfIndex(c.r) : c;
}

// Quarters of strong colours, so an upside-down or mirrored file shows at once:
// red top left, green top right, blue bottom left, white bottom right.
inline Rgb Quarters(int32_t width, int32_t height, int32_t x, int32_t y) {
    const bool top = y < height / 2, left = x < width / 2;
    if (top && left) return {255, 0, 0};
    if (top) return {0, 255, 0};
    if (left) return {0, 0, 255};
    return {255, 255, 255};
}

// Every pixel different from its neighbours.
inline Rgb Noise(int32_t x, int32_t y) {
    const uint32_t h = (uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u + 0x9E37u);
    return {uint8_t(h), uint8_t(h >> 8), uint8_t(h >> 16)};
}

// Objects alive at construction must be all that is alive at the check.
class LeakCheck {
public:
    LeakCheck() : objects_(gdi::CountLiveObjects().Total()), pictures_(ole::CountLivePictures()) {}
    bool Clean() const { return gdi::CountLiveObjects().Total() == objects_ && ole::CountLivePictures() == pictures_; }

private:
    int32_t objects_;
    int32_t pictures_;
};

}  // namespace tarnvel::testing
