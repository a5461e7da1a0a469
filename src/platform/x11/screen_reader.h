#pragma once
// Reads rectangles of the root window into pixel memory: through MIT-SHM when
// the server offers it, with plain GetImage requests otherwise. Parts of a
// rectangle outside the screen are not read (the server refuses them) and the
// destination keeps what it had there.

#include <cstdint>

#include "gdi/gdi.h"
#include "x11/connection.h"
#include "x11/pixel_layout.h"
#include "x11/shared_memory.h"
#include "x11/shared_pixels.h"

namespace x11 {

struct Rectangle {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
};
Rectangle Intersect(const Rectangle& a, const Rectangle& b);

class ScreenReader {
public:
    ScreenReader(const Connection& connection, PixelLayout layout, bool useSharedMemory);
    ~ScreenReader();
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    const PixelLayout& Layout() const { return layout_; }
    bool UsesSharedMemory() const { return useSharedMemory_; }
    // The root window's current size.
    Rectangle ScreenRectangle() const;

    // Copies the root rectangle (x, y, width, height) into dest at (destX, destY);
    // with black, what of it lies off the screen is zeroed in dest, not kept.
    bool Read(int32_t x, int32_t y, int32_t width, int32_t height, const gdi::PixelBuffer& dest, int32_t destX,
              int32_t destY, bool black = false);
    // Memory for a bitmap that reads land in without a copy: a segment the
    // server shares, when it shares memory and its pixels are ours as they are.
    std::unique_ptr<gdi::LentPixels> LendPixels(std::size_t bytes);

private:
    bool ReadShared(const Rectangle& area, const gdi::PixelBuffer& dest, int32_t destX, int32_t destY);
    bool ReadPlain(const Rectangle& area, const gdi::PixelBuffer& dest, int32_t destX, int32_t destY);

    const Connection& connection_;
    PixelLayout layout_;
    bool useSharedMemory_ = false;
    SharedMemorySegment segment_;  // for reads into memory of our own
    std::shared_ptr<SharedPixelPool> pool_;
};

}  // namespace x11
