/*
 * Turns a source dc into a PixelBuffer that can be read, and a memory dc into a bitmap that can be
 * written. AcquireSource either points at a bitmap's own memory and holds a share of it, or reads
 * a display into the view's temporary. SeparateFrom then breaks any overlap with the destination,
 * while DestinationBitmap and WritableDestination pick the bitmap to write and SettleColourTable
 * fixes what its indices mean.
 */
#include "gdi/blit_surfaces.h"

#include <algorithm>

namespace gdi::detail {

Rectangle SourceBounds(const DeviceContextObject& dc) {
    if (dc.IsDisplay()) return {0, 0, dc.surface->Width(), dc.surface->Height()};
    const BitmapObject* bitmap = FindBitmap(dc.bitmap);
    if (!bitmap) return {};
    return {0, 0, bitmap->width, bitmap->height};
}

void ReadSystemPalette(const DisplaySurface& surface, std::array<PALETTEENTRY, 256>& out) {
    // Cleared first because the surface may supply fewer than 256 entries; the rest stay black.
    out.fill(PALETTEENTRY{});
    surface.SystemPalette(0, 256, out.data());
}

bool AcquireSource(const DeviceContextObject& dc, Rectangle wanted, SourceView& out) {
    const Rectangle bounds = SourceBounds(dc);
    // Clipping is done in 64 bits. A wanted span of x -5, width 20 over a 10 pixel wide source
    // becomes 0 to 10.
    const int64_t left = std::max(wanted.x, bounds.x);
    const int64_t top = std::max(wanted.y, bounds.y);
    const int64_t right = std::min(wanted.x + wanted.width, bounds.x + bounds.width);
    const int64_t bottom = std::min(wanted.y + wanted.height, bounds.y + bounds.height);
    out = SourceView{};
    // Nothing to read counts as success: the view keeps a null firstRow and zero size, so callers
    // must test for that before touching pixels.
    if (right <= left || bottom <= top) return true;
    if (!dc.IsDisplay()) {
        const BitmapObject* bitmap = FindBitmap(dc.bitmap);
        if (!bitmap || !bitmap->storage) return false;
        // The whole bitmap is exposed, not the clipped part, so the origin stays (0, 0).
        out.keepAlive = bitmap->storage;
        out.pixels = bitmap->View();
        return true;
    }
    const PixelFormat format = dc.surface->Format();
    const int64_t width = right - left;
    const int64_t height = bottom - top;
    const int64_t rowBytes = width * BytesPerPixel(format);
    // Dividing the limit avoids overflow in rowBytes * height, and the emptiness test above keeps
    // height from being zero.
    if (rowBytes > int64_t(kMaxBitmapBytes) / height) return false;
    out.temporary.assign(std::size_t(rowBytes * height), 0);
    out.pixels.firstRow = out.temporary.data();
    out.pixels.stride = rowBytes;
    out.pixels.width = int32_t(width);
    out.pixels.height = int32_t(height);
    out.pixels.format = format;
    if (format == PixelFormat::Indexed8) {
        ReadSystemPalette(*dc.surface, out.displayColours);
        // This points into the view itself, so copying or moving a SourceView would leave colours
        // aimed at the old object.
        out.pixels.colours = out.displayColours.data();
    }
    out.originX = int32_t(left);
    out.originY = int32_t(top);
    return dc.surface->Read(int32_t(left), int32_t(top), int32_t(width), int32_t(height), out.pixels, 0, 0);
}

bool SeparateFrom(SourceView& view, const BitmapObject& destination) {
    if (!view.keepAlive || view.keepAlive != destination.storage) return true;
    const PixelBuffer shared = view.pixels;
    const int64_t rowBytes = int64_t(shared.width) * BytesPerPixel(shared.format);
    view.temporary.assign(std::size_t(rowBytes * shared.height), 0);
    for (int32_t y = 0; y < shared.height; ++y) {
        std::copy(shared.Row(y), shared.Row(y) + rowBytes, view.temporary.data() + y * rowBytes);
    }
    view.pixels.firstRow = view.temporary.data();
    view.pixels.stride = rowBytes;
    if (shared.colours) {
        std::copy(shared.colours, shared.colours + 256, view.displayColours.begin());
        view.pixels.colours = view.displayColours.data();
    }
    // Dropping the share lowers the use count, which can spare MakeWritable a copy of the
    // destination.
    view.keepAlive.reset();
    return true;
}

BitmapObject* DestinationBitmap(HDC handle, DeviceContextObject*& context) {
    context = FindDeviceContext(handle.value);
    if (!context || context->IsDisplay()) return nullptr;
    BitmapObject* bitmap = FindBitmap(context->bitmap);
    if (!bitmap || bitmap->stock || !bitmap->storage) return nullptr;
    return bitmap;
}

BitmapObject* WritableDestination(HDC handle, DeviceContextObject*& context) {
    BitmapObject* bitmap = DestinationBitmap(handle, context);
    if (!bitmap || !bitmap->MakeWritable()) return nullptr;
    return bitmap;
}

int32_t SettleColourTable(BitmapObject& destination, const DeviceContextObject& dc, const PixelBuffer& source) {
    if (destination.format != PixelFormat::Indexed8) return 0;
    if (const PaletteObject* palette = FindPalette(dc.palette); palette && !palette->stock) {
        std::copy(palette->entries.begin(), palette->entries.end(), destination.colours.begin());
        return int32_t(palette->entries.size());
    }
    // The last test keeps the table from being copied onto itself.
    if (source.format == PixelFormat::Indexed8 && source.colours && source.colours != destination.colours.data()) {
        std::copy(source.colours, source.colours + 256, destination.colours.begin());
    }
    return 256;
}

}  // namespace gdi::detail
