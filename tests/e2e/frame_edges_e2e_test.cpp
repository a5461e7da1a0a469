// The edges of the grab frame and the main window as a user meets them on a
// real X server, under openbox and under icewm (which draws a border round
// the frame and tells its size): the frame opens wholly on a small screen; at
// its smallest size a click on the word "Grab" grabs and a click on "X"
// closes; the toolbar strip is 140 twips narrower than the window right after
// start-up. Judged by xwininfo, xprop and ImageMagick's import.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "desktop_session.h"
#include "user_session_desktop.h"

namespace e2etest {
namespace {

namespace fs = std::filesystem;

struct FrameExtents {
    int32_t left = 0, right = 0, top = 0, bottom = 0;
};

// What the window manager says its frame adds on each side (none when it says nothing).
FrameExtents ReadFrameExtents(const std::string& window) {
    const ProgramResult result = RunProgram({"xprop", "-id", window, "_NET_FRAME_EXTENTS"});
    FrameExtents extents;
    const std::size_t equals = result.output.find('=');
    if (equals == std::string::npos) return extents;
    std::string numbers = result.output.substr(equals + 1);
    for (char& c : numbers) {
        if (c == ',') c = ' ';
    }
    std::istringstream(numbers) >> extents.left >> extents.right >> extents.top >> extents.bottom;
    return extents;
}

// The grab frame: a small visible window of the program that is not the main window.
std::string FindFrame(const std::string& mainWindow) {
    for (const std::string& id : SearchVisibleWindows({"--class", "tarnvel"})) {
        const auto geometry = ReadGeometry(id);
        if (id != mainWindow && geometry && geometry->width > 1 && geometry->width < 400) return id;
    }
    return {};
}

// Opens the frame through the menu (Grab, Select Area), as the keyboard reaches it on any screen.
std::string OpenFrame(const std::string& mainWindow) {
    EXPECT_TRUE(WaitFor([&] { return ActiveWindow() == mainWindow; })) << "the main window never got the focus";
    Xdotool({"key", "--window", mainWindow, "alt+g", "s"});
    std::string frame;
    WaitFor([&] { return !(frame = FindFrame(mainWindow)).empty(); });
    return frame;
}

class FrameEdgesEndToEnd : public EndToEndTest, public ::testing::WithParamInterface<WindowManager> {
protected:
    FrameEdgesEndToEnd() : EndToEndTest("tarnvel-frame-edges") {}
};

TEST_P(FrameEdgesEndToEnd, OnA320By240ScreenTheFrameOpensWhollyOnIt) {
    SessionDesktop desktop(320, 240, scratch.String(), GetParam());
    ASSERT_TRUE(desktop.Ready()) << desktop.Failure();
    {
        RunningProgram tarnvel({program});
        ASSERT_FALSE(tarnvel.MainWindow().empty()) << "no visible window named Tarnvel";
        const std::string frame = OpenFrame(tarnvel.MainWindow());
        ASSERT_FALSE(frame.empty()) << "the grab frame did not open";
        // A window manager may say how wide its border is only after the frame is shown, and the
        // frame then moves by that much: judged once the outer rectangle lies against both edges,
        // or when it has had time enough and still does not.
        std::optional<WindowGeometry> inside = SettledGeometry(frame);
        ASSERT_TRUE(inside);
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        WaitFor([&] {
            inside = ReadGeometry(frame);
            if (!inside) return false;
            const FrameExtents extents = ReadFrameExtents(frame);
            left = inside->x - extents.left, top = inside->y - extents.top;
            right = inside->x + inside->width + extents.right;
            bottom = inside->y + inside->height + extents.bottom;
            return right == 320 && bottom == 240;
        }, 5000);
        ASSERT_TRUE(inside);
        EXPECT_GE(left, 0);
        EXPECT_GE(top, 0);
        // Its design place lies past the right and bottom edges: moved just far enough, so against both.
        EXPECT_EQ(right, 320) << "the frame spans " << left << ".." << right;
        EXPECT_EQ(bottom, 240) << "the frame spans " << top << ".." << bottom;
        EXPECT_EQ(inside->width, Pixels(2655));
        EXPECT_EQ(inside->height, Pixels(2490));
        EXPECT_EQ(tarnvel.Close(), 0);
    }
}

TEST_P(FrameEdgesEndToEnd, AtTheSmallestSizeGrabGrabsAndXCloses) {
    SessionDesktop desktop(1024, 768, scratch.String(), GetParam());
    ASSERT_TRUE(desktop.Ready()) << desktop.Failure();
    RunningProgram tarnvel({program});
    const std::string& mainWindow = tarnvel.MainWindow();
    ASSERT_FALSE(mainWindow.empty()) << "no visible window named Tarnvel";
    const auto main = SettledGeometry(mainWindow);
    ASSERT_TRUE(main);
    const std::string frame = OpenFrame(mainWindow);
    ASSERT_FALSE(frame.empty()) << "the grab frame did not open";
    ASSERT_TRUE(SettledGeometry(frame));

    // Squeezed through the window manager far below any size: the frame snaps back to its smallest.
    Xdotool({"windowsize", frame, "1", "1"});
    const auto smallest = SettledGeometry(frame);
    ASSERT_TRUE(smallest);
    ASSERT_LT(smallest->width, Pixels(2655)) << "the frame was not made smaller";
    ASSERT_GT(smallest->height, 1) << "the frame kept no height";

    Screenshot before;
    ASSERT_TRUE(TakeScreenshot(scratch.String(), before));
    // The middle of the word "Grab", which starts 195 twips into the strip.
    MoveAndClick(smallest->x + Pixels(195) + 7, smallest->y + 8);
    ASSERT_TRUE(WaitFor([&] {
        Screenshot after;
        if (!TakeScreenshot(scratch.String(), after)) return false;
        // The view (at 240, 600 twips in the client area, below the menu bar) now shows a picture.
        int32_t changed = 0;
        for (int32_t y = main->y; y < main->y + 120; ++y) {
            for (int32_t x = main->x + Pixels(240); x < main->x + Pixels(240) + 30; ++x) {
                if (after.At(x, y) != before.At(x, y)) ++changed;
            }
        }
        return changed > 0;
    })) << "the click on Grab grabbed nothing";
    ASSERT_FALSE(FindFrame(mainWindow).empty()) << "the click on Grab closed the frame";

    // "X" keeps its distance to the right edge: 255 twips from it, 160 wide.
    MoveAndClick(smallest->x + smallest->width - Pixels(255) + Pixels(80), smallest->y + Pixels(30) + Pixels(97));
    EXPECT_TRUE(WaitFor([&] { return FindFrame(mainWindow).empty(); })) << "the click on X did not close the frame";
    EXPECT_EQ(tarnvel.Close(), 0);
}

TEST_P(FrameEdgesEndToEnd, RightAfterStartUpTheToolbarStripIs140TwipsNarrowerThanTheWindow) {
    SessionDesktop desktop(1024, 768, scratch.String(), GetParam());
    ASSERT_TRUE(desktop.Ready()) << desktop.Failure();
    RunningProgram tarnvel({program});
    const std::string& mainWindow = tarnvel.MainWindow();
    ASSERT_FALSE(mainWindow.empty()) << "no visible window named Tarnvel";
    const auto inside = SettledGeometry(mainWindow);
    ASSERT_TRUE(inside);
    const FrameExtents extents = ReadFrameExtents(mainWindow);
    ASSERT_GT(extents.left + extents.right, 0) << "the window manager drew no frame: nothing to tell apart";
    const int32_t outerWidth = inside->width + extents.left + extents.right;
    const double expected = outerWidth - 140.0 / 15;

    // The strip's right edge, seen in a row through the toolbar. Its etched border is a grey line with a white
    // one inside it on the left, and on the right a grey line with a white one outside it: the grey of the left
    // edge, found again from the window's right edge inwards, lies one pixel inside the strip's right end. The
    // white line may lie past the client area where the window manager's border is wider than 70 twips.
    int32_t measured = -1;
    const bool near = WaitFor([&] {
        Screenshot screen;
        if (!TakeScreenshot(scratch.String(), screen)) return false;
        const auto origin = FindClientOrigin(screen, *inside);
        if (!origin) return false;
        const int32_t row = origin->y + Pixels(120);
        const uint32_t grey = screen.At(origin->x, row);
        const int32_t rightmost = inside->x + inside->width - 1;
        measured = -1;
        for (int32_t x = rightmost; x > origin->x; --x) {
            if (screen.At(x, row) != grey) continue;
            measured = x - origin->x + 2;
            break;
        }
        return measured > 0 && std::abs(measured - expected) < 1.0;
    }, 3000, 200);
    EXPECT_TRUE(near) << "the strip is " << measured << " pixels wide, the window " << outerWidth
                      << ": expected " << expected;
    EXPECT_EQ(tarnvel.Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, FrameEdgesEndToEnd,
                         ::testing::Values(WindowManager::Openbox, WindowManager::IceWm),
                         [](const ::testing::TestParamInfo<WindowManager>& info) {
                             return WindowManagerName(info.param);
                         });

}  // namespace
}  // namespace e2etest
