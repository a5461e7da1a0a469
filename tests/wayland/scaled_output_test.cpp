// The screen of a scaled Wayland output, read through the portal: the
// command-line grab of the whole screen holds every device pixel grim sees,
// an area the pixels grim shows there, and the frame's marked rectangle every
// device pixel under it. The session's output is set to each scale in turn
// and put back after.

#include <gtest/gtest.h>

#include <string>

#include "grab_steps.h"
#include "sway_session.h"

namespace waylandtest {
namespace {

struct OutputScale {
    const char* name;
    const char* mode;
    const char* scale;
    int32_t width, height;  // the mode's device pixels; the logical screen is 1024x768
};

class ScaledOutput : public ::testing::TestWithParam<OutputScale> {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.Ready()) << session.Problem();
        scratch = session.MakeScratchFolder();
        ASSERT_FALSE(scratch.empty());
        program = InstallProgram(scratch);
        ASSERT_FALSE(program.empty()) << "the program could not be copied for the session's user";
        const OutputScale& output = GetParam();
        SetOutput(output.mode, output.scale);
        // The wallpaper is drawn again at the new scale after the mode has changed: the screen is ready
        // when two pictures in a row are the same.
        Screenshot previous;
        ASSERT_TRUE(WaitFor([&] {
            const bool same = GrimWhole(session, scratch, screen) && screen.width == output.width &&
                              screen.height == output.height && previous.rgb == screen.rgb;
            previous = screen;
            return same;
        })) << "the output did not take the mode " << output.mode;
    }
    void TearDown() override {
        // The other tests of the session expect its output as it started.
        SetOutput("1024x768", "1");
        Screenshot back;
        EXPECT_TRUE(WaitFor([&] { return session.Grim(scratch, back) && back.width == 1024; }));
        session.RemoveScratchFolder(scratch);
    }

    void SetOutput(const std::string& mode, const std::string& scale) const {
        session.Run({"swaymsg", "output HEADLESS-1 mode " + mode + " scale " + scale});
    }

    SwaySession session;
    std::string scratch, program;
    Screenshot screen;
};

TEST_P(ScaledOutput, WholeScreenIsEveryPixelGrimSees) {
    Screenshot written;
    ASSERT_TRUE(CommandLineGrab(session, program, scratch, {"--whole-screen"}, written)) << "the grab failed";
    ASSERT_EQ(written.width, screen.width);
    ASSERT_EQ(written.height, screen.height);
    EXPECT_LE(DifferingRows(written, 0, 0, screen, 0, 0, screen.width, screen.height), kStampRows)
        << "the file is not the screen grim sees";
}

TEST_P(ScaledOutput, AreaIsGrimsPixelsThere) {
    // Past the logical screen's size, so a grab cut at XWayland's coordinates could not hold it.
    const int32_t left = screen.width - 700, top = screen.height - 500, width = 600, height = 400;
    Screenshot written;
    ASSERT_TRUE(CommandLineGrab(session, program, scratch,
                                {"--area", std::to_string(width) + "x" + std::to_string(height) + "+" +
                                               std::to_string(left) + "+" + std::to_string(top)},
                                written))
        << "the grab failed";
    ASSERT_EQ(written.width, width);
    ASSERT_EQ(written.height, height);
    EXPECT_LE(DifferingRows(written, 0, 0, screen, left, top, width, height), kStampRows)
        << "the area is not what grim shows at (" << left << ", " << top << ")";
}

// The frame's marked rectangle, in XWayland's coordinates, grabs every device
// pixel under it, as grim gives that logical area at the output's scale.
TEST_P(ScaledOutput, FrameGrabIsEveryDevicePixelUnderTheMark) {
    const OutputScale& output = GetParam();
    // markedRectangle lies 8 and 24 pixels inside the frame's client area, 160x134; at 60,80 each side
    // lands on a whole device pixel at 2 and at 1.5.
    Screenshot expected, copied;
    ASSERT_TRUE(GrimArea(session, scratch, 68, 104, 160, 134, output.scale, expected));
    FrameGrabber grabber(session, program, scratch);
    ASSERT_TRUE(grabber.Open(1024 - 504, 768 - 376)) << grabber.Problem();
    Geometry marked;
    ASSERT_TRUE(grabber.GrabAt(60, 80, marked, copied)) << grabber.Problem();
    ASSERT_EQ(marked.x, 68);
    ASSERT_EQ(marked.y, 104);
    ASSERT_EQ(copied.width, expected.width);
    ASSERT_EQ(copied.height, expected.height);
    EXPECT_LE(DifferingRows(copied, 0, 0, expected, 0, 0, expected.width, expected.height), kStampRows)
        << "the grab is not what grim shows under the mark";
}

INSTANTIATE_TEST_SUITE_P(Sway, ScaledOutput,
                         ::testing::Values(OutputScale{"ScaleTwo", "2048x1536", "2", 2048, 1536},
                                           OutputScale{"ScaleOneAndAHalf", "1536x1152", "1.5", 1536, 1152}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace waylandtest
