// Logical palettes, their selection into dcs, and the system palette.
#include <algorithm>
#include <new>

#include "gdi/objects.h"

namespace gdi {

constexpr uint16_t kPaletteVersion = 0x300;

// Holds 1 to 256 entries; a null pointer, another version or a count outside that range gives the
// empty handle. The entries are copied, so the caller's LOGPALETTE is not needed afterwards.
HPALETTE CreatePalette(const LOGPALETTE* logicalPalette) {
    if (!logicalPalette || logicalPalette->palVersion != kPaletteVersion) return HPALETTE();
    const uint16_t count = logicalPalette->palNumEntries;
    if (count < 1 || count > 256) return HPALETTE();
    auto palette = std::unique_ptr<detail::PaletteObject>(new (std::nothrow) detail::PaletteObject);
    if (!palette) return HPALETTE();
    try {
        palette->entries.assign(logicalPalette->palPalEntry, logicalPalette->palPalEntry + count);
    } catch (...) {
        return HPALETTE();
    }
    return HPALETTE(detail::AddPalette(std::move(palette)));
}

// Both handles are looked up before anything changes, so a bad one leaves the dc and the counts
// alone. Moving a dc from A (selections 1) to B (selections 0) leaves A at 0 and B at 1, and
// returns A.
HPALETTE SelectPalette(HDC handle, HPALETTE palette, bool) {
    detail::DeviceContextObject* dc = detail::FindDeviceContext(handle.value);
    detail::PaletteObject* incoming = detail::FindPalette(palette.value);
    if (!dc || !incoming) return HPALETTE();
    const uint32_t displaced = dc->palette;
    // Selecting the palette already held must not count it twice for one dc.
    if (displaced == palette.value) return palette;
    // The displaced palette may no longer be in the table, and a stock one is not counted below,
    // so its 0 must not drop to -1.
    if (detail::PaletteObject* previous = detail::FindPalette(displaced); previous && previous->selections > 0) {
        --previous->selections;
    }
    if (!incoming->stock) ++incoming->selections;
    dc->palette = palette.value;
    return HPALETTE(displaced);
}

uint32_t RealizePalette(HDC handle) {
    const detail::DeviceContextObject* dc = detail::FindDeviceContext(handle.value);
    if (!dc) return GDI_ERROR;
    const detail::PaletteObject* palette = detail::FindPalette(dc->palette);
    return palette ? uint32_t(palette->entries.size()) : 0;
}

uint32_t GetSystemPaletteEntries(HDC handle, uint32_t first, uint32_t count, PALETTEENTRY* entries) {
    const detail::DeviceContextObject* dc = detail::FindDeviceContext(handle.value);
    if (!dc || !dc->IsDisplay() || !dc->paletteDevice || !entries) return 0;
    const uint32_t size = uint32_t(std::max(dc->paletteSize, 0));
    // Also keeps size - first from wrapping below zero. With size 256, first 250 and count 10, 6
    // entries are asked for.
    if (first >= size) return 0;
    return dc->surface->SystemPalette(first, std::min(count, size - first), entries);
}

// CreatePalette's limit of 256 entries is what makes them fit in out. Slots past count keep what
// they held, and on false neither out nor count is written.
bool GetBitmapPalette(HPALETTE handle, PALETTEENTRY out[256], uint32_t& count) {
    const detail::PaletteObject* palette = detail::FindPalette(handle.value);
    if (!palette || !out) return false;
    count = uint32_t(palette->entries.size());
    std::copy(palette->entries.begin(), palette->entries.end(), out);
    return true;
}

}  // namespace gdi
