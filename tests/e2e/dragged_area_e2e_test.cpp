// The dragged area on desktops of their own, as a user meets it: two RandR
// monitors side by side and a 200 % desktop, the drag made with xdotool
// (press, move, let go) and the file judged against ImageMagick's own
// screenshot of the root at the dragged rectangle.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desktop_session.h"
#include "scaled_desktop.h"

namespace e2etest {
namespace {

namespace fs = std::filesystem;

// Green is 0 everywhere: the watermark's light grey is the only green there is.
uint32_t PatternAt(int32_t x, int32_t y) {
    return ((uint32_t(x * 5 + y) & 0xFF) << 16) | (uint32_t((x / 16 + y / 16) * 37) & 0xFF);
}

struct DragCase {
    const char* name;
    DesktopLayout layout;
    int32_t fromX, fromY, toX, toY;  // both pixels inside the area
};

class DraggedArea : public EndToEndTest, public testing::WithParamInterface<DragCase> {
protected:
    DraggedArea() : EndToEndTest("tarnvel-dragged-area-e2e") {}
};

TEST_P(DraggedArea, TheFileIsTheScreenAtTheDraggedRectangle) {
    const DragCase& drag = GetParam();
    ScaledDesktop desktop(drag.layout, scratch.String());
    ASSERT_TRUE(desktop.Ready()) << desktop.Failure();
    Screenshot screen;
    ASSERT_NO_FATAL_FAILURE(PaintRootWindow(scratch.String(), PatternAt, screen));

    const std::string file = (scratch.Path() / "dragged.png").string();
    BackgroundProgram tarnvel({program, "--select", "--output", file});
    ASSERT_TRUE(tarnvel.Started());
    // The choice window is named once the pointer is the program's.
    ASSERT_EQ(RunProgram({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Tarnvel area choice$"}, 10000)
                  .status,
              0);
    const std::string middleX = std::to_string((drag.fromX + drag.toX) / 2);
    const std::string middleY = std::to_string((drag.fromY + drag.toY) / 2);
    Xdotool({"mousemove", std::to_string(drag.fromX), std::to_string(drag.fromY), "mousedown", "1", "mousemove",
             middleX, middleY, "mousemove", std::to_string(drag.toX), std::to_string(drag.toY), "mouseup", "1"});
    ASSERT_EQ(tarnvel.Wait(20000), 0);

    const fs::path ppm = scratch.Path() / "dragged.ppm";
    ASSERT_EQ(RunProgram({"convert", file, "-depth", "8", "-type", "TrueColor", "ppm:" + ppm.string()}).status, 0);
    Screenshot grabbed;
    ASSERT_TRUE(ReadPpm(ppm.string(), grabbed));
    const int32_t left = std::min(drag.fromX, drag.toX), top = std::min(drag.fromY, drag.toY);
    ASSERT_EQ(grabbed.width, std::abs(drag.toX - drag.fromX) + 1);
    ASSERT_EQ(grabbed.height, std::abs(drag.toY - drag.fromY) + 1);
    int64_t stamp = 0, differing = 0;
    for (int32_t y = 0; y < grabbed.height; ++y) {
        for (int32_t x = 0; x < grabbed.width; ++x) {
            const uint32_t colour = grabbed.At(x, y);
            if ((colour & 0x00FF00) != 0) {
                ++stamp;
            } else if (colour != screen.At(left + x, top + y)) {
                ++differing;
            }
        }
    }
    EXPECT_EQ(differing, 0) << "pixels off the watermark that are not the screen's";
    EXPECT_GT(stamp, 0) << "no watermark";
    EXPECT_LT(stamp, int64_t(grabbed.width) * 60) << "more than a line of text differs";
}

const std::vector<Monitor> kTwoMonitors{{"LEFT", 0, 0, 1024, 768}, {"RIGHT", 1024, 0, 800, 600}};

INSTANTIATE_TEST_SUITE_P(
    Desktops, DraggedArea,
    testing::Values(DragCase{"OnTheRightMonitor", {1824, 768, 96, kTwoMonitors}, 1700, 500, 1100, 120},
                    DragCase{"AcrossTheMonitors", {1824, 768, 96, kTwoMonitors}, 900, 200, 1300, 450},
                    DragCase{"At200Percent", {2048, 1536, 192, {}}, 300, 1400, 1900, 700}),
    [](const testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2etest
