// StretchBlt: a rectangle of the source scaled into a rectangle of the
// destination. A negative extent on either side reads that axis backwards.
// Nearest keeps pixels exact; Smooth averages (see smooth_resample.h).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "gdi/blit_surfaces.h"
#include "gdi/pixel_formats.h"
#include "gdi/smooth_resample.h"
#include "gdi/worker_pool.h"

namespace gdi {
namespace {

using detail::BitmapObject;
using detail::SourceView;

// One axis of the job, once extents are made positive.
struct Axis {
    int64_t dest = 0;        // first destination pixel
    int64_t destExtent = 0;
    int64_t source = 0;      // first source pixel
    int64_t sourceExtent = 0;
    bool flip = false;

    static Axis Of(int64_t dest, int64_t destExtent, int64_t source, int64_t sourceExtent) {
        Axis axis;
        if (destExtent < 0) {
            dest += destExtent;
            destExtent = -destExtent;
            axis.flip = !axis.flip;
        }
        if (sourceExtent < 0) {
            source += sourceExtent;
            sourceExtent = -sourceExtent;
            axis.flip = !axis.flip;
        }
        axis.dest = dest;
        axis.destExtent = destExtent;
        axis.source = source;
        axis.sourceExtent = sourceExtent;
        return axis;
    }

