// The area grab frame as a user meets it: a patterned screen, the frame
// opened from the toolbar, moved by its strip, "Grab" clicked; the view shows
// exactly the pattern under the marked area and none of the frame, the frame
// stays where it was on top, its inside lets clicks through, and closing the
// main window ends both with exit code 0.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "desktop_session.h"

namespace e2etest {
namespace {

namespace fs = std::filesystem;

// Every pixel tells where it is; never red (the colour key) and never the stamp's grey.
uint32_t PatternAt(int32_t x, int32_t y) {
    const uint32_t red = x & 0xFF, green = y & 0xFF;
    const uint32_t blue = 0x40 + ((x >> 8) | ((y >> 8) << 2)) * 8;
    return (red << 16) | (green << 8) | blue;
}

// Where, inside the area, the block of the pattern starting at (left, top) is
// shown. The stamp's rows (its smoothed glyphs are not one colour) may differ:
// at most kStampRows of them.
constexpr int32_t kStampRows = 24;

bool RowMatches(const Screenshot& screen, int32_t x, int32_t y, int32_t left, int32_t top, int32_t width) {
    for (int32_t column = 0; column < width; ++column) {
        if (screen.At(x + column, y) != PatternAt(left + column, top)) return false;
    }
    return true;
}

std::optional<std::pair<int32_t, int32_t>> FindBlock(const Screenshot& screen, const WindowGeometry& area, int32_t left,
                                                     int32_t top, int32_t width, int32_t height) {
    for (int32_t y = std::max(0, area.y); y + height <= std::min(screen.height, area.y + area.height); ++y) {
        for (int32_t x = std::max(0, area.x); x + width <= std::min(screen.width, area.x + area.width); ++x) {
            int32_t differing = 0;
            for (int32_t row = 0; row < height && differing <= kStampRows; ++row) {
                if (!RowMatches(screen, x, y + row, left, top + row, width)) ++differing;
                if (row == 2 * kStampRows && differing > kStampRows) break;
            }
            if (differing <= kStampRows) return std::make_pair(x, y);
        }
    }
    return std::nullopt;
}

class GrabFrameEndToEnd : public EndToEndTest, public ::testing::WithParamInterface<const char*> {
protected:
    GrabFrameEndToEnd() : EndToEndTest("tarnvel-grab-frame") {}
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(LocateProgram(program, GetParam())); }
};

TEST_P(GrabFrameEndToEnd, GrabsWhatLiesUnderTheFrameAndNoneOfTheFrame) {
    Screenshot screen;
    ASSERT_NO_FATAL_FAILURE(PaintRootWindow(scratch.String(), PatternAt, screen));

    RunningProgram tarnvel({program});
    ASSERT_TRUE(tarnvel.Started());
    const std::string& mainWindow = tarnvel.MainWindow();
    ASSERT_FALSE(mainWindow.empty()) << "no visible window named Tarnvel";
    Pause(500);
    const auto main = ReadGeometry(mainWindow);
    ASSERT_TRUE(main);

    // Label16 on the toolbar, under the menu bar; else the menu's "Select Area".
    const std::string className = fs::path(program).filename().string();
    auto findFrame = [&]() -> std::string {
        for (const std::string& id : SearchVisibleWindows({"--class", className})) {
            const auto geometry = ReadGeometry(id);
            if (id != mainWindow && geometry && geometry->width > 20 && geometry->width < 400) return id;
        }
        return {};
    };
    ASSERT_TRUE(WaitFor([&] { return ActiveWindow() == mainWindow; })) << "the main window never got the focus";
    MoveAndClick(main->x + 105, main->y + 34);
    std::string frame;
    if (!WaitFor([&] { return !(frame = findFrame()).empty(); }, 2000)) {
        Xdotool({"key", "--window", mainWindow, "alt+g", "s"});
        ASSERT_TRUE(WaitFor([&] { return !(frame = findFrame()).empty(); })) << "the grab frame did not open";
    }
    Pause(300);
    const auto opened = ReadGeometry(frame);
    ASSERT_TRUE(opened);
    // Opening the frame leaves the focus with the main window.
    EXPECT_EQ(ActiveWindow(), mainWindow) << "the frame took the focus when it opened";

    // Drag the strip (right of "Grab") so the frame's top-left goes to (10, 500), beside the main window.
    Drag(opened->x + 100, opened->y + 8, 10 + 100, 500 + 8);
    ASSERT_TRUE(WaitFor([&] {
        const auto moved = ReadGeometry(frame);
        return moved && moved->x == 10 && moved->y == 500;
    })) << "the strip did not move the frame";
    const auto moved = ReadGeometry(frame);

    // Stretch it by its bottom-right corner: 60 pixels wider, 45 higher.
    const int32_t cornerX = moved->x + moved->width - 2, cornerY = moved->y + moved->height - 2;
    Drag(cornerX, cornerY, cornerX + 60, cornerY + 45);
    ASSERT_TRUE(WaitFor([&] {
        const auto stretched = ReadGeometry(frame);
        return stretched && stretched->width == moved->width + 60 && stretched->height == moved->height + 45;
    })) << "the sizing border did not resize the frame";
    Pause(300);
    const auto placed = ReadGeometry(frame);
    ASSERT_EQ(placed->x, 10);
    ASSERT_EQ(placed->y, 500);

    MoveAndClick(placed->x + 25, placed->y + 9);
    Pause(800);

    // The frame is where it was, and still above the main window.
    const auto after = ReadGeometry(frame);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->x, placed->x);
    EXPECT_EQ(after->y, placed->y);
    EXPECT_EQ(after->width, placed->width);
    const ProgramResult state = RunProgram({"xprop", "-id", frame, "_NET_WM_STATE"});
    EXPECT_NE(state.output.find("_NET_WM_STATE_ABOVE"), std::string::npos) << state.output;

    // The view shows the pattern of the rectangle: s1 is 8 and 24 pixels inside the client
    // area that xwininfo reports (120 and 360 twips), with s1's size.
    const int32_t left = placed->x + 8, top = placed->y + 24;
    ASSERT_TRUE(TakeScreenshot(scratch.String(), screen));
    const auto shown = FindBlock(screen, *main, left, top, 160 + 60, 134 + 45);
    if (!shown) {
        const fs::path kept = fs::temp_directory_path() / "grab-frame-e2e-screen.ppm";
        std::error_code ignored;
        fs::copy_file(scratch.Path() / "screen.ppm", kept, fs::copy_options::overwrite_existing, ignored);
        ADD_FAILURE() << "the view does not hold exactly the pattern under the marked area (" << left << ", " << top
                      << "); the screen is kept in " << kept;
    }

    // Through the see-through inside the pointer reaches what lies below, not the frame it reaches on the strip.
    MoveMouse(placed->x + 100, placed->y + 8);
    const std::string onStrip = WindowUnderPointer();
    MoveMouse(placed->x + 80, placed->y + 90);
    const std::string inside = WindowUnderPointer();
    EXPECT_FALSE(onStrip.empty());
    EXPECT_NE(inside, onStrip);

    // Closing the main window closes the frame too and ends the program.
    EXPECT_EQ(tarnvel.Close(5000), 0);
    EXPECT_TRUE(findFrame().empty());
}

INSTANTIATE_TEST_SUITE_P(Programs, GrabFrameEndToEnd, ::testing::Values("tarnvel"));

}  // namespace
}  // namespace e2etest
