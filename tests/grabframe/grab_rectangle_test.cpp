// The rectangle a grab copies: markedRectangle's place inside the client area, from the
// client area's origin on the screen; sizes truncated to whole pixels after
// rounding to whole twips.

#include <gtest/gtest.h>

#include "grabframe/grab_rectangle.h"
#include "numbers/runtime_error.h"

namespace {

using tarnvel::ClientOrigin;
using tarnvel::GrabPixels;
using tarnvel::GrabRectangle;

struct RectangleCase {
    const char* name;
    ClientOrigin origin;
    float areaLeft, areaTop, areaWidth, areaHeight, twipsPerPixel;
    GrabPixels expected;
};

class GrabRectangleTest : public ::testing::TestWithParam<RectangleCase> {};

TEST_P(GrabRectangleTest, GivesThePixelsUnderTheMarkedArea) {
    const RectangleCase& c = GetParam();
    EXPECT_EQ(GrabRectangle(c.origin, c.areaLeft, c.areaTop, c.areaWidth, c.areaHeight, c.twipsPerPixel,
                            c.twipsPerPixel),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GrabRectangleTest,
    ::testing::Values(
        // The design frame with its client area at 422, 503: markedRectangle lies 8 and 24 pixels inside it.
        RectangleCase{"DesignFrame", {422, 503}, 120, 360, 2400, 2010, 15, {430, 527, 160, 134}},
        // No border guessed in: the origin as given is where markedRectangle's offset starts.
        RectangleCase{"AtTheScreensCorner", {0, 0}, 120, 360, 2400, 2010, 15, {8, 24, 160, 134}},
        // 14 twips over a whole pixel is still the same pixel count.
        RectangleCase{"FourteenTwipsOverIsTruncated", {422, 503}, 120, 360, 2414, 2024, 15, {430, 527, 160, 134}},
        RectangleCase{"FifteenTwipsOverIsOneMore", {422, 503}, 120, 360, 2415, 2025, 15, {430, 527, 161, 135}},
        // Halves go to the even neighbour before the division: 29.5 -> 30 -> 2, 28.5 -> 28 -> 1.
        RectangleCase{"HalfUpToEven", {0, 0}, 29.5f, 29.5f, 29.5f, 29.5f, 15, {2, 2, 2, 2}},
        RectangleCase{"HalfDownToEven", {0, 0}, 28.5f, 28.5f, 28.5f, 28.5f, 15, {1, 1, 1, 1}},
        // A frame partly off the screen: the origin may be negative.
        RectangleCase{"OffScreen", {-200, -200}, 120, 360, 2400, 2010, 15, {-192, -176, 160, 134}},
        RectangleCase{"TwelveTwipsPerPixel", {10, 20}, 120, 360, 2400, 2010, 12, {20, 50, 200, 167}},
        // 192 DPI, 7.5 twips a pixel: every device pixel of the area, none lost to rounding 7.5 to 8.
        RectangleCase{"SevenAndAHalfTwipsPerPixel", {844, 1006}, 120, 360, 2400, 2010, 7.5f, {860, 1054, 320, 268}}),
    [](const ::testing::TestParamInfo<RectangleCase>& info) { return info.param.name; });

TEST(GrabRectangleLimits, AValueBeyondThirtyTwoBitsRaisesOverflow) {
    EXPECT_THROW(GrabRectangle({0, 0}, 3e9f, 360, 2400, 2010, 15, 15), platform::RuntimeError);
}

}  // namespace
