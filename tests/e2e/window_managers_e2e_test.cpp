// The grab frame and Save As under window managers that bend what a window
// asks for (i3, fvwm3, jwm) and under openbox, one desktop of its own each: a
// known picture on the root window, the frame moved by its strip in quick
// drags (the pointer's way and the frame's, as xwininfo reads them, the same),
// a grab after each saved under a whole path typed at once with the pointer
// left over the main window, the saved file read by ImageMagick and equal to
// the screen as import read it under the marked rectangle; and after another
// window overlapping the frame is raised or activated, the frame is above it
// in the server's stacking and its outline whole on the screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "desktop_session.h"
#include "outside_programs.h"
#include "user_session_desktop.h"
#include "window_manager.h"

namespace e2etest {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kOutline = 0x000000;     // markedRectangle's border
constexpr uint32_t kStampColour = 0xE0E0E0;  // the stamp's text in a grab

struct Rect {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// The children of the root, topmost first, as xwininfo lists them.
std::vector<std::string> StackingTopFirst() {
    std::vector<std::string> windows;
    std::istringstream lines(RunProgram({"xwininfo", "-root", "-children"}).output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string id;
        if (words >> id && id.rfind("0x", 0) == 0) windows.push_back(std::to_string(std::stoul(id, nullptr, 16)));
    }
    return windows;
}

std::string Decimal(const std::string& id) {
    return id.rfind("0x", 0) == 0 ? std::to_string(std::stoul(id, nullptr, 16)) : id;
}

// Whether the first window's top-level lies above the second's.
bool Above(const std::string& upper, const std::string& lower) {
    const std::string upperTop = Decimal(TopLevelAncestor(upper)), lowerTop = Decimal(TopLevelAncestor(lower));
    if (upperTop.empty() || lowerTop.empty()) return false;
    for (const std::string& window : StackingTopFirst()) {
        if (window == upperTop) return true;
        if (window == lowerTop) return false;
    }
    return false;
}

class WindowManagerEndToEnd : public EndToEndTest, public testing::WithParamInterface<WindowManager> {
protected:
    WindowManagerEndToEnd() : EndToEndTest("tarnvel-window-managers") {}

    std::string Kept(const std::string& what) const {
        const fs::path kept = fs::temp_directory_path() /
                              ("tarnvel-window-managers-" + WindowManagerName(GetParam()) + "-" + what + ".ppm");
        Screenshot screen;
        if (!TakeScreenshot(scratch.String(), screen) || !WriteScreenshot(kept.string(), screen)) return "";
        return "; the screen is kept in " + kept.string();
    }

    std::string FindFrame() const {
        for (const std::string& id : SearchVisibleWindows({"--class", "tarnvel"})) {
            const auto geometry = ReadGeometry(id);
            if (id != mainWindow && geometry && geometry->width > 20 && geometry->width < 400) return id;
        }
        return {};
    }

    // markedRectangle's outline below the frame's strip.
    std::optional<Rect> MarkedArea(const Screenshot& screen, const WindowGeometry& frame) const {
        const ColourBox box = FindColour(screen, kOutline, {frame.x, frame.y + 20, frame.width, frame.height - 20});
        if (box.Empty()) return std::nullopt;
        return Rect{box.left, box.top, box.right - box.left + 1, box.bottom - box.top + 1};
    }

    // Every pixel of the outline's edges is the outline's: nothing lies over the frame's border.
    static bool OutlineWhole(const Screenshot& screen, const Rect& outline) {
        for (int32_t x = outline.x; x < outline.x + outline.width; ++x)
            if (screen.At(x, outline.y) != kOutline || screen.At(x, outline.y + outline.height - 1) != kOutline)
                return false;
        for (int32_t y = outline.y; y < outline.y + outline.height; ++y)
            if (screen.At(outline.x, y) != kOutline || screen.At(outline.x + outline.width - 1, y) != kOutline)
                return false;
        return true;
    }

