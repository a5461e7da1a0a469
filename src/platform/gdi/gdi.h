#pragma once
// Device contexts, bitmaps, palettes and DIB sections: our own in-memory
// stand-ins for the GDI calls the program makes. Plain C++, no toolkit.
//
// Handles are 32-bit values where 0 means none. Calls report failure the way
// the real ones do (a 0 handle, a false or 0 result) and never throw: not even
// when a bitmap is too large to allocate. GUI thread only.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace gdi {

// ---- handles ---------------------------------------------------------------

template <class Tag>
struct Handle {
    uint32_t value = 0;
    constexpr Handle() = default;
    constexpr explicit Handle(uint32_t v) : value(v) {}
    constexpr explicit operator bool() const { return value != 0; }
    friend constexpr bool operator==(Handle a, Handle b) { return a.value == b.value; }
    friend constexpr bool operator!=(Handle a, Handle b) { return a.value != b.value; }
};

using HDC = Handle<struct DeviceContextTag>;
using HBITMAP = Handle<struct BitmapTag>;
using HPALETTE = Handle<struct PaletteTag>;

// Any object that can be selected into a device context.
struct HGDIOBJ {
    uint32_t value = 0;
    constexpr HGDIOBJ() = default;
    constexpr explicit HGDIOBJ(uint32_t v) : value(v) {}
    constexpr HGDIOBJ(HBITMAP bitmap) : value(bitmap.value) {}    // NOLINT: implicit like the real type
    constexpr HGDIOBJ(HPALETTE palette) : value(palette.value) {} // NOLINT
    constexpr explicit operator bool() const { return value != 0; }
    constexpr explicit operator HBITMAP() const { return HBITMAP(value); }
    constexpr explicit operator HPALETTE() const { return HPALETTE(value); }
    friend constexpr bool operator==(HGDIOBJ a, HGDIOBJ b) { return a.value == b.value; }
};

// A colour 0x00BBGGRR; CLR_INVALID (-1 as a signed value) is "no pixel".
using COLORREF = uint32_t;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;
constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}

// ---- constants -------------------------------------------------------------

constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr int BITSPIXEL = 12;
constexpr int RASTERCAPS = 38;
constexpr int SIZEPALETTE = 104;
constexpr int32_t RC_PALETTE = 0x100;
constexpr uint32_t DIB_RGB_COLORS = 0;
constexpr uint32_t BI_RGB = 0;
constexpr int OBJ_BITMAP = 7;
constexpr uint32_t GDI_ERROR = 0xFFFFFFFFu;  // RealizePalette on a bad dc

// ---- records ----------------------------------------------------------------

#pragma pack(push, 1)
struct PALETTEENTRY {
    uint8_t peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0;
};

struct LOGPALETTE {  // with room for 256 entries: 1028 bytes
    uint16_t palVersion = 0;
    uint16_t palNumEntries = 0;
    PALETTEENTRY palPalEntry[256];
};

struct BITMAPINFOHEADER {  // 40 bytes
    uint32_t biSize = 0;
    int32_t biWidth = 0;
    int32_t biHeight = 0;
    uint16_t biPlanes = 0;
    uint16_t biBitCount = 0;
    uint32_t biCompression = 0;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};

struct BITMAP {  // 24 bytes, as the 32-bit platform lays it out
    int32_t bmType = 0;
    int32_t bmWidth = 0;
    int32_t bmHeight = 0;
    int32_t bmWidthBytes = 0;
    uint16_t bmPlanes = 0;
    uint16_t bmBitsPixel = 0;
    uint32_t bmBits = 0;  // 32-bit pointer field; the address itself is not kept here
};
#pragma pack(pop)
static_assert(sizeof(LOGPALETTE) == 1028);
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(BITMAP) == 24);

// ---- pixel memory ------------------------------------------------------------

// The formats a surface can have: 8-bit indices into a colour table (a
// palette display), 24-bit B,G,R (DIB sections), 32-bit B,G,R,X (true colour).
enum class PixelFormat { Indexed8, Bgr24, Bgrx32 };

int BytesPerPixel(PixelFormat format);

