// The whole-screen grab as a user meets it: a patterned screen, the program
// under a window manager, a click on the whole-screen button, and a screen
// read by ImageMagick showing the pattern, stamped, inside the view.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "desktop_session.h"

namespace e2etest {
namespace {

constexpr uint32_t kStampColour = 0xE0E0E0;

// Dark enough everywhere that the light-grey stamp stands out.
uint32_t PatternAt(int32_t x, int32_t y) {
    const uint32_t red = (x * 3) & 0x7F;
    const uint32_t green = (y * 3) & 0x7F;
    const uint32_t blue = ((x / 64 + y / 64) * 16) & 0x7F;
    return (red << 16) | (green << 8) | blue;
}

// How the view on the screen compares with the screen as it was grabbed.
struct ViewCheck {
    int64_t compared = 0;
    int64_t matching = 0;
    int64_t stamp = 0;
};

// The view's client area starts at viewX, viewY on the screen and shows the
// grab from its top-left; only grab pixels away from the main window (which
// is in the grab itself) are compared with the pattern.
ViewCheck CheckView(const Screenshot& screen, int32_t viewX, int32_t viewY, const WindowGeometry& window) {
    ViewCheck check;
    const int32_t margin = 40;  // the window manager's frame around the window
    const int32_t right = window.x + window.width - 2;
    const int32_t bottom = window.y + window.height - 20;  // above the bottom strip
    for (int32_t y = viewY; y < bottom; ++y) {
        for (int32_t x = viewX; x < right; ++x) {
            const int32_t grabX = x - viewX;
            const int32_t grabY = y - viewY;
            const bool onMainWindow = grabX >= window.x - margin && grabX < window.x + window.width + margin &&
                                      grabY >= window.y - margin && grabY < window.y + window.height + margin;
            if (onMainWindow) continue;
            const uint32_t shown = screen.At(x, y);
            ++check.compared;
            if (shown == PatternAt(grabX, grabY)) ++check.matching;
            if (shown == kStampColour) ++check.stamp;
        }
    }
    return check;
}

class WholeScreenGrabEndToEnd : public EndToEndTest {
protected:
    WholeScreenGrabEndToEnd() : EndToEndTest("tarnvel-e2e") {}
};

TEST_F(WholeScreenGrabEndToEnd, ClickOnTheWholeScreenButtonShowsTheScreenStampedInTheView) {
    // 1. A known pattern on the root window, painted by another X client.
    Screenshot before;
    ASSERT_NO_FATAL_FAILURE(PaintRootWindow(scratch.String(), PatternAt, before));
    ASSERT_EQ(before.At(200, 100), PatternAt(200, 100)) << "the root window shows the pattern";

    // 2. The program, its window placed away from the screen's top-left. The
    //    stamp lands at a random tenth of the height: a fixed seed puts it at
    //    two tenths, in the part of the view the window shows.
    RunningProgram tarnvel({"env", "TARNVEL_TEST_RANDOM_SEED=1", program});
    ASSERT_TRUE(tarnvel.Started());
    const std::string& window = tarnvel.MainWindow();
    ASSERT_FALSE(window.empty()) << "no visible window named Tarnvel";
    // 3. The client area's origin, from where the whole-screen button's
    //    picture shows on the screen.
    PlacedMainWindow placed;
    ASSERT_NO_FATAL_FAILURE(PlaceMainWindow(window, scratch.String(), placed));
    const WindowGeometry& geometry = placed.geometry;
    ASSERT_GT(geometry.width, 400);
    ASSERT_GT(geometry.height, 300);
    const int32_t clientX = placed.client.x;
    const int32_t clientY = placed.client.y;
    EXPECT_NEAR(clientX, geometry.x, 1) << "the client area spans the window's width";
    const int32_t menuBarHeight = clientY - geometry.y;
    EXPECT_GE(menuBarHeight, 10);
    EXPECT_LE(menuBarHeight, 45);

    // 4. Click wholeScreenButton in its middle, once; the view has shown the grab
    //    when two screen reads in a row agree on it.
    const ScreenPoint click = ToolbarPoint(placed.client, 1800 + 255 / 2, 180 + 255 / 2);
    Screenshot empty, shown;
    ASSERT_TRUE(TakeScreenshot(scratch.String(), empty));
    MoveAndClick(click.x, click.y);
    MoveMouse(geometry.x + geometry.width - 5, geometry.y + geometry.height - 5);
    ASSERT_TRUE(WaitForViewChange(empty, ShownViewArea(geometry, placed.client), scratch.String(), shown))
        << "the view did not change after the click";

    // pictureView at 240, 600 twips with a one-pixel border: its client area at
    // 17, 41 pixels; a pixel or two of slack for how the layers round.
    ViewCheck best;
    int32_t bestOffsetX = 0, bestOffsetY = 0;
    for (int32_t offsetY = -2; offsetY <= 2; ++offsetY) {
        for (int32_t offsetX = -2; offsetX <= 2; ++offsetX) {
            const ViewCheck check = CheckView(shown, clientX + 17 + offsetX, clientY + 41 + offsetY, geometry);
            if (check.matching > best.matching) {
                best = check;
                bestOffsetX = offsetX;
                bestOffsetY = offsetY;
            }
        }
    }
    ASSERT_GT(best.compared, 20000);
    ASSERT_GT(best.matching, best.compared * 95 / 100)
        << "the view does not show the screen as it was: " << best.matching << " of " << best.compared;
    std::printf("view: %lld of %lld pixels show the screen as grabbed, %lld stamp pixels, offset %d,%d\n",
                static_cast<long long>(best.matching), static_cast<long long>(best.compared),
                static_cast<long long>(best.stamp), bestOffsetX, bestOffsetY);
    EXPECT_LE(std::abs(bestOffsetX), 1);
    EXPECT_LE(std::abs(bestOffsetY), 1);
    EXPECT_GT(best.stamp, 20) << "no light-grey stamp in the shown part of the view";

    // 5. Close through the window manager; the program ends normally.
    EXPECT_EQ(tarnvel.Close(10000), 0);
}

}  // namespace
}  // namespace e2etest
