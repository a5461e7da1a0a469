// The area grab on a busy machine, over another program's window: xlogo
// (which paints itself on every exposure) under the frame, every core kept
// busy by loops the test starts, the frame moved by its strip and by the
// window manager (xdotool windowmove) between twenty grabs in a row, under
// openbox and under icewm (which draws a border round every frame). Each
// grab, as the view shows it, is exactly what import saw in the marked
// rectangle before the frame opened, but for the watermark's band; after
// each the frame is whole on the screen where it was, and on top.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop_session.h"
#include "outside_programs.h"
#include "user_session_desktop.h"
#include "window_manager.h"

namespace e2etest {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kOutline = 0x000000;     // markedRectangle's border in the grab frame
constexpr uint32_t kStampColour = 0xE0E0E0;  // the watermark's grey
constexpr int32_t kStampRows = 24;           // the band its glyphs may take
// xlogo's colours: never the outline's black, the key's red nor the stamp's grey.
constexpr char kLogoForeground[] = "#3050a0";
constexpr char kLogoBackground[] = "#c0d040";
constexpr int kBusySeconds = 240;  // the busy loops end by themselves at the latest then

struct Rect {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// A part of a screenshot, as its own picture.
Screenshot Cut(const Screenshot& screen, const Rect& part) {
    Screenshot cut;
    cut.width = part.width;
    cut.height = part.height;
    cut.rgb.assign(std::size_t(part.width) * part.height * 3, 0);
    for (int32_t y = 0; y < part.height; ++y) {
        for (int32_t x = 0; x < part.width; ++x) {
            const int32_t sx = part.x + x, sy = part.y + y;
            if (sx < 0 || sy < 0 || sx >= screen.width || sy >= screen.height) continue;
            const std::size_t from = (std::size_t(sy) * screen.width + sx) * 3;
            std::copy_n(&screen.rgb[from], 3, &cut.rgb[(std::size_t(y) * part.width + x) * 3]);
        }
    }
    return cut;
}

// Whether the grab is the screen as it was, but for one band of rows that holds the stamp.
testing::AssertionResult ExactButForTheStamp(const Screenshot& grab, const Screenshot& expected) {
    if (grab.width != expected.width || grab.height != expected.height) {
        return testing::AssertionFailure() << "sizes differ";
    }
    int32_t firstRow = -1, lastRow = -1, firstX = -1;
    int64_t differing = 0;
    bool stamped = false;
    for (int32_t y = 0; y < grab.height; ++y) {
        for (int32_t x = 0; x < grab.width; ++x) {
            stamped = stamped || grab.At(x, y) == kStampColour;
            if (grab.At(x, y) == expected.At(x, y)) continue;
            ++differing;
            if (firstRow < 0) firstRow = y, firstX = x;
            lastRow = y;
        }
    }
    if (!stamped) return testing::AssertionFailure() << "no stamp in the grab";
    if (lastRow - firstRow + 1 > kStampRows) {
        return testing::AssertionFailure() << differing << " pixels differ, from row " << firstRow << " (at x "
                                           << firstX << ") to row " << lastRow;
    }
    return testing::AssertionSuccess();
}

bool SameArea(const Screenshot& a, const Screenshot& b, const Rect& area) {
    return Cut(a, area).rgb == Cut(b, area).rgb;
}

// The top of the window manager's stacking order (_NET_CLIENT_LIST_STACKING), as xdotool
// names windows; empty when it keeps none.
std::string TopOfStacking() {
    const ProgramResult listed = RunProgram({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"});
    const std::size_t last = listed.output.rfind("0x");
    if (listed.status != 0 || last == std::string::npos) return {};
    return std::to_string(std::stoul(listed.output.substr(last), nullptr, 16));
}

// Busy loops on every core, each ended by itself after kBusySeconds and by the
// test (by its pid) when it is done.
class BusyCores {
public:
    BusyCores() {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned core = 0; core < cores; ++core) {
            loops_.push_back(std::make_unique<BackgroundProgram>(std::vector<std::string>{
                "timeout", std::to_string(kBusySeconds), "sh", "-c", "while :; do :; done"}));
        }
    }
    bool Started() const {
        return std::all_of(loops_.begin(), loops_.end(), [](const auto& loop) { return loop->Started(); });
    }

private:
    std::vector<std::unique_ptr<BackgroundProgram>> loops_;
};

// Each on a desktop of its own (the root window showing KnownPictureAt) under the window manager it is given.
class GrabUnderLoad : public EndToEndTest, public ::testing::WithParamInterface<WindowManager> {
protected:
    GrabUnderLoad() : EndToEndTest("tarnvel-grab-load") {}

    // Where the pointer rests between steps: on the root, away from every window.
    void ParkPointer() { MoveMouse(3, 764); }

    // Keeps the screen the test saw for a failure, under a name that tells which.
    void Keep(const Screenshot& screen, const std::string& name) {
        const fs::path kept = fs::temp_directory_path() / ("grab-under-load-" + name + ".ppm");
        if (WriteScreenshot(kept.string(), screen)) std::printf("kept %s\n", kept.c_str());
    }
};

TEST_P(GrabUnderLoad, TwentyGrabsOverAnotherProgramAreEachExactlyTheMarkedRectangle) {
    ASSERT_TRUE(ProgramOnPath("xlogo")) << "xlogo (x11-apps) is needed";
    SessionDesktop desktop(1024, 768, scratch.String(), GetParam());
    ASSERT_TRUE(desktop.Ready()) << desktop.Failure();
    Screenshot screen;

    // Another program's window, with the window manager's decorations round it.
    BackgroundProgram logo({"xlogo", "-geometry", "400x360+580+200", "-fg", kLogoForeground, "-bg",
                            kLogoBackground});
    ASSERT_TRUE(logo.Started());
    const std::string logoWindow = WaitForWindow("^xlogo$", 10000);
    ASSERT_FALSE(logoWindow.empty()) << "xlogo did not show a window";

    RunningProgram tarnvel({program});
    ASSERT_TRUE(tarnvel.Started());
    const std::string mainWindow = tarnvel.MainWindow();
    ASSERT_FALSE(mainWindow.empty()) << "no visible window named Tarnvel";
    Xdotool({"windowmove", "--sync", mainWindow, "0", "0"});
    const auto main = SettledGeometry(mainWindow);
    ASSERT_TRUE(main);
    ASSERT_TRUE(WaitFor([&] { return ActiveWindow() == mainWindow; })) << "the main window never got the focus";
    ParkPointer();

    // What lies under every place the frame will go, as import sees it before the frame opens.
    Screenshot before;
    std::optional<ScreenPoint> client;
    ASSERT_TRUE(WaitFor([&] {
        if (!TakeScreenshot(scratch.String(), before)) return false;
        client = FindClientOrigin(before, *main);
        const auto logoArea = ReadGeometry(logoWindow);
        return client && logoArea &&
               before.At(logoArea->x + 2, logoArea->y + 2) == std::stoul(kLogoBackground + 1, nullptr, 16);
    })) << "the main window or xlogo is not drawn";

    // areaGrabButton on the toolbar opens the frame.
    const ScreenPoint label16 = ToolbarPoint(*client, 1440 + 255 / 2, 180 + 255 / 2);
    MoveAndClick(label16.x, label16.y);
    ParkPointer();
    std::string frame;
    ASSERT_TRUE(WaitFor([&] {
        for (const std::string& id : SearchVisibleWindows({"--class", fs::path(program).filename().string()})) {
            const auto geometry = ReadGeometry(id);
            if (id != mainWindow && geometry && geometry->width > 20 && geometry->width < 400) frame = id;
        }
        return !frame.empty();
    }, 10000)) << "the grab frame did not open";

    // Where markedRectangle's outline lies in the frame's client area: measured once, over the plain pattern.
    Xdotool({"windowmove", "--sync", frame, "40", "470"});
    ASSERT_TRUE(WaitFor([&] {
        const auto at = ReadGeometry(frame);
        return at && at->x == 40 && at->y == 470;
    })) << "the window manager did not move the frame";
    const auto opened = SettledGeometry(frame);
    ASSERT_TRUE(opened);
    Rect outline;
    ASSERT_TRUE(WaitFor([&] {
        if (!TakeScreenshot(scratch.String(), screen)) return false;
        // Inside the sizing ring and below the strip, whose captions are black too.
        const WindowGeometry inside{opened->x + Pixels(90), opened->y + Pixels(300),
                                    opened->width - 2 * Pixels(90), opened->height - Pixels(300) - Pixels(90)};
        const ColourBox box = FindColour(screen, kOutline, inside);
        outline = {box.left - opened->x, box.top - opened->y, box.right - box.left + 1, box.bottom - box.top + 1};
        return !box.Empty() && outline.width == 160 && outline.height == 134;
    })) << "markedRectangle's outline (160 x 134) is not on the screen in the frame; found " << outline.width << " x "
        << outline.height;

    const BusyCores busy;
    ASSERT_TRUE(busy.Started());

    // Inside xlogo, across its edges and its title bar (from where xlogo's inside
    // is), and over the root alone, below the main window.
    const auto logoArea = ReadGeometry(logoWindow);
    ASSERT_TRUE(logoArea);
    struct Place {
        bool fromLogo;  // an offset from xlogo's inside, else a point on the root alone
        ScreenPoint point;
    };
    const Place moves[] = {
        {true, {20, 20}},    {true, {-60, 210}}, {false, {40, 470}},  {true, {120, -30}}, {true, {240, 260}},
        {true, {60, 180}},   {false, {300, 560}}, {true, {-20, 340}}, {true, {260, 80}},  {true, {180, 60}},
        {true, {20, -20}},   {false, {200, 450}}, {true, {120, 200}}, {true, {-30, 40}},  {true, {180, 300}},
        {true, {250, -40}},  {false, {100, 590}}, {true, {40, 120}},  {true, {-20, -30}}, {true, {250, 170}}};
    std::vector<ScreenPoint> places;
    for (const Place& move : moves) {
        places.push_back(move.fromLogo ? ScreenPoint{logoArea->x + move.point.x, logoArea->y + move.point.y}
                                       : move.point);
    }
    WindowGeometry at = *opened;
    for (std::size_t grab = 0; grab < places.size(); ++grab) {
        const ScreenPoint place = places[grab];
        const bool byStrip = grab % 2 == 0;
        SCOPED_TRACE("grab " + std::to_string(grab) + " at " + std::to_string(place.x) + "," +
                     std::to_string(place.y) + (byStrip ? ", moved by the strip" : ", moved by the window manager"));
        // The strip moves the frame by the pointer's way; the window manager puts it
        // where it means windowmove's point to be (icewm: its border's corner there).
        if (byStrip) {
            Drag(at.x + 100, at.y + 8, place.x + 100, place.y + 8);
        } else {
            Xdotool({"windowmove", "--sync", frame, std::to_string(place.x), std::to_string(place.y)});
        }
        ParkPointer();
        ASSERT_TRUE(WaitFor([&] {
            const auto now = ReadGeometry(frame);
            return now && std::abs(now->x - place.x) <= 8 && std::abs(now->y - place.y) <= 40 &&
                   (now->x != at.x || now->y != at.y);
        })) << "the frame did not move";
        const auto settled = SettledGeometry(frame);
        ASSERT_TRUE(settled);
        at = *settled;
        const Rect marked{at.x + outline.x, at.y + outline.y, outline.width, outline.height};
        const Rect whole{at.x, at.y, at.width, at.height};

        // The frame as it is before the grab: its outline where it was measured.
        Screenshot shown;
        ASSERT_TRUE(WaitFor([&] {
            return TakeScreenshot(scratch.String(), shown) && shown.At(marked.x, marked.y) == kOutline &&
                   shown.At(marked.x + marked.width - 1, marked.y + marked.height - 1) == kOutline;
        })) << "markedRectangle's outline is not where the frame is";

        MoveAndClick(at.x + 25, at.y + 9);  // "Grab"
        ParkPointer();

        // The view shows the grab one pixel per screen pixel from pictureView's corner
        // (240, 600 twips in the client area, inside a one-pixel border).
        const Rect view{client->x + Pixels(240) + 1, client->y + Pixels(600) + 1, marked.width, marked.height};
        const Screenshot expected = Cut(before, marked);
        Screenshot after;
        const bool done = WaitFor([&] {
            return TakeScreenshot(scratch.String(), after) && ExactButForTheStamp(Cut(after, view), expected) &&
                   SameArea(after, shown, whole);
        }, 10000);
        if (!done) {
            Keep(after, "grab" + std::to_string(grab));
            EXPECT_TRUE(ExactButForTheStamp(Cut(after, view), expected))
                << "the grab is not exactly the marked rectangle " << marked.x << "," << marked.y;
            EXPECT_TRUE(SameArea(after, shown, whole)) << "the frame is not whole on the screen after the grab";
        }
        const auto stayed = ReadGeometry(frame);
        ASSERT_TRUE(stayed);
        EXPECT_EQ(stayed->x, at.x);
        EXPECT_EQ(stayed->y, at.y);
        if (const std::string top = TopOfStacking(); !top.empty()) {
            EXPECT_EQ(top, frame) << "the frame is not on top of the stacking order";
        }
        if (HasFatalFailure() || HasNonfatalFailure()) break;  // one clear failure, not twenty
    }

    EXPECT_EQ(tarnvel.Close(10000), 0);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, GrabUnderLoad, ::testing::Values(WindowManager::Openbox, WindowManager::IceWm),
                         [](const ::testing::TestParamInfo<WindowManager>& info) {
                             return WindowManagerName(info.param);
                         });

}  // namespace
}  // namespace e2etest