// A view of pixel memory: row y starts at firstRow + y * stride (stride is
// negative for bottom-up rows). colours is the colour table of Indexed8.
struct PixelBuffer {
    uint8_t* firstRow = nullptr;
    std::ptrdiff_t stride = 0;
    int32_t width = 0;
    int32_t height = 0;
    PixelFormat format = PixelFormat::Bgrx32;
    const PALETTEENTRY* colours = nullptr;  // 256 entries for Indexed8, else null
    uint8_t* Row(int32_t y) const { return firstRow + y * stride; }
};

// A rectangle of pixels.
struct PixelRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
};
// Zeroes the pixels of dest inside outer but outside inner (both clipped to dest).
void ZeroOutside(const PixelBuffer& dest, PixelRect outer, PixelRect inner);

// ---- display surfaces --------------------------------------------------------

// A surface that is not ours to hold in memory: the screen, or a window on it.
// The display layer (X11, or a test desktop) implements it; GetDC hands one to
// CreateDisplayDC. Reads are clipped by the implementation: pixels of the
// destination that lie outside the surface are left as they were.
// Pixel memory a display lends for a bitmap of its format: memory its server
// writes straight into. Given back to the display when destroyed.
class LentPixels {
public:
    virtual ~LentPixels() = default;
    virtual uint8_t* Data() const = 0;
};

class DisplaySurface {
public:
    virtual ~DisplaySurface() = default;
    // Memory of at least bytes bytes that Read fills without a copy of its
    // own; null when the display has none to lend (plain memory is taken then).
    virtual std::unique_ptr<LentPixels> LendPixels(std::size_t bytes) {
        static_cast<void>(bytes);
        return nullptr;
    }
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    virtual PixelFormat Format() const = 0;        // Bgrx32 or Indexed8
    virtual int BitsPerPixel() const = 0;          // depth reported by GetDeviceCaps(BITSPIXEL)
    virtual bool IsPaletteDevice() const = 0;
    virtual int PaletteSize() const = 0;           // 256 on an 8-bit palette display, else 0
    // Copies the current system palette (count entries from first); returns how many.
    virtual uint32_t SystemPalette(uint32_t first, uint32_t count, PALETTEENTRY* out) const = 0;
    // Copies the rectangle (x, y, width, height) of the surface into dest at
    // (destX, destY); dest has the surface's format. Returns false on failure.
    virtual bool Read(int32_t x, int32_t y, int32_t width, int32_t height, const PixelBuffer& dest,
                      int32_t destX, int32_t destY) = 0;
    // The same into memory whose old contents nobody may see: what of the
    // destination rectangle it cannot read is made black instead of kept.
    virtual bool ReadOrBlack(int32_t x, int32_t y, int32_t width, int32_t height, const PixelBuffer& dest,
                             int32_t destX, int32_t destY) {
        ZeroOutside(dest, {destX, destY, width, height}, {});
        return Read(x, y, width, height, dest, destX, destY);
    }
};

// A device context on a display surface; DeleteDC (or the display layer's
// ReleaseDC) frees it. The surface lives as long as the context.
HDC CreateDisplayDC(std::shared_ptr<DisplaySurface> surface);

// ---- device contexts, bitmaps, palettes --------------------------------------

HDC CreateCompatibleDC(HDC reference);  // 0: compatible with the screen (true colour)
bool DeleteDC(HDC dc);
// In the dc's own format (a memory dc holding only its stock bitmap: true colour), black.
HBITMAP CreateCompatibleBitmap(HDC dc, int32_t width, int32_t height);
HBITMAP CreateBitmapOfFormat(PixelFormat format, int32_t width, int32_t height);  // black (index 0)
// The same with its pixels undefined, for a bitmap the caller writes in full at once.
HBITMAP CreateBitmapForOverwrite(PixelFormat format, int32_t width, int32_t height);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);  // returns what it displaced; 0 on failure
bool DeleteObject(HGDIOBJ object);              // refused while selected into a dc
int32_t GetDeviceCaps(HDC dc, int index);
uint32_t GetSystemPaletteEntries(HDC dc, uint32_t first, uint32_t count, PALETTEENTRY* entries);
HPALETTE CreatePalette(const LOGPALETTE* logicalPalette);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, bool forceBackground);
uint32_t RealizePalette(HDC dc);
int32_t GetObjectA(HGDIOBJ object, int32_t bufferSize, void* buffer);

