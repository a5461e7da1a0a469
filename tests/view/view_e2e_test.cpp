// The view as a user meets it: a screen of flat colour blocks, a grab, a
// "-50%" zoom through the keyboard, the tip over the right band, and a corner
// stretch; a screen read by ImageMagick shows the blocks at the new size.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "desktop_session.h"

namespace viewe2e {
namespace {

using namespace e2etest;

constexpr double kTwipsPerPixel = 15;
constexpr int32_t kBlock = 64;

// Flat blocks of distinct dark colours: scaling keeps their insides exact.
uint32_t BlockColour(int32_t x, int32_t y) {
    const uint32_t column = uint32_t(x / kBlock), row = uint32_t(y / kBlock);
    return ((column * 29 + 20) & 0x7F) << 16 | ((row * 23 + 10) & 0x7F) << 8 | (((column + row) * 17) & 0x7F);
}

void MoveTo(int32_t x, int32_t y) {
    MoveMouse(x, y);
    Pause(150);
}

// Pixels of a rectangle that differ between two screen reads.
int32_t ChangedPixels(const Screenshot& a, const Screenshot& b, const WindowGeometry& area) {
    int32_t changed = 0;
    for (int32_t y = area.y; y < area.y + area.height; ++y)
        for (int32_t x = area.x; x < area.x + area.width; ++x) changed += a.At(x, y) != b.At(x, y);
    return changed;
}

class ViewEndToEnd : public EndToEndTest {
protected:
    ViewEndToEnd() : EndToEndTest("tarnvel-view-e2e") {}
    bool Shot(Screenshot& out) { return TakeScreenshot(scratch.String(), out); }
};

TEST_F(ViewEndToEnd, TipOverTheRightBandAndACornerStretchRenderTheImageAtItsNewSize) {
    // 1. The blocks on the root window, painted by another X client.
    Screenshot screen;
    ASSERT_NO_FATAL_FAILURE(PaintRootWindow(scratch.String(), BlockColour, screen));
    ASSERT_GE(screen.width, 1024);
    ASSERT_GE(screen.height, 768);
    ASSERT_EQ(screen.At(100, 100), BlockColour(100, 100));

    // 2. The program on the right half, so the left of the grab is the blocks alone.
    RunningProgram tarnvel({program});
    ASSERT_TRUE(tarnvel.Started());
    const std::string& window = tarnvel.MainWindow();
    ASSERT_FALSE(window.empty());
    const std::optional<WindowGeometry> geometry = PlaceWindow(window, 400, 120, 620, 560);
    ASSERT_TRUE(geometry.has_value());

    // 3. The client area's origin, from the whole-screen button's picture.
    ASSERT_TRUE(Shot(screen));
    const std::optional<ScreenPoint> client = FindClientOrigin(screen, *geometry);
    ASSERT_TRUE(client.has_value()) << "the whole-screen button is not on the screen";
    const int32_t clientX = client->x;
    const int32_t clientY = client->y;

    // 4. The grab (wholeScreenButton), then "-50%": Alt+I, Z opens the Zoom submenu on its first item.
    const ScreenPoint wholeScreen = ToolbarPoint(*client, 1800 + 127, 180 + 127);
    MoveAndClick(wholeScreen.x, wholeScreen.y);
    Pause(700);
    ActivateWindow(window);
    Xdotool({"key", "--delay", "150", "alt+i", "z", "Return"});
    Pause(700);

    // pictureView at 240, 600 twips: outer 16, 40 pixels. The screen's 1024 x 768
    // pixels halved: 512 x 384 client, and the border round it, 514 x 386 outer.
    const int32_t screenWidth = screen.width, screenHeight = screen.height;
    const int32_t halfWidth = (screenWidth + 1) / 2 + 2, halfHeight = (screenHeight + 1) / 2 + 2;
    const int32_t right = clientX + 16 + halfWidth;    // R on the screen
    const int32_t bottom = clientY + 40 + halfHeight;  // B
    ASSERT_LT(right + 60, geometry->x + geometry->width) << "the zoomed image's right edge is not in the window";

    // 5. The tip: the tips panel (tipsPanel, 217 x 25 pixels at 280, 3) shows over the right band.
    const ScreenPoint tipsAt = ToolbarPoint(*client, 4200 + 120, 120);
    const WindowGeometry tipsPanel{tipsAt.x, tipsAt.y, 200, 24};
    MoveTo(geometry->x + 300, bottom + 60);  // the background, no zone
    Screenshot noTip, horizontalTip, verticalTip;
    ASSERT_TRUE(Shot(noTip));
    MoveTo(right + 4, clientY + 40 + halfHeight / 2);
    ASSERT_TRUE(Shot(horizontalTip));
    EXPECT_GT(ChangedPixels(noTip, horizontalTip, tipsPanel), tipsPanel.width * tipsPanel.height / 2)
        << "the tips panel does not show over the right band";
    MoveTo(clientX + 16 + halfWidth / 2, bottom + 4);
    ASSERT_TRUE(Shot(verticalTip));
    EXPECT_GT(ChangedPixels(horizontalTip, verticalTip, tipsPanel), 20) << "the bottom band's tip reads the same";
    MoveTo(geometry->x + 300, bottom + 60);
    Screenshot tipGone;
    ASSERT_TRUE(Shot(tipGone));
    EXPECT_EQ(ChangedPixels(noTip, tipGone, tipsPanel), 0) << "the tips panel stays away from the zones";

    // 6. The corner, pressed and dragged 40 pixels right, then released.
    MoveTo(right + 4, bottom + 4);
    Xdotool({"mousedown", "1"});
    Pause(150);
    MoveTo(right + 24, bottom + 4);
    MoveTo(right + 44, bottom + 4);
    Xdotool({"mouseup", "1"});
    Pause(800);
    MoveTo(geometry->x + 300, geometry->y + geometry->height - 30);

    // Proportional: width = x - L; p = round(GrabWidth / 100), p = round(width / p),
    // height = GrabHeight * p / 100 (all twips).
    const double left = 240;
    const double width = (right + 44 - clientX) * kTwipsPerPixel - left;
    const int32_t grabWidth = int32_t(screenWidth * kTwipsPerPixel), grabHeight = int32_t(screenHeight * kTwipsPerPixel);
    const int32_t p1 = int32_t(std::nearbyint(grabWidth / 100.0));
    const int32_t p2 = int32_t(std::nearbyint(width / p1));
    const double height = double(grabHeight) * p2 / 100;
    const int32_t clientWidth = int32_t(std::nearbyint(width / kTwipsPerPixel)) - 2;
    const int32_t clientHeight = int32_t(std::nearbyint(height / kTwipsPerPixel)) - 2;
    std::printf("stretched view: %d x %d client pixels\n", clientWidth, clientHeight);

    // 7. The blocks at the new size: each block's middle, from the left of the
    //    grab (away from the program's own window and its frame), at the scale
    //    of the two resamplings.
    Screenshot stretched;
    ASSERT_TRUE(Shot(stretched));
    const double scaleX = double(clientWidth) / screenWidth, scaleY = double(clientHeight) / screenHeight;
    int32_t checked = 0, matching = 0;
    for (int32_t row = 0; (row + 1) * kBlock <= screenHeight; ++row) {
        for (int32_t column = 0; (column + 1) * kBlock <= geometry->x - 20; ++column) {
            const int32_t grabX = column * kBlock + kBlock / 2, grabY = row * kBlock + kBlock / 2;
            const int32_t x = clientX + 17 + int32_t(grabX * scaleX), y = clientY + 41 + int32_t(grabY * scaleY);
            if (y >= geometry->y + geometry->height - 25) continue;  // under the bottom strip
            ++checked;
            if (ChannelDifference(stretched.At(x, y), BlockColour(grabX, grabY)) <= 3) ++matching;
        }
    }
    ASSERT_GT(checked, 40);
    // The light-grey stamp may cross a row of blocks.
    EXPECT_GE(matching, checked * 85 / 100) << matching << " of " << checked << " blocks show at the new size";
    // Below the new bottom edge (and its border) the window's background shows, not the image.
    const int32_t probeX = clientX + 17 + 40;
    const uint32_t inside = stretched.At(probeX, clientY + 41 + clientHeight - 4);
    const uint32_t below = stretched.At(probeX, clientY + 41 + clientHeight + 4);
    EXPECT_LE(ChannelDifference(inside, BlockColour(int32_t(40 / scaleX), int32_t((clientHeight - 4) / scaleY))), 3);
    EXPECT_GT(ChannelDifference(below, inside), 3);

    EXPECT_EQ(tarnvel.Close(10000), 0);
}

}  // namespace
}  // namespace viewe2e
