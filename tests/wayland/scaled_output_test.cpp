// The screen of a scaled Wayland output, read through the portal: the
// command-line grab of the whole screen holds every device pixel grim sees,
// and an area the pixels grim shows there. The session's output is set to
// each scale in turn and put back after.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "sway_session.h"

namespace waylandtest {
namespace {

namespace fs = std::filesystem;

// The watermark's rows (its smoothed glyphs are not one colour) may differ.
constexpr int32_t kStampRows = 24;

struct OutputScale {
    const char* name;
    const char* mode;
    const char* scale;
    int32_t width, height;  // the mode's device pixels
};

bool SameRow(const Screenshot& a, int32_t ax, int32_t ay, const Screenshot& b, int32_t bx, int32_t by,
             int32_t width) {
    for (int32_t column = 0; column < width; ++column) {
        if (a.At(ax + column, ay) != b.At(bx + column, by)) return false;
    }
    return true;
}

class ScaledOutput : public ::testing::TestWithParam<OutputScale> {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.Ready()) << session.Problem();
        scratch = session.MakeScratchFolder();
        ASSERT_FALSE(scratch.empty());
        const char* build = std::getenv("TARNVEL_BUILD_DIR");
        ASSERT_NE(build, nullptr);
        program = scratch + "/tarnvel";
        std::error_code error;
        fs::copy_file(fs::path(build) / "tarnvel", program, error);
        ASSERT_FALSE(error) << error.message();
        fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
        const OutputScale& output = GetParam();
        SetOutput(output.mode, output.scale);
        // The wallpaper is drawn again at the new scale after the mode has changed: the screen is ready
        // when two pictures in a row are the same.
        Screenshot previous;
        ASSERT_TRUE(WaitFor([&] {
            const bool same = session.Grim(scratch, screen) && screen.width == output.width &&
                              previous.width == screen.width && previous.height == screen.height &&
                              previous.rgb == screen.rgb;
            previous = screen;
            return same;
        })) << "the output did not take the mode " << output.mode;
        ASSERT_EQ(screen.height, output.height);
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

    // The program's file as pixels, by netpbm's decoder.
    bool Grab(const std::vector<std::string>& arguments, Screenshot& out) const {
        const std::string file = scratch + "/grab.png";
        std::vector<std::string> command{program};
        command.insert(command.end(), arguments.begin(), arguments.end());
        command.insert(command.end(), {"--output", file});
        const e2etest::ProgramResult grab = session.Run(command, 60000);
        if (grab.status != 0) {
            ADD_FAILURE() << "the grab failed: " << grab.output;
            return false;
        }
        const e2etest::ProgramResult decoded = e2etest::RunProgram({"pngtopnm", file});
        if (decoded.status != 0) return false;
        const std::string pixels = scratch + "/grab.ppm";
        std::ofstream(pixels, std::ios::binary) << decoded.output;
        return e2etest::ReadPpm(pixels, out);
    }

