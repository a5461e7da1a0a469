// The program under a decimal-comma locale (LC_ALL=de_DE.UTF-8, which the
// toolkit hands to the C library), as a German user's desktop starts it: the
// files it writes read by outside decoders (ImageMagick, djpeg, base64), and
// its settings file written under one locale and read under the other.
// (The printed page under that locale is checked in print_e2e_test.cpp.)

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "desktop_session.h"
#include "support/comma_decimal_locale.h"

namespace e2etest {
namespace {

namespace fs = std::filesystem;

// Red across, blue down, in blocks that tell up from down and left from
// right; green nowhere, so the watermark's light grey is the only green.
uint32_t PatternAt(int32_t x, int32_t y) {
    const uint32_t red = static_cast<uint32_t>(x) * 255 / 1023;
    const uint32_t blue = (x / 64 + y / 48) % 2 ? static_cast<uint32_t>(y) * 255 / 767 : 0x20;
    return (red << 16) | blue;
}

bool Green(uint32_t colour) { return ((colour >> 8) & 0xFF) != 0; }

// The value of key in [section] of an INI file's text, its quotes removed.
std::optional<std::string> IniValue(const std::string& text, const std::string& section, const std::string& key) {
    std::istringstream lines(text);
    bool inSection = false;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.front() == '[') {
            inSection = line == "[" + section + "]";
            continue;
        }
        if (!inSection || line.rfind(key + "=", 0) != 0) continue;
        std::string value = line.substr(key.size() + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        return value;
    }
    return std::nullopt;
}

// A big-endian 32-bit integer at offset, as Qt's data streams write them.
int32_t BigEndian32(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
    return static_cast<int32_t>(value);
}

class DecimalCommaLocale : public EndToEndTest {
protected:
    DecimalCommaLocale() : EndToEndTest("tarnvel-decimal-comma-e2e") {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EndToEndTest::SetUp());
        ASSERT_TRUE(german.Made()) << german.Failure();
        fs::create_directories(scratch.Path() / "work");
        fs::create_directories(scratch.Path() / "out");
    }
    void TearDown() override { tarnvel.reset(); }

    std::string Work() const { return (scratch.Path() / "work").string(); }
    fs::path Out(const std::string& name) const { return scratch.Path() / "out" / name; }

    // The program's command under German, or under the plain C locale.
    std::vector<std::string> Command(bool inGerman, const std::vector<std::string>& arguments = {}) const {
        std::vector<std::string> command{"env"};
        if (inGerman) {
            for (const std::string& setting : german.Environment()) command.push_back(setting);
        } else {
            command.push_back("LC_ALL=C");
        }
        command.push_back(program);
        command.insert(command.end(), arguments.begin(), arguments.end());
        return command;
    }

    void StartWindow(bool inGerman) {
        tarnvel.reset();
        tarnvel.emplace(Command(inGerman), 5000);
        ASSERT_TRUE(tarnvel->Started());
        ASSERT_TRUE(WaitForWindowCount(kMainWindowName, 1)) << "no visible window named Tarnvel";
        mainWindow = tarnvel->MainWindow();
        ASSERT_FALSE(mainWindow.empty());
    }

    std::optional<Screenshot> Decode(const std::vector<std::string>& command, const fs::path& ppm) {
        if (RunProgram(command).status != 0) return std::nullopt;
        Screenshot image;
        if (!ReadPpm(ppm.string(), image)) return std::nullopt;
        return image;
    }

    testsupport::CommaDecimalLocale german;
    std::optional<RunningProgram> tarnvel;
    std::string mainWindow;
};

