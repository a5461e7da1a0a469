// Save As as a user meets it: a grab, the dialog opened from the toolbar and
// from the File menu, names typed with xdotool, the files read by djpeg and
// ImageMagick and compared with the view on the screen.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "outside_programs.h"

namespace e2etest {
namespace {

namespace fs = std::filesystem;

constexpr double kTwipsPerPixel = 15;
constexpr uint32_t kWholeScreenShapeFill = 0x00C0C0;  // Shape4, as red-green-blue

int32_t Pixels(double twips) { return static_cast<int32_t>(std::lround(twips / kTwipsPerPixel)); }

void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

std::vector<std::string> VisibleWindows(const std::string& namePattern) {
    const ProgramResult found = RunProgram({"xdotool", "search", "--onlyvisible", "--name", namePattern});
    std::istringstream ids(found.output);
    std::vector<std::string> windows;
    for (std::string id; ids >> id;) windows.push_back(id);
    return windows;
}

// Waits until as many windows of that name are shown; false if they never are.
bool WaitForWindows(const std::string& namePattern, std::size_t count, int timeoutMs = 5000) {
    for (int waited = 0; waited < timeoutMs; waited += 100) {
        if (VisibleWindows(namePattern).size() == count) return true;
        Pause(100);
    }
    return false;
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

std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An image file read by an outside decoder into rows of red-green-blue.
std::optional<Screenshot> DecodeWith(const std::vector<std::string>& command, const fs::path& ppm) {
    if (RunProgram(command).status != 0) return std::nullopt;
    std::ifstream in(ppm, std::ios::binary);
    std::string magic;
    int maximum = 0;
    Screenshot image;
    if (!(in >> magic >> image.width >> image.height >> maximum) || magic != "P6" || maximum != 255)
        return std::nullopt;
    in.get();
    image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    if (!in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size())))
        return std::nullopt;
    return image;
}

int ChannelDifference(uint32_t a, uint32_t b) {
    int worst = 0;
    for (const int shift : {0, 8, 16})
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return worst;
}

class SaveAsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        ASSERT_TRUE(display && *display) << "the e2e group runs on an X server with a window manager (DISPLAY)";
        const char* buildFolder = std::getenv("TARNVEL_BUILD_DIR");
        ASSERT_TRUE(buildFolder) << "TARNVEL_BUILD_DIR names the folder holding tarnvel";
        const std::string program = std::string(buildFolder) + "/tarnvel";
        ASSERT_TRUE(fs::exists(program)) << program;
        scratch = fs::temp_directory_path() / ("tarnvel-save-as-e2e-" + std::to_string(getpid()));
        fs::remove_all(scratch);
        fs::create_directories(scratch / "out");
        fs::create_directories(scratch / "work");

        tarnvel.emplace(std::vector<std::string>{program});
        ASSERT_TRUE(tarnvel->Started());
        ASSERT_TRUE(WaitForWindows("^Tarnvel$", 1)) << "no visible window named Tarnvel";
        mainWindow = VisibleWindows("^Tarnvel$").front();
        RunProgram({"xdotool", "windowmove", "--sync", mainWindow, "250", "120"});
        RunProgram({"xdotool", "windowsize", "--sync", mainWindow, "760", "600"});
        Pause(500);
        const std::optional<WindowGeometry> read = ReadGeometry(mainWindow);
        ASSERT_TRUE(read);
        geometry = *read;

