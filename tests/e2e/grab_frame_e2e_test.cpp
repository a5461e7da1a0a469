// The area grab frame as a user meets it: a patterned screen, the frame
// opened from the toolbar, moved by its strip, "Grab" clicked; the view shows
// exactly the pattern under the marked area and none of the frame, the frame
// stays where it was on top, its inside lets clicks through, and closing the
// main window ends both with exit code 0.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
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

// Every pixel tells where it is; never red (the colour key) and never the stamp's grey.
uint32_t PatternAt(int32_t x, int32_t y) {
    const uint32_t red = x & 0xFF, green = y & 0xFF;
    const uint32_t blue = 0x40 + ((x >> 8) | ((y >> 8) << 2)) * 8;
    return (red << 16) | (green << 8) | blue;
}

struct Geometry {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

std::optional<Geometry> ReadGeometry(const std::string& window) {
    const ProgramResult info = RunProgram({"xwininfo", "-id", window});
    if (info.status != 0) return std::nullopt;
    Geometry geometry;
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

std::vector<std::string> Search(const std::vector<std::string>& how) {
    std::vector<std::string> arguments{"xdotool", "search", "--onlyvisible"};
    arguments.insert(arguments.end(), how.begin(), how.end());
    std::istringstream ids(RunProgram(arguments).output);
    std::vector<std::string> found;
    for (std::string id; ids >> id;) found.push_back(id);
    return found;
}

template <class Condition>
bool WaitFor(Condition condition, int timeoutMs = 5000) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

std::string WindowUnderPointer() {
    std::istringstream lines(RunProgram({"xdotool", "getmouselocation", "--shell"}).output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("WINDOW=", 0) == 0) return line.substr(7);
    }
    return {};
}

// The window the window manager calls active, as xdotool names windows (decimal).
std::string ActiveWindow() {
    std::istringstream words(RunProgram({"xprop", "-root", "-notype", "_NET_ACTIVE_WINDOW"}).output);
    std::string word, last;
    while (words >> word) last = word;
    if (last.rfind("0x", 0) != 0) return {};
    return std::to_string(std::stoul(last, nullptr, 16));
}

void Xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    RunProgram(command);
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

std::optional<std::pair<int32_t, int32_t>> FindBlock(const Screenshot& screen, const Geometry& area, int32_t left,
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

class GrabFrameEndToEnd : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        scratch = fs::temp_directory_path() / ("tarnvel-grab-frame-" + std::to_string(getpid()));
        fs::create_directories(scratch);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }
    fs::path scratch;
};

