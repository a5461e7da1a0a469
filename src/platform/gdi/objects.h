#pragma once
// The layer's object table: every dc, bitmap and palette lives here under its
// handle value. Handle values count up and are not reused until the 32-bit
// counter wraps, so a stale handle finds nothing instead of someone else's object.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "gdi/gdi.h"
#include "gdi/pixel_storage.h"

namespace gdi::detail {

struct BitmapObject {
    std::shared_ptr<PixelStorage> storage;
    int32_t width = 0;
    int32_t height = 0;
    PixelFormat format = PixelFormat::Bgrx32;
    std::ptrdiff_t rowBytes = 0;  // bytes between rows in memory, always positive
    bool bottomUp = false;        // first row in memory is the bottom row
    bool dibSection = false;      // its memory address is handed out: never moved
    bool stock = false;           // the default bitmap of new memory dcs: read-only
    std::array<PALETTEENTRY, 256> colours{};  // colour table of Indexed8
    uint32_t selectedInto = 0;    // the dc holding it, 0 when free

    // The bitmap's memory as a view; the pointer stays valid until the next write.
    PixelBuffer View() const;
    // Gives the bitmap memory of its own before a write (copy-on-write);
    // false when the copy cannot be allocated or the bitmap is read-only.
    bool MakeWritable();
    // The same before a write to one area only (clipped to the bitmap):
    // memory shared with others is taken over rather than copied (see
    // PixelStorage), so they keep what they had.
    bool MakeAreaWritable(PixelRect area);
    // The same before a write that covers every pixel: shared memory is left
    // to its other holders and fresh memory is taken, nothing copied; zeroed
    // unless the caller writes every byte or puts *previous back. Memory of its
    // own is kept as it is. The memory left goes to *previous when asked.
    bool MakeWritableDiscarding(std::shared_ptr<PixelStorage>* previous = nullptr, bool zeroed = true);
};

struct PaletteObject {
    std::vector<PALETTEENTRY> entries;
    bool stock = false;
    int32_t selections = 0;  // how many dcs hold it
};

struct DeviceContextObject {
    std::shared_ptr<DisplaySurface> surface;  // set for display contexts
    uint32_t bitmap = 0;                      // memory contexts: the selected bitmap
    uint32_t palette = 0;                     // the selected palette
    int32_t bitsPerPixel = 32;                // what GetDeviceCaps reports
    bool paletteDevice = false;
    int32_t paletteSize = 0;
    bool IsDisplay() const { return surface != nullptr; }
};

BitmapObject* FindBitmap(uint32_t handle);
PaletteObject* FindPalette(uint32_t handle);
DeviceContextObject* FindDeviceContext(uint32_t handle);

// Adding returns 0 when the table cannot grow.
uint32_t AddBitmap(std::unique_ptr<BitmapObject> bitmap);
uint32_t AddPalette(std::unique_ptr<PaletteObject> palette);
uint32_t AddDeviceContext(std::unique_ptr<DeviceContextObject> dc);
void RemoveObject(uint32_t handle);

uint32_t StockBitmap();
uint32_t StockPalette();

LiveObjects CountObjects();

// The bitmap selected into a memory dc, or null (display dc, bad handle).
BitmapObject* SelectedBitmapOf(const DeviceContextObject& dc);

// New bitmap of the given layout, memory zeroed unless asked not to; null
// when too large or out of memory. A frame's memory is borrowed from lender
// when it has some to lend.
std::unique_ptr<BitmapObject> NewBitmap(PixelFormat format, int32_t width, int32_t height, bool dibLayout,
                                        bool bottomUp, DisplaySurface* lender = nullptr, bool zeroed = true);

}  // namespace gdi::detail
