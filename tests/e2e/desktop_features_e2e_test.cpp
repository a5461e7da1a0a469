// What the window offers beyond the grab itself, as a user meets it under
// Xvfb and a window manager: Copy read back with xclip (while the program
// runs, and after it has ended with a clipboard manager running), the keys
// shown in the menus, the manual window on a machine without a browser, and
// the window's place kept between runs in a private config folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "desktop_session.h"

namespace e2etest {
namespace {

namespace fs = std::filesystem;

// Tests begin with Start or StartPlaced. Only StartPlaced fills geometry and client, so Grab,
// DifferingFromView and clicks on the toolbar need it; Key needs no more than mainWindow.
class DesktopFeatures : public EndToEndTest {
protected:
    DesktopFeatures() : EndToEndTest("tarnvel-desktop-features-e2e") {}

    // A fatal failure in the base SetUp only returns from that function, so it is checked here
    // before going on. The work folder must exist before screenshots and clipboard files are
    // written into it.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EndToEndTest::SetUp());
        fs::create_directories(scratch.Path() / "work");
    }
    // Runs also after an assertion has left a test early, so the program's handle goes before the
    // fixture itself is taken down.
    void TearDown() override { tarnvel.reset(); }

    std::string Work() const { return (scratch.Path() / "work").string(); }

    // The words in before are put ahead of the program, as a wrapper such as env with its
    // settings. A second call in one test replaces the earlier RunningProgram. The assertions
    // return only from here, so callers wrap the call in ASSERT_NO_FATAL_FAILURE.
    void Start(const std::vector<std::string>& before = {}) {
        std::vector<std::string> command = before;
        command.push_back(program);
        tarnvel.emplace(command, 5000);
        ASSERT_TRUE(tarnvel->Started());
        ASSERT_TRUE(WaitForWindowCount(kMainWindowName, 1)) << "no visible window named Tarnvel";
        mainWindow = tarnvel->MainWindow();
        ASSERT_FALSE(mainWindow.empty());
    }
    void StartPlaced() {
        ASSERT_NO_FATAL_FAILURE(Start());
        PlacedMainWindow placed;
        ASSERT_NO_FATAL_FAILURE(PlaceMainWindow(mainWindow, Work(), placed));
        geometry = placed.geometry;
        client = placed.client;
    }
    // xdotool sends keys to whichever window has the focus, so the main window is activated first.
    void Key(const std::string& keys) {
        ActivateWindow(mainWindow);
        Xdotool({"key", keys});
    }
    // wholeScreenButton, the whole-screen grab; then the view shows the top-left of the screen.
    void Grab(Screenshot& view) {
        // In twips: the button's corner in the toolbar plus 127 to land inside it. ToolbarPoint
        // gives 1927 / 15 = 128 and (307 - 80) / 15 = 15 pixels from the client origin.
        const ScreenPoint middle = ToolbarPoint(client, 1800 + 127, 180 + 127);
        MoveAndClick(middle.x, middle.y);
        // Parks the pointer in the window's bottom right corner, within the 30 rows that
        // DifferingFromView leaves out.
        MoveMouse(geometry.x + geometry.width - 5, geometry.y + geometry.height - 5);
        // settled: two reads in a row that agree
        ASSERT_TRUE(TakeScreenshot(Work(), view));
        // The result is not checked: if the screen never settles, view keeps the last read and the
        // test's own comparison decides.
        WaitFor([&] {
            const Screenshot previous = view;
            return TakeScreenshot(Work(), view) && previous.rgb == view.rgb;
        }, 5000);
    }

    // The fewest pixels of the visible view that differ from the picture, at
    // the best of the offsets a rounding of twips may put it at.
    int64_t DifferingFromView(const Screenshot& picture, const Screenshot& view) const {
        // The view starts at 240, 600 twips, 16 and 40 pixels from the client origin; one more
        // pixel skips its edge. The 4 columns and 30 rows taken off below keep the window's right
        // and bottom borders out of the comparison.
        const ScreenPoint corner = ClientPoint(client, 240, 600);
        const int32_t left = corner.x + 1, top = corner.y + 1;
        const int32_t width = geometry.x + geometry.width - 4 - left, height = geometry.y + geometry.height - 30 - top;
        int64_t fewest = INT64_MAX;
        for (int32_t dy = -2; dy <= 2; ++dy)
            for (int32_t dx = -2; dx <= 2; ++dx) {
                int64_t differing = 0;
                // Staying 2 pixels inside the area on each side keeps the shifted reads within it:
                // with dx = -2 the first column read is left, with dx = 2 the last is left + width
                // - 1.
                for (int32_t y = 2; y < height - 2; ++y)
                    for (int32_t x = 2; x < width - 2; ++x)
                        differing += picture.At(x, y) != view.At(left + dx + x, top + dy + y);
                fewest = std::min(fewest, differing);
            }
        return fewest;
    }

