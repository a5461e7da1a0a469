// The area grab frame as a user meets it, under openbox and under icewm
// (which draws a border round the frame): a patterned screen, the frame
// opened from the toolbar at its design place, moved by its strip, stretched
// by its corner, moved by the window manager, "Grab" clicked after each; the
// view shows exactly the pattern inside the marked rectangle, found from
// xwininfo's geometry and markedRectangle's outline on the screen, and none of the frame;
// the frame stays whole, where it was and on top; its inside lets clicks
// through; closing the main window ends both with exit code 0.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "desktop_session.h"
#include "user_session_desktop.h"
#include "window_manager.h"

namespace e2etest {
namespace {

namespace fs = std::filesystem;

// Every pixel tells where it is; never red (the colour key), never black (markedRectangle's outline), never the stamp's grey.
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

// The marked rectangle on the screen: markedRectangle, whose black outline is drawn on its
// own edge pixels, below the strip (whose "Grab" and "X" are black too).
struct Rectangle {
    int32_t left = 0, top = 0, width = 0, height = 0;
};

std::optional<Rectangle> FindMarkedRectangle(const Screenshot& screen, const WindowGeometry& frame) {
    constexpr int32_t kBelowTheStrip = 20;
    const ColourBox outline = FindColour(
        screen, 0x000000, {frame.x, frame.y + kBelowTheStrip, frame.width, frame.height - kBelowTheStrip});
    if (outline.Empty()) return std::nullopt;
    return Rectangle{outline.left, outline.top, outline.right - outline.left + 1, outline.bottom - outline.top + 1};
}

// The window the window manager stacks highest of those it manages.
std::string TopmostManagedWindow() {
    std::istringstream words(RunProgram({"xprop", "-root", "-notype", "_NET_CLIENT_LIST_STACKING"}).output);
    std::string word, last;
    while (words >> word) {
        if (word.rfind("0x", 0) == 0) last = word;
    }
    if (!last.empty() && last.back() == ',') last.pop_back();
    return last.empty() ? std::string() : std::to_string(std::stoul(last, nullptr, 16));
}

class GrabFrameEndToEnd : public EndToEndTest, public ::testing::WithParamInterface<WindowManager> {
protected:
    GrabFrameEndToEnd() : EndToEndTest("tarnvel-grab-frame") {}

    // The last screenshot, kept past the test for a look at what went wrong.
    fs::path KeepScreen() {
        const fs::path kept =
            fs::temp_directory_path() / ("grab-frame-e2e-" + WindowManagerName(GetParam()) + "-screen.ppm");
        std::error_code ignored;
        fs::copy_file(scratch.Path() / "screen.ppm", kept, fs::copy_options::overwrite_existing, ignored);
        return kept;
    }

