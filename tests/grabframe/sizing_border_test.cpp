// The frame's sizing border: a press on the ring along its edges and a drag
// resize it from that side or corner; the minimum and the controls follow.

#include <gtest/gtest.h>

#include "grab_frame_fixture.h"

namespace grabframetest {
namespace {

struct BorderCase {
    const char* name;
    float pressX, pressY;  // share of the client width / height; 0 and 1 are the outermost pixels
    float moveX, moveY;    // twips
    float leftChange, topChange, widthChange, heightChange;
};

class SizingBorderTest : public GrabFrameTest, public ::testing::WithParamInterface<BorderCase> {};

TEST_P(SizingBorderTest, DraggingTheRingResizesFromThatSide) {
    const BorderCase& c = GetParam();
    tarnvel::GrabFrame& frame = OpenFrame();
    frame.Move(4500, 3000);
    testsupport::ProcessEvents();
    const float left = frame.Left(), top = frame.Top(), width = frame.Width(), height = frame.Height();
    // The centre of the second pixel from that side, in the ring.
    const float x = c.pressX * (frame.ScaleWidth() - 45) + 22;
    const float y = c.pressY * (frame.ScaleHeight() - 45) + 22;

    testsupport::PressOnForm(frame, x, y);
    testsupport::MoveOnForm(frame, x + c.moveX, y + c.moveY);
    // The pointer ends where the dragged edge now is.
    testsupport::ReleaseOnForm(frame, x + c.moveX - c.leftChange, y + c.moveY - c.topChange);

    EXPECT_FLOAT_EQ(frame.Left(), left + c.leftChange);
    EXPECT_FLOAT_EQ(frame.Top(), top + c.topChange);
    EXPECT_FLOAT_EQ(frame.Width(), width + c.widthChange);
    EXPECT_FLOAT_EQ(frame.Height(), height + c.heightChange);
    EXPECT_FLOAT_EQ(frame.markedRectangle.Width(), frame.Width() - frame.FrameExtraWidth);
    EXPECT_FLOAT_EQ(frame.markedRectangle.Height(), frame.Height() - frame.FrameExtraHeight);
    EXPECT_FLOAT_EQ(frame.closeButton.Left(), frame.Width() - frame.CloseButtonInset);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, SizingBorderTest,
    ::testing::Values(BorderCase{"Right", 1, 0.5f, 300, 150, 0, 0, 300, 0},
                      BorderCase{"Bottom", 0.5f, 1, 300, 150, 0, 0, 0, 150},
                      BorderCase{"BottomRightCorner", 1, 1, 300, 150, 0, 0, 300, 150},
                      BorderCase{"Left", 0, 0.5f, -300, 150, -300, 0, 300, 0},
                      BorderCase{"Top", 0.5f, 0, 300, -150, 0, -150, 0, 150},
                      BorderCase{"TopLeftCorner", 0, 0, -300, -150, -300, -150, 300, 150}),
    [](const ::testing::TestParamInfo<BorderCase>& info) { return info.param.name; });

TEST_F(GrabFrameTest, DraggingTheRingFarInwardsSnapsBackToTheMinimum) {
    tarnvel::GrabFrame& frame = OpenFrame();
    const float x = frame.ScaleWidth() - 22, y = 1500;
    testsupport::PressOnForm(frame, x, y);
    testsupport::MoveOnForm(frame, x - 2400, y - 2400);
    testsupport::ReleaseOnForm(frame, x - 2400, y - 2400);
    // The narrowest frame keeps "X" right of "Grab" (which ends at 690 twips).
    const float narrowest = 690 + static_cast<float>(frame.CloseButtonInset);
    EXPECT_FLOAT_EQ(frame.Width(), narrowest);
    EXPECT_FLOAT_EQ(frame.markedRectangle.Width(), narrowest - frame.FrameExtraWidth);
}

TEST_F(GrabFrameTest, APressInsideTheRingIsNoResize) {
    tarnvel::GrabFrame& frame = OpenFrame();
    const float width = frame.Width(), height = frame.Height();
    testsupport::PressOnForm(frame, 60, 1500);  // the see-through margin left of markedRectangle
    testsupport::MoveOnForm(frame, 660, 1800);
    testsupport::ReleaseOnForm(frame, 660, 1800);
    EXPECT_FLOAT_EQ(frame.Width(), width);
    EXPECT_FLOAT_EQ(frame.Height(), height);
}

}  // namespace
}  // namespace grabframetest
