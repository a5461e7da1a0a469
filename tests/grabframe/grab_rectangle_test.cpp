// The rectangle a grab copies: markedRectangle's place inside the client area, from the
// client area's origin on the screen; each length in the device pixels the
// control itself is laid out on (the nearest, halves to even), so the grab is
// the outline the user sees at every DPI.

#include <gtest/gtest.h>

#include "grabframe/grab_rectangle.h"
#include "numbers/runtime_error.h"
#include "runtime/display_scale.h"

namespace {

using tarnvel::ClientOrigin;
using tarnvel::GrabPixels;
using tarnvel::GrabRectangle;

struct RectangleCase {
    const char* name;
    ClientOrigin origin;
    float areaLeft, areaTop, areaWidth, areaHeight;
    double dotsPerInch;
    GrabPixels expected;
};

class GrabRectangleTest : public ::testing::TestWithParam<RectangleCase> {};

TEST_P(GrabRectangleTest, GivesThePixelsUnderTheMarkedArea) {
    const RectangleCase& c = GetParam();
    EXPECT_EQ(GrabRectangle(c.origin, c.areaLeft, c.areaTop, c.areaWidth, c.areaHeight,
                            runtime::DisplayScale(c.dotsPerInch, 1)),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GrabRectangleTest,
    ::testing::Values(
        // The design frame with its client area at 422, 503: markedRectangle lies 8 and 24 pixels inside it.
        RectangleCase{"DesignFrame", {422, 503}, 120, 360, 2400, 2010, 96, {430, 527, 160, 134}},
        // No border guessed in: the origin as given is where markedRectangle's offset starts.
        RectangleCase{"AtTheScreensCorner", {0, 0}, 120, 360, 2400, 2010, 96, {8, 24, 160, 134}},
        // Under half a pixel over is the same pixel count, over half is one more, as the control is drawn.
        RectangleCase{"SevenTwipsOverIsTheSame", {422, 503}, 120, 360, 2407, 2017, 96, {430, 527, 160, 134}},
        RectangleCase{"EightTwipsOverIsOneMore", {422, 503}, 120, 360, 2408, 2018, 96, {430, 527, 161, 135}},
        // A half pixel goes to the even neighbour: 22.5 twips are 1.5 -> 2 pixels, 37.5 are 2.5 -> 2.
        RectangleCase{"HalfUpToEven", {0, 0}, 22.5f, 22.5f, 22.5f, 22.5f, 96, {2, 2, 2, 2}},
        RectangleCase{"HalfDownToEven", {0, 0}, 37.5f, 37.5f, 37.5f, 37.5f, 96, {2, 2, 2, 2}},
        // A frame partly off the screen: the origin may be negative.
        RectangleCase{"OffScreen", {-200, -200}, 120, 360, 2400, 2010, 96, {-192, -176, 160, 134}},
        // 125 %: 2010 twips are 167.5 pixels, and the outline is drawn on 168 rows.
        RectangleCase{"At120Dpi", {10, 20}, 120, 360, 2400, 2010, 120, {20, 50, 200, 168}},
        // 110 %: 360 twips are 27.5 pixels (28, the even one), 2010 are 153.54 (154).
        RectangleCase{"At110Dpi", {0, 0}, 120, 360, 2400, 2010, 110, {9, 28, 183, 154}},
        // 130 %: 2400 twips are 216.7 pixels, drawn on 217 columns; 360 are 32.5 (32, even).
        RectangleCase{"At130Dpi", {0, 0}, 120, 360, 2400, 2010, 130, {11, 32, 217, 181}},
        RectangleCase{"At140Dpi", {0, 0}, 120, 360, 2400, 2010, 140, {12, 35, 233, 195}},
        // 168 DPI: 2010 twips are 234.5 pixels, the even 234.
        RectangleCase{"At168Dpi", {0, 0}, 120, 360, 2400, 2010, 168, {14, 42, 280, 234}},
        // 192 DPI, 7.5 twips a pixel: every device pixel of the area, none lost to rounding 7.5 to 8.
        RectangleCase{"SevenAndAHalfTwipsPerPixel", {844, 1006}, 120, 360, 2400, 2010, 192, {860, 1054, 320, 268}}),
    [](const ::testing::TestParamInfo<RectangleCase>& info) { return info.param.name; });

// 4e10 twips are some 2.7e9 pixels at 96 DPI, past 32 bits; 3e9 twips are 2e8 pixels, which fit.
TEST(GrabRectangleLimits, APixelCountBeyondThirtyTwoBitsRaisesOverflow) {
    EXPECT_THROW(GrabRectangle({0, 0}, 4e10f, 360, 2400, 2010, runtime::DisplayScale(96, 1)), platform::RuntimeError);
    EXPECT_THROW(GrabRectangle({0, 0}, 120, 360, 2400, -4e10f, runtime::DisplayScale(96, 1)), platform::RuntimeError);
    EXPECT_EQ(GrabRectangle({0, 0}, 3e9f, 360, 2400, 2010, runtime::DisplayScale(96, 1)).left, 200000000);
}

}  // namespace