    // The source pixel (relative to `source`) that destination index i (relative to `dest`) shows.
    int64_t Nearest(int64_t i) const {
        const int64_t m = flip ? destExtent - 1 - i : i;
        return ((2 * m + 1) * sourceExtent) / (2 * destExtent);
    }
};

// The destination indices [begin, end) that land inside the destination
// bitmap and whose source lies inside the view ([viewBegin, viewEnd) in
// source coordinates). The nearest map is monotonic, so they form one run.
struct Span {
    int32_t begin = 0, end = 0;
    bool Empty() const { return end <= begin; }
};

Span VisibleSpan(const Axis& axis, int64_t destLimit, int64_t viewBegin, int64_t viewEnd) {
    int64_t begin = std::max<int64_t>(0, -axis.dest);
    int64_t end = std::min<int64_t>(axis.destExtent, destLimit - axis.dest);
    auto inside = [&](int64_t i) {
        const int64_t s = axis.source + axis.Nearest(i);
        return s >= viewBegin && s < viewEnd;
    };
    // Trim from both ends; the run of valid indices is contiguous.
    auto firstInside = [&](int64_t low, int64_t high, bool fromLow) {
        // Binary search for the boundary of the valid run.
        while (low < high) {
            const int64_t middle = low + (high - low) / 2;
            if (inside(middle) == fromLow) high = middle; else low = middle + 1;
        }
        return low;
    };
    if (begin >= end) return {};
    // Find any index inside by bisecting on the source position.
    int64_t probe = -1;
    {
        int64_t low = begin, high = end - 1;
        while (low <= high) {
            const int64_t middle = low + (high - low) / 2;
            const int64_t s = axis.source + axis.Nearest(middle);
            if (s >= viewBegin && s < viewEnd) {
                probe = middle;
                break;
            }
            const bool sourceBelow = s < viewBegin;
            // Source positions grow with i unless mirrored.
            if (sourceBelow != axis.flip) low = middle + 1; else high = middle - 1;
        }
    }
    if (probe < 0) return {};
    const int64_t first = firstInside(begin, probe, true);
    const int64_t last = firstInside(probe, end, false);
    return {int32_t(first), int32_t(last)};
}

// Exact pixels: each destination pixel takes its nearest source pixel.
void StretchNearest(const SourceView& view, const Axis& across, const Axis& down, Span columns, Span rows,
                    BitmapObject& bitmap, detail::ColourMatcher* matcher) {
    const PixelBuffer dest = bitmap.View();
    const PixelBuffer& source = view.pixels;
    std::vector<int32_t> columnMap(std::size_t(columns.end - columns.begin));
    for (int32_t i = columns.begin; i < columns.end; ++i) {
        columnMap[std::size_t(i - columns.begin)] = int32_t(across.source + across.Nearest(i) - view.originX);
    }
    const int32_t destX = int32_t(across.dest + columns.begin);
    const int32_t count = columns.end - columns.begin;
    const bool sameFormat = source.format == dest.format;
    std::vector<uint32_t> line, run;
    if (!sameFormat) {
        line.resize(std::size_t(source.width));
        run.resize(std::size_t(count));
    }
    auto copyRow = [&](int32_t j) {
        const uint8_t* from = source.Row(int32_t(down.source + down.Nearest(j) - view.originY));
        uint8_t* to = dest.Row(int32_t(down.dest + j));
        switch (BytesPerPixel(dest.format)) {
            case 4: {
                uint32_t* out = reinterpret_cast<uint32_t*>(to) + destX;
                const uint32_t* in = reinterpret_cast<const uint32_t*>(from);
                for (int32_t i = 0; i < count; ++i) out[i] = in[columnMap[std::size_t(i)]];
                break;
            }
            case 3: {
                uint8_t* out = to + std::ptrdiff_t(destX) * 3;
                for (int32_t i = 0; i < count; ++i) std::memcpy(out + i * 3, from + columnMap[std::size_t(i)] * 3, 3);
                break;
            }
            default: {
                uint8_t* out = to + destX;
                for (int32_t i = 0; i < count; ++i) out[i] = from[columnMap[std::size_t(i)]];
                break;
            }
        }
    };
    if (sameFormat) {
        // Rows are independent: large jobs share them out in bands.
        const int64_t pixels = int64_t(count) * (rows.end - rows.begin);
        const int32_t bands = int32_t(std::clamp<int64_t>(pixels / (1 << 16), 1, 64));
        const int32_t rowCount = rows.end - rows.begin;
        RunInParallel(bands, [&](int32_t band) {
            const int32_t first = rows.begin + int32_t(int64_t(rowCount) * band / bands);
            const int32_t last = rows.begin + int32_t(int64_t(rowCount) * (band + 1) / bands);
            for (int32_t j = first; j < last; ++j) copyRow(j);
        });
        return;
    }
    int32_t lineRow = -1;
    for (int32_t j = rows.begin; j < rows.end; ++j) {
        const int32_t sourceRow = int32_t(down.source + down.Nearest(j) - view.originY);
        if (sourceRow != lineRow) {
            detail::OpsOf(source.format).readRun(source.Row(sourceRow), 0, source.width, source.colours, line.data());
            lineRow = sourceRow;
        }
        for (int32_t i = 0; i < count; ++i) run[std::size_t(i)] = line[std::size_t(columnMap[std::size_t(i)])];
        detail::OpsOf(dest.format).writeRun(dest.Row(int32_t(down.dest + j)), destX, count, run.data(), matcher);
    }
}

// A Bgrx32 buffer of its own, rows packed.
struct Bgrx32Block {
    std::vector<uint8_t> memory;
    PixelBuffer pixels;
    Bgrx32Block(int32_t width, int32_t height) : memory(std::size_t(width) * 4 * std::size_t(height)) {
        pixels.firstRow = memory.data();
        pixels.stride = std::ptrdiff_t(width) * 4;
        pixels.width = width;
        pixels.height = height;
        pixels.format = PixelFormat::Bgrx32;
    }
};

bool StretchSmooth(const SourceView& view, const Axis& across, const Axis& down, Span columns, Span rows,
                   BitmapObject& bitmap, detail::ColourMatcher* matcher) {
    // Only the part of the view that the source rectangle covers is read.
    const int32_t viewLeft = int32_t(std::max<int64_t>(across.source - view.originX, 0));
    const int32_t viewRight = int32_t(std::min<int64_t>(across.source + across.sourceExtent - view.originX, view.pixels.width));
    const int32_t viewTop = int32_t(std::max<int64_t>(down.source - view.originY, 0));
    const int32_t viewBottom = int32_t(std::min<int64_t>(down.source + down.sourceExtent - view.originY, view.pixels.height));
    PixelBuffer source = view.pixels;
    std::optional<Bgrx32Block> converted;
    int32_t baseX = 0, baseY = 0;  // view point of the buffer's first pixel
    if (source.format != PixelFormat::Bgrx32) {
        converted.emplace(viewRight - viewLeft, viewBottom - viewTop);
        detail::ConvertBlock(source, viewLeft, viewTop, converted->pixels, 0, 0, viewRight - viewLeft,
                             viewBottom - viewTop, nullptr);
        source = converted->pixels;
        baseX = viewLeft;
        baseY = viewTop;
    }
    // Taps are built in source-rectangle coordinates, then moved into the buffer.
    const int32_t offsetX = int32_t(across.source - view.originX);
    const int32_t offsetY = int32_t(down.source - view.originY);
    const detail::AxisTaps columnTaps =
        detail::BuildAxisTaps(columns.begin, columns.end, int32_t(across.destExtent), int32_t(across.sourceExtent),
                              across.flip, viewLeft - offsetX, viewRight - offsetX, offsetX - baseX);
    const detail::AxisTaps rowTaps =
        detail::BuildAxisTaps(rows.begin, rows.end, int32_t(down.destExtent), int32_t(down.sourceExtent), down.flip,
                              viewTop - offsetY, viewBottom - offsetY, offsetY - baseY);
    const PixelBuffer dest = bitmap.View();
    const int32_t destX = int32_t(across.dest + columns.begin);
    const int32_t destY = int32_t(down.dest + rows.begin);
    if (dest.format == PixelFormat::Bgrx32) return detail::ResampleBgrx32(source, columnTaps, rowTaps, dest, destX, destY);
    Bgrx32Block result(columns.end - columns.begin, rows.end - rows.begin);
    if (!detail::ResampleBgrx32(source, columnTaps, rowTaps, result.pixels, 0, 0)) return false;
    detail::ConvertBlock(result.pixels, 0, 0, dest, destX, destY, result.pixels.width, result.pixels.height, matcher);
    return true;
}

// Gives the bitmap back the memory it had when a blit that took fresh memory
// for it does not finish, so a failure loses nothing.
class FreshMemoryGuard {
public:
    explicit FreshMemoryGuard(BitmapObject& bitmap) : bitmap_(bitmap) {}
    ~FreshMemoryGuard() {
        if (previous_) bitmap_.storage = std::move(previous_);
    }
    FreshMemoryGuard(const FreshMemoryGuard&) = delete;
    FreshMemoryGuard& operator=(const FreshMemoryGuard&) = delete;
    // Memory of its own for a write over all of it: shared memory is not
    // copied, and not zeroed either, as the write either covers it or is undone.
    bool Take() { return bitmap_.MakeWritableDiscarding(&previous_, false); }
    void Commit() { previous_.reset(); }

private:
    BitmapObject& bitmap_;
    std::shared_ptr<detail::PixelStorage> previous_;
};

bool Stretch(HDC destHandle, Axis across, Axis down, HDC sourceHandle, StretchMode mode) {
    const detail::DeviceContextObject* source = detail::FindDeviceContext(sourceHandle.value);
    if (!source) return false;
    if (across.destExtent == 0 || down.destExtent == 0 || across.sourceExtent == 0 || down.sourceExtent == 0) {
        return true;  // nothing to draw
    }
    detail::DeviceContextObject* destContext = nullptr;
    BitmapObject* bitmap = detail::DestinationBitmap(destHandle, destContext);
    if (!bitmap) return false;

    // What is drawn: the destination pixels whose source lies on the source.
    const detail::Rectangle bounds = detail::SourceBounds(*source);
    const Span columns = VisibleSpan(across, bitmap->width, bounds.x, bounds.x + bounds.width);
    const Span rows = VisibleSpan(down, bitmap->height, bounds.y, bounds.y + bounds.height);
    const bool exact = across.destExtent == across.sourceExtent && down.destExtent == down.sourceExtent;
    const bool nearest = mode == StretchMode::Nearest || exact;
    // A pixel-for-pixel blit over the whole bitmap (a mirror of a picture
    // onto its own surface) overwrites every pixel: what shared memory held
    // need not be copied first.
    const bool coversAll = nearest && !columns.Empty() && !rows.Empty() && across.dest + columns.begin == 0 &&
                           across.dest + columns.end == bitmap->width && down.dest + rows.begin == 0 &&
                           down.dest + rows.end == bitmap->height;
    FreshMemoryGuard fresh(*bitmap);
    if (coversAll ? !fresh.Take() : !bitmap->MakeWritable()) return false;

    detail::SourceView view;
    if (!detail::AcquireSource(*source, {across.source, down.source, across.sourceExtent, down.sourceExtent}, view)) {
        return false;
    }
    if (view.pixels.width == 0 || columns.Empty() || rows.Empty()) return true;
    detail::SeparateFrom(view, *bitmap);
    const int32_t matchable = detail::SettleColourTable(*bitmap, *destContext, view.pixels);
    detail::ColourMatcher matcher(bitmap->colours.data(), matchable);
    if (nearest) {
        StretchNearest(view, across, down, columns, rows, *bitmap, &matcher);
        fresh.Commit();
        return true;
    }
    return StretchSmooth(view, across, down, columns, rows, *bitmap, &matcher);
}

bool WithinLimits(int64_t extent) { return extent >= -kMaxStretchExtent && extent <= kMaxStretchExtent; }

}  // namespace

bool StretchBlt(HDC dest, int32_t x, int32_t y, int32_t width, int32_t height, HDC source, int32_t sourceX,
                int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, uint32_t rop, StretchMode mode) {
    if (rop != SRCCOPY) return false;
    if (!WithinLimits(width) || !WithinLimits(height) || !WithinLimits(sourceWidth) || !WithinLimits(sourceHeight)) {
        return false;
    }
    if (uint64_t(std::abs(int64_t(width)) * std::abs(int64_t(height)) * 4) > kMaxBitmapBytes) return false;
    try {
        return Stretch(dest, Axis::Of(x, width, sourceX, sourceWidth), Axis::Of(y, height, sourceY, sourceHeight), source,
                       mode);
    } catch (...) {
        return false;  // a temporary that could not be allocated
    }
}

}  // namespace gdi