    // Pressed on the strip right of "Grab", moved halfway and on, let go: no pauses, as a quick hand does.
    void DragStrip(int32_t dx, int32_t dy) {
        const auto from = SettledGeometry(frame);
        ASSERT_TRUE(from);
        const int32_t x = from->x + 100, y = from->y + 8;
        Xdotool({"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1", "mousemove",
                 std::to_string(x + dx / 2), std::to_string(y + dy / 2), "mousemove", std::to_string(x + dx),
                 std::to_string(y + dy), "mouseup", "1"});
        std::optional<WindowGeometry> now;
        const bool followed = WaitFor([&] {
            now = ReadGeometry(frame);
            return now && now->x == from->x + dx && now->y == from->y + dy;
        });
        ASSERT_TRUE(followed) << "the pointer went " << dx << "," << dy << " from " << from->x << "," << from->y
                              << "; the frame went to " << (now ? now->x : -1) << "," << (now ? now->y : -1);
    }

    // "Grab", then Save As from the toolbar with the whole path typed at once and Return; the
    // file is what import saw under the marked rectangle.
    void GrabAndSave(const fs::path& file) {
        SCOPED_TRACE(file.filename().string());
        const auto at = SettledGeometry(frame);
        ASSERT_TRUE(at);
        Screenshot shown;
        std::optional<Rect> marked;
        ASSERT_TRUE(WaitFor([&] { return TakeScreenshot(scratch.String(), shown) && (marked = MarkedArea(shown, *at)); }))
            << "markedRectangle is not on the screen" << Kept("no-outline");
        EXPECT_EQ(marked->width, 160);
        EXPECT_EQ(marked->height, 134);
        MoveAndClick(at->x + Pixels(195) + 10, at->y + 9);  // the word "Grab"

        const ScreenPoint save = ToolbarPoint(client, 950 + 120, 160 + 120);  // saveIcon
        MoveAndClick(save.x, save.y);
        ASSERT_FALSE(WaitForWindow("^Save As$", 10000).empty()) << "the toolbar did not open Save As";
        // The pointer stays over the main window: where the focus follows it, the main window may have it.
        Xdotool({"type", "--delay", "0", file.string()});
        Xdotool({"key", "Return"});
        ASSERT_TRUE(WaitForWindowCount("^Save As$", 0, 10000)) << "Save As did not close" << Kept("save");
        ASSERT_TRUE(WaitFor([&] {
            std::error_code error;
            return fs::file_size(file, error) > 54 && !error;
        }, 10000)) << file << " was not written";
        const std::string ppm = scratch.String() + "/decoded.ppm";
        ASSERT_EQ(RunProgram({"convert", "bmp:" + file.string(), "-depth", "8", "-type", "TrueColor", "ppm:" + ppm})
                      .status,
                  0);
        Screenshot grab;
        ASSERT_TRUE(ReadPpm(ppm, grab));
        ASSERT_EQ(grab.width, marked->width);
        ASSERT_EQ(grab.height, marked->height);
        int64_t compared = 0, differing = 0;
        for (int32_t y = 0; y < grab.height; ++y)
            for (int32_t x = 0; x < grab.width; ++x) {
                if (grab.At(x, y) == kStampColour) continue;
                ++compared;
                differing += grab.At(x, y) != painted.At(marked->x + x, marked->y + y);
            }
        EXPECT_GT(compared, int64_t(grab.width) * grab.height / 2);
        EXPECT_EQ(differing, 0) << "the grab differs from the screen under " << marked->x << "," << marked->y;
    }

