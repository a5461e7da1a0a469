// The test desktop: its pixels and palette as the screen, its windows as
// rectangles whose changes the tests can watch.

#include <gtest/gtest.h>

#include <vector>

#include "display/display.h"
#include "display/test_desktop.h"

namespace {

using display::HWND;
using display::RECT;

class TestDesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        desktop_ = display::InstallTestDesktop(64, 48);
        for (int32_t y = 0; y < 48; ++y) {
            // Red tells the column and green the row, which both fit in a byte at 64 x 48, so a
            // pixel read back shows which desktop point it came from.
            for (int32_t x = 0; x < 64; ++x) desktop_->Paint(x, y, gdi::RGB(uint8_t(x), uint8_t(y), 0x80));
        }
    }
    void TearDown() override { display::SetDisplayBackend(nullptr); }
    display::TestDesktop* desktop_ = nullptr;
};

TEST_F(TestDesktopTest, SurfacesReadTheDesktopOrAWindowsRectangleClippedToIt) {
    const HWND window = desktop_->RegisterWindow({10, 5, 40, 30}, {14, 20, 36, 26});
    struct Case {
        const char* name;
        HWND window;
        bool clientArea;
        // The desktop point that the surface's pixel 0,0 should show, and the size the surface
        // should report.
        int32_t originX, originY, width, height;
    } cases[] = {
        {"desktop", desktop_->DesktopWindow(), false, 0, 0, 64, 48},
        {"desktop as 0", HWND(), true, 0, 0, 64, 48},
        {"whole window", window, false, 10, 5, 30, 25},
        {"client area", window, true, 14, 20, 22, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto surface = desktop_->Surface(c.window, c.clientArea);
        ASSERT_TRUE(surface);
        EXPECT_EQ(surface->Width(), c.width);
        EXPECT_EQ(surface->Height(), c.height);
        EXPECT_EQ(surface->Format(), gdi::PixelFormat::Bgrx32);
        EXPECT_FALSE(surface->IsPaletteDevice());
        // Read one pixel beyond the surface on every side.
        const int32_t w = c.width + 2, h = c.height + 2;
        std::vector<uint8_t> bytes(std::size_t(w) * h * 4, 0xEE);
        gdi::PixelBuffer dest{bytes.data(), w * 4, w, h, gdi::PixelFormat::Bgrx32, nullptr};
        // The read starts at -1,-1, so buffer pixel x,y stands for surface point x - 1,y - 1. For
        // the client area, buffer pixel 1,1 is desktop point 14,20. The call still succeeds
        // although its border lies outside the surface.
        ASSERT_TRUE(surface->Read(-1, -1, w, h, dest, 0, 0));
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t* pixel = dest.Row(y) + 4 * x;
                const bool inside = x >= 1 && y >= 1 && x <= c.width && y <= c.height;
                if (inside) {
                    ASSERT_EQ(pixel[2], c.originX + x - 1) << x << "," << y;
                    ASSERT_EQ(pixel[1], c.originY + y - 1) << x << "," << y;
                    ASSERT_EQ(pixel[0], 0x80);
                } else {
                    // Around the window the desktop does have pixels, with 0x80 in this byte.
                    // Finding the fill value there shows that the read was clipped to the window's
                    // rectangle and not merely to the screen.
                    ASSERT_EQ(pixel[0], 0xEE) << "outside written at " << x << "," << y;
                }
            }
        }
    }
    EXPECT_FALSE(desktop_->Surface(HWND(0x999), true)) << "an unknown window has no surface";
}

TEST_F(TestDesktopTest, AWindowPastTheScreenEdgeReadsOnlyTheScreen) {
    // The window is 30 x 20, but from 50,40 only 14 columns and 8 rows are left on the 64 x 48
    // screen.
    const HWND window = desktop_->RegisterWindow({50, 40, 80, 60}, {50, 40, 80, 60});
    auto surface = desktop_->Surface(window, true);
    std::vector<uint8_t> bytes(30 * 20 * 4, 0xEE);
    gdi::PixelBuffer dest{bytes.data(), 30 * 4, 30, 20, gdi::PixelFormat::Bgrx32, nullptr};
    ASSERT_TRUE(surface->Read(0, 0, 30, 20, dest, 0, 0));
    // Row 7, column 13 is desktop point 63,47, the last one on the screen; its red byte is at
    // offset 2. Column 14 and row 8 are the first ones past the edges and keep the fill.
    EXPECT_EQ(dest.Row(7)[4 * 13 + 2], 63);
    EXPECT_EQ(dest.Row(7)[4 * 14], 0xEE);
    EXPECT_EQ(dest.Row(8)[0], 0xEE);
}

