// Grabs of a frame's size land in memory the X server shares with us and are
// handed from one grab to the next: each grab must still hold exactly what
// the screen showed at its moment (judged by xcb's own GetImage), black where
// it ran past the screen, and a picture may outlive the display it came from.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "capture/grab_window_region.h"
#include "display/display.h"
#include "x11_fixture.h"

namespace x11test {
namespace {

constexpr int kWidth = PatternedScreenSuite<>::kWidth, kHeight = PatternedScreenSuite<>::kHeight;

// Whether address lies in a System V shared memory mapping of this process.
bool InSharedSegment(const void* address) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    const auto value = reinterpret_cast<uintptr_t>(address);
    while (std::getline(maps, line)) {
        uintptr_t begin = 0, end = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx", &begin, &end) != 2) continue;
        if (value >= begin && value < end) return line.find("SYSV") != std::string::npos;
    }
    return false;
}

// The screen's pixels, as the server's own GetImage gives them (not our reader).
std::vector<uint32_t> ScreenNow(TestConnection& connection) {
    std::vector<uint32_t> screen(std::size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; y += 128) {
        const int rows = std::min(128, kHeight - y);
        auto* reply = xcb_get_image_reply(connection.get(),
                                          xcb_get_image(connection.get(), XCB_IMAGE_FORMAT_Z_PIXMAP,
                                                        connection.Screen()->root, 0, int16_t(y), kWidth,
                                                        uint16_t(rows), ~0u),
                                          nullptr);
        if (!reply) return {};
        std::memcpy(screen.data() + std::size_t(y) * kWidth, xcb_get_image_data(reply), std::size_t(rows) * kWidth * 4);
        std::free(reply);
    }
    return screen;
}

testing::AssertionResult Holds(const ole::PictureRef& picture, const std::vector<uint32_t>& screen, int32_t left,
                               int32_t top) {
    gdi::PixelBuffer pixels;
    if (!picture || !gdi::GetBitmapPixelsForReading(picture.Handle(), pixels)) {
        return testing::AssertionFailure() << "no picture";
    }
    for (int32_t y = 0; y < pixels.height; ++y) {
        for (int32_t x = 0; x < pixels.width; ++x) {
            const int32_t sx = left + x, sy = top + y;
            const bool onScreen = sx >= 0 && sy >= 0 && sx < kWidth && sy < kHeight;
            uint32_t pixel;
            std::memcpy(&pixel, pixels.Row(y) + 4 * x, 4);
            const uint32_t expected = onScreen ? screen[std::size_t(sy) * kWidth + sx] & 0xFFFFFF : 0;
            if ((pixel & 0xFFFFFF) != expected) {
                return testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex << pixel
                                                   << ", the screen had " << expected;
            }
        }
    }
    return testing::AssertionSuccess();
}

class SharedGrab : public PatternedScreenSuite<> {
protected:
    void SetUp() override {
        if (!ServerReady()) return;
        auto backend = server_->MakeBackend();
        ASSERT_TRUE(backend);
        ASSERT_TRUE(backend->UsesSharedMemory());
        display::SetDisplayBackend(std::move(backend));
        start_ = gdi::CountLiveObjects();
    }
    void TearDown() override {
        EXPECT_EQ(gdi::CountLiveObjects().Total(), start_.Total()) << "a device context, bitmap or palette was left";
        display::SetDisplayBackend(nullptr);
    }
    gdi::LiveObjects start_;
};

TEST_F(SharedGrab, EachGrabInTheSharedMemoryHoldsItsOwnMomentAndBlackPastTheEdge) {
    TestConnection& connection = server_->Connection();
    const display::HWND desktop = display::GetDesktopWindow();
    const std::vector<uint32_t> before = ScreenNow(connection);
    ASSERT_FALSE(before.empty());
    ole::PictureRef first = tarnvel::GrabWindowRegion(desktop, 0, 0, 0, kWidth, kHeight);
    gdi::PixelBuffer pixels;
    ASSERT_TRUE(gdi::GetBitmapPixelsForReading(first.Handle(), pixels));
    EXPECT_TRUE(InSharedSegment(pixels.firstRow)) << "the server wrote the grab in place";
    EXPECT_TRUE(Holds(first, before, 0, 0));

    // The screen changes; the first grab is let go, and the next of its size
    // (running past the right and bottom edges) takes its memory.
    const xcb_window_t window = connection.MakeWindow(700, 500, 200, 150, 0x3366CC);
    const std::vector<uint32_t> after = ScreenNow(connection);
    const uint8_t* firstMemory = pixels.firstRow;
    first = ole::PictureRef();
    ole::PictureRef second = tarnvel::GrabWindowRegion(desktop, 0, 300, 200, kWidth, kHeight);
    ASSERT_TRUE(gdi::GetBitmapPixelsForReading(second.Handle(), pixels));
    EXPECT_EQ(pixels.firstRow, firstMemory) << "the segment is used again";
    EXPECT_TRUE(Holds(second, after, 300, 200));

    // Two alive at once: two segments, each its own.
    ole::PictureRef third = tarnvel::GrabWindowRegion(desktop, 0, -50, -40, kWidth, kHeight);
    EXPECT_TRUE(Holds(third, after, -50, -40));
    EXPECT_TRUE(Holds(second, after, 300, 200));
    xcb_destroy_window(connection.get(), window);
    connection.Sync();
}

TEST_F(SharedGrab, APictureOutlivesTheDisplayItCameFrom) {
    const std::vector<uint32_t> screen = ScreenNow(server_->Connection());
    ole::PictureRef picture = tarnvel::GrabWindowRegion(display::GetDesktopWindow(), 0, 0, 0, kWidth, kHeight);
    ASSERT_TRUE(Holds(picture, screen, 0, 0));
    display::SetDisplayBackend(nullptr);  // the connection closes
    EXPECT_TRUE(Holds(picture, screen, 0, 0));
    const gdi::HBITMAP copy = gdi::DuplicateBitmap(picture.Handle());
    picture = ole::PictureRef();
    gdi::PixelBuffer pixels;
    ASSERT_TRUE(gdi::GetBitmapPixels(copy, pixels));  // the segment, ours alone now
    EXPECT_EQ(pixels.Row(kHeight - 1)[4 * (kWidth - 1)], uint8_t(screen.back()));
    gdi::DeleteObject(copy);
    display::SetDisplayBackend(server_->MakeBackend());
}

}  // namespace
}  // namespace x11test
