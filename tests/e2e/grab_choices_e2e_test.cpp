// The Grab menu's choices as a user meets them, under Xvfb and openbox, each
// grab read back from the clipboard with xclip and judged against what
// another client painted on the root: Hide Tarnvel While Grabbing shows what
// lies beneath the main window; a delay grabs the screen as it is when the
// countdown ends, the countdown itself never in it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "desktop_session.h"

namespace e2etest {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kStampColour = 0xE0E0E0;
constexpr uint32_t kFlat = 0x203040;

// Dark everywhere, so the light-grey stamp stands apart.
uint32_t PatternAt(int32_t x, int32_t y) {
    return ((uint32_t(x * 3) & 0x7F) << 16) | ((uint32_t(y * 3) & 0x7F) << 8) | (uint32_t((x / 32 + y / 32) * 9) & 0x7F);
}

class GrabChoices : public EndToEndTest {
protected:
    GrabChoices() : EndToEndTest("tarnvel-grab-choices-e2e") {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EndToEndTest::SetUp());
        fs::create_directories(scratch.Path() / "work");
    }
    void TearDown() override { tarnvel.reset(); }
    std::string Work() const { return (scratch.Path() / "work").string(); }

    void StartPlaced() {
        tarnvel.emplace(std::vector<std::string>{program}, 5000);
        ASSERT_TRUE(tarnvel->Started());
        ASSERT_TRUE(WaitForWindowCount(kMainWindowName, 1)) << "no visible window named Tarnvel";
        mainWindow = tarnvel->MainWindow();
        PlacedMainWindow placed;
        ASSERT_NO_FATAL_FAILURE(PlaceMainWindow(mainWindow, Work(), placed));
        geometry = placed.geometry;
        client = placed.client;
    }
    void Keys(const std::vector<std::string>& keys) {
        ActivateWindow(mainWindow);
        for (const std::string& key : keys) Xdotool({"key", key});
    }
    void ClickWholeScreen() {
        const ScreenPoint middle = ToolbarPoint(client, 1800 + 127, 180 + 127);
        MoveAndClick(middle.x, middle.y);
        // Away from everything that is checked.
        MoveMouse(geometry.x + geometry.width - 5, geometry.y + geometry.height - 5);
    }
    // The grab as Copy puts it on the clipboard, decoded by ImageMagick; it
    // waits for the clipboard to hold a picture of the whole screen other
    // than the one copied before.
    std::optional<Screenshot> CopiedGrab(const std::optional<Screenshot>& before = std::nullopt) {
        Keys({"ctrl+c"});
        std::optional<Screenshot> picture;
        WaitFor([&] {
            const ProgramResult read = RunProgram({"xclip", "-selection", "clipboard", "-t", "image/png", "-o"});
            if (read.status != 0 || read.output.empty()) return false;
            const fs::path file = scratch.Path() / "work" / "clipboard.png";
            const fs::path ppm = scratch.Path() / "work" / "clipboard.ppm";
            std::ofstream(file, std::ios::binary) << read.output;
            if (RunProgram({"convert", file.string(), "-depth", "8", "-type", "TrueColor", "ppm:" + ppm.string()})
                    .status != 0)
                return false;
            Screenshot decoded;
            if (!ReadPpm(ppm.string(), decoded) || decoded.width != 1024 || decoded.height != 768) return false;
            if (before && before->rgb == decoded.rgb) return false;
            picture = decoded;
            return true;
        });
        return picture;
    }

    std::optional<RunningProgram> tarnvel;
    std::string mainWindow;
    WindowGeometry geometry;
    ScreenPoint client;
};

// What share of the rectangle holds the expected colours (the stamp's
// light grey and its anti-aliased edges aside).
struct Match {
    int64_t compared = 0, matching = 0;
};
template <class Expected>
Match Compare(const Screenshot& grab, const WindowGeometry& area, Expected expected) {
    Match match;
    for (int32_t y = std::max(0, area.y); y < std::min(grab.height, area.y + area.height); ++y) {
        for (int32_t x = std::max(0, area.x); x < std::min(grab.width, area.x + area.width); ++x) {
            const uint32_t colour = grab.At(x, y);
            if (colour == kStampColour) continue;
            ++match.compared;
            match.matching += colour == expected(x, y);
        }
    }
    return match;
}

