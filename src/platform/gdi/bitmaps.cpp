// Bitmaps: creation in a dc's format, copy-on-write duplicates, deletion,
// direct access to their memory, and their description (GetObjectA).
#include <cstring>
#include <new>

#include "gdi/objects.h"

namespace gdi {
namespace {

using detail::BitmapObject;

// The format a new bitmap compatible with the dc takes.
bool CompatibleFormat(const detail::DeviceContextObject& dc, PixelFormat& format) {
    // A display dc takes its format from its surface, so the dc's bitmap handle is looked up only
    // for the others.
    if (dc.IsDisplay()) {
        format = dc.surface->Format();
        return true;
    }
    // A handle that finds no bitmap also ends in Bgrx32, so both ways through this function
    // succeed.
    const BitmapObject* selected = detail::FindBitmap(dc.bitmap);
    // With only the stock bitmap selected: the screen's true colour, not monochrome.
    format = (selected && !selected->stock) ? selected->format : PixelFormat::Bgrx32;
    return true;
}

}  // namespace

HBITMAP CreateBitmapOfFormat(PixelFormat format, int32_t width, int32_t height) {
    // The two flags are the ones CreateDIBSection sets, section and bottom-up, and both are off
    // here.
    return HBITMAP(detail::AddBitmap(detail::NewBitmap(format, width, height, false, false)));
}

HBITMAP CreateBitmapForOverwrite(PixelFormat format, int32_t width, int32_t height) {
    return HBITMAP(detail::AddBitmap(detail::NewBitmap(format, width, height, false, false, nullptr, false)));
}

HBITMAP CreateCompatibleBitmap(HDC handle, int32_t width, int32_t height) {
    const detail::DeviceContextObject* dc = detail::FindDeviceContext(handle.value);
    PixelFormat format = PixelFormat::Bgrx32;
    // An unknown dc gives a null handle, not a bitmap in the default format set above.
    if (!dc || !CompatibleFormat(*dc, format)) return HBITMAP();
    // A display's bitmap takes memory the display can read the screen into.
    auto bitmap = detail::NewBitmap(format, width, height, false, false, dc->IsDisplay() ? dc->surface.get() : nullptr);
    if (!bitmap) return HBITMAP();
    // The table is a snapshot: later changes to the system palette or to the selected bitmap's
    // colours do not reach the new bitmap.
    if (format == PixelFormat::Indexed8) {
        // Its indices mean what the device's palette says they mean.
        if (dc->IsDisplay()) {
            dc->surface->SystemPalette(0, 256, bitmap->colours.data());
        } else if (const BitmapObject* selected = detail::FindBitmap(dc->bitmap)) {
            // The Indexed8 format came from this same selected bitmap, so its table is the one
            // that matches.
            bitmap->colours = selected->colours;
        }
    }
    // The move empties the local pointer, so the colours have to be filled in before this step.
    return HBITMAP(detail::AddBitmap(std::move(bitmap)));
}

HBITMAP DuplicateBitmap(HBITMAP source) {
    const BitmapObject* original = detail::FindBitmap(source.value);
    if (!original || !original->storage) return HBITMAP();
    // Copying the record shares the storage, so no pixels are copied until MakeWritable has to
    // separate the two. A failed allocation gives a null handle.
    auto copy = std::unique_ptr<BitmapObject>(new (std::nothrow) BitmapObject(*original));
    if (!copy) return HBITMAP();
    // The duplicate starts free of any dc and is not stock; with either mark carried over,
    // DeleteObject would refuse it.
    copy->selectedInto = 0;
    copy->stock = false;
    if (original->dibSection || original->stock) {
        // A section's memory is written behind our back through its bits
        // pointer, and the stock bitmap must never change: copy them now.
        copy->storage = original->storage->Copy();
        if (!copy->storage) return HBITMAP();
        // The duplicate now has memory of its own and no bits pointer to it was handed out, so a
        // duplicate of this one can share storage again.
        copy->dibSection = false;
    }
    return HBITMAP(detail::AddBitmap(std::move(copy)));
}

bool DeleteObject(HGDIOBJ object) {
    if (BitmapObject* bitmap = detail::FindBitmap(object.value)) {
        // A bitmap still selected into a dc stays alive and the call fails; it has to be
        // deselected first.
        if (bitmap->stock || bitmap->selectedInto != 0) return false;
        detail::RemoveObject(object.value);
        return true;
    }
    if (detail::PaletteObject* palette = detail::FindPalette(object.value)) {
        // Palettes count their selections where a bitmap records one dc, so the count must be back
        // at zero before deletion.
        if (palette->stock || palette->selections > 0) return false;
        detail::RemoveObject(object.value);
        return true;
    }
    return false;  // device contexts go through DeleteDC
}

bool GetBitmapPixels(HBITMAP handle, PixelBuffer& out) {
    BitmapObject* bitmap = detail::FindBitmap(handle.value);
    // MakeWritable has to come before View, because ending the sharing can move the bitmap to
    // other memory and a view taken earlier would show the old pixels.
    if (!bitmap || !bitmap->MakeWritable()) return false;
    out = bitmap->View();
    return true;
}

bool GetBitmapAreaForWriting(HBITMAP handle, PixelRect area, PixelBuffer& out) {
    BitmapObject* bitmap = detail::FindBitmap(handle.value);
    // The view is made as in GetBitmapPixels, but the caller may write only inside the area it
    // named.
    if (!bitmap || !bitmap->MakeAreaWritable(area)) return false;
    out = bitmap->View();
    return true;
}

bool DiscardBitmapContents(HBITMAP handle) {
    BitmapObject* bitmap = detail::FindBitmap(handle.value);
    return bitmap && bitmap->MakeWritableDiscarding();
}

bool GetBitmapPixelsForReading(HBITMAP handle, PixelBuffer& out) {
    const BitmapObject* bitmap = detail::FindBitmap(handle.value);
    // There is no MakeWritable here, so duplicates go on sharing. A write through this view would
    // show up in them too.
    if (!bitmap || !bitmap->storage) return false;
    out = bitmap->View();
    return true;
}

bool SetBitmapColourTable(HBITMAP handle, const PALETTEENTRY* colours, uint32_t count) {
    BitmapObject* bitmap = detail::FindBitmap(handle.value);
    // A count below 256 replaces only the start of the table: 16 changes entries 0 to 15 and
    // leaves 16 to 255. The pixels keep their indices and take on the new colours.
    if (!bitmap || bitmap->stock || bitmap->format != PixelFormat::Indexed8 || !colours || count > 256) return false;
    std::copy(colours, colours + count, bitmap->colours.begin());
    return true;
}

int32_t GetObjectA(HGDIOBJ object, int32_t bufferSize, void* buffer) {
    if (const BitmapObject* bitmap = detail::FindBitmap(object.value)) {
        // The result is the number of bytes written, and 0 means failure. A null buffer also gives
        // 0, not the size needed.
        if (!buffer || bufferSize < int32_t(sizeof(BITMAP))) return 0;
        BITMAP description;
        description.bmType = 0;
        description.bmWidth = bitmap->width;
        description.bmHeight = bitmap->height;
        description.bmPlanes = 1;
        if (bitmap->stock) {
            description.bmWidthBytes = 2;  // one monochrome pixel, even-aligned
            description.bmBitsPixel = 1;
        } else {
            description.bmWidthBytes = int32_t(bitmap->rowBytes);
            description.bmBitsPixel = uint16_t(BytesPerPixel(bitmap->format) * 8);
        }
        std::memcpy(buffer, &description, sizeof description);
        return int32_t(sizeof description);
    }
    if (const detail::PaletteObject* palette = detail::FindPalette(object.value)) {
        // A palette describes itself by its entry count.
        if (!buffer || bufferSize < int32_t(sizeof(uint16_t))) return 0;
        const uint16_t count = uint16_t(palette->entries.size());
        std::memcpy(buffer, &count, sizeof count);
        return int32_t(sizeof count);
    }
    return 0;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFOHEADER* header, uint32_t usage, void** bits, void* section,
                         uint32_t offset) {
    // Cleared before any check, so each failing return leaves the caller a null pointer and not a
    // stale one.
    if (bits) *bits = nullptr;
    if (!header || header->biSize < sizeof(BITMAPINFOHEADER) || header->biPlanes != 1 ||
        header->biBitCount != 24 || header->biCompression != BI_RGB || usage != DIB_RGB_COLORS) {
        return HBITMAP();
    }
    if (section != nullptr || offset != 0) return HBITMAP();  // no file mappings here
    // INT32_MIN is refused because its negation below would overflow.
    if (header->biWidth <= 0 || header->biHeight == 0 || header->biHeight == INT32_MIN) return HBITMAP();
    const bool bottomUp = header->biHeight > 0;
    // The sign carries the row order: 480 means 480 rows stored bottom-up, -480 the same number
    // stored top-down.
    const int32_t height = bottomUp ? header->biHeight : -header->biHeight;
    auto bitmap = detail::NewBitmap(PixelFormat::Bgr24, header->biWidth, height, true, bottomUp);
    if (!bitmap) return HBITMAP();
    // Taken before the move below, after which the local pointer is null. The memory belongs to
    // the bitmap, so the caller's bits pointer is good only while the bitmap exists.
    uint8_t* memory = bitmap->storage->Data();
    const uint32_t handle = detail::AddBitmap(std::move(bitmap));
    if (handle != 0 && bits) *bits = memory;
    return HBITMAP(handle);
}

}  // namespace gdi