// Each format from the command line, under German: the screen exactly (but
// for the watermark) in the lossless ones, and near it in the JPEG.
TEST_F(DecimalCommaLocale, GrabsToEveryFormatFromTheCommandLineAreTheScreen) {
    Screenshot screen;
    ASSERT_NO_FATAL_FAILURE(PaintRootWindow(Work(), PatternAt, screen));
    const fs::path ppm = scratch.Path() / "work" / "decoded.ppm";
    struct Format {
        const char* name;
        bool lossless;
        std::vector<std::string> decoder;  // the file's path goes last
    };
    const std::vector<Format> formats{
        {"shot.png", true, {"convert", "-depth", "8", "-type", "TrueColor"}},
        {"shot.bmp", true, {"convert", "-depth", "8", "-type", "TrueColor"}},
        {"shot.jpg", false, {"djpeg", "-pnm", "-outfile", ppm.string()}},
    };
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        const ProgramResult grabbed =
            RunProgram(Command(true, {"--whole-screen", "--output", Out(format.name).string()}), 30000);
        ASSERT_EQ(grabbed.status, 0) << "the grab to a file failed";
        std::vector<std::string> decode = format.decoder;
        decode.push_back(Out(format.name).string());
        if (decode.front() == "convert") decode.push_back("ppm:" + ppm.string());
        const std::optional<Screenshot> file = Decode(decode, ppm);
        ASSERT_TRUE(file) << "the outside decoder does not read it";
        ASSERT_EQ(file->width, screen.width);
        ASSERT_EQ(file->height, screen.height);

        int64_t differing = 0, watermark = 0, total = 0;
        int32_t firstMarked = screen.height, lastMarked = -1;
        for (int32_t y = 0; y < screen.height; ++y)
            for (int32_t x = 0; x < screen.width; ++x) {
                const uint32_t got = file->At(x, y), shown = screen.At(x, y);
                total += ChannelDifference(got, shown);
                if (!format.lossless) continue;
                if (Green(got)) {
                    ++watermark;
                    firstMarked = std::min(firstMarked, y);
                    lastMarked = std::max(lastMarked, y);
                } else if (got != shown) {
                    ++differing;
                }
            }
        if (format.lossless) {
            EXPECT_EQ(differing, 0) << "pixels that are neither the screen's nor the watermark's";
            EXPECT_GT(watermark, 0) << "no watermark";
            EXPECT_LE(lastMarked - firstMarked, 40) << "the watermark is one line of text";
        } else {
            EXPECT_LE(double(total) / (double(screen.width) * screen.height), 4.0) << "not the screen";
        }
    }
}

// The window's place is kept in tarnvel.conf: written under German and read
// under the C locale, and the other way round, the window comes back where
// it was; and the file, read without Qt, holds that place.
TEST_F(DecimalCommaLocale, TheKeptPlaceWrittenUnderOneLocaleIsReadUnderTheOther) {
    struct Direction {
        bool writtenInGerman;
        int32_t x, y, width, height;
    };
    const fs::path settings = scratch.Path() / "config" / "tarnvel" / "tarnvel.conf";
    for (const Direction& direction : {Direction{true, 300, 200, 700, 520}, Direction{false, 140, 90, 640, 480}}) {
        SCOPED_TRACE(direction.writtenInGerman ? "written in German, read in C" : "written in C, read in German");
        ASSERT_NO_FATAL_FAILURE(StartWindow(direction.writtenInGerman));
        const std::optional<WindowGeometry> moved =
            PlaceWindow(mainWindow, direction.x, direction.y, direction.width, direction.height);
        ASSERT_TRUE(moved);
        ActivateWindow(mainWindow);
        Xdotool({"key", "ctrl+q"});
        ASSERT_EQ(tarnvel->Wait(10000), 0);

        std::ifstream file(settings, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The section "Main window", its space written as the INI files of Qt write it.
        const std::optional<std::string> placement = IniValue(text, "Main%20window", "Placement");
        ASSERT_TRUE(placement) << "no [Main%20window] Placement= in " << settings << ":\n" << text;
        const fs::path encoded = scratch.Path() / "work" / "placement.b64";
        std::ofstream(encoded) << *placement << '\n';
        const ProgramResult decoded = RunProgram({"base64", "-d", encoded.string()});
        ASSERT_EQ(decoded.status, 0) << "not base64: " << *placement;
        // Qt's window geometry: its mark, a version, the frame's rectangle,
        // then the window's own (left, top, right, bottom, inclusive).
        ASSERT_GE(decoded.output.size(), 40u);
        EXPECT_EQ(decoded.output.substr(0, 4), std::string("\x01\xD9\xD0\xCB", 4)) << "not a window geometry";
        const int32_t left = BigEndian32(decoded.output, 24), top = BigEndian32(decoded.output, 28);
        EXPECT_EQ(BigEndian32(decoded.output, 32) - left + 1, moved->width);
        EXPECT_EQ(BigEndian32(decoded.output, 36) - top + 1, moved->height);
        EXPECT_NEAR(left, moved->x, 2);
        EXPECT_NEAR(top, moved->y, 2);

        ASSERT_NO_FATAL_FAILURE(StartWindow(!direction.writtenInGerman));
        const std::optional<WindowGeometry> again = ReadGeometry(mainWindow);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->width, moved->width);
        EXPECT_EQ(again->height, moved->height);
        EXPECT_NEAR(again->x, moved->x, 2);
        EXPECT_NEAR(again->y, moved->y, 2);
        EXPECT_EQ(tarnvel->Close(), 0);
    }
}

}  // namespace
}  // namespace e2etest