TEST_F(GrabChoices, HideTarnvelShowsWhatLiesBeneathItsWindow) {
    // A root the server itself paints again wherever a window uncovers it.
    ASSERT_EQ(RunProgram({"xsetroot", "-solid", "#203040"}).status, 0);
    ASSERT_NO_FATAL_FAILURE(StartPlaced());
    const auto flat = [](int32_t, int32_t) { return kFlat; };
    // The window and the frame the window manager draws round it.
    const WindowGeometry window{geometry.x - 4, geometry.y - 30, geometry.width + 8, geometry.height + 34};

    ClickWholeScreen();
    std::optional<Screenshot> shown = CopiedGrab();
    ASSERT_TRUE(shown);
    const Match off = Compare(*shown, window, flat);
    EXPECT_LT(off.matching, off.compared / 2) << "off, the grab holds the window itself";

    Keys({"alt+g", "h"});
    ClickWholeScreen();
    shown = CopiedGrab(shown);
    ASSERT_TRUE(shown);
    const Match on = Compare(*shown, window, flat);
    EXPECT_GT(on.compared, 200000);
    // The stamp's blended edges are all that may differ.
    EXPECT_GT(on.matching, on.compared - 3000) << on.matching << " of " << on.compared << " show the root";
    // And the window is where it was, unmoved.
    const std::optional<WindowGeometry> after = ReadGeometry(mainWindow);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->x, geometry.x);
    EXPECT_EQ(after->y, geometry.y);
    EXPECT_EQ(tarnvel->Close(10000), 0);
}

TEST_F(GrabChoices, ADelayedGrabShowsTheScreenAsItIsWhenTheCountdownEnds) {
    Screenshot painted;
    ASSERT_NO_FATAL_FAILURE(PaintRootWindow(scratch.String(), PatternAt, painted));
    ASSERT_NO_FATAL_FAILURE(StartPlaced());
    Keys({"alt+g", "l", "2"});

    ClickWholeScreen();
    // The countdown shows: the grab has not been made, and the screen changes now.
    const std::string countdown = WaitForWindow("^Tarnvel countdown$", 5000);
    ASSERT_FALSE(countdown.empty()) << "no countdown window";
    const std::optional<WindowGeometry> label = ReadGeometry(countdown);
    ASSERT_TRUE(label);
    ASSERT_EQ(RunProgram({"xsetroot", "-solid", "#203040"}).status, 0);
    ASSERT_TRUE(WaitForWindowCount("^Tarnvel countdown$", 0, 10000)) << "the countdown did not end";

    std::optional<Screenshot> shown = CopiedGrab();
    ASSERT_TRUE(shown);
    const auto flat = [](int32_t, int32_t) { return kFlat; };
    // Left of the main window: the screen as it was at the end.
    const Match beside = Compare(*shown, {0, 0, geometry.x - 10, 768}, flat);
    EXPECT_GT(beside.compared, 100000);
    EXPECT_GT(beside.matching, beside.compared - 2000) << beside.matching << " of " << beside.compared;
    // Where the countdown was, only the root.
    const Match under = Compare(*shown, *label, flat);
    EXPECT_GT(under.compared, 1000);
    EXPECT_EQ(under.matching, under.compared) << "the countdown is in the grab";
    EXPECT_EQ(tarnvel->Close(10000), 0);
}

// Drag Area from the menu: the view, and so the copy, holds exactly the
// dragged rectangle of the screen; the main window stays as it is.
TEST_F(GrabChoices, DragAreaFromTheMenuGrabsTheDraggedRectangle) {
    Screenshot painted;
    ASSERT_NO_FATAL_FAILURE(PaintRootWindow(scratch.String(), PatternAt, painted));
    ASSERT_NO_FATAL_FAILURE(StartPlaced());
    Keys({"alt+g", "r"});
    ASSERT_FALSE(WaitForWindow("^Tarnvel area choice$", 5000).empty()) << "the pointer did not become ours";
    // Left of the main window, pressed at 30, 100 and let go at 229, 399.
    Xdotool({"mousemove", "30", "100", "mousedown", "1", "mousemove", "120", "250", "mousemove", "229", "399",
             "mouseup", "1"});
    ASSERT_TRUE(WaitForWindowCount("^Tarnvel area choice$", 0)) << "the choice did not end";

    Keys({"ctrl+c"});
    std::optional<Screenshot> copied;
    ASSERT_TRUE(WaitFor([&] {
        const ProgramResult read = RunProgram({"xclip", "-selection", "clipboard", "-t", "image/png", "-o"});
        if (read.status != 0 || read.output.empty()) return false;
        const fs::path file = scratch.Path() / "work" / "dragged.png";
        const fs::path ppm = scratch.Path() / "work" / "dragged.ppm";
        std::ofstream(file, std::ios::binary) << read.output;
        Screenshot decoded;
        if (RunProgram({"convert", file.string(), "-depth", "8", "-type", "TrueColor", "ppm:" + ppm.string()})
                    .status != 0 ||
            !ReadPpm(ppm.string(), decoded))
            return false;
        copied = decoded;
        return true;
    })) << "Ctrl+C put no picture on the clipboard";
    ASSERT_EQ(copied->width, 200);
    ASSERT_EQ(copied->height, 300);
    const auto screen = [&](int32_t x, int32_t y) { return painted.At(30 + x, 100 + y); };
    const Match match = Compare(*copied, {0, 0, 200, 300}, screen);
    // The stamp's blended edges are all that may differ.
    EXPECT_GT(match.matching, match.compared - 1500) << match.matching << " of " << match.compared;
    EXPECT_EQ(tarnvel->Close(10000), 0);
}

}  // namespace
}  // namespace e2etest
