// Where XWayland's coordinates lie in the portal's picture, for layouts taken
// from a real sway session: each picture size is the one grim gave there, and
// each mapped point is where grim's picture shows that spot of the layout.

#include <gtest/gtest.h>

#include <vector>

#include "display/screen_layout.h"

namespace {

using wayland::OutputPlace;

struct LayoutCase {
    const char* name;
    std::vector<OutputPlace> outputs;
    int32_t pictureWidth, pictureHeight;  // what grim gave for the layout
    display::RECT logical;                // an area in XWayland's coordinates
    display::RECT picture;                // where it lies in grim's picture
};

class Layouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layouts, PictureSizeAndPlaceAreGrims) {
    const LayoutCase& layout = GetParam();
    const display::ScreenLayout screen(layout.outputs);
    EXPECT_EQ(screen.Width(), layout.pictureWidth);
    EXPECT_EQ(screen.Height(), layout.pictureHeight);
    const display::RECT picture = screen.ToPicture(layout.logical);
    EXPECT_EQ(picture.left, layout.picture.left);
    EXPECT_EQ(picture.top, layout.picture.top);
    EXPECT_EQ(picture.right, layout.picture.right);
    EXPECT_EQ(picture.bottom, layout.picture.bottom);
    // And back: the picture's area covers the logical one it came from.
    const display::RECT back = screen.ToLogical(picture);
    EXPECT_LE(back.left, layout.logical.left);
    EXPECT_LE(back.top, layout.logical.top);
    EXPECT_GE(back.right, layout.logical.right);
    EXPECT_GE(back.bottom, layout.logical.bottom);
}

INSTANTIATE_TEST_SUITE_P(
    Sway, Layouts,
    ::testing::Values(
        LayoutCase{"OneOutputAtScaleOne", {{0, 0, 1024, 768, 1024, 768}}, 1024, 768, {60, 80, 220, 214},
                   {60, 80, 220, 214}},
        LayoutCase{"OneOutputAtScaleTwo", {{0, 0, 1024, 768, 2048, 1536}}, 2048, 1536, {60, 80, 220, 214},
                   {120, 160, 440, 428}},
        LayoutCase{"OneOutputAtOneAndAHalf", {{0, 0, 1024, 768, 1536, 1152}}, 1536, 1152, {60, 80, 220, 214},
                   {90, 120, 330, 321}},
        // 1024 / 1.5 is no whole number: sway says 682, grim scales by 1024 / 682.
        LayoutCase{"OneAndAHalfOfAnOddMode", {{0, 0, 682, 512, 1024, 768}}, 1024, 768, {0, 0, 682, 512},
                   {0, 0, 1024, 768}},
        LayoutCase{"ScalesOneAndTwoSideBySide", {{0, 0, 1024, 768, 1024, 768}, {1024, 0, 1024, 768, 2048, 1536}},
                   4096, 1536, {1000, 100, 1100, 200}, {2000, 200, 2200, 400}},
        LayoutCase{"SecondOutputLeftOfTheFirst", {{0, 0, 1024, 768, 1024, 768}, {-1024, 0, 1024, 768, 1024, 768}},
                   2048, 768, {-10, 5, 30, 45}, {1014, 5, 1054, 45}},
        LayoutCase{"SecondOutputLeftAndAbove", {{0, 0, 1024, 768, 1024, 768}, {-1024, -300, 1024, 768, 1024, 768}},
                   2048, 1068, {0, 0, 1024, 768}, {1024, 300, 2048, 1068}},
        LayoutCase{"OneAndAQuarterBesideScaleOne",
                   {{0, 0, 819, 614, 1024, 768}, {819, 0, 1920, 1080, 1920, 1080}}, 3424, 1350, {0, 0, 2739, 1080},
                   {0, 0, 3424, 1350}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenLayout, NoOutputsIsAnEmptyScreen) {
    const display::ScreenLayout screen({});
    EXPECT_EQ(screen.Width(), 0);
    EXPECT_EQ(screen.Height(), 0);
}

}  // namespace
