// A click on "Grab": what lies under markedRectangle goes into the main window's view,
// stamped, restored from minimized or maximized, and becomes what Reset brings back.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "capture/stamp_watermark.h"
#include "grab_frame_fixture.h"
#include "numbers/numbers.h"
#include "runtime/detail/control_impl.h"
#include "view/reset_view.h"

namespace grabframetest {
namespace {

// How many pixels differ from the screen pattern at (left, top), and whether
// every one of them is the stamp's colour.
struct Comparison {
    int32_t differing = 0;
    int32_t notStamp = 0;
};

// Takes picture pixel (0, 0) to lie at screen pixel (left, top). An empty picture gives zero for
// both counts and would pass for a perfect match, so the tests assert a size first.
Comparison CompareWithScreen(const PicturePixels& picture, int32_t left, int32_t top) {
    Comparison result;
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            // Off the 1024 by 768 screen the expected colour is 0. With left at -10, columns 0 to
            // 9 must be 0 and column 10 is the first one held against the pattern.
            const uint32_t expected = (left + x < 0 || top + y < 0 || left + x >= 1024 || top + y >= 768)
                                          ? 0u
                                          : PatternAt(left + x, top + y);
            if (picture.At(x, y) == expected) continue;
            ++result.differing;
            // A stamp pixel that happens to equal the pattern was skipped above, so differing
            // counts the visible part of the stamp.
            if (picture.At(x, y) != tarnvel::kStampColour) ++result.notStamp;
        }
    }
    return result;
}

class FrameGrabTest : public GrabFrameTest {
protected:
    // Where markedRectangle lies on the screen: the client area where the desktop has it,
    // markedRectangle 8 and 24 pixels inside (120 and 360 twips at 15 a pixel).
    std::pair<int32_t, int32_t> MarkedCorner(tarnvel::GrabFrame& frame) {
        const display::TestWindow* window = desktop->Window(frame.hWnd());
        EXPECT_NE(window, nullptr);
        // ASSERT_NE needs a function that returns void, so the check above is an EXPECT and this
        // line keeps the null pointer from being read. The test has already failed by then.
        if (!window) return {0, 0};
        return {window->clientRect.left + 8, window->clientRect.top + 24};
    }
    // The frame at a known place; the rectangle it grabs, in pixels.
    tarnvel::GrabFrame& PlaceFrame(float left, float top) {
        tarnvel::GrabFrame& frame = OpenFrame();
        frame.Move(left, top);
        testsupport::ProcessEvents();
        return frame;
    }
};

TEST_F(FrameGrabTest, TheViewHoldsExactlyWhatLiesUnderTheMarkedArea) {
    tarnvel::GrabFrame& frame = PlaceFrame(3000, 1500);
    testsupport::Click(frame.grabButton);

    const PicturePixels grab = ReadPicture(main->pictureView.Picture());
    ASSERT_EQ(grab.width, 160);
    ASSERT_EQ(grab.height, 134);
    const auto [left, top] = MarkedCorner(frame);
    const Comparison comparison = CompareWithScreen(grab, left, top);
    // The two checks need each other: zero here means nothing but the stamp covers the right
    // pixels, but an unstamped grab would pass too. The differing count above zero rules that out.
    EXPECT_EQ(comparison.notStamp, 0) << "the frame or a wrong spot is in the grab";
    EXPECT_GT(comparison.differing, 0) << "no watermark";

    // Grab() is in twips: 160 x 15 = 2400 and 134 x 15 = 2010.
    EXPECT_EQ(main->View().Grab().width, 2400);
    EXPECT_EQ(main->View().Grab().height, 2010);
    EXPECT_FLOAT_EQ(main->pictureView.Left(), 240);
    EXPECT_FLOAT_EQ(main->pictureView.Top(), 600);
    EXPECT_TRUE(main->pictureView.Visible());
    // Inside its border the view is the whole grab: nothing cropped, nothing added.
    EXPECT_EQ(main->pictureView.ClientWidthPixels(), 160);
    EXPECT_EQ(main->pictureView.ClientHeightPixels(), 134);
    const PicturePixels kept = ReadPicture(main->originalGrab.Picture());
    const PicturePixels master = ReadPicture(main->sizeMaster.Picture());
    EXPECT_EQ(kept.colours, grab.colours);
    EXPECT_EQ(master.colours, grab.colours);

    // The frame stays open, in place and on top.
    EXPECT_TRUE(main->GrabFrameOpen);
    EXPECT_TRUE(frame.Visible());
    EXPECT_FLOAT_EQ(frame.Left(), 3000);
    EXPECT_FLOAT_EQ(frame.Top(), 1500);
    EXPECT_TRUE(desktop->Window(frame.hWnd())->topmost);
}