TEST_P(GrabFrameEndToEnd, GrabsWhatLiesUnderTheFrameAndNoneOfTheFrame) {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "the e2e group runs on an X server with a window manager (DISPLAY)";
    const char* buildFolder = std::getenv("TARNVEL_BUILD_DIR");
    ASSERT_TRUE(buildFolder);
    const std::string program = (fs::path(buildFolder) / GetParam()).string();
    ASSERT_TRUE(fs::exists(program)) << program;

    Screenshot screen;
    ASSERT_TRUE(TakeScreenshot(scratch.string(), screen));
    const std::string pattern = (scratch / "pattern.ppm").string();
    ASSERT_TRUE(WritePpm(pattern, screen.width, screen.height, PatternAt));
    // display paints the root window and exits with 1 even when it did.
    RunProgram({"display", "-window", "root", pattern});

    BackgroundProgram tarnvel({program});
    ASSERT_TRUE(tarnvel.Started());
    std::string mainWindow;
    ASSERT_TRUE(WaitFor([&] {
        auto found = Search({"--name", "^Tarnvel$"});
        if (!found.empty()) mainWindow = found.front();
        return !mainWindow.empty();
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto main = ReadGeometry(mainWindow);
    ASSERT_TRUE(main);

    // Label16 on the toolbar, under the menu bar; else the menu's "Select Area".
    const std::string className = fs::path(program).filename().string();
    auto findFrame = [&]() -> std::string {
        for (const std::string& id : Search({"--class", className})) {
            const auto geometry = ReadGeometry(id);
            if (id != mainWindow && geometry && geometry->width > 20 && geometry->width < 400) return id;
        }
        return {};
    };
    ASSERT_TRUE(WaitFor([&] { return ActiveWindow() == mainWindow; })) << "the main window never got the focus";
    Xdotool({"mousemove", std::to_string(main->x + 105), std::to_string(main->y + 34), "click", "1"});
    std::string frame;
    if (!WaitFor([&] { return !(frame = findFrame()).empty(); }, 2000)) {
        Xdotool({"key", "--window", mainWindow, "alt+g", "s"});
        ASSERT_TRUE(WaitFor([&] { return !(frame = findFrame()).empty(); })) << "the grab frame did not open";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto opened = ReadGeometry(frame);
    ASSERT_TRUE(opened);
    // Opening the frame leaves the focus with the main window.
    EXPECT_EQ(ActiveWindow(), mainWindow) << "the frame took the focus when it opened";

    // Drag the strip (right of "Grab") so the frame's top-left goes to (10, 500), beside the main window.
    const int32_t pressX = opened->x + 100, pressY = opened->y + 8;
    Xdotool({"mousemove", std::to_string(pressX), std::to_string(pressY), "mousedown", "1"});
    Xdotool({"mousemove", std::to_string(pressX + (10 - opened->x) / 2), std::to_string(pressY + (500 - opened->y) / 2)});
    Xdotool({"mousemove", std::to_string(10 + 100), std::to_string(500 + 8), "mouseup", "1"});
    ASSERT_TRUE(WaitFor([&] {
        const auto moved = ReadGeometry(frame);
        return moved && moved->x == 10 && moved->y == 500;
    })) << "the strip did not move the frame";
    const auto moved = ReadGeometry(frame);

    // Stretch it by its bottom-right corner: 60 pixels wider, 45 higher.
    const int32_t cornerX = moved->x + moved->width - 2, cornerY = moved->y + moved->height - 2;
    Xdotool({"mousemove", std::to_string(cornerX), std::to_string(cornerY), "mousedown", "1"});
    Xdotool({"mousemove", std::to_string(cornerX + 30), std::to_string(cornerY + 20)});
    Xdotool({"mousemove", std::to_string(cornerX + 60), std::to_string(cornerY + 45), "mouseup", "1"});
    ASSERT_TRUE(WaitFor([&] {
        const auto stretched = ReadGeometry(frame);
        return stretched && stretched->width == moved->width + 60 && stretched->height == moved->height + 45;
    })) << "the sizing border did not resize the frame";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto placed = ReadGeometry(frame);
    ASSERT_EQ(placed->x, 10);
    ASSERT_EQ(placed->y, 500);

    Xdotool({"mousemove", std::to_string(placed->x + 25), std::to_string(placed->y + 9), "click", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(800));

    // The frame is where it was, and still above the main window.
    const auto after = ReadGeometry(frame);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->x, placed->x);
    EXPECT_EQ(after->y, placed->y);
    EXPECT_EQ(after->width, placed->width);
    const ProgramResult state = RunProgram({"xprop", "-id", frame, "_NET_WM_STATE"});
    EXPECT_NE(state.output.find("_NET_WM_STATE_ABOVE"), std::string::npos) << state.output;

    // The view shows the pattern of the rectangle: left = (Left + 120 + 75) / 15 pixels, the size of s1.
    const int32_t left = (placed->x * 15 + 195) / 15, top = (placed->y * 15 + 435) / 15;
    ASSERT_TRUE(TakeScreenshot(scratch.string(), screen));
    const auto shown = FindBlock(screen, *main, left, top, 160 + 60, 134 + 45);
    if (!shown) {
        const fs::path kept = fs::temp_directory_path() / "grab-frame-e2e-screen.ppm";
        std::error_code ignored;
        fs::copy_file(scratch / "screen.ppm", kept, fs::copy_options::overwrite_existing, ignored);
        ADD_FAILURE() << "the view does not hold exactly the pattern under the marked area (" << left << ", " << top
                      << "); the screen is kept in " << kept;
    }

    // Through the see-through inside the pointer reaches what lies below, not the frame it reaches on the strip.
    Xdotool({"mousemove", std::to_string(placed->x + 100), std::to_string(placed->y + 8)});
    const std::string onStrip = WindowUnderPointer();
    Xdotool({"mousemove", std::to_string(placed->x + 80), std::to_string(placed->y + 90)});
    const std::string inside = WindowUnderPointer();
    EXPECT_FALSE(onStrip.empty());
    EXPECT_NE(inside, onStrip);

    // Closing the main window closes the frame too and ends the program.
    Xdotool({"windowactivate", "--sync", mainWindow});
    Xdotool({"key", "alt+F4"});
    EXPECT_EQ(tarnvel.Wait(5000), 0);
    EXPECT_TRUE(findFrame().empty());
}

INSTANTIATE_TEST_SUITE_P(Programs, GrabFrameEndToEnd, ::testing::Values("tarnvel"));

}  // namespace
}  // namespace e2etest
