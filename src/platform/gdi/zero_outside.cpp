// Zeroing the frame around a rectangle: what a read leaves of memory that
// must not show its last user's pixels.
#include <algorithm>
#include <cstring>

#include "gdi/gdi.h"

namespace gdi {
namespace {

PixelRect Clip(PixelRect rect, const PixelBuffer& dest) {
    const int64_t left = std::max<int64_t>(rect.x, 0);
    const int64_t top = std::max<int64_t>(rect.y, 0);
    const int64_t right = std::min<int64_t>(int64_t(rect.x) + std::max(rect.width, 0), dest.width);
    const int64_t bottom = std::min<int64_t>(int64_t(rect.y) + std::max(rect.height, 0), dest.height);
    if (right <= left || bottom <= top) return {};
    return {int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top)};
}

void ZeroSpan(const PixelBuffer& dest, int32_t y, int32_t x, int32_t width) {
    if (width <= 0) return;
    const int bytes = BytesPerPixel(dest.format);
    std::memset(dest.Row(y) + std::ptrdiff_t(x) * bytes, 0, std::size_t(width) * bytes);
}

}  // namespace

void ZeroOutside(const PixelBuffer& dest, PixelRect outer, PixelRect inner) {
    if (!dest.firstRow) return;
    outer = Clip(outer, dest);
    if (outer.width == 0) return;
    inner = Clip(inner, dest);
    // inner, within outer
    const int32_t left = std::clamp(inner.x, outer.x, outer.x + outer.width);
    const int32_t right = std::clamp(inner.x + inner.width, left, outer.x + outer.width);
    const int32_t top = std::clamp(inner.y, outer.y, outer.y + outer.height);
    const int32_t bottom = std::clamp(inner.y + inner.height, top, outer.y + outer.height);
    const int32_t outerRight = outer.x + outer.width;
    const int32_t outerBottom = outer.y + outer.height;
    // Rows beside an empty inner are zeroed whole, like those above and below it.
    const int32_t firstBeside = left == right ? bottom : top;
    for (int32_t y = outer.y; y < firstBeside; ++y) ZeroSpan(dest, y, outer.x, outer.width);
    // A read of whole rows (the usual case) leaves nothing beside them to zero.
    if (left > outer.x || right < outerRight) {
        for (int32_t y = firstBeside; y < bottom; ++y) {
            ZeroSpan(dest, y, outer.x, left - outer.x);
            ZeroSpan(dest, y, right, outerRight - right);
        }
    }
    for (int32_t y = bottom; y < outerBottom; ++y) ZeroSpan(dest, y, outer.x, outer.width);
}

}  // namespace gdi