    SwaySession session;
    std::string scratch, program;
    Screenshot screen;
};

TEST_P(ScaledOutput, WholeScreenIsEveryPixelGrimSees) {
    Screenshot written;
    ASSERT_TRUE(Grab({"--whole-screen"}, written));
    ASSERT_EQ(written.width, screen.width);
    ASSERT_EQ(written.height, screen.height);
    int32_t differingRows = 0;
    for (int32_t y = 0; y < screen.height; ++y) {
        if (!SameRow(written, 0, y, screen, 0, y, screen.width)) ++differingRows;
    }
    EXPECT_LE(differingRows, kStampRows) << "the file is not the screen grim sees";
}

TEST_P(ScaledOutput, AreaIsGrimsPixelsThere) {
    // Past the logical screen's size, so a grab cut at XWayland's coordinates could not hold it.
    const int32_t left = screen.width - 700, top = screen.height - 500, width = 600, height = 400;
    Screenshot written;
    ASSERT_TRUE(Grab({"--area", std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(left) +
                                    "+" + std::to_string(top)},
                     written));
    ASSERT_EQ(written.width, width);
    ASSERT_EQ(written.height, height);
    int32_t differingRows = 0;
    for (int32_t y = 0; y < height; ++y) {
        if (!SameRow(written, 0, y, screen, left, top + y, width)) ++differingRows;
    }
    EXPECT_LE(differingRows, kStampRows) << "the area is not what grim shows at (" << left << ", " << top << ")";
}

// The frame's marked rectangle, in XWayland's coordinates, grabs every device
// pixel under it: read back from the clipboard (Ctrl+C) by xclip.
TEST_P(ScaledOutput, FrameGrabIsEveryDevicePixelUnderTheMark) {
    const OutputScale& output = GetParam();
    UserProgram tarnvel(session, {program}, scratch + "/tarnvel.stderr");
    std::string window;
    ASSERT_TRUE(WaitFor([&] {
        const auto windows = session.VisibleWindows("^Tarnvel$");
        if (!windows.empty()) window = windows.front();
        return !window.empty();
    })) << "the main window did not show: " << ReadFile(scratch + "/tarnvel.stderr");
    // The logical screen is 1024x768 at each scale; the main window at its bottom right.
    const Geometry shown = *session.WindowGeometry(window);
    ASSERT_TRUE(session.MoveWindow(window, 1024 - shown.width, 768 - shown.height));
    const Geometry main = *session.WindowGeometry(window);
    // The screen before the frame opens: what the mark will lie over.
    Screenshot before;
    ASSERT_TRUE(session.Grim(scratch, before));

    session.Click(main.x + 105, main.y + 34);
    std::string frame;
    ASSERT_TRUE(WaitFor([&] {
        for (const std::string& id : session.ProgramWindows()) {
            const auto geometry = session.WindowGeometry(id);
            if (id != window && geometry && geometry->width > 20 && geometry->width < 400) frame = id;
        }
        return !frame.empty();
    })) << "the grab frame did not open";
    ASSERT_TRUE(session.MoveWindow(frame, 60, 80));
    const Geometry placed = *session.WindowGeometry(frame);

    session.Click(placed.x + 25, placed.y + 9);
    // markedRectangle lies 8 and 24 pixels inside the client area, 160x134 of them.
    // Each side lands on a whole device pixel at 2 and at 1.5.
    const int32_t left = (placed.x + 8) * output.width / 1024, top = (placed.y + 24) * output.height / 768;
    const int32_t width = 160 * output.width / 1024, height = 134 * output.height / 768;
    ASSERT_TRUE(WaitFor([&] {
        for (const std::string& id : session.ProgramWindows()) {
            if (id == frame) return true;
        }
        return false;
    })) << "the frame did not come back after the grab";
    // sway keeps the input on the frame, whatever is clicked; its own command moves it.
    session.Run({"swaymsg", "[id=" + window + "] focus"});
    ASSERT_TRUE(WaitFor([&] { return session.Run({"xdotool", "getactivewindow"}).output.find(window) == 0; }));
    session.Run({"xdotool", "key", "ctrl+c"});
    std::string png;
    ASSERT_TRUE(WaitFor([&] {
        const e2etest::ProgramResult read =
            session.Run({"xclip", "-selection", "clipboard", "-t", "image/png", "-o"});
        png = read.output;
        return read.status == 0 && !png.empty();
    })) << "Ctrl+C put no picture on the clipboard";
    const std::string file = scratch + "/clipboard.png";
    std::ofstream(file, std::ios::binary) << png;
    const e2etest::ProgramResult decoded = e2etest::RunProgram({"pngtopnm", file});
    ASSERT_EQ(decoded.status, 0) << "the clipboard holds no PNG";
    std::ofstream(scratch + "/clipboard.ppm", std::ios::binary) << decoded.output;
    Screenshot copied;
    ASSERT_TRUE(e2etest::ReadPpm(scratch + "/clipboard.ppm", copied));
    ASSERT_EQ(copied.width, width);
    ASSERT_EQ(copied.height, height);
    int32_t differingRows = 0;
    for (int32_t y = 0; y < height; ++y) {
        if (!SameRow(copied, 0, y, before, left, top + y, width)) ++differingRows;
    }
    if (differingRows > kStampRows) {
        for (const char* name : {"clipboard.ppm", "grim.ppm"}) {
            fs::copy_file(scratch + "/" + name, fs::temp_directory_path() / (std::string("scaled-frame-") + name),
                          fs::copy_options::overwrite_existing);
        }
    }
    EXPECT_LE(differingRows, kStampRows) << "the grab is not what grim shows under the mark at (" << left << ", "
                                         << top << "); both kept in " << fs::temp_directory_path() / "scaled-frame-*";
}

INSTANTIATE_TEST_SUITE_P(Sway, ScaledOutput,
                         ::testing::Values(OutputScale{"ScaleTwo", "2048x1536", "2", 2048, 1536},
                                           OutputScale{"ScaleOneAndAHalf", "1536x1152", "1.5", 1536, 1152}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace waylandtest
