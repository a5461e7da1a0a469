// The rectangle a grab copies: position shifted by 75 twips, sizes truncated
// to whole pixels after rounding to whole twips.

#include <gtest/gtest.h>

#include "grabframe/grab_rectangle.h"
#include "numbers/runtime_error.h"

namespace {

using tarnvel::GrabPixels;
using tarnvel::GrabRectangle;

struct RectangleCase {
    const char* name;
    float formLeft, formTop, areaWidth, areaHeight, twipsPerPixel;
    GrabPixels expected;
};

class GrabRectangleTest : public ::testing::TestWithParam<RectangleCase> {};

TEST_P(GrabRectangleTest, GivesThePixelsUnderTheMarkedArea) {
    const RectangleCase& c = GetParam();
    EXPECT_EQ(GrabRectangle(c.formLeft, c.formTop, 120, 360, c.areaWidth, c.areaHeight, c.twipsPerPixel,
                            c.twipsPerPixel),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GrabRectangleTest,
    ::testing::Values(
        // The design frame: (Left + 195) / 15, (Top + 435) / 15, 2400 / 15 x 2010 / 15.
        RectangleCase{"DesignFrame", 6330, 7545, 2400, 2010, 15, {435, 532, 160, 134}},
        // 14 twips over a whole pixel is still the same pixel count.
        RectangleCase{"FourteenTwipsOverIsTruncated", 6330, 7545, 2414, 2024, 15, {435, 532, 160, 134}},
        RectangleCase{"FifteenTwipsOverIsOneMore", 6330, 7545, 2415, 2025, 15, {435, 532, 161, 135}},
        // Halves go to the even neighbour before the division: 29.5 -> 30 -> 2, 28.5 -> 28 -> 1.
        RectangleCase{"HalfUpToEven", -165.5f, -405.5f, 29.5f, 29.5f, 15, {2, 2, 2, 2}},
        RectangleCase{"HalfDownToEven", -166.5f, -406.5f, 28.5f, 28.5f, 15, {1, 1, 1, 1}},
        // Off the screen to the left and top: the division truncates toward zero, not down.
        RectangleCase{"OffScreenTruncatesTowardZero", -3001, -3001, 2400, 2010, 15, {-187, -171, 160, 134}},
        RectangleCase{"TwelveTwipsPerPixel", 0, 0, 2400, 2010, 12, {16, 36, 200, 167}},
        // 192 DPI, 7.5 twips a pixel: every device pixel of the area, none lost to rounding 7.5 to 8.
        RectangleCase{"SevenAndAHalfTwipsPerPixel", 6330, 7545, 2400, 2010, 7.5f, {870, 1064, 320, 268}}),
    [](const ::testing::TestParamInfo<RectangleCase>& info) { return info.param.name; });

TEST(GrabRectangleLimits, AValueBeyondThirtyTwoBitsRaisesOverflow) {
    EXPECT_THROW(GrabRectangle(3e9f, 0, 120, 360, 2400, 2010, 15, 15), platform::RuntimeError);
}

}  // namespace
