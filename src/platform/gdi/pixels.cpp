// Single pixels and filled rectangles, as COLORREF 0x00BBGGRR.
#include <algorithm>
#include <array>
#include <cstring>

#include "gdi/blit_surfaces.h"
#include "gdi/pixel_formats.h"

namespace gdi {

// A display pixel is fetched through a 1x1 buffer in the display's own format, a bitmap pixel
// straight from its row. Both then go through the format's getPixel; a point outside gives
// CLR_INVALID.
COLORREF GetPixel(HDC handle, int32_t x, int32_t y) {
    const detail::DeviceContextObject* dc = detail::FindDeviceContext(handle.value);
    if (!dc) return CLR_INVALID;
    if (dc->IsDisplay()) {
        DisplaySurface& surface = *dc->surface;
        if (x < 0 || y < 0 || x >= surface.Width() || y >= surface.Height()) return CLR_INVALID;
        // Four bytes hold a pixel of the widest format.
        uint8_t pixel[4] = {};
        PixelBuffer one;
        one.firstRow = pixel;
        one.stride = 4;
        one.width = 1;
        one.height = 1;
        one.format = surface.Format();
        // Declared out here because one.colours points into it until getPixel has run.
        std::array<PALETTEENTRY, 256> system;
        if (one.format == PixelFormat::Indexed8) {
            detail::ReadSystemPalette(surface, system);
            one.colours = system.data();
        }
        if (!surface.Read(x, y, 1, 1, one, 0, 0)) return CLR_INVALID;
        return detail::OpsOf(one.format).getPixel(pixel, 0, one.colours);
    }
    const detail::BitmapObject* bitmap = detail::FindBitmap(dc->bitmap);
    if (!bitmap || !bitmap->storage) return CLR_INVALID;
    if (x < 0 || y < 0 || x >= bitmap->width || y >= bitmap->height) return CLR_INVALID;
    const PixelBuffer view = bitmap->View();
    return detail::OpsOf(view.format).getPixel(view.Row(y), x, view.colours);
}

// Returns the colour really stored, which for Indexed8 is the nearest table entry. Display dcs are
// refused.
COLORREF SetPixel(HDC handle, int32_t x, int32_t y, COLORREF colour) {
    const detail::DeviceContextObject* dc = detail::FindDeviceContext(handle.value);
    if (!dc || dc->IsDisplay()) return CLR_INVALID;
    detail::BitmapObject* bitmap = detail::FindBitmap(dc->bitmap);
    if (!bitmap || x < 0 || y < 0 || x >= bitmap->width || y >= bitmap->height) return CLR_INVALID;
    // Comes after the bounds check, so a point outside costs no copy, and before View(), because
    // it may give the bitmap other memory and leave an earlier pointer stale.
    if (!bitmap->MakeWritable()) return CLR_INVALID;
    const PixelBuffer view = bitmap->View();
    return detail::OpsOf(view.format).setPixel(view.Row(y), x, colour & 0xFFFFFFu, view.colours);
}

bool FillRect(HDC handle, int32_t x, int32_t y, int32_t width, int32_t height, COLORREF colour) {
    detail::DeviceContextObject* dc = nullptr;
    detail::BitmapObject* bitmap = detail::WritableDestination(handle, dc);
    if (!bitmap || width < 0 || height < 0) return false;
    // Clipped in 64 bits, since x + width may exceed int32_t. With x -10, width 30 and a bitmap 15
    // wide, columns 0 to 14 are filled.
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t(x) + width, bitmap->width);
    const int64_t bottom = std::min<int64_t>(int64_t(y) + height, bitmap->height);
    // Nothing left after clipping counts as success, unlike a negative size.
    if (right <= left || bottom <= top) return true;
    const PixelBuffer view = bitmap->View();
    const detail::PixelFormatOps& ops = detail::OpsOf(view.format);
    // One pixel is set through the format's own rule, then copied along the rectangle.
    uint8_t sample[4] = {};
    // For Indexed8 this makes the nearest-colour search run once and not for each pixel.
    ops.setPixel(sample, 0, colour & 0xFFFFFFu, view.colours);
    const int bytesPerPixel = ops.bytesPerPixel;
    for (int64_t row = top; row < bottom; ++row) {
        uint8_t* p = view.Row(int32_t(row)) + left * bytesPerPixel;
        if (bytesPerPixel == 4) {
            uint32_t word;
            std::memcpy(&word, sample, 4);
            std::fill_n(reinterpret_cast<uint32_t*>(p), right - left, word);
        } else if (bytesPerPixel == 1) {
            std::fill_n(p, right - left, sample[0]);
        } else {
            // Only Bgr24 gets here, hence the fixed 3. Its pixels do not fill a whole word, so
            // they are copied one by one.
            for (int64_t i = 0; i < right - left; ++i) std::memcpy(p + i * 3, sample, 3);
        }
    }
    return true;
}

}  // namespace gdi
