// GetDC and GetWindowDC hand out device contexts on the backend's surfaces;
// ReleaseDC gives one back only with the window it was taken for.

#include <gtest/gtest.h>

#include "display/display.h"
#include "display/test_desktop.h"

namespace {

using display::HWND;

class DeviceContexts : public ::testing::Test {
protected:
    void SetUp() override {
        desktop_ = display::InstallTestDesktop(40, 30);
        window_ = desktop_->RegisterWindow({5, 5, 25, 20}, {7, 9, 23, 18});
        // Taken after the desktop and window are set up, so whatever they hold is part of the
        // baseline and TearDown measures only what the test body added.
        start_ = gdi::CountLiveObjects();
    }
    void TearDown() override {
        // A context the test forgot to give back fails here, even when the test's own checks
        // passed.
        EXPECT_EQ(gdi::CountLiveObjects().Total(), start_.Total());
        display::SetDisplayBackend(nullptr);
    }
    display::TestDesktop* desktop_ = nullptr;
    HWND window_;
    gdi::LiveObjects start_;
};

TEST_F(DeviceContexts, DisplayContextsHaveTheSurfacesSize) {
    const gdi::HDC client = display::GetDC(window_);
    const gdi::HDC whole = display::GetWindowDC(window_);
    const gdi::HDC screen = display::GetWindowDC(display::GetDesktopWindow());
    ASSERT_TRUE(client && whole && screen);
    EXPECT_TRUE(gdi::IsDisplayDC(client));
    // A pixel read through each context lands at that surface's origin.
    desktop_->Paint(7, 9, gdi::RGB(1, 2, 3));
    desktop_->Paint(5, 5, gdi::RGB(4, 5, 6));
    EXPECT_EQ(gdi::GetPixel(client, 0, 0), gdi::RGB(1, 2, 3));
    EXPECT_EQ(gdi::GetPixel(whole, 0, 0), gdi::RGB(4, 5, 6));
    EXPECT_EQ(gdi::GetPixel(screen, 5, 5), gdi::RGB(4, 5, 6));
    // The client rectangle runs from x 7 to 23, so it is 16 wide and column 15 is its last. Column
    // 16 would be desktop column 23, still on the 40-wide desktop, so only the clip to the client
    // area makes this invalid.
    EXPECT_EQ(gdi::GetPixel(client, 16, 0), gdi::CLR_INVALID) << "past the client area";
    EXPECT_EQ(display::ReleaseDC(window_, client), 1);
    EXPECT_EQ(display::ReleaseDC(window_, whole), 1);
    EXPECT_EQ(display::ReleaseDC(display::GetDesktopWindow(), screen), 1);
}

TEST_F(DeviceContexts, ReleaseDcChecksTheContextBelongsToTheWindow) {
    const HWND other = desktop_->RegisterWindow({0, 0, 3, 3}, {0, 0, 3, 3});
    const gdi::HDC dc = display::GetDC(window_);
    ASSERT_TRUE(dc);
    EXPECT_EQ(display::ReleaseDC(other, dc), 0) << "another window's context";
    EXPECT_EQ(gdi::CountLiveObjects().deviceContexts, start_.deviceContexts + 1) << "it must still be alive";
    EXPECT_EQ(display::ReleaseDC(window_, dc), 1);
    EXPECT_EQ(display::ReleaseDC(window_, dc), 0) << "released twice";
    EXPECT_EQ(display::ReleaseDC(window_, gdi::HDC()), 0);

    const gdi::HDC memory = gdi::CreateCompatibleDC(gdi::HDC());
    EXPECT_EQ(display::ReleaseDC(window_, memory), 0) << "not a display context of ours";
    // The refused release left the memory context alive, so it has to be deleted here or the count
    // in TearDown would be one too high.
    EXPECT_TRUE(gdi::DeleteDC(memory));
}

TEST_F(DeviceContexts, AnUnknownWindowGivesNoContext) {
    EXPECT_FALSE(display::GetDC(HWND(0x999)));
    EXPECT_FALSE(display::GetWindowDC(HWND(0x999)));
}

TEST_F(DeviceContexts, AContextOutlivesAReplacedBackend) {
    const gdi::HDC dc = display::GetDC(window_);
    // The client area starts at 7,9, so desktop point 8,10 is client point 1,1, the one read
    // below.
    desktop_->Paint(8, 10, gdi::RGB(9, 9, 9));
    auto previous = display::SetDisplayBackend(nullptr);
    // This destroys the desktop, and desktop_ dangles from here on. The context has to keep the
    // pixels it reads alive by itself, and its release has to work with no backend installed.
    previous.reset();
    EXPECT_EQ(gdi::GetPixel(dc, 1, 1), gdi::RGB(9, 9, 9));
    EXPECT_EQ(display::ReleaseDC(window_, dc), 1);
}

}  // namespace