    // The clipboard's content of a type, read by xclip and decoded by ImageMagick.
    std::optional<Screenshot> ClipboardPicture(const std::string& type) {
        // The part after the slash becomes the extension: image/png is kept as clipboard.png.
        const fs::path file = scratch.Path() / "work" / ("clipboard." + type.substr(type.find('/') + 1));
        const ProgramResult read = RunProgram({"xclip", "-selection", "clipboard", "-t", type, "-o"});
        // An unanswered request counts as no picture, which is what the test without a clipboard
        // manager expects.
        if (read.status != 0 || read.output.empty()) return std::nullopt;
        // The temporary stream is closed at the end of this statement, so convert finds the whole
        // file.
        std::ofstream(file, std::ios::binary) << read.output;
        const fs::path ppm = scratch.Path() / "work" / "clipboard.ppm";
        if (RunProgram({"convert", file.string(), "-depth", "8", "-type", "TrueColor", "ppm:" + ppm.string()}).status != 0)
            return std::nullopt;
        Screenshot picture;
        if (!ReadPpm(ppm.string(), picture)) return std::nullopt;
        return picture;
    }

    // Does not wait for the copy: call it once TARGETS is known to list image/png. Each type is
    // fetched and decoded separately, so a fault in one encoding is not hidden by the other.
    void ExpectClipboardHoldsTheView(const Screenshot& view) {
        const std::string targets = RunProgram({"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"}).output;
        EXPECT_NE(targets.find("image/png"), std::string::npos) << targets;
        EXPECT_NE(targets.find("image/bmp"), std::string::npos) << targets;
        for (const std::string type : {"image/png", "image/bmp"}) {
            const std::optional<Screenshot> picture = ClipboardPicture(type);
            ASSERT_TRUE(picture) << "xclip gives no " << type;
            EXPECT_EQ(picture->width, view.width) << type << ": the view holds the whole screen";
            EXPECT_EQ(picture->height, view.height) << type;
            EXPECT_EQ(DifferingFromView(*picture, view), 0) << type << " is the view pixel for pixel";
        }
    }

