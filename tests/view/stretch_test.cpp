// The stretch handles on the main window's background and the release that
// renders the image anew.

#include <gtest/gtest.h>

#include <string>

#include "reference_resample.h"
#include "view_fixture.h"

namespace viewtest {
namespace {

// pictureView in these tests: Left 1200, Top 1500 and a 100 x 60 picture with its
// border, 1530 x 930 twips, so R = 2730 and B = 2430: the pointer moves in
// whole pixels (15 twips) and lands exactly on R, B, T and L. A box of
// 1535 x 935 twips puts L + W + 100 and T + H + 100 on whole pixels instead.
constexpr float L = 1200, T = 1500;
constexpr float W = 1530, H = 930;
constexpr float R = L + W, B = T + H;
constexpr float W5 = 1535, H5 = 935;

// One pointer position on the form, in twips, with the mouse pointer and tip expected there.
struct HoverCase {
    const char* where;
    float width, height;  // pictureView's outer size
    float x, y;
    int16_t pointer;
    const char* tip;  // null: panel hidden
};

// GoogleTest prints the case through this, so a failure names the zone.
std::ostream& operator<<(std::ostream& out, const HoverCase& hover) { return out << hover.where; }

class HoverTest : public ViewTest, public ::testing::WithParamInterface<HoverCase> {};

// Moves the pointer over the form with no button pressed and checks the three things that follow
// from the zone: mouse pointer, tip text and whether the panel shows.
TEST_P(HoverTest, PointerAndTipFollowTheZone) {
    const HoverCase& hover = GetParam();
    LoadGrab(MakePixels(100, 60, PatternColour));
    // Comes after LoadGrab, which places the box itself; the cases count from L and T and from
    // their own outer size.
    form->pictureView.Move(L, T, hover.width, hover.height);
    // Start from a tip that no zone shows, so every setting is seen to change.
    form->tipsText.SetCaption("before");
    // Made visible first, so that the cases with no tip show the panel being hidden and not merely
    // never shown.
    form->tipsPanel.SetVisible(true);

    testsupport::MoveOnForm(*form, hover.x, hover.y);

    EXPECT_EQ(form->MousePointer(), hover.pointer);
    if (hover.tip) {
        EXPECT_TRUE(form->tipsPanel.Visible());
        EXPECT_EQ(form->tipsText.Caption(), hover.tip);
    } else {
        EXPECT_FALSE(form->tipsPanel.Visible());
    }
}

// The cases sit on both sides of each limit. The right band runs from R up to, but not including,
// R + 150 and begins just below T; the bottom band does the same with B and L. The corner starts
// 200 twips before the edge: T + H - 210 = 2220 still gives the horizontal pointer, T + H - 195 =
// 2235 the proportional one. It ends before 100 twips past the edge.
INSTANTIATE_TEST_SUITE_P(
    Zones, HoverTest,
    ::testing::Values(
        HoverCase{"on R", W, H, R, T + 300, 9, "Stretch/Size Horizontal"},
        HoverCase{"inside the right band", W, H, R + 135, T + 300, 9, "Stretch/Size Horizontal"},
        HoverCase{"at R + 150", W, H, R + 150, T + 300, 0, nullptr},
        HoverCase{"level with the top edge", W, H, R + 60, T, 0, nullptr},
        HoverCase{"just below the top edge", W, H, R + 60, T + 15, 9, "Stretch/Size Horizontal"},
        HoverCase{"on B", W, H, L + 300, B, 7, "Stretch/Size vertical"},
        HoverCase{"at B + 150", W, H, L + 300, B + 150, 0, nullptr},
        HoverCase{"bottom band at x = L", W, H, L, B + 60, 0, nullptr},
        HoverCase{"bottom band just right of L", W, H, L + 15, B + 60, 7, "Stretch/Size vertical"},
        HoverCase{"where the bands cross", W, H, R + 60, B + 60, 8, "Size Proportional"},
        HoverCase{"right band above the corner", W, H, R + 60, T + H - 210, 9, "Stretch/Size Horizontal"},
        HoverCase{"right band in the corner", W, H, R + 60, T + H - 195, 8, "Size Proportional"},
        HoverCase{"bottom band left of the corner", W, H, L + W - 210, B + 60, 7, "Stretch/Size vertical"},
        HoverCase{"bottom band in the corner", W, H, L + W - 195, B + 60, 8, "Size Proportional"},
        HoverCase{"right band at y = T + H + 100", W5, H5, L + W5 + 115, T + H5 + 100, 0, nullptr},
        HoverCase{"right band overhang", W5, H5, L + W5 + 115, T + H5 + 85, 8, "Size Proportional"},
        HoverCase{"bottom band at x = L + W + 100", W5, H5, L + W5 + 100, T + H5 + 115, 0, nullptr},
        HoverCase{"bottom band overhang", W5, H5, L + W5 + 85, T + H5 + 115, 8, "Size Proportional"},
        HoverCase{"far from the image", W, H, 6000, 4500, 0, nullptr}),
    [](const ::testing::TestParamInfo<HoverCase>& info) {
        std::string name;
        // Test names take letters, digits and underscores, so "at R + 150" becomes "at_R___150".
        // Two cases must not become equal this way, as names have to be unique. The cast keeps
        // isalnum defined for negative char values.
        for (const char* c = info.param.where; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// Starts from a 100 x 60 picture with its border, 1530 x 930 twips, where LoadGrab puts it.
class StretchTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        // An ASSERT failing in ViewTest::SetUp returns from that function alone, so without this
        // check LoadGrab would go on with a form that may not be ready.
        if (HasFatalFailure()) return;
        LoadGrab(MakePixels(100, 60, PatternColour));
    }
    // Read from the box at the moment of the call, so during a drag the value changes with the
    // box.
    float Right() const { return form->pictureView.Left() + form->pictureView.Width(); }
    float Bottom() const { return form->pictureView.Top() + form->pictureView.Height(); }
};

TEST_F(StretchTest, RightEdgeDraggedPastTheLeftEdgeFallsBackToLeftPlus50) {
    ASSERT_FLOAT_EQ(form->pictureView.Left(), 240);
    const float y = form->pictureView.Top() + 300;
    // The move without a button comes first: it sets the zone's mode, and the drag then keeps that
    // mode.
    testsupport::MoveOnForm(*form, Right() + 60, y);
    ASSERT_EQ(form->MousePointer(), 9);
    testsupport::PressOnForm(*form, Right() + 60, y);
    // The pointer at 120 would make the width 120 - 240 = -120, which is refused. Left + 50 = 290
    // is used in its place.
    testsupport::MoveOnForm(*form, 120, y);
    EXPECT_FLOAT_EQ(form->pictureView.Width(), 290) << "Left + 50, not 50";
    EXPECT_EQ(form->MousePointer(), 9) << "the mode stays while the button is held";

    testsupport::ReleaseOnForm(*form, 120, y);
    // The release renders at 290 twips: 19 whole pixels, border included.
    EXPECT_EQ(form->pictureView.ClientWidthPixels(), 17);
    // 290 / 15 is 19.3, so the box ends at 19 pixels or 285 twips: 17 of picture and 2 of border.
    EXPECT_FLOAT_EQ(form->pictureView.Width(), 19 * kTwipsPerPixel);
    EXPECT_EQ(form->pictureView.ClientHeightPixels(), 60);
    EXPECT_EQ(ReadPicture(form->sizeMaster.Picture()), ReadPicture(form->pictureView.Picture()));
}

// While the button is held the box grows but the picture is not scaled. The scaling waits for the
// release, so it works once from the original and not from a chain of scaled steps.
TEST_F(StretchTest, DuringTheDragOnlyTheBoxChangesAndTheReleaseScalesOnce) {
    const Pixels original = ReadPicture(form->pictureView.Picture());
    const float x = form->pictureView.Left() + 300;
    testsupport::MoveOnForm(*form, x, Bottom() + 60);
    ASSERT_EQ(form->MousePointer(), 7);
    testsupport::PressOnForm(*form, x, Bottom() + 60);
    // 1230 twips are 82 pixels, 80 of them inside the border.
    testsupport::MoveOnForm(*form, x, form->pictureView.Top() + 1230);
    EXPECT_FLOAT_EQ(form->pictureView.Height(), 1230);
    // Unscaled: the picture at the top-left, white below it.
    const Pixels during = ReadSurface(form->pictureView);
    ASSERT_EQ(during.height, 80);
    // Row 59 is the picture's last row and still unscaled; row 70 lies in the part the box has
    // gained.
    EXPECT_EQ(during.At(10, 59), original.At(10, 59));
    EXPECT_EQ(during.At(10, 70), kWhite);
    EXPECT_EQ(ReadPicture(form->pictureView.Picture()), original);

    testsupport::ReleaseOnForm(*form, x, form->pictureView.Top() + 1230);
    const Pixels after = ReadPicture(form->pictureView.Picture());
    ASSERT_EQ(after.width, 100);
    ASSERT_EQ(after.height, 80);
    // The width stays at 100, so the reference blends rows only, growing 60 to 80. A channel may
    // differ by 2 to leave room for rounding.
    const Pixels expected = ReferenceResample(original, 100, 80);
    for (int32_t y = 0; y < 80; ++y)
        for (int32_t x2 = 0; x2 < 100; ++x2)
            ASSERT_LE(LargestChannelDifference(after.At(x2, y), expected.At(x2, y)), 2) << x2 << "," << y;
    EXPECT_EQ(ReadPicture(form->sizeMaster.Picture()), after) << "the master is re-based on the result";
}

// The same fallback as for the width: 450 - 600 = -150 is refused, and Top + 50 = 650 becomes the
// height.
TEST_F(StretchTest, AVerticalDragAboveTheTopFallsBackToTopPlus50) {
    const float x = form->pictureView.Left() + 300;
    testsupport::MoveOnForm(*form, x, Bottom() + 60);
    testsupport::PressOnForm(*form, x, Bottom() + 60);
    testsupport::MoveOnForm(*form, x, 450);
    EXPECT_FLOAT_EQ(form->pictureView.Height(), 650);
    testsupport::ReleaseOnForm(*form, x, 450);
}

// At Left -150 the pointer at -300 gives a width of -150, and the fallback gives -150 + 50 = -100.
// Both are refused, so the last good width remains.
TEST_F(StretchTest, ASecondRefusalKeepsTheWidth) {
    // With Left -150 a pointer left of it is refused, and so is Left + 50.
    form->pictureView.SetLeft(-150);
    const float width = form->pictureView.Width();
    const float y = form->pictureView.Top() + 300;
    testsupport::MoveOnForm(*form, Right() + 60, y);
    ASSERT_EQ(form->MousePointer(), 9);
    testsupport::PressOnForm(*form, Right() + 60, y);
    testsupport::MoveOnForm(*form, Right() + 60 + 300, y);
    // The pointer is 60 + 300 twips right of the old edge, and the new edge is at the pointer:
    // 1530 + 360 = 1890.
    EXPECT_FLOAT_EQ(form->pictureView.Width(), width + 360);
    // The button is held, so the window still gets the moves left of its edge.
    testsupport::MoveOnForm(*form, -300, y);
    EXPECT_FLOAT_EQ(form->pictureView.Width(), width + 360) << "both sizes refused: the width stays";
    testsupport::ReleaseOnForm(*form, -300, y);
}

// A grab size in twips, the width dragged to and the height that must follow from them.
struct ProportionalCase {
    int32_t grabWidth;
    int32_t grabHeight;
    float dragToWidth;
    float height;  // pictureView.Height while the button is held
};

std::ostream& operator<<(std::ostream& out, const ProportionalCase& c) {
    return out << "GrabWidth " << c.grabWidth << ", GrabHeight " << c.grabHeight;
}

class ProportionalTest : public StretchTest, public ::testing::WithParamInterface<ProportionalCase> {};

TEST_P(ProportionalTest, HeightFollowsTheGrabsProportions) {
    const ProportionalCase& c = GetParam();
    // Sets the grab's recorded size apart from the 100 x 60 picture in view, so the expected
    // heights follow from the recorded numbers and not from the picture's shape.
    SetGrabSize(c.grabWidth, c.grabHeight);
    const float x = Right() + 60, y = Bottom() + 60;
    testsupport::MoveOnForm(*form, x, y);
    ASSERT_EQ(form->MousePointer(), 8);
    ASSERT_EQ(form->tipsText.Caption(), "Size Proportional");
    testsupport::PressOnForm(*form, x, y);
    // The pointer's y stays the same, so the new height can come from the proportions alone.
    testsupport::MoveOnForm(*form, form->pictureView.Left() + c.dragToWidth, y);
    EXPECT_FLOAT_EQ(form->pictureView.Width(), c.dragToWidth);
    EXPECT_FLOAT_EQ(form->pictureView.Height(), c.height);
    testsupport::ReleaseOnForm(*form, form->pictureView.Left() + c.dragToWidth, y);
    EXPECT_TRUE(form->pictureView.Picture());
}

// The third case ends with 2010 * 185 / 100 = 3718.5. In the last one 930 is the box's height from
// before the drag, while its width still follows the pointer.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProportionalTest,
    ::testing::Values(
        // The design grab frame: p = 24, then 4800 / 24 = 200, height 2010 * 200 / 100.
        ProportionalCase{2400, 2010, 4800, 4020},
        // 24.5 rounds to 24 (same result); 25.5 to 26: 4800 / 26 = 184.6 -> 185.
        ProportionalCase{2450, 2010, 4800, 4020}, ProportionalCase{2550, 2010, 4800, 3718.5f},
        // GrabHeight * p overflows 32 bits: the height stays as it was.
        ProportionalCase{2400, 1 << 30, 4800, 930}));

// 40 / 100 rounds to 0. The drag must get through the failed division, and the release must still
// make a picture from a box of height 0.
TEST_F(StretchTest, ProportionalWithATinyGrabSetsHeightZeroAndTheReleaseKeepsOnePixel) {
    SetGrabSize(40, 30);  // p = 0: the division fails and the height becomes 0
    const float x = Right() + 60, y = Bottom() + 60;
    testsupport::MoveOnForm(*form, x, y);
    testsupport::PressOnForm(*form, x, y);
    testsupport::MoveOnForm(*form, form->pictureView.Left() + 3000, y);
    EXPECT_FLOAT_EQ(form->pictureView.Height(), 0);
    testsupport::ReleaseOnForm(*form, form->pictureView.Left() + 3000, y);
    ASSERT_TRUE(form->pictureView.Picture()) << "the image is not lost";
    EXPECT_EQ(form->pictureView.ClientHeightPixels(), 1);
    // 3000 / 15 = 200 pixels, less 2 for the border.
    EXPECT_EQ(form->pictureView.ClientWidthPixels(), 198);
    ASSERT_TRUE(form->sizeMaster.Picture());
    EXPECT_EQ(ReadPicture(form->sizeMaster.Picture()).height, 1);
}

// The second stretch starts from the result of the first, because the release puts that result
// into sizeMaster. The expected picture is therefore resampled from first, not from the loaded
// grab.
TEST_F(StretchTest, TwoStretchesCompound) {
    const float y = form->pictureView.Top() + 300;
    DragOnBackground(Right() + 60, y, form->pictureView.Left() + 82 * kTwipsPerPixel, y);
    const Pixels first = ReadPicture(form->pictureView.Picture());
    ASSERT_EQ(first.width, 80);  // 82 pixels with the border
    ASSERT_EQ(first.height, 60);

    const float x = form->pictureView.Left() + 300;
    // 42 pixels with the border leave 40 rows of picture.
    DragOnBackground(x, Bottom() + 60, x, form->pictureView.Top() + 42 * kTwipsPerPixel);
    const Pixels second = ReadPicture(form->pictureView.Picture());
    ASSERT_EQ(second.width, 80);
    ASSERT_EQ(second.height, 40);
    const Pixels expected = ReferenceResample(first, 80, 40);
    for (int32_t row = 0; row < 40; ++row)
        for (int32_t column = 0; column < 80; ++column)
            ASSERT_LE(LargestChannelDifference(second.At(column, row), expected.At(column, row)), 2)
                << column << "," << row;
}

// A release outside the zones still renders the picture. At an unchanged size that must give back
// every pixel, so there is no tolerance here.
TEST_F(StretchTest, PressAndDragOutsideEveryZoneChangesNothing) {
    const Pixels before = ReadPicture(form->pictureView.Picture());
    const float width = form->pictureView.Width(), height = form->pictureView.Height();
    DragOnBackground(6000, 4500, 6600, 4800);
    EXPECT_FLOAT_EQ(form->pictureView.Width(), width);
    EXPECT_FLOAT_EQ(form->pictureView.Height(), height);
    EXPECT_EQ(ReadPicture(form->pictureView.Picture()), before) << "rendered again at its own size: exact";
    EXPECT_EQ(ReadPicture(form->sizeMaster.Picture()), before);
}

TEST_F(ViewTest, AReleaseOverAnEmptyViewBlanksTheMasterAndResetBringsItBack) {
    testsupport::Click(form->wholeScreenButton);
    testsupport::Click(form->clearIcon);
    // The click's release runs the same rendering as after a stretch, this time with no picture in
    // the view.
    testsupport::ClickOnForm(*form, 6000, 4500);
    // The empty view has no client area: its surface gives no picture at all.
    EXPECT_FALSE(form->sizeMaster.Picture());
    const Pixels blank = ReadSurface(form->sizeMaster);
    for (uint32_t colour : blank.colours) ASSERT_EQ(colour, kWhite);

    // Reset works from originalGrab, so it does not matter that sizeMaster has lost its picture.
    testsupport::ChooseMenu(form->resetItem);
    EXPECT_EQ(ReadPicture(form->sizeMaster.Picture()), ReadPicture(form->originalGrab.Picture()));
    EXPECT_EQ(ReadPicture(form->pictureView.Picture()), ReadPicture(form->originalGrab.Picture()));
}

TEST_F(StretchTest, MovingFromABandOntoTheImageHidesTheTip) {
    const float y = form->pictureView.Top() + 300;
    testsupport::MoveOnForm(*form, Right() + 60, y);
    ASSERT_TRUE(form->tipsPanel.Visible());
    // This move goes to the image and not to the form, so the image's own handling of the pointer
    // has to hide the tip that the form has shown.
    testsupport::Move(form->pictureView, 300, 300);
    EXPECT_FALSE(form->tipsPanel.Visible());
}

}  // namespace
}  // namespace viewtest