    // Another window laid over the frame's corner and raised (and, for a
    // floating window manager's way, activated): the frame is above it, whole.
    void CoverAndCheck(const std::string& how) {
        SCOPED_TRACE(how);
        const auto at = SettledGeometry(frame);
        ASSERT_TRUE(at);
        Screenshot shown;
        std::optional<Rect> marked;
        ASSERT_TRUE(TakeScreenshot(scratch.String(), shown) && (marked = MarkedArea(shown, *at)) &&
                    OutlineWhole(shown, *marked))
            << "the frame's outline is not whole before " << how << Kept("before-" + how);
        const std::string geometry = "200x200+" + std::to_string(at->x - 40) + "+" + std::to_string(at->y - 50);
        BackgroundProgram logo({"xlogo", "-geometry", geometry});
        ASSERT_TRUE(logo.Started());
        std::string window;
        ASSERT_TRUE(WaitFor([&] {
            const auto found = SearchVisibleWindows({"--class", "xlogo"});
            if (!found.empty()) window = found.front();
            return !window.empty();
        }, 10000)) << "xlogo did not show";
        Xdotool({how, window});
        ASSERT_TRUE(WaitFor([&] { return Above(frame, window); }))
            << "xlogo stays over the frame after " << how << Kept("covered-" + how);
        // xlogo shows through the see-through inside: only the outline's own edges tell.
        ASSERT_TRUE(WaitFor([&] { return TakeScreenshot(scratch.String(), shown) && OutlineWhole(shown, *marked); }))
            << "the frame's outline is not whole after " << how << Kept("outline-" + how);
    }

    std::string mainWindow, frame;
    ScreenPoint client;
    Screenshot painted;
};

TEST_P(WindowManagerEndToEnd, TheFrameFollowsThePointerStaysOnTopAndSaveAsTakesATypedPath) {
    SessionDesktop desktop(1024, 768, scratch.String(), GetParam());
    ASSERT_TRUE(desktop.Ready()) << desktop.Failure();
    ASSERT_TRUE(TakeScreenshot(scratch.String(), painted));
    const fs::path folder = scratch.Path() / "saved" / "grabs";
    fs::create_directories(folder);

    RunningProgram tarnvel({program});
    ASSERT_TRUE(tarnvel.Started());
    mainWindow = tarnvel.MainWindow();
    ASSERT_FALSE(mainWindow.empty()) << "no visible window named Tarnvel";
    // Top left, out of the frame's way wherever it is dragged below.
    Xdotool({"windowmove", "--sync", mainWindow, "0", "0"});
    const auto main = SettledGeometry(mainWindow);
    ASSERT_TRUE(main);
    Screenshot shown;
    ASSERT_TRUE(TakeScreenshot(scratch.String(), shown));
    const auto origin = FindClientOrigin(shown, *main);
    ASSERT_TRUE(origin) << "the whole-screen button is not on the screen" << Kept("main");
    client = *origin;

    const ScreenPoint areaButton = ToolbarPoint(client, 1440 + 127, 180 + 127);  // areaGrabButton
    MoveAndClick(areaButton.x, areaButton.y);
    ASSERT_TRUE(WaitFor([&] { return !(frame = FindFrame()).empty(); }, 10000)) << "the grab frame did not open";

    ASSERT_NO_FATAL_FAILURE(DragStrip(0, 100));
    ASSERT_NO_FATAL_FAILURE(GrabAndSave(folder / "grab1.bmp"));
    ASSERT_NO_FATAL_FAILURE(DragStrip(-150, -120));
    // "grab" now completes to grab1.bmp in the name box's list on the way.
    ASSERT_NO_FATAL_FAILURE(GrabAndSave(folder / "grab2.bmp"));
    ASSERT_NO_FATAL_FAILURE(DragStrip(37, -41));

    ASSERT_NO_FATAL_FAILURE(CoverAndCheck("windowraise"));
    ASSERT_NO_FATAL_FAILURE(CoverAndCheck("windowactivate"));
    // Not every one of these binds Alt+F4 to close: the toolbar's exitIcon.
    const ScreenPoint exit = ToolbarPoint(client, 120 + 120, 160 + 120);
    MoveAndClick(exit.x, exit.y);
    EXPECT_EQ(tarnvel.Wait(10000), 0) << "exitIcon did not end the program";
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowManagerEndToEnd,
                         testing::Values(WindowManager::I3, WindowManager::Fvwm3, WindowManager::Jwm,
                                         WindowManager::Openbox),
                         [](const testing::TestParamInfo<WindowManager>& info) {
                             return WindowManagerName(info.param);
                         });

}  // namespace
}  // namespace e2etest