TEST_F(TestDesktopTest, APaletteDesktopKeepsIndicesAndAWritableSystemPalette) {
    // This desktop takes the place of the one from SetUp, so the test works through the new
    // pointer and leaves desktop_ alone.
    display::TestDesktop* desktop = display::InstallTestDesktop(16, 8, gdi::PixelFormat::Indexed8);
    desktop->Fill(7);
    // On an indexed desktop the value painted is a palette index, not a colour; it comes back
    // unchanged as the byte read below.
    desktop->Paint(3, 2, 200);
    desktop->SystemPaletteEntries()[200] = {1, 2, 3, 0};
    auto surface = desktop->Surface(desktop->DesktopWindow(), false);
    EXPECT_EQ(surface->Format(), gdi::PixelFormat::Indexed8);
    EXPECT_TRUE(surface->IsPaletteDevice());
    EXPECT_EQ(surface->PaletteSize(), 256);
    EXPECT_EQ(surface->BitsPerPixel(), 8);
    gdi::PALETTEENTRY entries[256];
    ASSERT_EQ(surface->SystemPalette(0, 256, entries), 256u);
    EXPECT_EQ(entries[200].peRed, 1);
    EXPECT_EQ(entries[200].peBlue, 3);
    EXPECT_EQ(entries[9].peGreen, 9) << "a grey ramp until set";
    // Entries 250 to 255 are the last six, so a request for ten is cut short and the result tells
    // how many were given.
    EXPECT_EQ(surface->SystemPalette(250, 10, entries), 6u);
    uint8_t pixels[16 * 8];
    gdi::PixelBuffer dest{pixels, 16, 16, 8, gdi::PixelFormat::Indexed8, nullptr};
    ASSERT_TRUE(surface->Read(0, 0, 16, 8, dest, 0, 0));
    EXPECT_EQ(pixels[2 * 16 + 3], 200);
    EXPECT_EQ(pixels[0], 7);
    // The pixel view points at the very palette that SystemPaletteEntries() hands out, so a change
    // made through one is seen through the other.
    EXPECT_EQ(desktop->Pixels().colours, desktop->SystemPaletteEntries());
}

TEST_F(TestDesktopTest, WindowCallsAreRecordedOnTheRegisteredWindow) {
    // The client area lies 4 inside the left, right and bottom edges and 20 below the top.
    // SetWindowPos is expected to keep these margins.
    const HWND window = desktop_->RegisterWindow({100, 100, 300, 250}, {104, 120, 296, 246});
    RECT rect;
    ASSERT_TRUE(display::GetWindowRect(window, &rect));
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.bottom, 250);
    EXPECT_FALSE(display::GetWindowRect(HWND(0x999), &rect));

    // The grab frame's topmost placement: moved and sized (outer size), shown, not activated.
    ASSERT_TRUE(display::SetWindowPos(window, display::HWND_TOPMOST, -1000, -1000, 0, 0,
                                      display::SWP_SHOWWINDOW | display::SWP_NOACTIVATE));
    const display::TestWindow* state = desktop_->Window(window);
    EXPECT_TRUE(state->topmost);
    EXPECT_TRUE(state->visible);
    EXPECT_FALSE(state->activated);
    // SWP_SHOWWINDOW is 0x40 and SWP_NOACTIVATE is 0x10.
    EXPECT_EQ(state->lastSetWindowPosFlags, 0x50u);
    EXPECT_EQ(state->windowRect.left, -1000);
    EXPECT_EQ(state->windowRect.right, -1000);
    EXPECT_EQ(state->clientRect.left, -996);
    // With an outer width of 0 the right margin would put this edge at -1004, left of the client's
    // left edge at -996, so it is held at -996.
    EXPECT_EQ(state->clientRect.right, -996) << "a client area never gets a negative size";
    EXPECT_FALSE(display::GetForegroundWindow());

    ASSERT_TRUE(display::SetWindowPos(window, HWND(), 5, 6, 200, 150, display::SWP_SHOWWINDOW));
    EXPECT_TRUE(desktop_->Window(window)->activated);
    EXPECT_EQ(display::GetForegroundWindow(), window);
    // The outer width of 200 less the margins of 4 and 4 gives 192, so the margins survived the
    // earlier move to size zero.
    EXPECT_EQ(desktop_->Window(window)->clientRect.right - desktop_->Window(window)->clientRect.left, 192);
    // The two flags make the call ignore its position and size, so the left edge stays at 5, yet
    // it still counts as the third call.
    ASSERT_TRUE(display::SetWindowPos(window, HWND(), 0, 0, 1, 1, display::SWP_NOMOVE | display::SWP_NOSIZE));
    EXPECT_EQ(desktop_->Window(window)->windowRect.left, 5);
    EXPECT_EQ(desktop_->Window(window)->setWindowPosCalls, 3);
    EXPECT_FALSE(display::SetWindowPos(HWND(0x999), display::HWND_TOPMOST, 0, 0, 1, 1, 0));
}

