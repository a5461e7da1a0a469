// The whole-screen grab as a user meets it: a patterned screen, the program
// under a window manager, a click on the whole-screen button, and a screen
// read by ImageMagick showing the pattern, stamped, inside the view.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "outside_programs.h"

namespace e2etest {
namespace {

namespace fs = std::filesystem;

constexpr double kTwipsPerPixel = 15;
constexpr uint32_t kStampColour = 0xE0E0E0;
constexpr uint32_t kWholeScreenShapeFill = 0x00C0C0;  // Shape4, as red-green-blue

// Dark enough everywhere that the light-grey stamp stands out.
uint32_t PatternAt(int32_t x, int32_t y) {
    const uint32_t red = (x * 3) & 0x7F;
    const uint32_t green = (y * 3) & 0x7F;
    const uint32_t blue = ((x / 64 + y / 64) * 16) & 0x7F;
    return (red << 16) | (green << 8) | blue;
}

struct WindowGeometry {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

std::optional<WindowGeometry> ReadGeometry(const std::string& window) {
    const ProgramResult info = RunProgram({"xwininfo", "-id", window});
    if (info.status != 0) return std::nullopt;
    WindowGeometry geometry;
    std::istringstream lines(info.output);
    for (std::string line; std::getline(lines, line);) {
        const auto valueAfter = [&line](const std::string& label) -> std::optional<int32_t> {
            const auto at = line.find(label);
            if (at == std::string::npos) return std::nullopt;
            return std::stoi(line.substr(at + label.size()));
        };
        if (auto value = valueAfter("Absolute upper-left X:")) geometry.x = *value;
        if (auto value = valueAfter("Absolute upper-left Y:")) geometry.y = *value;
        if (auto value = valueAfter("  Width:")) geometry.width = *value;
        if (auto value = valueAfter("  Height:")) geometry.height = *value;
    }
    return geometry;
}

std::string FindMainWindow() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const ProgramResult found = RunProgram({"xdotool", "search", "--onlyvisible", "--name", "^Tarnvel$"});
        std::istringstream ids(found.output);
        std::string first;
        if (ids >> first) return first;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

struct Box {
    int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    bool Empty() const { return right < 0; }
};

Box FindColour(const Screenshot& screen, uint32_t colour, const WindowGeometry& within) {
    Box box;
    for (int32_t y = std::max(0, within.y); y < std::min(screen.height, within.y + within.height); ++y) {
        for (int32_t x = std::max(0, within.x); x < std::min(screen.width, within.x + within.width); ++x) {
            if (screen.At(x, y) != colour) continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

// How the view on the screen compares with the screen as it was grabbed.
struct ViewCheck {
    int64_t compared = 0;
    int64_t matching = 0;
    int64_t stamp = 0;
};

// The view's client area starts at viewX, viewY on the screen and shows the
// grab from its top-left; only grab pixels away from the main window (which
// is in the grab itself) are compared with the pattern.
ViewCheck CheckView(const Screenshot& screen, int32_t viewX, int32_t viewY, const WindowGeometry& window) {
    ViewCheck check;
    const int32_t margin = 40;  // the window manager's frame around the window
    const int32_t right = window.x + window.width - 2;
    const int32_t bottom = window.y + window.height - 20;  // above the bottom strip
    for (int32_t y = viewY; y < bottom; ++y) {
        for (int32_t x = viewX; x < right; ++x) {
            const int32_t grabX = x - viewX;
            const int32_t grabY = y - viewY;
            const bool onMainWindow = grabX >= window.x - margin && grabX < window.x + window.width + margin &&
                                      grabY >= window.y - margin && grabY < window.y + window.height + margin;
            if (onMainWindow) continue;
            const uint32_t shown = screen.At(x, y);
            ++check.compared;
            if (shown == PatternAt(grabX, grabY)) ++check.matching;
            if (shown == kStampColour) ++check.stamp;
        }
    }
    return check;
}

class WholeScreenGrabEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = fs::temp_directory_path() / ("tarnvel-e2e-" + std::to_string(getpid()));
        fs::create_directories(scratch);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }
    fs::path scratch;
};

TEST_F(WholeScreenGrabEndToEnd, ClickOnTheWholeScreenButtonShowsTheScreenStampedInTheView) {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "the e2e group runs on an X server with a window manager (DISPLAY)";
    const char* buildFolder = std::getenv("TARNVEL_BUILD_DIR");
    ASSERT_TRUE(buildFolder) << "TARNVEL_BUILD_DIR names the folder holding tarnvel";
    const std::string program = std::string(buildFolder) + "/tarnvel";
    ASSERT_TRUE(fs::exists(program)) << program;

    // 1. A known pattern on the root window, painted by another X client.
    Screenshot before;
    ASSERT_TRUE(TakeScreenshot(scratch.string(), before));
    const std::string pattern = (scratch / "pattern.ppm").string();
    ASSERT_TRUE(WritePpm(pattern, before.width, before.height, PatternAt));
    RunProgram({"display", "-window", "root", pattern});
    ASSERT_TRUE(TakeScreenshot(scratch.string(), before));
    ASSERT_EQ(before.At(200, 100), PatternAt(200, 100)) << "the root window shows the pattern";

    // 2. The program, its window placed away from the screen's top-left.
    BackgroundProgram tarnvel({program});
    ASSERT_TRUE(tarnvel.Started());
    const std::string window = FindMainWindow();
    ASSERT_FALSE(window.empty()) << "no visible window named Tarnvel";
    RunProgram({"xdotool", "windowmove", "--sync", window, "250", "120"});
    RunProgram({"xdotool", "windowsize", "--sync", window, "760", "600"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::optional<WindowGeometry> geometry = ReadGeometry(window);
    ASSERT_TRUE(geometry.has_value());
    ASSERT_GT(geometry->width, 400);
    ASSERT_GT(geometry->height, 300);

    // 3. The client area's origin, from where the whole-screen button's
    //    picture (Shape4 at 1800, 180 in Frame2 at 0, -80; its white border
    //    drawn inside, one pixel) shows on the screen.
    Screenshot shown;
    ASSERT_TRUE(TakeScreenshot(scratch.string(), shown));
    const Box fill = FindColour(shown, kWholeScreenShapeFill, *geometry);
    ASSERT_FALSE(fill.Empty()) << "the whole-screen button is not on the screen";
    const auto pixels = [](double twips) { return static_cast<int32_t>(std::lround(twips / kTwipsPerPixel)); };
    const int32_t clientX = fill.left - 1 - pixels(0) - pixels(1800);
    const int32_t clientY = fill.top - 1 - pixels(-80) - pixels(180);
    EXPECT_NEAR(clientX, geometry->x, 1) << "the client area spans the window's width";
    const int32_t menuBarHeight = clientY - geometry->y;
    EXPECT_GE(menuBarHeight, 10);
    EXPECT_LE(menuBarHeight, 45);

    // 4. Click Label17 in its middle; the stamp lands at a random tenth of
    //    the height, so grab again until it lies in the part of the view the
    //    window shows.
    const int32_t clickX = clientX + static_cast<int32_t>((0 + 1800 + 255 / 2) / kTwipsPerPixel);
    const int32_t clickY = clientY + static_cast<int32_t>((-80 + 180 + 255 / 2) / kTwipsPerPixel);
    ViewCheck best;
    int32_t bestOffsetX = 0, bestOffsetY = 0;
    for (int attempt = 0; attempt < 10 && best.stamp == 0; ++attempt) {
        RunProgram({"xdotool", "mousemove", "--sync", std::to_string(clickX), std::to_string(clickY), "click", "1"});
        RunProgram({"xdotool", "mousemove", "--sync", std::to_string(geometry->x + geometry->width - 5),
             std::to_string(geometry->y + geometry->height - 5)});
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        ASSERT_TRUE(TakeScreenshot(scratch.string(), shown));

        // pic1 at 240, 600 twips with a one-pixel border: its client area at
        // 17, 41 pixels; a pixel or two of slack for how the layers round.
        best = ViewCheck();
        for (int32_t offsetY = -2; offsetY <= 2; ++offsetY) {
            for (int32_t offsetX = -2; offsetX <= 2; ++offsetX) {
                const ViewCheck check = CheckView(shown, clientX + 17 + offsetX, clientY + 41 + offsetY, *geometry);
                if (check.matching > best.matching) {
                    best = check;
                    bestOffsetX = offsetX;
                    bestOffsetY = offsetY;
                }
            }
        }
        ASSERT_GT(best.compared, 20000);
        ASSERT_GT(best.matching, best.compared * 95 / 100)
            << "the view does not show the screen as it was: " << best.matching << " of " << best.compared;
    }
    std::printf("view: %lld of %lld pixels show the screen as grabbed, %lld stamp pixels, offset %d,%d\n",
                static_cast<long long>(best.matching), static_cast<long long>(best.compared),
                static_cast<long long>(best.stamp), bestOffsetX, bestOffsetY);
    EXPECT_LE(std::abs(bestOffsetX), 1);
    EXPECT_LE(std::abs(bestOffsetY), 1);
    EXPECT_GT(best.stamp, 20) << "no light-grey stamp in the shown part of the view";

    // 5. Close through the window manager; the program ends normally.
    // The keys go through the server (not sent to the window), so the window
    // manager's Alt+F4 binding closes the window and no key stays down.
    RunProgram({"xdotool", "windowactivate", "--sync", window});
    RunProgram({"xdotool", "key", "alt+F4"});
    EXPECT_EQ(tarnvel.Wait(10000), 0);
}

}  // namespace
}  // namespace e2etest
