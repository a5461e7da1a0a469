/*
 * Presents one rectangle of the screen as a surface with its own origin at 0, 0. Plain reads and
 * reads with black meet in ReadArea, which clips the request to the surface, moves it to screen
 * coordinates and takes the pixels from the session's reader or, when the session has a screen
 * source, through ReadFromSource. Either way the read itself is a callback handed to the session
 * together with the rectangle it concerns. Format and palette answers come from the reader's
 * PixelLayout.
 */
#include "x11/screen_area_surface.h"

#include <algorithm>
#include <vector>

namespace x11 {

ScreenAreaSurface::ScreenAreaSurface(std::shared_ptr<Session> session, Rectangle area, bool inSourcePixels)
    : session_(std::move(session)), area_(area), inSourcePixels_(inSourcePixels) {}

gdi::PixelFormat ScreenAreaSurface::Format() const { return session_->reader->Layout().format; }

int ScreenAreaSurface::BitsPerPixel() const {
    const PixelLayout& layout = session_->reader->Layout();
    // This is the depth after conversion: a 16-bit true colour screen also reports 32, since its
    // rows are widened to B,G,R,X.
    return layout.format == gdi::PixelFormat::Indexed8 ? 8 : 32;
}

bool ScreenAreaSurface::IsPaletteDevice() const { return Format() == gdi::PixelFormat::Indexed8; }

int ScreenAreaSurface::PaletteSize() const {
    return IsPaletteDevice() ? session_->reader->Layout().colormapEntries : 0;
}

uint32_t ScreenAreaSurface::SystemPalette(uint32_t first, uint32_t count, gdi::PALETTEENTRY* out) const {
    const uint32_t size = static_cast<uint32_t>(PaletteSize());
    // Also covers screens without a palette, whose size is 0, and keeps size - first below from
    // wrapping round.
    if (!out || first >= size) return 0;
    // With 256 entries, asking for 20 from 250 on gives 6.
    count = std::min(count, size - first);
    std::vector<uint32_t> pixels(count);
    // On an indexed screen a pixel's value is its place in the colormap, so consecutive values ask
    // for consecutive entries.
    for (uint32_t index = 0; index < count; ++index) pixels[index] = first + index;
    xcb_connection_t* c = session_->connection.get();
    auto reply = TakeReply(c, xcb_query_colors_reply,
                           xcb_query_colors(c, session_->connection.Screen()->default_colormap, count, pixels.data()));
    if (!reply) return 0;
    const xcb_rgb_t* colours = xcb_query_colors_colors(reply.get());
    const uint32_t received = std::min<uint32_t>(count, xcb_query_colors_colors_length(reply.get()));
    for (uint32_t index = 0; index < received; ++index) {
        // The server's channels have 16 bits; the high byte is kept, so 0xFFFF becomes 255.
        out[index] = {static_cast<uint8_t>(colours[index].red >> 8), static_cast<uint8_t>(colours[index].green >> 8),
                      static_cast<uint8_t>(colours[index].blue >> 8), 0};
    }
    return received;
}

std::unique_ptr<gdi::LentPixels> ScreenAreaSurface::LendPixels(std::size_t bytes) {
    // The compositor's reads come from elsewhere than the server's memory.
    if (session_->screenSource) return nullptr;
    return session_->reader->LendPixels(bytes);
}

bool ScreenAreaSurface::Read(int32_t x, int32_t y, int32_t width, int32_t height, const gdi::PixelBuffer& dest,
                             int32_t destX, int32_t destY) {
    return ReadArea(x, y, width, height, dest, destX, destY, false);
}

bool ScreenAreaSurface::ReadOrBlack(int32_t x, int32_t y, int32_t width, int32_t height, const gdi::PixelBuffer& dest,
                                    int32_t destX, int32_t destY) {
    // ReadFromSource has no way to be told about black, so with a source the base class's version
    // is used.
    if (session_->screenSource) return gdi::DisplaySurface::ReadOrBlack(x, y, width, height, dest, destX, destY);
    return ReadArea(x, y, width, height, dest, destX, destY, true);
}

bool ScreenAreaSurface::ReadArea(int32_t x, int32_t y, int32_t width, int32_t height, const gdi::PixelBuffer& dest,
                                 int32_t destX, int32_t destY, bool black) {
    // An empty request counts as done, not as failed.
    if (width <= 0 || height <= 0) return true;
    // Only the surface's own area is read; the rest of dest keeps what it had (or turns black).
    const Rectangle inside = Intersect({x, y, width, height}, {0, 0, area_.width, area_.height});
    // The target moves by as much as was clipped off: x = -10 with destX = 5 starts reading at 0
    // and writing at 15. The sums are 64-bit because inside.x - x can exceed 32 bits.
    const int32_t targetX = static_cast<int32_t>(int64_t(destX) + (int64_t(inside.x) - x));
    const int32_t targetY = static_cast<int32_t>(int64_t(destY) + (int64_t(inside.y) - y));
    // Comes before the test for an empty intersection, so that a request wholly outside the
    // surface still turns black.
    if (black) gdi::ZeroOutside(dest, {destX, destY, width, height}, {targetX, targetY, inside.width, inside.height});
    if (inside.Empty()) return true;
    const Rectangle onScreen{area_.x + inside.x, area_.y + inside.y, inside.width, inside.height};
    if (session_->screenSource) return ReadFromSource(onScreen, dest, targetX, targetY);
    return session_->ReadScreen(onScreen, [&] {
        return session_->reader->Read(onScreen.x, onScreen.y, onScreen.width, onScreen.height, dest, targetX, targetY,
                                      black);
    });
}

bool ScreenAreaSurface::ReadFromSource(const Rectangle& onScreen, const gdi::PixelBuffer& dest, int32_t targetX,
                                       int32_t targetY) {
    display::ScreenSource& source = *session_->screenSource;
    const Rectangle root = session_->reader->ScreenRectangle();
    // RECT holds edges, not sizes: x 100 and width 50 become left 100 and right 150.
    const display::RECT rootRect{root.x, root.y, root.x + root.width, root.y + root.height};
    int32_t screenWidth = 0, screenHeight = 0;
    if (!source.ScreenSize(rootRect, screenWidth, screenHeight)) return false;
    const display::RECT screen{0, 0, screenWidth, screenHeight};
    const display::RECT asked{onScreen.x, onScreen.y, onScreen.x + onScreen.width, onScreen.y + onScreen.height};
    // Our windows are found in the server's coordinates, the pixels in the source's.
    display::RECT windows = asked, pixels = asked;
    // Only one of the two rectangles needs converting. When the area is already in source pixels,
    // the window area is worked out from it; otherwise the pixels are. The other one stays as
    // asked.
    if (inSourcePixels_ ? !source.ToWindowArea(asked, windows) : !source.ToScreenPixels(asked, pixels)) return false;
    // A window's surface is sized in the server's pixels; where the source has more of them, its
    // picture would hold only part of the window: not read (the grab says the screen was not read).
    if (pixels.right - pixels.left != asked.right - asked.left ||
        pixels.bottom - pixels.top != asked.bottom - asked.top) {
        // For example, 100 units asked that map to 150 source pixels end here. With
        // inSourcePixels_ the sizes are equal by construction.
        return false;
    }
    const Rectangle exclusion{windows.left, windows.top, windows.right - windows.left, windows.bottom - windows.top};
    return session_->ReadScreenFromCompositor(exclusion, [&] {
        // Reads the same width and height as asked, so the picture fits the place in dest that
        // ReadArea worked out.
        return source.Read(screen, pixels.left, pixels.top, pixels.right - pixels.left, pixels.bottom - pixels.top,
                           dest, targetX, targetY);
    });
}

}  // namespace x11
