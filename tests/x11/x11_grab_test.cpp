// GrabWindowRegion on a real X server, through the display layer and gdi:
// exact pixels of another client's drawing, past-edge rectangles black, the
// palette on an 8-bit PseudoColor server, layered windows left out.

#include <gtest/gtest.h>

#include <sstream>

#include "capture/grab_window_region.h"
#include "display/display.h"
#include "x11_fixture.h"

namespace x11test {
namespace {

// Grabs rectangles of a private X server's screen or windows and compares the bytes of the
// resulting bitmap with what is known to be there. Most tests share one true-colour server per
// suite; each installs a fresh backend as the process-wide display backend, grabs through
// tarnvel::GrabWindowRegion, and reads the picture back with gdi::GetBitmapPixels. The palette
// test starts its own 8-bit server and compares with the live colormap. The display backend must
// be installed before a grab, and pictures must be gone before the live gdi objects are counted
// again.
constexpr int kWidth = PatternedScreenSuite<>::kWidth, kHeight = PatternedScreenSuite<>::kHeight;

// Without the variable the path is relative to the working directory, so the tests must then run
// from the build directory.
std::string TestClient() {
    const char* build = std::getenv("TARNVEL_BUILD_DIR");
    return std::string(build ? build : ".") + "/tests/x11/x_test_client";
}

class GrabOnX11 : public PatternedScreenSuite<> {
protected:
    void SetUp() override {
        // The skip or failure raised inside ServerReady only returns from that helper, so SetUp
        // has to stop by itself before it uses the server.
        if (!ServerReady()) return;
        auto backend = server_->MakeBackend();
        ASSERT_TRUE(backend);
        // Taken before the move below, which leaves the local pointer null; this one owns nothing.
        backend_ = backend.get();
        display::SetDisplayBackend(std::move(backend));
        // Counted once the backend is in place, so that anything its installation creates belongs
        // to the baseline and not to the test.
        start_ = gdi::CountLiveObjects();
    }
    void TearDown() override {
        // Counted while the backend is still installed, the same state as for the baseline; the
        // pictures are locals of the test body and already released.
        const gdi::LiveObjects now = gdi::CountLiveObjects();
        EXPECT_EQ(now.Total(), start_.Total()) << "a device context, bitmap or palette was left alive";
        display::SetDisplayBackend(nullptr);
    }
    x11::X11Backend* backend_ = nullptr;
    gdi::LiveObjects start_;
};

// left and top are the screen position of the picture's first pixel. With left = -64, column 63 is
// screen x -1 and must be black, while column 64 is screen x 0 and must hold the pattern.
testing::AssertionResult HoldsPattern(const ole::PictureRef& picture, int32_t left, int32_t top, int32_t width,
                                      int32_t height) {
    if (!picture) return testing::AssertionFailure() << "no picture";
    gdi::PixelBuffer pixels;
    if (!gdi::GetBitmapPixels(picture.Handle(), pixels)) return testing::AssertionFailure() << "no bitmap pixels";
    // The format matters as much as the size: the loop below steps four bytes per pixel and reads
    // them as blue, green, red.
    if (pixels.width != width || pixels.height != height || pixels.format != gdi::PixelFormat::Bgrx32) {
        return testing::AssertionFailure() << "bitmap is " << pixels.width << "x" << pixels.height;
    }
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* pixel = pixels.Row(y) + 4 * x;
            const int32_t screenX = left + x, screenY = top + y;
            const bool onScreen = screenX >= 0 && screenY >= 0 && screenX < kWidth && screenY < kHeight;
            const Rgb expected = onScreen ? PatternAt(screenX, screenY) : Rgb{0, 0, 0};
            if (pixel[2] != expected.red || pixel[1] != expected.green || pixel[0] != expected.blue) {
                return testing::AssertionFailure() << "pixel " << x << "," << y << " is " << int(pixel[2]) << ","
                                                   << int(pixel[1]) << "," << int(pixel[0]) << ", expected "
                                                   << int(expected.red) << "," << int(expected.green) << ","
                                                   << int(expected.blue);
            }
        }
    }
    return testing::AssertionSuccess();
}

