// The grab every way of grabbing starts from, on the test desktop: the area in
// 32-bit colour also from a palette display, and for each way it can fail the
// sentence and the cause it raises, with nothing left behind.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "capture/grab_screen_area.h"
#include "display/display.h"
#include "display/test_desktop.h"
#include "gdi/gdi.h"
#include "numbers/runtime_error.h"
#include "ole/picture.h"

namespace {

// On the 80 x 60 desktop no two pixels share a colour: red differs for every x, and green for
// every y even where it wraps, as 59 x 5 = 295 becomes 39. A grab shifted by one pixel therefore
// shows.
gdi::COLORREF PatternAt(int32_t x, int32_t y) { return gdi::RGB(uint8_t(x * 3), uint8_t(y * 5), uint8_t(x ^ y)); }

gdi::COLORREF ColourAt(const ole::PictureRef& picture, int32_t x, int32_t y) {
    gdi::PixelBuffer pixels;
    // A grab in another format yields CLR_INVALID instead of a colour, so the comparisons also
    // check that the picture is 32-bit. The bytes lie in the order blue, green, red.
    if (!gdi::GetBitmapPixelsForReading(picture.Handle(), pixels) || pixels.format != gdi::PixelFormat::Bgrx32)
        return gdi::CLR_INVALID;
    const uint8_t* pixel = pixels.Row(y) + 4 * x;
    return gdi::RGB(pixel[2], pixel[1], pixel[0]);
}

class GrabScreenAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        desktop = display::InstallTestDesktop(80, 60);
        for (int32_t y = 0; y < 60; ++y)
            for (int32_t x = 0; x < 80; ++x) desktop->Paint(x, y, PatternAt(x, y));
        // Counted after the desktop is installed and painted, so what it holds itself belongs to
        // the starting count and is not taken for a leak.
        start = gdi::CountLiveObjects();
        startPictures = ole::CountLivePictures();
    }
    void TearDown() override {
        EXPECT_EQ(gdi::CountLiveObjects().Total(), start.Total()) << "a dc, bitmap or palette was left";
        EXPECT_EQ(ole::CountLivePictures(), startPictures);
        display::SetDisplayBackend(nullptr);
    }
    display::TestDesktop* desktop = nullptr;
    gdi::LiveObjects start;
    int32_t startPictures = 0;
};

TEST_F(GrabScreenAreaTest, TheAreaAsTheScreenHoldsItWithTheOutsideBlack) {
    // The area runs to 90 x 65 on a desktop of 80 x 60, so only its first 10 x 10 pixels are on
    // the screen. Pixel 9, 9 is the desktop's last one, and column 10 is the first outside.
    const ole::PictureRef picture = tarnvel::GrabScreenArea({70, 50, 20, 15});
    ASSERT_TRUE(picture);
    EXPECT_EQ(ColourAt(picture, 0, 0), PatternAt(70, 50));
    EXPECT_EQ(ColourAt(picture, 9, 9), PatternAt(79, 59));
    EXPECT_EQ(ColourAt(picture, 10, 0), 0u) << "past the right edge";
    EXPECT_EQ(ColourAt(picture, 0, 14), 0u) << "past the bottom edge";
}

TEST_F(GrabScreenAreaTest, APaletteDisplaysGrabIsInTheColoursItShowed) {
    display::TestDesktop* palette = display::InstallTestDesktop(32, 16, gdi::PixelFormat::Indexed8);
    // The new desktop takes the place of the one from SetUp, so the count that TearDown compares
    // with has to be taken again.
    start = gdi::CountLiveObjects();
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 32; ++x) palette->Paint(x, y, uint8_t(x + 32 * (y % 8)));
    gdi::PALETTEENTRY* system = palette->SystemPaletteEntries();
    // Red rises and green falls with the index, so a colour read back tells which palette entry it
    // came through.
    for (int index = 0; index < 256; ++index) system[index] = {uint8_t(index), uint8_t(255 - index), 7, 0};

    const ole::PictureRef picture = tarnvel::GrabScreenArea({2, 1, 8, 4});
    ASSERT_TRUE(picture);
    // Pixel 0, 0 of the grab is screen pixel 2, 1, which holds index 2 + 32 = 34 and so shows as
    // 34, 221, 7.
    EXPECT_EQ(ColourAt(picture, 0, 0), gdi::RGB(2 + 32, 255 - (2 + 32), 7));
    EXPECT_EQ(ColourAt(picture, 7, 3), gdi::RGB(9 + 128, 255 - (9 + 128), 7));
}

TEST_F(GrabScreenAreaTest, AnEarlierRefusalIsNotThisGrabs) {
    // Leaves a refusal pending before the grab. The grab must succeed in spite of it and also
    // clear it, or a later failure could be given this old cause.
    display::ReportScreenRefused("long ago");
    EXPECT_TRUE(tarnvel::GrabScreenArea({0, 0, 10, 10}));
    EXPECT_FALSE(display::TakeScreenRefusal());
}

struct FailureCase {
    const char* name;
    // A plain function pointer, so the lambdas in the cases cannot capture anything; what they
    // change is reached through the desktop passed in.
    void (*arrange)(display::TestDesktop& desktop);
    tarnvel::ScreenArea area;
    std::string sentence;
    std::string cause;
};

class GrabFailure : public GrabScreenAreaTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(GrabFailure, RaisesTheSentenceAndItsCause) {
    GetParam().arrange(*desktop);
    // The error is copied out of the handler so that the checks run after the desktop is restored,
    // and so that a grab which raises nothing is reported as such.
    std::optional<platform::RuntimeError> raised;
    try {
        tarnvel::GrabScreenArea(GetParam().area);
    } catch (const platform::RuntimeError& error) {
        raised = error;
    }
    // The NoDisplay case removes the desktop, so the pointer from SetUp may no longer be used and
    // the current one is asked for, which can be null.
    desktop = display::CurrentTestDesktop();
    if (desktop) desktop->RefuseReads(std::nullopt);
    ASSERT_TRUE(raised) << "no error";
    EXPECT_EQ(raised->Description(), GetParam().sentence);
    EXPECT_EQ(raised->Cause(), GetParam().cause);
    EXPECT_FALSE(display::TakeScreenRefusal()) << "the refusal was left for the next grab";
}

// Each case's name becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Failures, GrabFailure,
    ::testing::Values(
        FailureCase{"Refused", [](display::TestDesktop& d) { d.RefuseReads("The portal said no."); }, {0, 0, 10, 10},
                    "This desktop does not let Tarnvel read the screen.", "The portal said no."},
        FailureCase{"RefusedWithoutAReason", [](display::TestDesktop& d) { d.RefuseReads(""); }, {0, 0, 10, 10},
                    "This desktop does not let Tarnvel read the screen.", ""},
        // more than the graphics layer will hold: 40 GB
        FailureCase{"NoMemory", [](display::TestDesktop&) {}, {0, 0, 100000, 100000},
                    "The screen could not be grabbed.",
                    "There is not enough memory for a picture of 100000 x 100000 pixels."},
        FailureCase{"NoDisplay", [](display::TestDesktop&) { display::SetDisplayBackend(nullptr); }, {0, 0, 10, 10},
                    "The screen could not be read.", ""},
        FailureCase{"NoPixel", [](display::TestDesktop&) {}, {0, 0, 0, 10}, "There is nothing to grab.",
                    "The area holds no whole pixel."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