// A size between whole pixels grabs the pixels markedRectangle is drawn on: 2414 twips
// (160.9 pixels) are drawn on 161, 2406 (160.4) on 160.
TEST_F(FrameGrabTest, AnAreaBetweenWholePixelsGrabsThePixelsItIsDrawnOn) {
    tarnvel::GrabFrame& frame = PlaceFrame(3000, 1500);
    struct SizeCase {
        float width, height;
        int32_t pixelsWide, pixelsHigh;
    };
    // The heights round the same way as the widths: 2024 / 15 is 134.9, drawn on 135 pixels, and
    // 2016 / 15 is 134.4, drawn on 134.
    for (const SizeCase& c : {SizeCase{2414, 2024, 161, 135}, SizeCase{2406, 2016, 160, 134}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " twips");
        frame.markedRectangle.SetWidth(c.width);
        frame.markedRectangle.SetHeight(c.height);
        testsupport::Click(frame.grabButton);
        const QWidget* drawn = static_cast<const runtime::Control&>(frame.markedRectangle).Impl().Widget();
        ASSERT_NE(drawn, nullptr);
        const testsupport::PixelSize size = testsupport::PictureSize(main->originalGrab.Picture());
        EXPECT_EQ(size.width, drawn->width());
        EXPECT_EQ(size.height, drawn->height());
        EXPECT_EQ(size.width, c.pixelsWide);
        EXPECT_EQ(size.height, c.pixelsHigh);
        // The size kept with the view follows the rectangle's own width in twips; it is not worked
        // back from the rounded pixel count.
        EXPECT_EQ(main->View().Grab().width, platform::ToInt32(frame.markedRectangle.Width()));
    }
}

TEST_F(FrameGrabTest, PartlyOffTheScreenTheGrabKeepsItsSizeWithTheOutsideBlack) {
    // -1500 twips are 100 pixels left of the screen and 10500 are 700 down. With 24 pixels to the
    // rectangle and its 134 rows, the bottom passes 768.
    tarnvel::GrabFrame& frame = PlaceFrame(-1500, 10500);
    testsupport::Click(frame.grabButton);
    const PicturePixels grab = ReadPicture(main->pictureView.Picture());
    ASSERT_EQ(grab.width, 160);
    ASSERT_EQ(grab.height, 134);
    const auto [left, top] = MarkedCorner(frame);
    // These two prove the setup: unless the rectangle crosses the left and the bottom edge, the
    // checks for black would show nothing.
    ASSERT_LT(left, 0);
    ASSERT_GT(top + 134, 768);
    EXPECT_EQ(CompareWithScreen(grab, left, top).notStamp, 0);
    // The first pixel lies left of the screen and the last one below it. Exactly 0 is demanded, so
    // the stamp may not cover either corner.
    EXPECT_EQ(grab.At(0, 0), 0u);
    EXPECT_EQ(grab.At(159, 133), 0u);
}

class GrabRestoresTheMainWindow : public FrameGrabTest, public ::testing::WithParamInterface<int16_t> {};

