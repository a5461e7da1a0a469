#pragma once
// A display surface on an area of the screen: the whole root window, or a
// window (its client area, or its frame) at the place it had when its device
// context was taken. Where a screen source reads the screen, the whole screen
// is in the source's pixels (inSourcePixels); a window's area stays in the
// server's coordinates and is found in the source's picture when read.

#include <memory>

#include "gdi/gdi.h"
#include "x11/session.h"

namespace x11 {

class ScreenAreaSurface : public gdi::DisplaySurface {
public:
    ScreenAreaSurface(std::shared_ptr<Session> session, Rectangle area, bool inSourcePixels = false);

    int32_t Width() const override { return area_.width; }
    int32_t Height() const override { return area_.height; }
    gdi::PixelFormat Format() const override;
    int BitsPerPixel() const override;
    bool IsPaletteDevice() const override;
    int PaletteSize() const override;
    uint32_t SystemPalette(uint32_t first, uint32_t count, gdi::PALETTEENTRY* out) const override;
    bool Read(int32_t x, int32_t y, int32_t width, int32_t height, const gdi::PixelBuffer& dest, int32_t destX,
              int32_t destY) override;
    bool ReadOrBlack(int32_t x, int32_t y, int32_t width, int32_t height, const gdi::PixelBuffer& dest,
                     int32_t destX, int32_t destY) override;
    std::unique_ptr<gdi::LentPixels> LendPixels(std::size_t bytes) override;

private:
    bool ReadArea(int32_t x, int32_t y, int32_t width, int32_t height, const gdi::PixelBuffer& dest, int32_t destX,
                  int32_t destY, bool black);
    bool ReadFromSource(const Rectangle& onScreen, const gdi::PixelBuffer& dest, int32_t targetX, int32_t targetY);

    std::shared_ptr<Session> session_;
    Rectangle area_;
    bool inSourcePixels_;
};

}  // namespace x11