    std::optional<RunningProgram> tarnvel;
    std::string mainWindow;
    // Geometry and client are in screen pixels and hold only while the window stays where
    // StartPlaced put it.
    WindowGeometry geometry;
    ScreenPoint client;
};

// The key returns before the program has handled it, so the test polls TARGETS until the program
// owns the clipboard and offers a PNG.
TEST_F(DesktopFeatures, CtrlCPutsTheViewOnTheClipboardAsPngAndBmp) {
    ASSERT_NO_FATAL_FAILURE(StartPlaced());
    Screenshot view;
    ASSERT_NO_FATAL_FAILURE(Grab(view));
    Key("ctrl+c");
    ASSERT_TRUE(WaitFor([] { return RunProgram({"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"})
                                        .output.find("image/png") != std::string::npos; }))
        << "Ctrl+C put nothing on the clipboard";
    ExpectClipboardHoldsTheView(view);
}

// The manager has to be ready before the program quits. Its status file is the only channel back
// to the test: first "ready", later "saved 2" for the two pictures.
TEST_F(DesktopFeatures, TheCopyOutlivesTheProgramWhereAClipboardManagerRuns) {
    const fs::path status = scratch.Path() / "work" / "manager-status";
    const fs::path manager = fs::path(std::getenv("TARNVEL_BUILD_DIR")) / "tests" / "e2e" / "clipboard_manager";
    BackgroundProgram clipboardManager({manager.string(), status.string()});
    ASSERT_TRUE(clipboardManager.Started());
    ASSERT_TRUE(WaitFor([&] { return FileBytes(status).find("ready") != std::string::npos; }))
        << "the test's clipboard manager did not start: " << FileBytes(status);

    ASSERT_NO_FATAL_FAILURE(StartPlaced());
    Screenshot view;
    ASSERT_NO_FATAL_FAILURE(Grab(view));
    Key("ctrl+c");
    ASSERT_TRUE(WaitFor([] { return RunProgram({"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"})
                                        .output.find("image/png") != std::string::npos; }));
    Key("ctrl+q");
    EXPECT_EQ(tarnvel->Wait(15000), 0) << "Ctrl+Q ends the program";
    // Read once, without waiting: the hand-over must be complete by the time the program has
    // ended.
    EXPECT_NE(FileBytes(status).find("saved 2"), std::string::npos)
        << "the manager was not handed both pictures: " << FileBytes(status);
    // The program is gone by now, so whatever xclip gets comes from the manager.
    ExpectClipboardHoldsTheView(view);
}

// The counterpart to the test above: an X selection is served by its owner, so with nobody to take
// it over the content goes when the program does.
TEST_F(DesktopFeatures, WithoutAClipboardManagerTheCopyEndsWithTheProgram) {
    ASSERT_NO_FATAL_FAILURE(StartPlaced());
    Screenshot view;
    ASSERT_NO_FATAL_FAILURE(Grab(view));
    Key("ctrl+c");
    ASSERT_TRUE(WaitFor([] { return RunProgram({"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"})
                                        .output.find("image/png") != std::string::npos; }));
    EXPECT_EQ(tarnvel->Close(), 0);
    EXPECT_FALSE(ClipboardPicture("image/png")) << "the clipboard still answers without an owner";
}

TEST_F(DesktopFeatures, F1OpensTheManualWindowOnAMachineWithoutABrowser) {
    // Nothing on PATH: no browser, no opener; the manual needs none.
    const fs::path empty = scratch.Path() / "empty-path";
    fs::create_directories(empty);
    // Only the started program gets the empty PATH; xdotool and the other tools still run with the
    // test's own.
    ASSERT_NO_FATAL_FAILURE(Start({"/usr/bin/env", "PATH=" + empty.string()}));
    Key("F1");
    const std::string manual = WaitForWindow("^Tarnvel Manual$", 15000);
    ASSERT_FALSE(manual.empty()) << "F1 opened no window named Tarnvel Manual";
    const std::optional<WindowGeometry> where = ReadGeometry(manual);
    ASSERT_TRUE(where);
    Screenshot screen;
    ASSERT_TRUE(TakeScreenshot(Work(), screen));
    // text and pictures: many colours, not a blank or black window
    std::vector<uint32_t> colours;
    // Every third pixel in both directions, about a ninth of the window, is enough to count
    // colours.
    for (int32_t y = where->y; y < std::min(screen.height, where->y + where->height); y += 3)
        for (int32_t x = where->x; x < std::min(screen.width, where->x + where->width); x += 3) {
            colours.push_back(screen.At(x, y));
        }
    // std::unique drops only equal neighbours, hence the sort before it.
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    EXPECT_GT(colours.size(), 20u) << "the manual window shows nothing";
    // the first picture of the manual, the main window, shows the whole-screen button's teal
    EXPECT_FALSE(FindColour(screen, 0x00C0C0, *where).Empty()) << "the manual's first picture is not shown";
    // Key would activate the main window, so activation and Escape go in one xdotool call aimed at
    // the manual.
    Xdotool({"windowactivate", "--sync", manual, "key", "Escape"});
    EXPECT_TRUE(WaitForWindowCount("^Tarnvel Manual$", 0)) << "Escape closes the manual window";
}

TEST_F(DesktopFeatures, EscapeClosesTheAboutPanel) {
    ASSERT_NO_FATAL_FAILURE(StartPlaced());
    // 3900 and 285 - 80 = 205 twips: 260 and 14 pixels from the client origin.
    const ScreenPoint about = ToolbarPoint(client, 3720 + 180, 105 + 180);
    MoveAndClick(about.x, about.y);
    MoveMouse(geometry.x + geometry.width - 5, geometry.y + geometry.height - 5);
    Screenshot screen;
    // webAddressLink, the web address, is blue (0x0000FF) only on the About panel
    ASSERT_TRUE(WaitFor([&] { return TakeScreenshot(Work(), screen) && !FindColour(screen, 0x0000FF, geometry).Empty(); }))
        << "the About panel did not open";
    Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return TakeScreenshot(Work(), screen) && FindColour(screen, 0x0000FF, geometry).Empty(); }))
        << "Escape did not close the About panel";
}

// The scratch folder starts without a settings file, so the first start shows the built-in size:
// 7560 / 15 = 504 pixels wide and, with the menu bar on top, more than 357 high.
TEST_F(DesktopFeatures, TheFirstRunIsAsDesignedAndTheWindowKeepsItsPlaceBetweenRuns) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::optional<WindowGeometry> first = ReadGeometry(mainWindow);
    ASSERT_TRUE(first);
    // the designed client area, 7560 x 5355 twips, below the menu bar
    EXPECT_EQ(first->width, Pixels(7560));
    EXPECT_GT(first->height, Pixels(5355));
    // Later checks use the geometry read back, not the numbers asked for, since a window manager
    // may adjust a request.
    const std::optional<WindowGeometry> moved = PlaceWindow(mainWindow, 300, 200, 700, 520);
    ASSERT_TRUE(moved);
    Key("ctrl+q");
    // The second start must wait for this end, or it could read the settings before they are
    // written.
    ASSERT_EQ(tarnvel->Wait(10000), 0);
    EXPECT_TRUE(fs::exists(scratch.Path() / "config" / "tarnvel" / "tarnvel.conf")) << "kept in the private config folder";

    ASSERT_NO_FATAL_FAILURE(Start());
    const std::optional<WindowGeometry> again = ReadGeometry(mainWindow);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->width, moved->width);
    EXPECT_EQ(again->height, moved->height);
    // The size must match exactly; the position may be off by 2 pixels.
    EXPECT_NEAR(again->x, moved->x, 2);
    EXPECT_NEAR(again->y, moved->y, 2);
}

}  // namespace
}  // namespace e2etest
