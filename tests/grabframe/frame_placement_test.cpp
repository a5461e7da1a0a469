// Where the grab frame opens: its design place on a screen that holds it, moved
// just far enough to lie wholly on a smaller one.

#include <gtest/gtest.h>

#include "grab_frame_fixture.h"
#include "runtime/screen.h"

namespace grabframetest {
namespace {

struct ScreenCase {
    const char* name;
    int32_t width, height;  // pixels
};

class FramePlacementTest : public GrabFrameTest, public ::testing::WithParamInterface<ScreenCase> {
protected:
    void SetUp() override {
        display::InstallTestDesktop(GetParam().width, GetParam().height);
        GrabFrameTest::SetUp();
    }
    void TearDown() override {
        GrabFrameTest::TearDown();
        display::InstallTestDesktop(1024, 768);
    }
};

TEST_P(FramePlacementTest, OpensWhollyOnTheScreenAndAtItsDesignPlaceWhenThatFits) {
    const ScreenCase& c = GetParam();
    // The design client area at 6330, 7545 twips: 422, 503 pixels, 177 x 166 pixels large.
    tarnvel::GrabFrame& frame = OpenFrame();
    const display::TestWindow* window = desktop->Window(frame.hWnd());
    ASSERT_NE(window, nullptr);
    const display::RECT outer = window->windowRect;
    const display::RECT client = window->clientRect;

    EXPECT_GE(outer.left, 0);
    EXPECT_GE(outer.top, 0);
    EXPECT_LE(outer.right, c.width);
    EXPECT_LE(outer.bottom, c.height);
    // Each way on its own: the design place where it fits, else just against the far edge.
    if (422 + 177 + (outer.right - client.right) <= c.width) {
        EXPECT_EQ(client.left, 422);
    } else {
        EXPECT_EQ(outer.right, c.width);
    }
    if (503 + 166 + (outer.bottom - client.bottom) <= c.height) {
        EXPECT_EQ(client.top, 503);
    } else {
        EXPECT_EQ(outer.bottom, c.height);
    }
    EXPECT_EQ(client.right - client.left, 177);
    EXPECT_EQ(client.bottom - client.top, 166);
}

INSTANTIATE_TEST_SUITE_P(Screens, FramePlacementTest,
                         ::testing::Values(ScreenCase{"Tiny", 320, 240}, ScreenCase{"NarrowButTall", 400, 768},
                                           ScreenCase{"WideButLow", 1024, 600},
                                           ScreenCase{"HoldsTheDesign", 1024, 768}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return info.param.name; });

}  // namespace
}  // namespace grabframetest