    // Clicks "Grab" and checks, on a screenshot taken once the view changed:
    // the view holds exactly the pattern inside the rectangle at the frame's
    // client-area corner (as xwininfo reports it) plus markedRectangle's place, of the given
    // size, and nothing past it; the frame is whole (markedRectangle's outline where that
    // rectangle is), where it was, and on top.
    void GrabAndCheck(const std::string& what, const std::string& frame, const std::string& mainWindow,
                      int32_t width, int32_t height) {
        SCOPED_TRACE(what);
        const auto place = SettledGeometry(frame);
        ASSERT_TRUE(place);
        const auto main = ReadGeometry(mainWindow);
        ASSERT_TRUE(main);
        // markedRectangle lies 120 and 360 twips inside the client area.
        const int32_t left = place->x + Pixels(120), top = place->y + Pixels(360);
        Screenshot before;
        ASSERT_TRUE(TakeScreenshot(scratch.String(), before));
        const auto marked = FindMarkedRectangle(before, *place);
        ASSERT_TRUE(marked) << "markedRectangle's outline is not on the screen";
        EXPECT_EQ(marked->left, left);
        EXPECT_EQ(marked->top, top);
        EXPECT_EQ(marked->width, width) << "markedRectangle is not " << width << " pixels wide";
        EXPECT_EQ(marked->height, height) << "markedRectangle is not " << height << " pixels high";

        MoveAndClick(place->x + Pixels(195) + 10, place->y + 9);  // the word "Grab"
        Screenshot screen;
        std::optional<std::pair<int32_t, int32_t>> shown;
        const bool grabbed = WaitFor([&] {
            if (!TakeScreenshot(scratch.String(), screen)) return false;
            shown = FindBlock(screen, *main, left, top, width, height);
            return shown.has_value();
        }, 5000, 250);
        if (!grabbed) {
            ADD_FAILURE() << "the view does not hold exactly the pattern under the marked area (" << left << ", "
                          << top << ", " << width << " x " << height << "); the screen is kept in " << KeepScreen();
            return;
        }
        // Nothing past it: the pattern's next column and row are not in the view.
        int32_t nextColumn = 0, nextRow = 0;
        for (int32_t row = 0; row < height; ++row)
            nextColumn += screen.At(shown->first + width, shown->second + row) == PatternAt(left + width, top + row);
        for (int32_t column = 0; column < width; ++column)
            nextRow += screen.At(shown->first + column, shown->second + height) == PatternAt(left + column, top + height);
        EXPECT_LE(nextColumn, kStampRows) << "the view is wider than the marked area";
        EXPECT_LE(nextRow, kStampRows) << "the view is higher than the marked area";

        const auto after = ReadGeometry(frame);
        ASSERT_TRUE(after);
        EXPECT_EQ(after->x, place->x);
        EXPECT_EQ(after->y, place->y);
        EXPECT_EQ(after->width, place->width);
        EXPECT_EQ(after->height, place->height);
        const auto whole = FindMarkedRectangle(screen, *after);
        ASSERT_TRUE(whole) << "the frame's outline is gone after the grab; the screen is kept in " << KeepScreen()
                           << "\n" << RunProgram({"xwininfo", "-id", frame, "-shape"}).output
                           << RunProgram({"xprop", "-id", frame, "_NET_WM_STATE", "WM_STATE"}).output;
        EXPECT_EQ(whole->left, marked->left);
        EXPECT_EQ(whole->top, marked->top);
        EXPECT_EQ(whole->width, marked->width);
        EXPECT_EQ(whole->height, marked->height);
        const ProgramResult state = RunProgram({"xprop", "-id", frame, "_NET_WM_STATE"});
        EXPECT_NE(state.output.find("_NET_WM_STATE_ABOVE"), std::string::npos) << state.output;
        EXPECT_EQ(TopmostManagedWindow(), frame) << "the frame is not on top after the grab";
    }
};

TEST_P(GrabFrameEndToEnd, GrabsExactlyWhatLiesUnderTheMarkedAreaWhereverTheFrameWasMoved) {
    SessionDesktop desktop(1024, 768, scratch.String(), GetParam());
    ASSERT_TRUE(desktop.Ready()) << desktop.Failure();
    Screenshot screen;
    ASSERT_NO_FATAL_FAILURE(PaintRootWindow(scratch.String(), PatternAt, screen));

    RunningProgram tarnvel({program});
    ASSERT_TRUE(tarnvel.Started());
    const std::string& mainWindow = tarnvel.MainWindow();
    ASSERT_FALSE(mainWindow.empty()) << "no visible window named Tarnvel";
    // Out of the way of the frame's design place, wherever the window manager put it.
    Xdotool({"windowmove", "--sync", mainWindow, "0", "0"});
    const auto main = SettledGeometry(mainWindow);
    ASSERT_TRUE(main);

    // areaGrabButton on the toolbar, under the menu bar; else the menu's "Select Area".
    auto findFrame = [&]() -> std::string {
        for (const std::string& id : SearchVisibleWindows({"--class", "tarnvel"})) {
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
    const auto opened = SettledGeometry(frame);
    ASSERT_TRUE(opened);
    // Its client area at its design place, 6330, 7545 twips, whatever border the window manager drew round it.
    EXPECT_EQ(opened->x, Pixels(6330));
    EXPECT_EQ(opened->y, Pixels(7545));
    // Opening the frame leaves the focus with the main window.
    EXPECT_EQ(ActiveWindow(), mainWindow) << "the frame took the focus when it opened";
    ASSERT_NO_FATAL_FAILURE(GrabAndCheck("at its design place", frame, mainWindow, 160, 134));

    // Drag the strip (right of "Grab") so the frame's client area goes to (10, 500), beside the main window.
    Drag(opened->x + 100, opened->y + 8, 10 + 100, 500 + 8);
    ASSERT_TRUE(WaitFor([&] {
        const auto moved = ReadGeometry(frame);
        return moved && moved->x == 10 && moved->y == 500;
    })) << "the strip did not move the frame";
    ASSERT_NO_FATAL_FAILURE(GrabAndCheck("moved by its strip", frame, mainWindow, 160, 134));

    // Stretch it by its bottom-right corner: 60 pixels wider, 45 higher.
    const auto moved = SettledGeometry(frame);
    ASSERT_TRUE(moved);
    const int32_t cornerX = moved->x + moved->width - 2, cornerY = moved->y + moved->height - 2;
    Drag(cornerX, cornerY, cornerX + 60, cornerY + 45);
    ASSERT_TRUE(WaitFor([&] {
        const auto stretched = ReadGeometry(frame);
        return stretched && stretched->width == moved->width + 60 && stretched->height == moved->height + 45;
    })) << "the sizing border did not resize the frame";
    ASSERT_NO_FATAL_FAILURE(GrabAndCheck("stretched", frame, mainWindow, 160 + 60, 134 + 45));

    // Moved by the window manager, as a keyboard move or a tiling rule does.
    Xdotool({"windowmove", "--sync", frame, "600", "420"});
    ASSERT_TRUE(WaitFor([&] {
        const auto placed = ReadGeometry(frame);
        return placed && (placed->x != moved->x || placed->y != moved->y);
    })) << "the window manager did not move the frame";
    ASSERT_NO_FATAL_FAILURE(GrabAndCheck("moved by the window manager", frame, mainWindow, 160 + 60, 134 + 45));

    // Through the see-through inside the pointer reaches what lies below, not the frame it reaches on the strip.
    const auto placed = ReadGeometry(frame);
    ASSERT_TRUE(placed);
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

INSTANTIATE_TEST_SUITE_P(WindowManagers, GrabFrameEndToEnd,
                         ::testing::Values(WindowManager::Openbox, WindowManager::IceWm),
                         [](const ::testing::TestParamInfo<WindowManager>& info) {
                             return WindowManagerName(info.param);
                         });

}  // namespace
}  // namespace e2etest
