// Whole Screen chosen from the Grab menu, by keyboard and by pointer as a
// user does, twenty times on each desktop: openbox and fluxbox under picom
// (which fades windows in and out), xfwm4 with its own compositor, and openbox
// without one. For the second ten the grab frame is open, over the root alone. Each
// grab, read back from the clipboard (Ctrl+C), is exactly the screen import
// saw before the menu opened, but for the frame (which leaves the copy, its
// shadow with it) and the stamp's band: no trace of the menu or of the title
// that opened it. And when the command has returned the frame is on the
// screen again, drawn whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "compositing_desktop.h"
#include "desktop_session.h"
#include "outside_programs.h"

namespace e2etest {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kStampColour = 0xE0E0E0;
constexpr int32_t kStampRows = 24;  // the band the watermark's glyphs may take
constexpr int kGrabs = 20;
// Round the frame: room for a compositor's shadow, taken from the screen without the frame.
constexpr int32_t kShadowRoom = 40;

struct Rect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool Holds(int32_t px, int32_t py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

// The grab against the screen as it was: the differing pixels all lie in one band of stamp rows.
testing::AssertionResult SameButForTheStamp(const Screenshot& grab, const Screenshot& expected) {
    if (grab.width != expected.width || grab.height != expected.height) {
        return testing::AssertionFailure() << "the grab is " << grab.width << " x " << grab.height << ", the screen "
                                           << expected.width << " x " << expected.height;
    }
    int32_t firstRow = -1, lastRow = -1, firstX = -1;
    int64_t differing = 0;
    for (int32_t y = 0; y < grab.height; ++y) {
        for (int32_t x = 0; x < grab.width; ++x) {
            if (grab.At(x, y) == expected.At(x, y)) continue;
            ++differing;
            if (firstRow < 0) firstRow = y, firstX = x;
            lastRow = y;
        }
    }
    if (differing > 0 && lastRow - firstRow + 1 > kStampRows) {
        return testing::AssertionFailure() << differing << " pixels differ, from row " << firstRow << " (at x "
                                           << firstX << ") to row " << lastRow;
    }
    return testing::AssertionSuccess();
}

bool SameArea(const Screenshot& a, const Screenshot& b, const Rect& area) {
    for (int32_t y = area.y; y < area.y + area.height; ++y) {
        for (int32_t x = area.x; x < area.x + area.width; ++x) {
            if (a.At(x, y) != b.At(x, y)) return false;
        }
    }
    return true;
}

// What the clipboard owner says for a target, as xclip gives it.
std::string ClipboardTarget(const std::string& target) {
    const ProgramResult read = RunProgram({"xclip", "-selection", "clipboard", "-t", target, "-o"});
    return read.status == 0 ? read.output : std::string();
}

class MenuGrabUnderCompositor : public EndToEndTest, public ::testing::WithParamInterface<CompositingChoice> {
protected:
    MenuGrabUnderCompositor() : EndToEndTest("tarnvel-menu-grab") {}

    void ParkPointer() { MoveMouse(1020, 4); }

    // The clipboard's picture, decoded by ImageMagick.
    std::optional<Screenshot> ClipboardPicture() {
        const std::string png = ClipboardTarget("image/png");
        if (png.empty()) return std::nullopt;
        const fs::path file = scratch.Path() / "clipboard.png", ppm = scratch.Path() / "clipboard.ppm";
        std::ofstream(file, std::ios::binary) << png;
        if (RunProgram({"convert", file.string(), "-depth", "8", "-type", "TrueColor", "ppm:" + ppm.string()}).status != 0)
            return std::nullopt;
        Screenshot picture;
        if (!ReadPpm(ppm.string(), picture)) return std::nullopt;
        return picture;
    }

    void Keep(const Screenshot& screen, const std::string& name) {
        const fs::path kept = fs::temp_directory_path() / ("menu-grab-" + GetParam().name + "-" + name + ".ppm");
        if (WriteScreenshot(kept.string(), screen)) std::printf("kept %s\n", kept.c_str());
    }
};

TEST_P(MenuGrabUnderCompositor, WholeScreenFromTheMenuHoldsNoMenuAndTheFrameIsBackWhenItReturns) {
    const auto started = std::chrono::steady_clock::now();
    CompositingDesktop desktop(GetParam(), 1024, 768, scratch.String());
    ASSERT_TRUE(desktop.Ready()) << desktop.Failure();

    RunningProgram tarnvel({program});
    ASSERT_TRUE(tarnvel.Started());
    const std::string mainWindow = tarnvel.MainWindow();
    ASSERT_FALSE(mainWindow.empty()) << "no visible window named Tarnvel";
    // Small enough at the top left that the frame finds room over the root alone.
    Xdotool({"windowmove", "--sync", mainWindow, "0", "0"});
    Xdotool({"windowsize", "--sync", mainWindow, "500", "380"});
    ASSERT_TRUE(WaitFor([&] {
        const auto now = ReadGeometry(mainWindow);
        return now && now->width <= 520 && now->height <= 400;
    })) << "the window manager did not size the main window";
    const auto main = SettledGeometry(mainWindow);
    ASSERT_TRUE(main);
    ParkPointer();

    // The screen without the frame, for what lies under it.
    Screenshot bare;
    std::optional<ScreenPoint> client;
    ASSERT_TRUE(WaitFor([&] {
        client = TakeScreenshot(scratch.String(), bare) ? FindClientOrigin(bare, *main) : std::nullopt;
        return client.has_value();
    })) << "the main window is not drawn";

    const std::string programClass = fs::path(program).filename().string();
    // The keyboard needs the main window active; so does a still screen between reference and grab.
    const auto activateMainWindow = [&] {
        Xdotool({"windowactivate", "--sync", mainWindow});
        ASSERT_TRUE(WaitFor([&] { return ActiveWindow() == mainWindow; }))
            << "the main window never got the focus; active: " << ActiveWindow() << ", main window " << mainWindow;
    };
    ASSERT_NO_FATAL_FAILURE(activateMainWindow());

    // Where the Grab menu opens, measured once.
    Xdotool({"key", "alt+g"});
    std::optional<WindowGeometry> popup;
    ASSERT_TRUE(WaitFor([&] {
        for (const std::string& id : SearchVisibleWindows({"--class", programClass})) {
            const auto geometry = ReadGeometry(id);
            if (id != mainWindow && geometry && geometry->y < main->y + 150) popup = geometry;
        }
        return popup.has_value();
    })) << "Alt+G opened no menu";
    Xdotool({"key", "Escape"});
    Xdotool({"key", "Escape"});
    ASSERT_TRUE(WaitFor([&] { return SearchVisibleWindows({"--class", programClass}).size() == 1; }))
        << "the menu did not close";
    const ScreenPoint grabTitle{popup->x + 12, main->y + (client->y - main->y) / 2};
    // Whole Screen is the third of the menu's eight items.
    const ScreenPoint wholeScreenItem{popup->x + popup->width / 2, popup->y + popup->height * 5 / 16};

    // One grab from the menu; with the frame open, what lies round it comes from the bare screen.
    std::string lastStamp;
    int grabs = 0;
    const auto grabFromMenu = [&](const std::optional<Rect>& frameArea, const Rect& aroundFrame) {
        const bool byKeyboard = grabs % 2 == 0;
        SCOPED_TRACE("grab " + std::to_string(grabs) + (byKeyboard ? " by keyboard" : " by pointer") +
                     (frameArea ? ", the frame open" : ""));
        // The screen as the user sees it before the menu opens: still, the frame drawn whole.
        Screenshot before, again;
        ASSERT_TRUE(WaitFor([&] {
            return TakeScreenshot(scratch.String(), before) && TakeScreenshot(scratch.String(), again) &&
                   before.rgb == again.rgb;
        }, 10000)) << "the screen does not keep still";
        Screenshot expected = before;
        for (int32_t y = aroundFrame.y; y < aroundFrame.y + aroundFrame.height; ++y) {
            for (int32_t x = aroundFrame.x; x < aroundFrame.x + aroundFrame.width; ++x) {
                std::copy_n(&bare.rgb[(std::size_t(y) * bare.width + x) * 3], 3,
                            &expected.rgb[(std::size_t(y) * expected.width + x) * 3]);
            }
        }

        if (byKeyboard) {
            Xdotool({"key", "alt+g"});
            Pause(150);
            Xdotool({"key", "w"});
        } else {
            MoveAndClick(grabTitle.x, grabTitle.y);
            Pause(150);
            MoveAndClick(wholeScreenItem.x, wholeScreenItem.y);
        }
        ParkPointer();
        // Ctrl+C is taken once the grab command has returned; the clipboard's new
        // owner time says it has been.
        Xdotool({"key", "ctrl+c"});
        ASSERT_TRUE(WaitFor([&] {
            const std::string stamp = ClipboardTarget("TIMESTAMP");
            return !stamp.empty() && stamp != lastStamp;
        }, 10000)) << "Ctrl+C put no new picture on the clipboard";
        Screenshot after;
        ASSERT_TRUE(TakeScreenshot(scratch.String(), after));
        lastStamp = ClipboardTarget("TIMESTAMP");
        const std::optional<Screenshot> grabbed = ClipboardPicture();
        ASSERT_TRUE(grabbed) << "the clipboard holds no picture";
        const std::string name = std::to_string(grabs++);

        const testing::AssertionResult exact = SameButForTheStamp(*grabbed, expected);
        if (!exact) {
            Keep(*grabbed, "grab" + name);
            Keep(expected, "expected" + name);
        }
        EXPECT_TRUE(exact) << "the grab is not the screen as it was before the menu opened";
        if (!frameArea) return;
        const bool frameBack = SameArea(after, before, *frameArea);
        if (!frameBack) Keep(after, "after" + name);
        EXPECT_TRUE(frameBack) << "the frame is not drawn whole when the grab command has returned";
    };

    // Half the grabs with nothing else of ours on the screen.
    for (int grab = 0; grab < kGrabs / 2 && !HasFailure(); ++grab) grabFromMenu(std::nullopt, Rect{});

    // The frame from the toolbar (areaGrabButton), over the root alone at the bottom right.
    const ScreenPoint areaButton = ToolbarPoint(*client, 1440 + 255 / 2, 180 + 255 / 2);
    MoveAndClick(areaButton.x, areaButton.y);
    ParkPointer();
    std::string frame;
    ASSERT_TRUE(WaitFor([&] {
        for (const std::string& id : SearchVisibleWindows({"--class", programClass})) {
            const auto geometry = ReadGeometry(id);
            if (id != mainWindow && geometry && geometry->width > 20 && geometry->width < 400) frame = id;
        }
        return !frame.empty();
    }, 10000)) << "the grab frame did not open";
    Xdotool({"windowmove", "--sync", frame, "700", "480"});
    ASSERT_TRUE(WaitFor([&] {
        const auto at = ReadGeometry(frame);
        return at && at->x >= 650 && at->y >= 430;
    })) << "the window manager did not move the frame";
    const auto placed = SettledGeometry(frame);
    ASSERT_TRUE(placed);
    const std::string frameTop = TopLevelAncestor(frame);
    const auto outer = ReadGeometry(frameTop.empty() ? frame : frameTop);
    ASSERT_TRUE(outer);
    const Rect frameArea{placed->x, placed->y, placed->width, placed->height};
    const Rect aroundFrame{std::min(outer->x, placed->x) - kShadowRoom, std::min(outer->y, placed->y) - kShadowRoom,
                           std::max(outer->width, placed->width) + 2 * kShadowRoom,
                           std::max(outer->height, placed->height) + 2 * kShadowRoom};
    ASSERT_LE(aroundFrame.x + aroundFrame.width, 1024);
    ASSERT_LE(aroundFrame.y + aroundFrame.height, 768);
    ASSERT_GT(aroundFrame.x, main->x + main->width + 2) << "the frame must lie over the root alone";
    ASSERT_NO_FATAL_FAILURE(activateMainWindow());

    // The other half with the frame open: it leaves the copy and is back when the command returns.
    for (int grab = 0; grab < kGrabs / 2 && !HasFailure(); ++grab) grabFromMenu(frameArea, aroundFrame);

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s: %d menu grabs in %.1f s\n", GetParam().name.c_str(), grabs, seconds);
    EXPECT_EQ(tarnvel.Close(10000), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, MenuGrabUnderCompositor,
    ::testing::Values(
        CompositingChoice{"openbox_picom", CompositingChoice::Manager::Openbox,
                          {"--backend", "xrender", "--fading", "--shadow"}},
        CompositingChoice{"fluxbox_picom", CompositingChoice::Manager::Fluxbox, {"--backend", "xrender", "--fading"}},
        CompositingChoice{"xfwm4_compositor", CompositingChoice::Manager::Xfwm4, {}},
        CompositingChoice{"openbox", CompositingChoice::Manager::Openbox, {}}),
    [](const ::testing::TestParamInfo<CompositingChoice>& info) { return info.param.name; });

}  // namespace
}  // namespace e2etest
