#pragma once
// What BitBlt and StretchBlt share: the source as a readable view (a display
// is read into a temporary first), and the destination bitmap made ready
// for writing (its own memory, its colour table settled).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "gdi/colour_matcher.h"
#include "gdi/objects.h"

namespace gdi::detail {

struct Rectangle {
    int64_t x = 0, y = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
};

// The pixels of a source dc over a rectangle; pixel (0, 0) of `pixels` is
// source point (originX, originY). Holds what it reads from.
struct SourceView {
    PixelBuffer pixels;
    int32_t originX = 0;
    int32_t originY = 0;
    std::shared_ptr<PixelStorage> keepAlive;
    std::vector<uint8_t> temporary;
    std::array<PALETTEENTRY, 256> displayColours{};
};

// The bounds of what the source dc can show: its bitmap, or its surface.
Rectangle SourceBounds(const DeviceContextObject& dc);

// Clips to the source bounds and reads; an empty view when nothing is left.
// False when the source cannot be read.
bool AcquireSource(const DeviceContextObject& dc, Rectangle wanted, SourceView& out);

// Copies the view's rectangle into a temporary of its own when it reads from
// the destination's memory, so writing cannot change what is still to be read.
bool SeparateFrom(SourceView& view, const BitmapObject& destination);

// The bitmap a blit into the dc writes: a memory dc's selected bitmap, not
// the stock one, with memory of its own. Null when there is none.
BitmapObject* WritableDestination(HDC dc, DeviceContextObject*& context);
// The same bitmap, its memory not yet made its own.
BitmapObject* DestinationBitmap(HDC dc, DeviceContextObject*& context);

// Settles an Indexed8 destination's colour table before a write from the
// source: the dc's own palette when one is selected, else the source's
// table when indices are copied as they are. Returns how many entries of the
// table new colours may be matched to.
int32_t SettleColourTable(BitmapObject& destination, const DeviceContextObject& dc, const PixelBuffer& source);

// The system palette of a palette display, for reading its indices.
void ReadSystemPalette(const DisplaySurface& surface, std::array<PALETTEENTRY, 256>& out);

}  // namespace gdi::detail
