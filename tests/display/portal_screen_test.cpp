// On a Wayland session the display layer takes XWayland for the windows and
// the portal for the screen; and the portal's picture is cut to the rectangle
// asked for, with everything outside the picture left as it was.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/portal_screen.h"

namespace {

// Changes environment variables for the length of one test. The destructor puts the old values
// back and then resets the backend, so that a later test does not go on with one chosen under
// these variables.
class Variables {
public:
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        // The old value is copied because the pointer from getenv may not survive the setenv
        // below. An empty optional means the variable was unset, which is kept apart from one set
        // to an empty string.
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value) setenv(name, value, 1); else unsetenv(name);
    }
    ~Variables() {
        // Going backwards matters when one name was set twice: the value saved first is the
        // original one, and it has to be written last.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1); else unsetenv(it->first.c_str());
        }
        display::ResetDisplayBackend();
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A null variable is unset for the case, while "" sets it to nothing. A row names either the
// expected backend or a piece of the error text; without a backend the text must be given, since
// the test searches for it.
struct WaylandCase {
    const char* name;
    const char* tarnvelDisplay;
    const char* waylandDisplay;
    const char* display;
    const char* expectedBackend;  // null: none can be made
    const char* errorContains;
};

class WaylandSelection : public ::testing::TestWithParam<WaylandCase> {};

TEST_P(WaylandSelection, TakesXWaylandWithThePortalOrSaysWhyNot) {
    const WaylandCase& c = GetParam();
    Variables variables;
    variables.Set("TARNVEL_DISPLAY", c.tarnvelDisplay);
    variables.Set("TARNVEL_TEST_DESKTOP", nullptr);
    variables.Set("WAYLAND_DISPLAY", c.waylandDisplay);
    variables.Set("DISPLAY", c.display);
    // The reset comes after the variables are set, so that Backend() chooses under them and does
    // not answer with an earlier choice.
    display::ResetDisplayBackend();
    display::DisplayBackend* backend = display::Backend();
    if (c.expectedBackend) {
        ASSERT_TRUE(backend) << display::BackendError();
        EXPECT_EQ(backend->Name(), c.expectedBackend);
    } else {
        EXPECT_FALSE(backend);
        // In the cases with display :4091 the text searched for is the display name itself, so the
        // message has to tell which server was tried.
        EXPECT_NE(display::BackendError().find(c.errorContains), std::string::npos) << display::BackendError();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Environment, WaylandSelection,
    ::testing::Values(
        WaylandCase{"WaylandWithoutXWayland", nullptr, "wayland-9", nullptr, nullptr, "runs no XWayland"},
        WaylandCase{"WaylandTriesXWayland", nullptr, "wayland-9", ":4091", nullptr, ":4091"},
        WaylandCase{"PortalChoiceNeedsAnXServer", "portal", nullptr, nullptr, nullptr, "runs no XWayland"},
        WaylandCase{"PortalChoiceTriesTheXServer", "portal", nullptr, ":4091", nullptr, ":4091"},
        WaylandCase{"TestDesktopWinsOverWayland", "test", "wayland-9", nullptr, "test", nullptr},
        WaylandCase{"EmptyWaylandDisplayIsNoWayland", nullptr, "", nullptr, nullptr, "DISPLAY is not set"}),
    [](const auto& info) { return std::string(info.param.name); });

// A 6 x 4 picture whose every pixel tells where it is; dest starts filled with 0xEE.
struct CutCase {
    const char* name;
    int32_t x, y, width, height;  // the rectangle asked for, in picture coordinates
    // Where the rectangle's upper left corner lands in the destination. It may be negative: with
    // picture point 2,1 placed at -1,-1, destination pixel 0,0 shows picture point 3,2.
    int32_t destX, destY;
};

class PictureCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(PictureCut, CopiesExactlyWhatLiesInsideThePictureAndTheDestination) {
    const CutCase& c = GetParam();
    constexpr int32_t kWidth = 6, kHeight = 4, kDestWidth = 5, kDestHeight = 3;
    std::vector<uint8_t> picture(kWidth * kHeight * 4);
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            uint8_t* pixel = &picture[(y * kWidth + x) * 4];
            // The first byte holds the column and the second the row. Both stay below 6, so a
            // copied pixel can't be mistaken for the 0xEE fill.
            pixel[0] = uint8_t(x), pixel[1] = uint8_t(y), pixel[2] = 0x80, pixel[3] = 0;
        }
    }
    std::vector<uint8_t> dest(kDestWidth * kDestHeight * 4, 0xEE);
    gdi::PixelBuffer buffer{dest.data(), kDestWidth * 4, kDestWidth, kDestHeight, gdi::PixelFormat::Bgrx32, nullptr};
    display::CopyPictureArea(picture.data(), kWidth, kHeight, c.x, c.y, c.width, c.height, buffer, c.destX, c.destY);

    for (int32_t y = 0; y < kDestHeight; ++y) {
        for (int32_t x = 0; x < kDestWidth; ++x) {
            // The picture point this dest pixel stands for, if the rectangle covers it.
            const int32_t sourceX = x - c.destX + c.x, sourceY = y - c.destY + c.y;
            // With the rectangle at 4,2 only picture columns 4 and 5 and rows 2 and 3 exist, so
            // just the 2 x 2 corner of the destination changes. The huge rectangle ends at
            // -2147483647 + 2147483647 = 0, right before the picture, so nothing is copied; the
            // sums here still fit in int32_t.
            const bool inRectangle = x >= c.destX && x < c.destX + c.width && y >= c.destY && y < c.destY + c.height;
            const bool inPicture = sourceX >= 0 && sourceX < kWidth && sourceY >= 0 && sourceY < kHeight;
            const uint8_t* pixel = &dest[(y * kDestWidth + x) * 4];
            if (inRectangle && inPicture) {
                EXPECT_EQ(pixel[0], sourceX) << x << "," << y;
                EXPECT_EQ(pixel[1], sourceY) << x << "," << y;
                EXPECT_EQ(pixel[2], 0x80) << x << "," << y;
            } else {
                EXPECT_EQ(pixel[0], 0xEE) << "left alone at " << x << "," << y;
                EXPECT_EQ(pixel[1], 0xEE) << "left alone at " << x << "," << y;
            }
        }
    }
}

// The name in each row becomes part of the test's name, so it has to be unique within the suite
// and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, PictureCut,
    ::testing::Values(CutCase{"InsideAtTheOrigin", 0, 0, 5, 3, 0, 0}, CutCase{"InsideOffset", 1, 1, 3, 2, 1, 0},
                      CutCase{"PastTheRightAndBottomEdges", 4, 2, 5, 3, 0, 0},
                      CutCase{"BeforeTheLeftAndTopEdges", -2, -1, 5, 3, 0, 0},
                      CutCase{"PastTheDestination", 0, 0, 6, 4, 2, 1},
                      CutCase{"NegativeDestination", 2, 1, 5, 3, -1, -1},
                      CutCase{"WhollyOutside", 10, 10, 3, 3, 0, 0}, CutCase{"Empty", 1, 1, 0, 2, 0, 0},
                      CutCase{"HugeRectangle", -2147483647, -2147483647, 2147483647, 2147483647, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
