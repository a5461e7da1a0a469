// Display and memory device contexts, selecting bitmaps, and device caps.
#include <new>

#include "gdi/objects.h"

namespace gdi {
namespace {

using detail::DeviceContextObject;

// Uses nothrow new so that running out of memory becomes a null pointer, which callers turn into a
// 0 handle.
std::unique_ptr<DeviceContextObject> NewContext() {
    return std::unique_ptr<DeviceContextObject>(new (std::nothrow) DeviceContextObject);
}

// A bitmap's own depth, as GetDeviceCaps reports it for memory dcs.
int32_t BitsOf(const detail::BitmapObject& bitmap) {
    if (bitmap.stock) return 1;
    return BytesPerPixel(bitmap.format) * 8;
}

}  // namespace

HDC CreateDisplayDC(std::shared_ptr<DisplaySurface> surface) {
    if (!surface) return HDC();
    auto dc = NewContext();
    if (!dc) return HDC();
    // The surface's properties are copied into the dc, so GetDeviceCaps need not ask it again.
    // They must be read before the pointer is moved away below.
    dc->bitsPerPixel = surface->BitsPerPixel();
    dc->paletteDevice = surface->IsPaletteDevice();
    dc->paletteSize = surface->PaletteSize();
    dc->palette = detail::StockPalette();
    dc->surface = std::move(surface);
    return HDC(detail::AddDeviceContext(std::move(dc)));
}

// Takes only depth and palette properties from the reference, not what is selected into it. In a
// fresh table the stock bitmap gets handle 0x10, the stock palette 0x11 and this dc 0x12.
HDC CreateCompatibleDC(HDC reference) {
    auto dc = NewContext();
    if (!dc) return HDC();
    if (reference) {
        const DeviceContextObject* source = detail::FindDeviceContext(reference.value);
        if (!source) return HDC();
        dc->bitsPerPixel = source->bitsPerPixel;
        dc->paletteDevice = source->paletteDevice;
        dc->paletteSize = source->paletteSize;
    }
    dc->bitmap = detail::StockBitmap();
    dc->palette = detail::StockPalette();
    if (dc->bitmap == 0 || dc->palette == 0) return HDC();
    return HDC(detail::AddDeviceContext(std::move(dc)));
}

// Releases the dc's selections before removing it. A bitmap records the one dc that holds it, so
// that field is cleared; a palette keeps a count of selections, so that is lowered by one.
bool DeleteDC(HDC handle) {
    DeviceContextObject* dc = detail::FindDeviceContext(handle.value);
    if (!dc) return false;
    // What is selected stays alive and becomes free to select elsewhere.
    if (detail::BitmapObject* bitmap = detail::FindBitmap(dc->bitmap); bitmap && !bitmap->stock) {
        bitmap->selectedInto = 0;
    }
    if (detail::PaletteObject* palette = detail::FindPalette(dc->palette); palette && palette->selections > 0) {
        --palette->selections;
    }
    // This destroys the object, so dc must not be used afterwards.
    detail::RemoveObject(handle.value);
    return true;
}

// Swaps the dc's bitmap and keeps selectedInto in step on both sides. If dc 0x12 holds stock
// bitmap 0x10 and 0x13 is selected, the call returns 0x10 and 0x13 records 0x12. Selecting 0x10
// again frees 0x13 for another dc.
HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
    DeviceContextObject* dc = detail::FindDeviceContext(handle.value);
    if (!dc || dc->IsDisplay()) return HGDIOBJ();
    detail::BitmapObject* bitmap = detail::FindBitmap(object.value);
    if (!bitmap) return HGDIOBJ();  // palettes go through SelectPalette
    // Must come before the held test, which would refuse a bitmap already selected into this same
    // dc.
    if (dc->bitmap == object.value) return object;
    if (!bitmap->stock && bitmap->selectedInto != 0) return HGDIOBJ();  // held by another dc
    const uint32_t displaced = dc->bitmap;
    if (detail::BitmapObject* previous = detail::FindBitmap(displaced); previous && !previous->stock) {
        previous->selectedInto = 0;
    }
    // The stock bitmap sits in many dcs at once, so it never records a holder.
    if (!bitmap->stock) bitmap->selectedInto = handle.value;
    dc->bitmap = object.value;
    return HGDIOBJ(displaced);
}

int32_t GetDeviceCaps(HDC handle, int index) {
    const DeviceContextObject* dc = detail::FindDeviceContext(handle.value);
    if (!dc) return 0;
    switch (index) {
        case BITSPIXEL: {
            // A dc holding just the stock bitmap reports the depth it was created with, not that
            // of the placeholder.
            if (const detail::BitmapObject* bitmap = detail::SelectedBitmapOf(*dc); bitmap && !bitmap->stock) {
                return BitsOf(*bitmap);
            }
            return dc->bitsPerPixel;
        }
        case RASTERCAPS: return dc->paletteDevice ? RC_PALETTE : 0;
        case SIZEPALETTE: return dc->paletteDevice ? dc->paletteSize : 0;
        default: return 0;
    }
}

HBITMAP GetSelectedBitmap(HDC handle) {
    const DeviceContextObject* dc = detail::FindDeviceContext(handle.value);
    if (!dc || dc->IsDisplay()) return HBITMAP();
    return HBITMAP(dc->bitmap);
}

// Unlike GetSelectedBitmap this also answers for display dcs, which carry a palette too.
HPALETTE GetSelectedPalette(HDC handle) {
    const DeviceContextObject* dc = detail::FindDeviceContext(handle.value);
    return dc ? HPALETTE(dc->palette) : HPALETTE();
}

bool IsDisplayDC(HDC handle) {
    const DeviceContextObject* dc = detail::FindDeviceContext(handle.value);
    return dc && dc->IsDisplay();
}

}  // namespace gdi