TEST_F(GrabOnX11, TheDesktopGivesExactlyThePixelsOnTheScreen) {
    // The third case starts at 874,668, so columns from 150 and rows from 100 lie outside; in the
    // fourth the first 64 columns and 48 rows do.
    const struct {
        const char* name;
        int32_t left, top, width, height;
    } cases[] = {
        {"whole screen from 0,0", 0, 0, kWidth, kHeight},
        {"offset", 37, 91, 400, 300},
        {"past the right and bottom edges: outside black", kWidth - 150, kHeight - 100, 300, 200},
        {"past the left and top edges: outside black", -64, -48, 200, 150},
    };
    const display::HWND desktop = display::GetDesktopWindow();
    ASSERT_TRUE(desktop);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ole::PictureRef picture = tarnvel::GrabWindowRegion(desktop, 0, c.left, c.top, c.width, c.height);
        ASSERT_TRUE(picture);
        EXPECT_TRUE(HoldsPattern(picture, c.left, c.top, c.width, c.height));
        EXPECT_FALSE(picture->hPal()) << "a true-colour grab carries no palette";
    }
}

TEST_F(GrabOnX11, ALayeredWindowOverTheRectangleIsNotInTheGrab) {
    TestConnection& connection = server_->Connection();
    const xcb_window_t frame = connection.MakeWindow(300, 200, 240, 180, 0x00FF00);
    const display::HWND handle(frame);
    // The new bit is added to the style read back, so the other extended style bits stay as they
    // were.
    display::SetWindowLongA(handle, display::GWL_EXSTYLE,
                            display::GetWindowLongA(handle, display::GWL_EXSTYLE) | display::WS_EX_LAYERED);
    // The key is red (a COLORREF has red in its low byte) but the window is filled with green, so
    // no pixel of it is see-through by colour. The pattern can only appear in the grab if the
    // whole window is left out.
    display::SetLayeredWindowAttributes(handle, 0x0000FF, 255, display::LWA_COLORKEY);
    const auto before = connection.GeometryOf(frame);

    // The rectangle reaches 20 pixels beyond the window on every side: 280 to 560 across against
    // 300 to 540, and 180 to 400 down against 200 to 380.
    ole::PictureRef picture = tarnvel::GrabWindowRegion(display::GetDesktopWindow(), 0, 280, 180, 280, 220);
    EXPECT_TRUE(HoldsPattern(picture, 280, 180, 280, 220));
    // The comparison includes the viewable flag, so the window must be mapped again, at its old
    // place and size, once the grab returns.
    EXPECT_EQ(connection.GeometryOf(frame), before);
    // Had the window not been on the screen to begin with, the pattern check would prove nothing.
    EXPECT_TRUE(before.viewable);
    xcb_destroy_window(connection.get(), frame);
    connection.Sync();
}

TEST_F(GrabOnX11, AWholeWindowGrabStartsAtTheWindowsOuterCorner) {
    TestConnection& connection = server_->Connection();
    const xcb_window_t window = connection.MakeWindow(500, 400, 100, 80, 0x123456);
    // The window has no border, so its client area and its outer rectangle coincide and both
    // values must give the same picture.
    for (int16_t clientArea : {int16_t(0), int16_t(-1)}) {
        ole::PictureRef picture = tarnvel::GrabWindowRegion(display::HWND(window), clientArea, 0, 0, 100, 80);
        gdi::PixelBuffer pixels;
        ASSERT_TRUE(gdi::GetBitmapPixels(picture.Handle(), pixels));
        // 0x123456 is stored blue first: 0x56 opens the first pixel, and 0x12 is the third byte of
        // the last one, at 4 * 99 + 2 in row 79. Checking opposite corners shows that the picture
        // spans the window.
        EXPECT_EQ(pixels.Row(0)[0], 0x56);
        EXPECT_EQ(pixels.Row(79)[4 * 99 + 2], 0x12);
    }
    xcb_destroy_window(connection.get(), window);
    connection.Sync();
}

