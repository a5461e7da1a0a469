// BitBlt: a plain copy of a rectangle between any two surfaces, converting
// formats on the way. Parts of the destination whose source lies outside
// the source surface keep what they held.
#include <algorithm>

#include "gdi/blit_surfaces.h"
#include "gdi/pixel_formats.h"

namespace gdi {
namespace {

using detail::Rectangle;

// Shrinks the destination rectangle (and the source point with it) to where
// both lie inside their bounds.
Rectangle ClipBlock(Rectangle dest, int64_t& sourceX, int64_t& sourceY, const Rectangle& destBounds,
                    const Rectangle& sourceBounds) {
    auto clipAxis = [](int64_t& destStart, int64_t& length, int64_t& sourceStart, int64_t destLimit,
                       int64_t sourceLow, int64_t sourceHigh) {
        if (destStart < 0) {
            sourceStart -= destStart;
            length += destStart;
            destStart = 0;
        }
        if (sourceStart < sourceLow) {
            destStart += sourceLow - sourceStart;
            length -= sourceLow - sourceStart;
            sourceStart = sourceLow;
        }
        length = std::min({length, destLimit - destStart, sourceHigh - sourceStart});
    };
    clipAxis(dest.x, dest.width, sourceX, destBounds.width, sourceBounds.x, sourceBounds.x + sourceBounds.width);
    clipAxis(dest.y, dest.height, sourceY, destBounds.height, sourceBounds.y, sourceBounds.y + sourceBounds.height);
    return dest;
}

bool CopyBlock(HDC destHandle, Rectangle dest, HDC sourceHandle, int64_t sourceX, int64_t sourceY) {
    const detail::DeviceContextObject* source = detail::FindDeviceContext(sourceHandle.value);
    if (!source || dest.width < 0 || dest.height < 0) return false;
    detail::DeviceContextObject* destContext = nullptr;
    detail::BitmapObject* bitmap = detail::WritableDestination(destHandle, destContext);
    if (!bitmap) return false;
    const Rectangle block =
        ClipBlock(dest, sourceX, sourceY, {0, 0, bitmap->width, bitmap->height}, detail::SourceBounds(*source));
    if (block.Empty()) return true;

    if (source->IsDisplay() && source->surface->Format() == bitmap->format) {
        // The display writes straight into the bitmap.
        if (bitmap->format == PixelFormat::Indexed8) {
            std::array<PALETTEENTRY, 256> system;
            detail::ReadSystemPalette(*source->surface, system);
            PixelBuffer colours;
            colours.format = PixelFormat::Indexed8;
            colours.colours = system.data();
            detail::SettleColourTable(*bitmap, *destContext, colours);
        }
        detail::PixelStorage& storage = *bitmap->storage;
        const bool rowsPacked = bitmap->rowBytes == int64_t(bitmap->width) * BytesPerPixel(bitmap->format);
        if (!storage.ZeroPending() || !rowsPacked) {
            return source->surface->Read(int32_t(sourceX), int32_t(sourceY), int32_t(block.width),
                                         int32_t(block.height), bitmap->View(), int32_t(block.x), int32_t(block.y));
        }
        // Memory the display lent still holds its last bitmap's pixels: the
        // read and the zeroing around it cover every byte, in one pass.
        storage.DataForOverwrite();
        const PixelBuffer view = bitmap->View();
        const PixelRect whole{0, 0, bitmap->width, bitmap->height};
        const PixelRect read{int32_t(block.x), int32_t(block.y), int32_t(block.width), int32_t(block.height)};
        ZeroOutside(view, whole, read);
        if (source->surface->ReadOrBlack(int32_t(sourceX), int32_t(sourceY), read.width, read.height, view, read.x,
                                         read.y)) {
            return true;
        }
        ZeroOutside(view, whole, {});
        return false;
    }

    detail::SourceView view;
    if (!detail::AcquireSource(*source, {sourceX, sourceY, block.width, block.height}, view)) return false;
    if (view.pixels.width == 0) return true;
    detail::SeparateFrom(view, *bitmap);
    const int32_t matchable = detail::SettleColourTable(*bitmap, *destContext, view.pixels);
    detail::ColourMatcher matcher(bitmap->colours.data(), matchable);
    detail::ConvertBlock(view.pixels, int32_t(sourceX - view.originX), int32_t(sourceY - view.originY),
                         bitmap->View(), int32_t(block.x), int32_t(block.y), int32_t(block.width),
                         int32_t(block.height), &matcher);
    return true;
}

}  // namespace

bool BitBlt(HDC dest, int32_t x, int32_t y, int32_t width, int32_t height, HDC source, int32_t sourceX,
            int32_t sourceY, uint32_t rop) {
    if (rop != SRCCOPY) return false;
    try {
        return CopyBlock(dest, {x, y, width, height}, source, sourceX, sourceY);
    } catch (...) {
        return false;  // a temporary that could not be allocated
    }
}

}  // namespace gdi