TEST_P(GrabRestoresTheMainWindow, WithTheImageAtItsPlace) {
    tarnvel::GrabFrame& frame = PlaceFrame(3000, 1500);
    // Set after the frame is open, so the click comes from a frame whose main window is already
    // minimized or maximized.
    main->SetWindowState(GetParam());
    testsupport::ProcessEvents();
    testsupport::Click(frame.grabButton);
    testsupport::ProcessEvents();
    EXPECT_EQ(main->WindowState(), runtime::WindowNormal);
    EXPECT_FLOAT_EQ(main->pictureView.Left(), 240);
    EXPECT_FLOAT_EQ(main->pictureView.Top(), 600);
    EXPECT_TRUE(main->pictureView.Visible());
    EXPECT_EQ(testsupport::PictureSize(main->pictureView.Picture()).width, 160);
}

INSTANTIATE_TEST_SUITE_P(States, GrabRestoresTheMainWindow,
                         ::testing::Values(runtime::WindowMinimized, runtime::WindowMaximized));

TEST_F(FrameGrabTest, ARefusedReadIsToldOnceAndTheViewAndTheFrameStayAsTheyWere) {
    tarnvel::GrabFrame& frame = PlaceFrame(3000, 1500);
    testsupport::Click(frame.grabButton);
    const PicturePixels before = ReadPicture(main->pictureView.Picture());
    ASSERT_EQ(before.width, 160);
    // A grab that succeeds brings the window back to normal, so starting minimized shows whether
    // the failed one stops before that step.
    main->SetWindowState(runtime::WindowMinimized);
    testsupport::ProcessEvents();

    desktop->RefuseReads("The desktop said no.");
    testsupport::MessageBoxAnswerer messages;
    testing::internal::CaptureStderr();
    testsupport::Click(frame.grabButton);
    testsupport::ProcessEvents();
    testing::internal::GetCapturedStderr();
    // Lifted before the first assertion, because a failing ASSERT leaves the test at once, and
    // because the checks below should run with the desktop readable again.
    desktop->RefuseReads(std::nullopt);

    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages().front().text,
              "This desktop does not let Tarnvel read the screen.\n\nThe desktop said no.");
    EXPECT_EQ(ReadPicture(main->pictureView.Picture()).colours, before.colours);
    EXPECT_EQ(ReadPicture(main->originalGrab.Picture()).colours, before.colours);
    EXPECT_EQ(main->WindowState(), runtime::WindowMinimized) << "a grab that failed brought the window back";
    EXPECT_TRUE(main->GrabFrameOpen);
    EXPECT_TRUE(frame.Visible());
}

TEST_F(FrameGrabTest, ASecondGrabReplacesTheFirstAndResetBringsBackTheSecond) {
    tarnvel::GrabFrame& frame = PlaceFrame(3000, 1500);
    testsupport::Click(frame.grabButton);
    // Place and size both change, so a picture left over from the first grab can match neither the
    // width nor the screen pattern checked below.
    frame.Move(6000, 4500, 3450, 3000);
    testsupport::ProcessEvents();
    testsupport::Click(frame.grabButton);

    const PicturePixels second = ReadPicture(main->originalGrab.Picture());
    ASSERT_EQ(second.width, (3450 - frame.FrameExtraWidth) / 15);
    const auto [left, top] = MarkedCorner(frame);
    EXPECT_EQ(CompareWithScreen(second, left, top).notStamp, 0);
    EXPECT_EQ(main->View().Grab().width, 3450 - frame.FrameExtraWidth);

    // Change the view, then Reset: the second grab comes back.
    main->pictureView.SetPicture(testsupport::MakePicture(10, 10, [](int32_t, int32_t) { return 0x00FF00FFu; }));
    // The view now holds a plain 10 by 10 picture, so the equality below can hold only if
    // ResetView really puts the second grab back, stamp included.
    tarnvel::ResetView(main->View());
    EXPECT_EQ(ReadPicture(main->pictureView.Picture()).colours, second.colours);
}

}  // namespace
}  // namespace grabframetest
