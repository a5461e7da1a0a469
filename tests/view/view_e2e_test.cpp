// The view as a user meets it: a screen of flat colour blocks, a grab, a
// "-50%" zoom through the keyboard, the tip over the right band, and a corner
// stretch; a screen read by ImageMagick shows the blocks at the new size.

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

namespace viewe2e {
namespace {

namespace fs = std::filesystem;
using e2etest::RunProgram;
using e2etest::Screenshot;

constexpr double kTwipsPerPixel = 15;
constexpr int32_t kBlock = 64;
constexpr uint32_t kWholeScreenShapeFill = 0x00C0C0;  // Shape4, as red-green-blue

// Flat blocks of distinct dark colours: scaling keeps their insides exact.
uint32_t BlockColour(int32_t x, int32_t y) {
    const uint32_t column = uint32_t(x / kBlock), row = uint32_t(y / kBlock);
    return ((column * 29 + 20) & 0x7F) << 16 | ((row * 23 + 10) & 0x7F) << 8 | (((column + row) * 17) & 0x7F);
}

struct Geometry {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

std::optional<Geometry> ReadGeometry(const std::string& window) {
    const e2etest::ProgramResult info = RunProgram({"xwininfo", "-id", window});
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

std::string FindMainWindow() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const e2etest::ProgramResult found = RunProgram({"xdotool", "search", "--onlyvisible", "--name", "^Tarnvel$"});
        std::istringstream ids(found.output);
        std::string first;
        if (ids >> first) return first;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

void Pause(int milliseconds = 400) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

void MoveTo(int32_t x, int32_t y) {
    RunProgram({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)});
    Pause(150);
}

// Pixels of a rectangle that differ between two screen reads.
int32_t ChangedPixels(const Screenshot& a, const Screenshot& b, const Geometry& area) {
    int32_t changed = 0;
    for (int32_t y = area.y; y < area.y + area.height; ++y)
        for (int32_t x = area.x; x < area.x + area.width; ++x) changed += a.At(x, y) != b.At(x, y);
    return changed;
}

int32_t LargestChannelDifference(uint32_t a, uint32_t b) {
    int32_t largest = 0;
    for (int shift = 0; shift < 24; shift += 8)
        largest = std::max(largest, std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF)));
    return largest;
}

class ViewEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = fs::temp_directory_path() / ("tarnvel-view-e2e-" + std::to_string(getpid()));
        fs::create_directories(scratch);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }
    bool Shot(Screenshot& out) { return e2etest::TakeScreenshot(scratch.string(), out); }
    fs::path scratch;
};