bool BitBlt(HDC dest, int32_t x, int32_t y, int32_t width, int32_t height, HDC source, int32_t sourceX,
            int32_t sourceY, uint32_t rop);

// How StretchBlt resamples: the nearest source pixel (exact for copies and
// mirrors), or smooth (area averaging when shrinking, a smooth filter when growing).
enum class StretchMode { Nearest, Smooth };
// Negative source extents read the source backwards (mirror), as in the runtime's PaintPicture:
// source (x2, y2, -w, h) reads columns x2 - 1 down to x2 - w. A negative destination
// extent mirrors too. Extents beyond kMaxStretchExtent are refused (false).
constexpr int32_t kMaxStretchExtent = 16384;
bool StretchBlt(HDC dest, int32_t x, int32_t y, int32_t width, int32_t height, HDC source, int32_t sourceX,
                int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, uint32_t rop,
                StretchMode mode = StretchMode::Nearest);

COLORREF GetPixel(HDC dc, int32_t x, int32_t y);  // CLR_INVALID outside the surface
COLORREF SetPixel(HDC dc, int32_t x, int32_t y, COLORREF colour);  // no effect outside
bool FillRect(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, COLORREF colour);

// 24-bit BI_RGB sections only (what the program asks for); *bits receives the
// address of the first byte in memory (the bottom row for a positive height).
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFOHEADER* header, uint32_t usage, void** bits,
                         void* section, uint32_t offset);

// ---- the layer's own access, for the runtime and the pixel kernels ----------

HBITMAP GetSelectedBitmap(HDC dc);          // 0 for display contexts
HPALETTE GetSelectedPalette(HDC dc);
// Direct access to the bitmap's memory for writing: gives the bitmap memory of its
// own first (copy-on-write). The view is valid until the next gdi call on this
// bitmap or on one that shares its memory: take it anew before each write.
// False for a bad handle, the stock bitmap, or when the copy cannot be allocated.
bool GetBitmapPixels(HBITMAP bitmap, PixelBuffer& out);
// The same for a write to one area only (a line of text): memory shared with
// other bitmaps is not copied (nor made its own when the area lies wholly
// outside the bitmap). The area is clipped to the bitmap; never write
// outside it through the view.
bool GetBitmapAreaForWriting(HBITMAP bitmap, PixelRect area, PixelBuffer& out);
// For a write that will cover every pixel: gives the bitmap memory of its own
// without copying. Memory shared with other bitmaps is left to them and the
// bitmap takes fresh zeroed memory; memory already its own is kept as it is.
// Either way its pixels are to be overwritten. False as GetBitmapPixels.
bool DiscardBitmapContents(HBITMAP bitmap);
// The same view for reading only: no copy is made, so never write through it.
bool GetBitmapPixelsForReading(HBITMAP bitmap, PixelBuffer& out);
// A new bitmap with the same pixels, format and colour table, sharing the
// memory until either side is written. 0 on failure. (DIB sections are copied at once.)
HBITMAP DuplicateBitmap(HBITMAP source);
// Replaces the first count entries of an Indexed8 bitmap's colour table.
bool SetBitmapColourTable(HBITMAP bitmap, const PALETTEENTRY* colours, uint32_t count);
bool GetBitmapPalette(HPALETTE palette, PALETTEENTRY out[256], uint32_t& count);
bool IsDisplayDC(HDC dc);

// Objects alive now (dcs, bitmaps, palettes): tests show that nothing leaks.
struct LiveObjects {
    int32_t deviceContexts = 0;
    int32_t bitmaps = 0;
    int32_t palettes = 0;
    int32_t Total() const { return deviceContexts + bitmaps + palettes; }
};
LiveObjects CountLiveObjects();

// Largest bitmap the layer will allocate, in bytes; a larger request fails with 0.
constexpr std::size_t kMaxBitmapBytes = std::size_t(1) << 31;

}  // namespace gdi