TEST_F(TestDesktopTest, LayeredColourKeysNeedTheLayeredStyle) {
    const HWND window = desktop_->RegisterWindow({0, 0, 10, 10}, {0, 0, 10, 10});
    // The bytes are blue, green, red and unused, so this is one red pixel. As a colour value red
    // is 0xFF, the key used below.
    uint8_t pixel[4] = {0, 0, 255, 0};
    const gdi::PixelBuffer rendered{pixel, 4, 1, 1, gdi::PixelFormat::Bgrx32, nullptr};
    EXPECT_FALSE(display::SetLayeredWindowAttributes(window, 0xFF, 255, display::LWA_COLORKEY));
    EXPECT_FALSE(display::ApplyColourKeyShape(window, rendered));

    // The result is the previous style, which is 0 for a new window. The same number can also mean
    // failure, so the next line reads the style back.
    EXPECT_EQ(display::SetWindowLongA(window, display::GWL_EXSTYLE, display::WS_EX_LAYERED), 0);
    EXPECT_EQ(display::GetWindowLongA(window, display::GWL_EXSTYLE), display::WS_EX_LAYERED);
    EXPECT_EQ(display::GetWindowLongA(window, -16), 0);
    EXPECT_TRUE(display::SetLayeredWindowAttributes(window, 0xFF, 255, display::LWA_COLORKEY));
    const display::TestWindow* state = desktop_->Window(window);
    EXPECT_TRUE(state->hasColourKey);
    EXPECT_EQ(state->colourKey, 0xFFu);
    EXPECT_TRUE(display::ApplyColourKeyShape(window, rendered));
    EXPECT_EQ(state->colourKeyShapesApplied, 1);

    // A display that cannot shape windows: the key is refused and the window stays opaque.
    desktop_->SetCanShapeWindows(false);
    EXPECT_FALSE(display::SetLayeredWindowAttributes(window, 0xFF, 255, display::LWA_COLORKEY));
    EXPECT_FALSE(display::ApplyColourKeyShape(window, rendered));
    // The count stays at 1 because a refused shape is not recorded.
    EXPECT_EQ(state->colourKeyShapesApplied, 1);

    // Clearing the style drops the key.
    desktop_->SetCanShapeWindows(true);
    EXPECT_EQ(display::SetWindowLongA(window, display::GWL_EXSTYLE, 0), display::WS_EX_LAYERED);
    EXPECT_FALSE(desktop_->Window(window)->hasColourKey);
}

TEST_F(TestDesktopTest, ThePaintPumpRunsBeforeEveryScreenReadButNeverInsideItself) {
    int pumps = 0;
    display::SetPaintPump([&] {
        ++pumps;
        // This inner call has to return without running the pump again; otherwise it would recurse
        // without end, and the count below would not match the number of reads.
        display::RunPaintPump();  // a paint that reads the screen again must not recurse
    });
    auto surface = desktop_->Surface(desktop_->DesktopWindow(), false);
    uint8_t pixel[4];
    gdi::PixelBuffer dest{pixel, 4, 1, 1, gdi::PixelFormat::Bgrx32, nullptr};
    surface->Read(0, 0, 1, 1, dest, 0, 0);
    surface->Read(0, 0, 1, 1, dest, 0, 0);
    EXPECT_EQ(pumps, 2);
    EXPECT_EQ(desktop_->ReadCount(), 2);
    // The pump refers to the local counter, so it has to be removed before the test returns. With
    // none set, running it does nothing.
    display::SetPaintPump(nullptr);
    display::RunPaintPump();
    EXPECT_EQ(pumps, 2);
}

}  // namespace
