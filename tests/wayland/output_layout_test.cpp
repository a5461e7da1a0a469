// Two outputs side by side (a second sway session of the run's): at scales 1
// and 2, and with the second output left of the first. Whole Screen is the
// whole picture grim sees; the frame's area, on each output and across the
// two, is what grim gives for that area of the layout at the picture's
// density (the highest scale: one picture of one density for the layout,
// so an area across outputs of two scales is one rectangle, as grim makes it).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "grab_steps.h"
#include "sway_session.h"

namespace waylandtest {
namespace {

namespace fs = std::filesystem;

struct FramePlace {
    const char* where;
    int32_t x, y;  // the frame's outer top left in the layout
};

struct Layout {
    const char* name;
    const char* secondOutput;  // swaymsg's settings for HEADLESS-2 (HEADLESS-1 is 1024x768 at 0,0, scale 1)
    const char* scale;         // the picture's density
    int32_t width, height;     // grim's picture of the layout
    int32_t mainX, mainY;      // the main window, out of the frames' way
    std::vector<FramePlace> frames;
};

class OutputLayout : public ::testing::TestWithParam<Layout> {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.Ready()) << session.Problem();
        scratch = session.MakeScratchFolder();
        ASSERT_FALSE(scratch.empty());
        program = InstallProgram(scratch);
        ASSERT_FALSE(program.empty()) << "the program could not be copied for the session's user";
        const Layout& layout = GetParam();
        session.Run({"swaymsg", "output HEADLESS-1 mode 1024x768 scale 1 position 0 0"});
        session.Run({"swaymsg", "--", std::string("output HEADLESS-2 ") + layout.secondOutput});
        // The wallpapers are drawn again after a change: ready when two pictures in a row are the same.
        Screenshot previous;
        ASSERT_TRUE(WaitFor([&] {
            const bool same = GrimWhole(session, scratch, screen) && screen.width == layout.width &&
                              screen.height == layout.height && previous.rgb == screen.rgb;
            previous = screen;
            return same;
        })) << "the layout did not take: grim gives " << screen.width << "x" << screen.height;
    }
    void TearDown() override { session.RemoveScratchFolder(scratch); }

    SwaySession session{"TARNVEL_LAYOUTS_"};
    std::string scratch, program;
    Screenshot screen;
};

TEST_P(OutputLayout, WholeScreenIsTheWholePicture) {
    Screenshot written;
    ASSERT_TRUE(CommandLineGrab(session, program, scratch, {"--whole-screen"}, written)) << "the grab failed";
    ASSERT_EQ(written.width, screen.width);
    ASSERT_EQ(written.height, screen.height);
    EXPECT_LE(DifferingRows(written, 0, 0, screen, 0, 0, screen.width, screen.height), kStampRows)
        << "the file is not the screen grim sees";
}

TEST_P(OutputLayout, FrameAreaIsWhatGrimGivesThereOnEachOutputAndAcross) {
    const Layout& layout = GetParam();
    // grim's pictures of the marked areas before any window of ours is there: the frame is
    // placed by its client area, and markedRectangle lies 8 and 24 pixels inside it, 160x134.
    std::vector<Screenshot> expected(layout.frames.size());
    for (std::size_t index = 0; index < layout.frames.size(); ++index) {
        const FramePlace& place = layout.frames[index];
        ASSERT_TRUE(GrimArea(session, scratch, place.x + 8, place.y + 24, 160, 134, layout.scale, expected[index]))
            << "grim gave no picture of the area " << place.where;
    }
    FrameGrabber grabber(session, program, scratch);
    ASSERT_TRUE(grabber.Open(layout.mainX, layout.mainY)) << grabber.Problem();
    for (std::size_t index = 0; index < layout.frames.size(); ++index) {
        const FramePlace& place = layout.frames[index];
        SCOPED_TRACE(place.where);
        Geometry marked;
        Screenshot copied;
        ASSERT_TRUE(grabber.GrabAt(place.x, place.y, marked, copied)) << grabber.Problem();
        ASSERT_EQ(marked.x, place.x + 8);
        ASSERT_EQ(marked.y, place.y + 24);
        const Screenshot& grim = expected[index];
        ASSERT_EQ(copied.width, grim.width);
        ASSERT_EQ(copied.height, grim.height);
        EXPECT_LE(DifferingRows(copied, 0, 0, grim, 0, 0, grim.width, grim.height), kStampRows)
            << "the grab at " << marked.x << "," << marked.y << " is not what grim gives there";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sway, OutputLayout,
    ::testing::Values(
        Layout{"ScalesOneAndTwo", "mode 2048x1536 scale 2 position 1024 0", "2", 4096, 1536, 1300, 380,
               {{"on the first", 300, 100}, {"on the second", 1100, 100}, {"across", 940, 300}}},
        Layout{"SecondOutputLeftOfTheFirst", "mode 1024x768 scale 1 position -1024 0", "1", 2048, 768, 500, 380,
               {{"on the first", 300, 100}, {"across", -20, 300}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace waylandtest
