// The grab frame's own life on the test desktop: load, the see-through and
// topmost window, the minimum size and the controls that follow it, moving by
// the strip, closing and opening afresh.

#include <gtest/gtest.h>

#include "grab_frame_fixture.h"

namespace grabframetest {
namespace {

constexpr gdi::COLORREF kRed = 0x000000FF;

TEST_F(GrabFrameTest, LoadMakesARedSeeThroughTopmostFrameAndMarksItOpen) {
    EXPECT_FALSE(main->GrabFrameOpen);
    tarnvel::GrabFrame& frame = OpenFrame();
    EXPECT_TRUE(main->GrabFrameOpen);
    EXPECT_TRUE(frame.Visible());
    EXPECT_EQ(frame.BackColor(), kRed);
    EXPECT_EQ(frame.markedRectangle.BackColor(), kRed);
    // The measures hold whatever border the platform draws, taken at the design size.
    EXPECT_EQ(frame.FrameExtraWidth, frame.Width() - 2400);
    EXPECT_EQ(frame.FrameExtraHeight, frame.Height() - 2010);
    EXPECT_EQ(frame.CloseButtonInset, frame.Width() - 2400);
    EXPECT_FLOAT_EQ(frame.ScaleWidth(), 2655);
    EXPECT_FLOAT_EQ(frame.ScaleHeight(), 2490);

    const display::TestWindow* window = desktop->Window(frame.hWnd());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->topmost);
    EXPECT_EQ(window->lastSetWindowPosFlags & 0x50u, 0x50u);
    EXPECT_TRUE(window->extendedStyle & display::WS_EX_LAYERED);
    EXPECT_TRUE(window->hasColourKey);
    EXPECT_EQ(window->colourKey, kRed);
    EXPECT_EQ(window->layeredFlags, display::LWA_COLORKEY);
    EXPECT_GT(window->colourKeyShapesApplied, 0);
}

TEST_F(GrabFrameTest, ShowingAnOpenFrameOnlyBringsItForward) {
    tarnvel::GrabFrame& frame = OpenFrame();
    frame.Move(1500, 900, 3990, 3000);
    testsupport::ProcessEvents();
    host->ShowGrabFrame();
    testsupport::ProcessEvents();
    ASSERT_EQ(host->Frame(), &frame);
    EXPECT_FLOAT_EQ(frame.Left(), 1500);
    EXPECT_FLOAT_EQ(frame.Top(), 900);
    EXPECT_FLOAT_EQ(frame.Width(), 3990);
    EXPECT_FLOAT_EQ(frame.markedRectangle.Width(), 3990 - frame.FrameExtraWidth);
}

// A width of 0 expected: the narrowest frame whose "X" still lies right of "Grab".
struct SizeCase {
    const char* name;
    float width, height;
    float expectedWidth, expectedHeight;
};

class FrameSizeTest : public GrabFrameTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(FrameSizeTest, SnapsBackToTheMinimumAndTheControlsFollow) {
    const SizeCase& c = GetParam();
    tarnvel::GrabFrame& frame = OpenFrame();
    frame.SetWidth(c.width);
    frame.SetHeight(c.height);
    testsupport::ProcessEvents();
    // "Grab" ends at 690 twips; "X" sits CloseButtonInset from the right edge.
    const float expectedWidth =
        c.expectedWidth > 0 ? c.expectedWidth : 690 + static_cast<float>(frame.CloseButtonInset);
    EXPECT_FLOAT_EQ(frame.Width(), expectedWidth);
    EXPECT_FLOAT_EQ(frame.Height(), c.expectedHeight);
    EXPECT_FLOAT_EQ(frame.markedRectangle.Width(), expectedWidth - frame.FrameExtraWidth);
    EXPECT_FLOAT_EQ(frame.markedRectangle.Height(), c.expectedHeight - frame.FrameExtraHeight);
    EXPECT_FLOAT_EQ(frame.markedRectangle.Left(), 120);
    EXPECT_FLOAT_EQ(frame.markedRectangle.Top(), 360);
    EXPECT_FLOAT_EQ(frame.closeButton.Left(), expectedWidth - frame.CloseButtonInset);
    EXPECT_GE(frame.closeButton.Left(), frame.grabButton.Left() + frame.grabButton.Width());
    EXPECT_FLOAT_EQ(frame.stripBackground.Width(), expectedWidth);
    EXPECT_FLOAT_EQ(frame.dragStrip.Width(), expectedWidth);
}

// 450 twips (30 pixels) cannot hold both "Grab" and "X": the narrowest frame is the one where they just meet.
INSTANTIATE_TEST_SUITE_P(Sizes, FrameSizeTest,
                         ::testing::Values(SizeCase{"TooNarrow", 300, 3000, 0, 3000},
                                           SizeCase{"NarrowerThanGrabAndX", 750, 3000, 0, 3000},
                                           SizeCase{"TooLow", 3000, 450, 3000, 600},
                                           SizeCase{"BothTooSmall", 15, 15, 0, 600},
                                           SizeCase{"ExactlyTheMinimumHeight", 3000, 600, 3000, 600},
                                           SizeCase{"Larger", 9000, 7500, 9000, 7500}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

// At the smallest size the Resize rule leaves, a click on "Grab" grabs and a click on "X" closes.
TEST_F(GrabFrameTest, AtTheSmallestSizeGrabAndCloseBothAnswerTheirClicks) {
    tarnvel::GrabFrame& frame = OpenFrame();
    frame.SetWidth(15);
    frame.SetHeight(15);
    testsupport::ProcessEvents();
    ASSERT_FALSE(main->pictureView.Visible());

    // Where the word is drawn (its caption starts at the label's left) and the button's middle.
    const testsupport::PointTwips grab = testsupport::ControlOriginOnForm(frame.grabButton);
    testsupport::ClickOnForm(frame, grab.x + 90, grab.y + 120);
    testsupport::ProcessEvents();
    EXPECT_TRUE(main->pictureView.Visible()) << "the click on Grab did not grab";
    ASSERT_TRUE(main->GrabFrameOpen) << "the click on Grab closed the frame";

    const testsupport::PointTwips close = testsupport::ControlOriginOnForm(frame.closeButton);
    testsupport::ClickOnForm(frame, close.x + 80, close.y + 97);
    EXPECT_FALSE(main->GrabFrameOpen) << "the click on X did not close the frame";
}

TEST_F(GrabFrameTest, TheStripMovesTheFrameWithThePointer) {
    tarnvel::GrabFrame& frame = OpenFrame();
    frame.Move(3000, 2250);
    testsupport::ProcessEvents();
    testsupport::Press(frame.dragStrip, 1500, 120);
    EXPECT_TRUE(frame.FrameDragActive);
    EXPECT_EQ(frame.FrameDragStartX, 1500);
    EXPECT_EQ(frame.FrameDragStartY, 120);
    // The pointer goes 300 twips right and 150 up in the strip's own coordinates.
    testsupport::Move(frame.dragStrip, 1800, -30);
    EXPECT_FLOAT_EQ(frame.Left(), 3300);
    EXPECT_FLOAT_EQ(frame.Top(), 2100);
    // The strip followed the pointer: it is over the pressed point again.
    testsupport::Release(frame.dragStrip, 1500, 120);
    EXPECT_FALSE(frame.FrameDragActive);
    // Once released, moving over the strip leaves the frame where it is.
    testsupport::Move(frame.dragStrip, 600, 60);
    EXPECT_FLOAT_EQ(frame.Left(), 3300);
    EXPECT_FLOAT_EQ(frame.Top(), 2100);
}

TEST_F(GrabFrameTest, TheCloseButtonUnloadsAndTheNextShowStartsFromTheDesign) {
    tarnvel::GrabFrame& first = OpenFrame();
    const float designLeft = first.Left(), designTop = first.Top();
    const float designWidth = first.Width(), designHeight = first.Height();
    first.Move(300, 450, 6000, 5000);
    testsupport::ProcessEvents();

    testsupport::Click(first.closeButton);
    EXPECT_FALSE(main->GrabFrameOpen);
    testsupport::ProcessEvents();
    EXPECT_EQ(host->Frame(), nullptr);
    EXPECT_TRUE(main->IsLoaded());

    tarnvel::GrabFrame& second = OpenFrame();
    EXPECT_TRUE(main->GrabFrameOpen);
    EXPECT_FLOAT_EQ(second.Left(), designLeft);
    EXPECT_FLOAT_EQ(second.Top(), designTop);
    EXPECT_FLOAT_EQ(second.Width(), designWidth);
    EXPECT_FLOAT_EQ(second.Height(), designHeight);
    EXPECT_FLOAT_EQ(second.markedRectangle.Width(), 2400);
    EXPECT_FLOAT_EQ(second.markedRectangle.Height(), 2010);
}

TEST_F(GrabFrameTest, ClosingTheMainWindowUnloadsTheOpenFrame) {
    OpenFrame();
    main->Unload();
    EXPECT_FALSE(main->GrabFrameOpen);
    testsupport::ProcessEvents();
    EXPECT_EQ(host->Frame(), nullptr);
    EXPECT_TRUE(runtime::LoadedForms().empty());
}

TEST_F(GrabFrameTest, WithoutSeeThroughWindowsTheFrameStaysOpaqueSaysSoOnceAndStillWorks) {
    desktop->SetCanShapeWindows(false);
    testsupport::MessageBoxAnswerer messages;
    tarnvel::GrabFrame& frame = OpenFrame();
    EXPECT_TRUE(main->GrabFrameOpen);
    EXPECT_TRUE(frame.Visible());
    EXPECT_FALSE(frame.SeeThrough());
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, tarnvel::kOpaqueFrameMessage);
    EXPECT_EQ(messages.Messages()[0].icon, runtime::MsgExclamation);
    testsupport::Click(frame.grabButton);
    EXPECT_EQ(testsupport::PictureSize(main->pictureView.Picture()).width, 160);

    // A frame opened afresh is as opaque, and is not told about again.
    testsupport::Click(frame.closeButton);
    testsupport::ProcessEvents();
    tarnvel::GrabFrame& second = OpenFrame();
    EXPECT_FALSE(second.SeeThrough());
    EXPECT_EQ(messages.Messages().size(), 1u);
}

TEST_F(GrabFrameTest, ASeeThroughFrameSaysNothing) {
    testsupport::MessageBoxAnswerer messages;
    EXPECT_TRUE(OpenFrame().SeeThrough());
    EXPECT_TRUE(messages.Messages().empty());
}

}  // namespace
}  // namespace grabframetest