        // The client area's origin, from where the whole-screen button's
        // picture (Shape4 at 1800, 180 in Frame2 at 0, -80, a one-pixel
        // border inside) shows on the screen.
        Screenshot shown;
        ASSERT_TRUE(TakeScreenshot(Work(), shown));
        int32_t fillLeft = -1, fillTop = -1;
        for (int32_t y = geometry.y; y < geometry.y + geometry.height && fillLeft < 0; ++y)
            for (int32_t x = geometry.x; x < geometry.x + geometry.width; ++x)
                if (shown.At(x, y) == kWholeScreenShapeFill) {
                    fillLeft = x;
                    fillTop = y;
                    break;
                }
        ASSERT_GE(fillLeft, 0) << "the whole-screen button is not on the screen";
        clientX = fillLeft - 1 - Pixels(1800);
        clientY = fillTop - 1 - Pixels(-80) - Pixels(180);
    }

    void TearDown() override {
        tarnvel.reset();
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }

    std::string Work() const { return (scratch / "work").string(); }
    fs::path Out(const std::string& name) const { return scratch / "out" / name; }

    void ClickToolbarItem(float left, float top, float size) {
        const int32_t x = clientX + Pixels(left + size / 2);
        const int32_t y = clientY + Pixels(-80 + top + size / 2);
        RunProgram({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"});
        // away from the toolbar, so no tooltip lies over the view
        RunProgram({"xdotool", "mousemove", "--sync", std::to_string(geometry.x + geometry.width - 5),
                    std::to_string(geometry.y + geometry.height - 5)});
    }

    // Label17, the whole-screen grab; the view then shows the screen.
    void Grab() {
        ClickToolbarItem(1800, 180, 255);
        Pause(800);
    }

    // The view's client area on the screen: pic1 at 240, 600 twips, one-pixel border.
    int32_t ViewX() const { return clientX + Pixels(240) + 1; }
    int32_t ViewY() const { return clientY + Pixels(600) + 1; }
    // The part of the view the window shows, above the bottom strip.
    int32_t VisibleWidth() const { return geometry.x + geometry.width - 4 - ViewX(); }
    int32_t VisibleHeight() const { return geometry.y + geometry.height - 30 - ViewY(); }

    // The rounding of twips to pixels may put the view a pixel off where its
    // layout says: the offset within two pixels at which the file best
    // matches the screen (the mean channel difference there).
    struct Alignment {
        int32_t dx = 0, dy = 0;
        double meanDifference = 1e9;
        int64_t differing = 0;
    };
    Alignment Align(const Screenshot& file, const Screenshot& view) const {
        Alignment best;
        for (int32_t dy = -2; dy <= 2; ++dy)
            for (int32_t dx = -2; dx <= 2; ++dx) {
                int64_t total = 0, differing = 0;
                for (int32_t y = 2; y < VisibleHeight() - 2; ++y)
                    for (int32_t x = 2; x < VisibleWidth() - 2; ++x) {
                        const int difference =
                            ChannelDifference(file.At(x, y), view.At(ViewX() + dx + x, ViewY() + dy + y));
                        total += difference;
                        differing += difference != 0;
                    }
                const double mean = double(total) / ((VisibleWidth() - 4) * (VisibleHeight() - 4));
                if (mean < best.meanDifference) best = {dx, dy, mean, differing};
            }
        return best;
    }

    bool ViewShownEquals(const Screenshot& a, const Screenshot& b) const {
        for (int32_t y = ViewY(); y < ViewY() + VisibleHeight(); ++y)
            for (int32_t x = ViewX(); x < ViewX() + VisibleWidth(); ++x)
                if (a.At(x, y) != b.At(x, y)) return false;
        return true;
    }

    void OpenFromToolbar() {
        ClickToolbarItem(950, 160, 240);  // Image2
        ASSERT_TRUE(WaitForWindows("^Save As$", 1)) << "the toolbar did not open the dialog";
        Pause(300);
    }
    void OpenFromMenu() {
        RunProgram({"xdotool", "windowactivate", "--sync", mainWindow});
        RunProgram({"xdotool", "key", "alt+f"});
        Pause(300);
        RunProgram({"xdotool", "key", "a"});
        ASSERT_TRUE(WaitForWindows("^Save As$", 1)) << "File > Save As did not open the dialog";
        Pause(300);
    }
    // The name box has the focus when the dialog opens.
    void TypeNameAndPressEnter(const fs::path& path) {
        RunProgram({"xdotool", "type", "--delay", "10", path.string()});
        RunProgram({"xdotool", "key", "Return"});
    }

    std::optional<Screenshot> Decode(const std::string& tool, const fs::path& file) {
        const fs::path ppm = scratch / "work" / "decoded.ppm";
        if (tool == "djpeg") return DecodeWith({"djpeg", "-pnm", "-outfile", ppm.string(), file.string()}, ppm);
        return DecodeWith({"convert", file.string(), "-depth", "8", "-type", "TrueColor", "ppm:" + ppm.string()}, ppm);
    }

    fs::path scratch;
    std::optional<BackgroundProgram> tarnvel;
    std::string mainWindow;
    WindowGeometry geometry;
    int32_t clientX = 0, clientY = 0;
};

TEST_F(SaveAsEndToEnd, SavesAJpgFromTheToolbarAndABmpFromTheMenuAsTheViewShows) {
    Grab();
    Screenshot view;
    ASSERT_TRUE(TakeScreenshot(Work(), view));

    OpenFromToolbar();
    TypeNameAndPressEnter(Out("shot.jpg"));
    ASSERT_TRUE(WaitForWindows("^Save As$", 0));
    Pause(500);
    for (const std::string tool : {"djpeg", "convert"}) {
        const auto jpeg = Decode(tool, Out("shot.jpg"));
        ASSERT_TRUE(jpeg) << tool << " does not read the JPEG";
        EXPECT_EQ(jpeg->width, view.width) << "the grab is the whole screen";
        EXPECT_EQ(jpeg->height, view.height);
        const Alignment aligned = Align(*jpeg, view);
        EXPECT_LE(aligned.meanDifference, 4.0) << tool << ": upright, not mirrored";
        EXPECT_LE(ChannelDifference(jpeg->At(0, 0), view.At(ViewX() + aligned.dx, ViewY() + aligned.dy)), 24)
            << "top-left pixel";
    }

    OpenFromMenu();
    TypeNameAndPressEnter(Out("SHOT.Bmp"));
    ASSERT_TRUE(WaitForWindows("^Save As$", 0));
    Pause(500);
    const auto bmp = Decode("convert", Out("SHOT.Bmp"));
    ASSERT_TRUE(bmp) << "ImageMagick does not read the BMP";
    ASSERT_EQ(bmp->width, view.width);
    ASSERT_EQ(bmp->height, view.height);
    const Alignment aligned = Align(*bmp, view);
    EXPECT_EQ(aligned.differing, 0) << "the BMP is the view pixel for pixel";
    EXPECT_EQ(bmp->At(0, 0), view.At(ViewX() + aligned.dx, ViewY() + aligned.dy)) << "top-left pixel";
    EXPECT_EQ(FileBytes(Out("SHOT.Bmp")).substr(0, 2), "BM");
}

TEST_F(SaveAsEndToEnd, OtherNamesGetAMessageAndNothingIsWritten) {
    Grab();
    for (const bool fromMenu : {false, true}) {
        const std::string name = fromMenu ? "shot.png" : "shot.jpeg";
        if (fromMenu)
            OpenFromMenu();
        else
            OpenFromToolbar();
        TypeNameAndPressEnter(Out(name));
        ASSERT_TRUE(WaitForWindows("^Save As$", 0));
        // the message box carries the program's title beside the main window
        ASSERT_TRUE(WaitForWindows("^Tarnvel$", 2)) << "no message for " << name;
        RunProgram({"xdotool", "key", "Return"});
        ASSERT_TRUE(WaitForWindows("^Tarnvel$", 1));
        EXPECT_TRUE(fs::is_empty(scratch / "out")) << name;
    }
}

TEST_F(SaveAsEndToEnd, ReplacesAnExistingFileOnceTheUserConfirms) {
    Grab();
    std::ofstream(Out("shot.jpg")) << "the old file";
    OpenFromToolbar();
    TypeNameAndPressEnter(Out("shot.jpg"));
    // the question comes in a box of the dialog's own title
    ASSERT_TRUE(WaitForWindows("^Save As$", 2)) << "no overwrite prompt";
    EXPECT_EQ(FileBytes(Out("shot.jpg")), "the old file");
    RunProgram({"xdotool", "key", "alt+y"});
    ASSERT_TRUE(WaitForWindows("^Save As$", 0));
    Pause(500);
    const auto jpeg = Decode("djpeg", Out("shot.jpg"));
    ASSERT_TRUE(jpeg) << "the old file was not replaced by the JPEG";
}

TEST_F(SaveAsEndToEnd, CancelLeavesTheViewUntouchedAndWritesNothing) {
    Grab();
    Screenshot before;
    ASSERT_TRUE(TakeScreenshot(Work(), before));
    OpenFromMenu();
    RunProgram({"xdotool", "type", "--delay", "10", Out("shot.jpg").string()});
    RunProgram({"xdotool", "key", "Escape"});
    ASSERT_TRUE(WaitForWindows("^Save As$", 0));
    Pause(500);
    Screenshot after;
    ASSERT_TRUE(TakeScreenshot(Work(), after));
    EXPECT_TRUE(ViewShownEquals(before, after));
    EXPECT_TRUE(fs::is_empty(scratch / "out"));
    EXPECT_EQ(VisibleWindows("^Tarnvel$").size(), 1u) << "no message after a cancel";
}

}  // namespace
}  // namespace e2etest