TEST_F(ViewEndToEnd, TipOverTheRightBandAndACornerStretchRenderTheImageAtItsNewSize) {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "the e2e group runs on an X server with a window manager (DISPLAY)";
    const char* buildFolder = std::getenv("TARNVEL_BUILD_DIR");
    ASSERT_TRUE(buildFolder);
    const std::string program = std::string(buildFolder) + "/tarnvel";
    ASSERT_TRUE(fs::exists(program)) << program;

    // 1. The blocks on the root window, painted by another X client.
    Screenshot screen;
    ASSERT_TRUE(Shot(screen));
    ASSERT_GE(screen.width, 1024);
    ASSERT_GE(screen.height, 768);
    const std::string pattern = (scratch / "blocks.ppm").string();
    ASSERT_TRUE(e2etest::WritePpm(pattern, screen.width, screen.height, BlockColour));
    RunProgram({"display", "-window", "root", pattern});
    ASSERT_TRUE(Shot(screen));
    ASSERT_EQ(screen.At(100, 100), BlockColour(100, 100));

    // 2. The program on the right half, so the left of the grab is the blocks alone.
    e2etest::BackgroundProgram tarnvel({program});
    ASSERT_TRUE(tarnvel.Started());
    const std::string window = FindMainWindow();
    ASSERT_FALSE(window.empty());
    RunProgram({"xdotool", "windowmove", "--sync", window, "400", "120"});
    RunProgram({"xdotool", "windowsize", "--sync", window, "620", "560"});
    Pause(500);
    const std::optional<Geometry> geometry = ReadGeometry(window);
    ASSERT_TRUE(geometry.has_value());

    // 3. The client area's origin, from the whole-screen button's picture.
    ASSERT_TRUE(Shot(screen));
    int32_t fillLeft = INT32_MAX, fillTop = INT32_MAX;
    for (int32_t y = geometry->y; y < geometry->y + geometry->height; ++y)
        for (int32_t x = geometry->x; x < geometry->x + geometry->width; ++x)
            if (screen.At(x, y) == kWholeScreenShapeFill) {
                fillLeft = std::min(fillLeft, x);
                fillTop = std::min(fillTop, y);
            }
    ASSERT_NE(fillLeft, INT32_MAX) << "the whole-screen button is not on the screen";
    const int32_t clientX = fillLeft - 1 - 120;   // Shape4 at 1800 twips in Frame2 at 0
    const int32_t clientY = fillTop - 1 - 7;      // 180 in Frame2 at -80: 100 twips, 7 pixels
    const auto onScreenX = [clientX](double twips) { return clientX + int32_t(std::lround(twips / kTwipsPerPixel)); };
    const auto onScreenY = [clientY](double twips) { return clientY + int32_t(std::lround(twips / kTwipsPerPixel)); };

    // 4. The grab (Label17), then "-50%": Alt+I, Z opens the Zoom submenu on its first item.
    RunProgram({"xdotool", "mousemove", "--sync", std::to_string(onScreenX(1800 + 127)),
                std::to_string(onScreenY(-80 + 180 + 127)), "click", "1"});
    Pause(700);
    RunProgram({"xdotool", "windowactivate", "--sync", window});
    RunProgram({"xdotool", "key", "--delay", "150", "alt+i", "z", "Return"});
    Pause(700);

    // pic1 at 240, 600 twips: outer 16, 40 pixels. The screen's 1026 x 770
    // outer pixels with pSize's border, halved: 513 x 385 outer, 511 x 383 client.
    const int32_t screenWidth = screen.width, screenHeight = screen.height;
    const int32_t halfWidth = (screenWidth + 2) / 2, halfHeight = (screenHeight + 2) / 2;
    const int32_t right = clientX + 16 + halfWidth;    // R on the screen
    const int32_t bottom = clientY + 40 + halfHeight;  // B
    ASSERT_LT(right + 60, geometry->x + geometry->width) << "the zoomed image's right edge is not in the window";

    // 5. The tip: the tips panel (frmTips, 217 x 25 pixels at 280, 3) shows over the right band.
    const Geometry tipsPanel{onScreenX(4200 + 120), onScreenY(-80 + 120), 200, 24};
    MoveTo(geometry->x + 300, bottom + 60);  // the background, no zone
    Screenshot noTip, horizontalTip, verticalTip;
    ASSERT_TRUE(Shot(noTip));
    MoveTo(right + 4, clientY + 40 + halfHeight / 2);
    ASSERT_TRUE(Shot(horizontalTip));
    EXPECT_GT(ChangedPixels(noTip, horizontalTip, tipsPanel), tipsPanel.width * tipsPanel.height / 2)
        << "the tips panel does not show over the right band";
    MoveTo(clientX + 16 + halfWidth / 2, bottom + 4);
    ASSERT_TRUE(Shot(verticalTip));
    EXPECT_GT(ChangedPixels(horizontalTip, verticalTip, tipsPanel), 20) << "the bottom band's tip reads the same";
    MoveTo(geometry->x + 300, bottom + 60);
    Screenshot tipGone;
    ASSERT_TRUE(Shot(tipGone));
    EXPECT_EQ(ChangedPixels(noTip, tipGone, tipsPanel), 0) << "the tips panel stays away from the zones";

    // 6. The corner, pressed and dragged 40 pixels right, then released.
    MoveTo(right + 4, bottom + 4);
    RunProgram({"xdotool", "mousedown", "1"});
    Pause(150);
    MoveTo(right + 24, bottom + 4);
    MoveTo(right + 44, bottom + 4);
    RunProgram({"xdotool", "mouseup", "1"});
    Pause(800);
    MoveTo(geometry->x + 300, geometry->y + geometry->height - 30);

    // Proportional: width = x - L; p = round(GrabWidth / 100), p = round(width / p),
    // height = GrabHeight * p / 100 (all twips).
    const double left = 240;
    const double width = (right + 44 - clientX) * kTwipsPerPixel - left;
    const int32_t grabWidth = int32_t(screenWidth * kTwipsPerPixel), grabHeight = int32_t(screenHeight * kTwipsPerPixel);
    const int32_t p1 = int32_t(std::nearbyint(grabWidth / 100.0));
    const int32_t p2 = int32_t(std::nearbyint(width / p1));
    const double height = double(grabHeight) * p2 / 100;
    const int32_t clientWidth = int32_t(std::nearbyint(width / kTwipsPerPixel)) - 2;
    const int32_t clientHeight = int32_t(std::nearbyint(height / kTwipsPerPixel)) - 2;
    std::printf("stretched view: %d x %d client pixels\n", clientWidth, clientHeight);

    // 7. The blocks at the new size: each block's middle, from the left of the
    //    grab (away from the program's own window and its frame), at the scale
    //    of the two resamplings.
    Screenshot stretched;
    ASSERT_TRUE(Shot(stretched));
    const double scaleX = double(clientWidth) / screenWidth, scaleY = double(clientHeight) / screenHeight;
    int32_t checked = 0, matching = 0;
    for (int32_t row = 0; (row + 1) * kBlock <= screenHeight; ++row) {
        for (int32_t column = 0; (column + 1) * kBlock <= geometry->x - 20; ++column) {
            const int32_t grabX = column * kBlock + kBlock / 2, grabY = row * kBlock + kBlock / 2;
            const int32_t x = clientX + 17 + int32_t(grabX * scaleX), y = clientY + 41 + int32_t(grabY * scaleY);
            if (y >= geometry->y + geometry->height - 25) continue;  // under the bottom strip
            ++checked;
            if (LargestChannelDifference(stretched.At(x, y), BlockColour(grabX, grabY)) <= 3) ++matching;
        }
    }
    ASSERT_GT(checked, 40);
    // The light-grey stamp may cross a row of blocks.
    EXPECT_GE(matching, checked * 85 / 100) << matching << " of " << checked << " blocks show at the new size";
    // Below the new bottom edge (and its border) the window's background shows, not the image.
    const int32_t probeX = clientX + 17 + 40;
    const uint32_t inside = stretched.At(probeX, clientY + 41 + clientHeight - 4);
    const uint32_t below = stretched.At(probeX, clientY + 41 + clientHeight + 4);
    EXPECT_LE(LargestChannelDifference(inside, BlockColour(int32_t(40 / scaleX), int32_t((clientHeight - 4) / scaleY))), 3);
    EXPECT_GT(LargestChannelDifference(below, inside), 3);

    RunProgram({"xdotool", "windowactivate", "--sync", window});
    RunProgram({"xdotool", "key", "alt+F4"});
    EXPECT_EQ(tarnvel.Wait(10000), 0);
}

}  // namespace
}  // namespace viewe2e