TEST(GrabOnPseudoColour, ThePictureCarriesTheColormapOfThatMoment) {
    // A server of its own, since the suite's shared one is 24 bits deep and its grabs carry no
    // palette.
    PrivateServer server("1024x768x8");
    X11TEST_REQUIRE_SERVER(server);
    RunningProgram painter({TestClient(), "colormap", "0", "0", "400", "100"}, server.Name());
    ASSERT_TRUE(painter.Started());
    // Waiting for this line keeps the grab from running ahead of the painter. The same line
    // carries four colormap indices, in the order of the stripes checked at the end.
    std::istringstream ready(painter.ReadLine());
    std::string word;
    ready >> word;
    ASSERT_EQ(word, "ready");
    uint32_t cells[4];
    for (uint32_t& cell : cells) ready >> cell;

    display::SetDisplayBackend(server.MakeBackend());
    const gdi::LiveObjects start = gdi::CountLiveObjects();
    {
        // The inner scope releases the picture before the live objects are counted again.
        ole::PictureRef picture = tarnvel::GrabWindowRegion(display::GetDesktopWindow(), 0, 0, 0, 400, 100);
        ASSERT_TRUE(picture);
        ASSERT_TRUE(picture->hPal()) << "a palette display's grab carries a palette";
        gdi::PALETTEENTRY entries[256];
        uint32_t count = 0;
        ASSERT_TRUE(gdi::GetBitmapPalette(picture->hPal(), entries, count));
        EXPECT_EQ(count, 256u);

        // Every entry equals the server's colormap now.
        xcb_connection_t* c = server.Connection().get();
        // The request names the cells it wants, so listing 0 to 255 in order makes entry i of the
        // reply cell i.
        std::vector<uint32_t> all(256);
        for (uint32_t index = 0; index < 256; ++index) all[index] = index;
        auto* colours = xcb_query_colors_reply(
            c, xcb_query_colors(c, server.Connection().Screen()->default_colormap, 256, all.data()), nullptr);
        ASSERT_TRUE(colours);
        const xcb_rgb_t* rgb = xcb_query_colors_colors(colours);
        for (uint32_t index = 0; index < count; ++index) {
            // X colours have 16 bits per channel and palette entries 8, so the high byte is
            // compared: 0xDDDD becomes 0xDD.
            EXPECT_EQ(entries[index].peRed, rgb[index].red >> 8) << index;
            EXPECT_EQ(entries[index].peGreen, rgb[index].green >> 8) << index;
            EXPECT_EQ(entries[index].peBlue, rgb[index].blue >> 8) << index;
        }
        std::free(colours);
        // A fixed value for one of the painter's cells: the loop above would also agree on a
        // colormap the painter had never touched.
        EXPECT_EQ(entries[cells[2]].peBlue, 0xDD);

        gdi::PixelBuffer pixels;
        ASSERT_TRUE(gdi::GetBitmapPixels(picture.Handle(), pixels));
        EXPECT_EQ(pixels.format, gdi::PixelFormat::Indexed8);
        // Samples the middle of each 100-pixel stripe, at x 50, 150, 250 and 350. With one byte
        // per pixel the offset is x itself, and the byte must be the server's own cell number, not
        // a renumbered one.
        for (int stripe = 0; stripe < 4; ++stripe) EXPECT_EQ(pixels.Row(50)[stripe * 100 + 50], cells[stripe]);
    }
    EXPECT_EQ(gdi::CountLiveObjects().Total(), start.Total());
    display::SetDisplayBackend(nullptr);
}

}  // namespace
}  // namespace x11test
