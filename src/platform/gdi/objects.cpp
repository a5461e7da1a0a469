/*
 * Owns the layer's dcs, bitmaps and palettes in one table keyed by handle, and decides when bitmap
 * memory may be written. Creation goes through NewBitmap and the Add functions, lookup through
 * Find, and destruction through RemoveObject. Bitmaps can share one PixelStorage, so a writer
 * first calls one of the MakeWritable methods, which separates the memory where needed, and then
 * takes View. A view taken before that call may point at the old memory.
 */
#include "gdi/objects.h"

#include <algorithm>
#include <new>
#include <unordered_map>
#include <variant>

#include "gdi/stock_palette.h"

namespace gdi::detail {
namespace {

using Object = std::variant<std::unique_ptr<DeviceContextObject>, std::unique_ptr<BitmapObject>,
                            std::unique_ptr<PaletteObject>>;

// Stock objects live in the same map as the others; their handles are remembered here, with 0
// meaning not created yet.
struct ObjectTable {
    std::unordered_map<uint32_t, Object> objects;
    uint32_t nextHandle = 0x10;
    uint32_t stockBitmap = 0;
    uint32_t stockPalette = 0;

    uint32_t Add(Object object) {
        // Handle values count up and skip 0 and any still in use when they wrap.
        for (;;) {
            const uint32_t handle = nextHandle++;
            if (handle == 0 || objects.count(handle)) continue;
            try {
                objects.emplace(handle, std::move(object));
            } catch (...) {
                // A failed insertion is reported as handle 0, since the gdi calls must not throw.
                return 0;
            }
            return handle;
        }
    }
};

ObjectTable& Table() {
    static ObjectTable table;
    return table;
}

// Returns null for 0, for an unknown handle and for a handle of another kind: a palette's handle
// given to FindBitmap finds a slot but get_if rejects it. The pointer is borrowed and stays valid
// until RemoveObject.
template <class T>
T* Find(uint32_t handle) {
    if (handle == 0) return nullptr;
    auto& objects = Table().objects;
    const auto found = objects.find(handle);
    if (found == objects.end()) return nullptr;
    auto* slot = std::get_if<std::unique_ptr<T>>(&found->second);
    return slot ? slot->get() : nullptr;
}

}  // namespace

// Describes the pixels with row 0 at the top whatever the memory order. The colour table pointer
// leads into this object, so the view must not outlive the bitmap.
PixelBuffer BitmapObject::View() const {
    PixelBuffer view;
    uint8_t* memory = storage ? storage->Data() : nullptr;
    view.width = width;
    view.height = height;
    view.format = format;
    view.colours = format == PixelFormat::Indexed8 ? colours.data() : nullptr;
    if (bottomUp) {
        // With height 3 and rowBytes 8, row 0 starts at byte 16 and the stride of -8 brings row 2
        // to byte 0.
        view.firstRow = memory + (height - 1) * rowBytes;
        view.stride = -rowBytes;
    } else {
        view.firstRow = memory;
        view.stride = rowBytes;
    }
    return view;
}

bool BitmapObject::MakeWritable() {
    if (stock || !storage) return false;
    // A DIB section is written in place, because its creator holds the address of this memory and
    // a replacement would leave that address behind.
    if (dibSection) return true;
    // A count of one means no other bitmap or source view holds this memory. Any other holder,
    // even a temporary one, leads to the full copy below.
    if (storage.use_count() == 1) {
        storage->SettleGivers();
        return true;
    }
    auto own = storage->Copy();
    if (!own) return false;
    storage = std::move(own);
    return true;
}

bool BitmapObject::MakeAreaWritable(PixelRect area) {
    if (stock || !storage) return false;
    if (dibSection) return true;
    // Clipped in 64 bits: an area reaching past either end must not wrap.
    const auto clip = [](int32_t start, int32_t length, int32_t limit, int32_t& first, int32_t& end) {
        first = int32_t(std::clamp<int64_t>(start, 0, limit));
        // The end is never below first, so a negative length gives an empty span. Start -5 with
        // length 8 and limit 100 gives 0 to 3.
        end = int32_t(std::clamp<int64_t>(int64_t(start) + std::max(length, 0), first, limit));
    };
    int32_t firstColumn = 0, endColumn = 0, firstRow = 0, endRow = 0;
    clip(area.x, area.width, width, firstColumn, endColumn);
    clip(area.y, area.height, height, firstRow, endRow);
    if (firstColumn == endColumn || firstRow == endRow) return true;  // nothing to write: no memory of its own needed
    if (storage.use_count() > 1) {
        auto taker = PixelStorage::TakeOver(*storage);
        // If the memory cannot be taken over piecemeal, the whole bitmap is copied instead.
        if (!taker) return MakeWritable();
        storage = std::move(taker);
    }
    const int32_t rows = endRow - firstRow;
    // PrepareArea gets rows in memory order. For a bottom-up bitmap of height 10, rows 2 to 4
    // (endRow 5) lie in memory rows 5 to 7, so the area starts at 5.
    const int32_t firstInMemory = bottomUp ? height - endRow : firstRow;
    const auto pixelBytes = std::size_t(BytesPerPixel(format));
    storage->PrepareArea(std::size_t(firstInMemory) * std::size_t(rowBytes) + std::size_t(firstColumn) * pixelBytes,
                         std::size_t(endColumn - firstColumn) * pixelBytes, std::size_t(rowBytes), std::size_t(rows));
    return true;
}

// Gives the bitmap its own memory without copying pixels. The old storage goes to previous only
// when it is really replaced; on the other paths previous is left as it was.
bool BitmapObject::MakeWritableDiscarding(std::shared_ptr<PixelStorage>* previous, bool zeroed) {
    if (stock || !storage) return false;
    if (dibSection) return true;
    if (storage.use_count() == 1) {
        storage->SettleGivers();
        return true;
    }
    auto fresh =
        zeroed ? PixelStorage::Allocate(storage->Size()) : PixelStorage::AllocateForOverwrite(storage->Size());
    // Checked before the old storage is given up, so a failed allocation leaves the bitmap intact.
    if (!fresh) return false;
    if (previous) *previous = std::move(storage);
    storage = std::move(fresh);
    return true;
}

BitmapObject* FindBitmap(uint32_t handle) { return Find<BitmapObject>(handle); }
PaletteObject* FindPalette(uint32_t handle) { return Find<PaletteObject>(handle); }
DeviceContextObject* FindDeviceContext(uint32_t handle) { return Find<DeviceContextObject>(handle); }

// The Add functions pass a null object through as handle 0, so a failed creation needs no separate
// test by the caller.
uint32_t AddBitmap(std::unique_ptr<BitmapObject> bitmap) { return bitmap ? Table().Add(std::move(bitmap)) : 0; }
uint32_t AddPalette(std::unique_ptr<PaletteObject> palette) { return palette ? Table().Add(std::move(palette)) : 0; }
uint32_t AddDeviceContext(std::unique_ptr<DeviceContextObject> dc) { return dc ? Table().Add(std::move(dc)) : 0; }

// Pixel memory shared with another bitmap or a source view outlives the object erased here.
void RemoveObject(uint32_t handle) { Table().objects.erase(handle); }

// Created on first use and kept. A failure leaves the handle at 0, so the next call tries again.
// The stock flag makes the MakeWritable methods refuse it, since all memory dcs share this one
// bitmap.
uint32_t StockBitmap() {
    auto& table = Table();
    if (table.stockBitmap == 0) {
        // The 1x1 default bitmap of every new memory dc.
        auto bitmap = NewBitmap(PixelFormat::Bgrx32, 1, 1, false, false);
        if (!bitmap) return 0;
        bitmap->stock = true;
        table.stockBitmap = table.Add(std::move(bitmap));
    }
    return table.stockBitmap;
}

uint32_t StockPalette() {
    auto& table = Table();
    if (table.stockPalette == 0) {
        auto palette = std::unique_ptr<PaletteObject>(new (std::nothrow) PaletteObject);
        if (!palette) return 0;
        palette->entries.assign(DefaultPaletteEntries().begin(), DefaultPaletteEntries().end());
        palette->stock = true;
        table.stockPalette = table.Add(std::move(palette));
    }
    return table.stockPalette;
}

LiveObjects CountObjects() {
    LiveObjects live;
    const auto& table = Table();
    for (const auto& [handle, object] : table.objects) {
        if (handle == table.stockBitmap || handle == table.stockPalette) continue;
        // The case numbers follow the order of types in Object, so reordering that variant would
        // miscount.
        switch (object.index()) {
            case 0: ++live.deviceContexts; break;
            case 1: ++live.bitmaps; break;
            default: ++live.palettes; break;
        }
    }
    return live;
}

BitmapObject* SelectedBitmapOf(const DeviceContextObject& dc) {
    return dc.IsDisplay() ? nullptr : FindBitmap(dc.bitmap);
}

std::unique_ptr<BitmapObject> NewBitmap(PixelFormat format, int32_t width, int32_t height, bool dibLayout,
                                        bool bottomUp, DisplaySurface* lender, bool zeroed) {
    if (width <= 0 || height <= 0) return nullptr;
    const int64_t bitsPerRow = int64_t(width) * BytesPerPixel(format) * 8;
    // Device bitmaps have even-aligned rows, DIB sections 4-byte aligned ones.
    const int64_t rowBytes = dibLayout ? ((bitsPerRow + 31) / 32) * 4 : ((bitsPerRow + 15) / 16) * 2;
    // Divides rather than multiplies, so an oversized request is refused before the total can
    // overflow.
    if (rowBytes > int64_t(kMaxBitmapBytes) / height) return nullptr;
    const int64_t total = rowBytes * height;
    auto bitmap = std::unique_ptr<BitmapObject>(new (std::nothrow) BitmapObject);
    if (!bitmap) return nullptr;
    // Only large bitmaps ask the display for memory; smaller ones go straight to ordinary storage.
    if (lender && std::size_t(total) >= kMappedPixelBytes) {
        bitmap->storage = PixelStorage::Borrow(lender->LendPixels(std::size_t(total)), std::size_t(total));
    }
    // Also catches a borrow that yielded nothing, so a display with no memory to lend does not
    // make creation fail.
    if (!bitmap->storage) {
        bitmap->storage = zeroed ? PixelStorage::Allocate(std::size_t(total))
                                 : PixelStorage::AllocateForOverwrite(std::size_t(total));
    }
    if (!bitmap->storage) return nullptr;
    bitmap->width = width;
    bitmap->height = height;
    bitmap->format = format;
    bitmap->rowBytes = rowBytes;
    bitmap->bottomUp = bottomUp;
    bitmap->dibSection = dibLayout;
    // Gives indices defined colours from the start, before any palette or source table replaces
    // them.
    if (format == PixelFormat::Indexed8) {
        const auto& defaults = DefaultColourTable();
        std::copy(defaults.begin(), defaults.end(), bitmap->colours.begin());
    }
    return bitmap;
}


}  // namespace gdi::detail

namespace gdi {
LiveObjects CountLiveObjects() { return detail::CountObjects(); }
}  // namespace gdi
