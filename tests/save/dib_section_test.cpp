// The DIB section: its layout, its handles and its sizes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "display/display.h"
#include "display/test_desktop.h"
#include "numbers/runtime_error.h"
#include "save/dib_section.h"
#include "save/test_pictures.h"

namespace {

using tarnvel::DibSection;
using namespace tarnvel::testing;

class DibSectionTest : public ::testing::Test {
protected:
    // Installed once for the whole suite, before its first test.
    static void SetUpTestSuite() { display::InstallTestDesktop(64, 48); }
    // Runs when the test body's own sections and pictures are already destroyed, so what still
    // counts as live here was left behind.
    void TearDown() override { EXPECT_TRUE(leaks.Clean()) << "a device context, bitmap or picture leaked"; }

    LeakCheck leaks;
};

TEST_F(DibSectionTest, RowsAreThreeBytesAPixelRoundedUpToFour) {
    struct Case {
        int32_t width, bytesPerScanLine, padBytes;
    };
    // Width 1 needs 3 bytes and takes 4, leaving 1 of filler; width 4 needs 12, already a multiple
    // of 4; width 5 needs 15 and takes 16.
    for (const Case& c : {Case{1, 4, 1}, Case{2, 8, 2}, Case{3, 12, 3}, Case{4, 12, 0}, Case{5, 16, 1}}) {
        SCOPED_TRACE(c.width);
        DibSection dib;
        ASSERT_TRUE(dib.Create(c.width, 3));
        EXPECT_EQ(dib.BytesPerRow(), c.bytesPerScanLine);
        // What the JPEG writer hands the library as the filler at the end of each row.
        EXPECT_EQ(dib.BytesPerRow() - 3 * dib.Width(), c.padBytes);
        // Every case is 3 rows high and the filler counts: width 5 gives 16 * 3 = 48 bytes.
        EXPECT_EQ(dib.Header().biSizeImage, static_cast<uint32_t>(c.bytesPerScanLine * 3));
    }
}

TEST_F(DibSectionTest, APictureOf100By50IsLaidOutBottomRowFirstInBlueGreenRed) {
    // Red differs in each column and green in each row, and no channel wraps (at most 198, 245 and
    // 200), so a mirrored, flipped or channel-swapped picture cannot match.
    const auto colour = [](int32_t x, int32_t y) { return Rgb{uint8_t(x * 2), uint8_t(y * 5), uint8_t(200 - y)}; };
    const ole::PictureRef picture = MakePicture(gdi::PixelFormat::Bgrx32, 100, 50, colour);
    DibSection dib;
    dib.CreateFromPicture(picture);
    ASSERT_NE(dib.Bits(), nullptr);
    EXPECT_EQ(dib.Width(), 100);
    EXPECT_EQ(dib.Height(), 50);
    EXPECT_EQ(dib.BytesPerRow(), 300);

    const gdi::BITMAPINFOHEADER& header = dib.Header();
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_EQ(header.biCompression, gdi::BI_RGB);
    EXPECT_EQ(header.biSizeImage, 300u * 50u);
    EXPECT_EQ(header.biClrUsed, 0u);

    const uint8_t* bits = dib.Bits();
    for (int32_t row = 0; row < 50; ++row) {
        const int32_t y = 49 - row;  // the first row in memory is the bottom one
        for (int32_t x = 0; x < 100; ++x) {
            const Rgb expected = colour(x, y);
            // Three bytes a pixel with blue first, hence the reversed indices in the comparison.
            // For x 2, y 49 the row is 0 and the pixel starts at byte 6.
            const uint8_t* pixel = bits + row * 300 + 3 * x;
            ASSERT_EQ((Rgb{pixel[2], pixel[1], pixel[0]}), expected) << "x " << x << " y " << y;
        }
    }
}

TEST_F(DibSectionTest, PicturesOfEveryFormatAreConvertedTo24Bits) {
    // At 7 pixels a row takes 24 bytes, 21 of colour and 3 of filler, so the rows also have to be
    // stepped over correctly.
    for (const auto format : {gdi::PixelFormat::Bgrx32, gdi::PixelFormat::Bgr24, gdi::PixelFormat::Indexed8}) {
        SCOPED_TRACE(static_cast<int>(format));
        const ole::PictureRef picture = MakePicture(format, 7, 5, Noise);
        DibSection dib;
        dib.CreateFromPicture(picture);
        ASSERT_NE(dib.Bits(), nullptr);
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 7; ++x) {
                const uint8_t* pixel = dib.Bits() + (4 - y) * dib.BytesPerRow() + 3 * x;
                // The expected colour is asked for by format, not taken straight from Noise, as
                // the source format has a say in what the picture holds.
                EXPECT_EQ((Rgb{pixel[2], pixel[1], pixel[0]}), PaintedColour(format, Noise, x, y));
            }
    }
}

TEST_F(DibSectionTest, CreateTwiceReleasesTheFirstSection) {
    DibSection dib;
    const int32_t before = gdi::CountLiveObjects().Total();
    ASSERT_TRUE(dib.Create(10, 10));
    const int32_t withOne = gdi::CountLiveObjects().Total();
    EXPECT_EQ(withOne, before + 2);  // its memory dc and its section
    // The total stays at one section's worth, so the second Create frees the first pair of objects
    // and does not add to them.
    ASSERT_TRUE(dib.Create(20, 5));
    EXPECT_EQ(gdi::CountLiveObjects().Total(), withOne);
    EXPECT_EQ(dib.Width(), 20);
    EXPECT_EQ(dib.Height(), 5);
}

TEST_F(DibSectionTest, ClearUpReleasesEverythingAndKeepsTheLastSize) {
    const int32_t before = gdi::CountLiveObjects().Total();
    DibSection dib;
    dib.Release();  // on an Empty instance: nothing changes
    EXPECT_EQ(dib.Bits(), nullptr);
    EXPECT_EQ(gdi::CountLiveObjects().Total(), before);

    ASSERT_TRUE(dib.Create(12, 9));
    dib.Release();
    // A second Release finds nothing to free and must leave the count and the size alone.
    dib.Release();
    EXPECT_EQ(gdi::CountLiveObjects().Total(), before);
    EXPECT_EQ(dib.Bits(), nullptr);
    EXPECT_EQ(dib.Width(), 12);
    EXPECT_EQ(dib.Height(), 9);
    // The row size still follows from the kept width: 12 * 3 = 36, with no filler.
    EXPECT_EQ(dib.BytesPerRow(), 36);
}

TEST_F(DibSectionTest, DestructionReleasesTheSection) {
    const int32_t before = gdi::CountLiveObjects().Total();
    {
        DibSection dib;
        ASSERT_TRUE(dib.Create(10, 10));
    }
    EXPECT_EQ(gdi::CountLiveObjects().Total(), before);
}

TEST_F(DibSectionTest, SizesThatDoNotFitRaiseOverflowAndLeaveItEmpty) {
    struct Case {
        int32_t width, height;
    };
    // 3 × width overflows; 3 × width + 3 overflows; the row size × height overflows.
    for (const Case& c : {Case{715827883, 1}, Case{715827882, 1}, Case{30000, 30000}, Case{1, 2147483647}}) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        DibSection dib;
        try {
            dib.Create(c.width, c.height);
            // Not FAIL, which would return and skip the checks below and the remaining cases.
            ADD_FAILURE() << "no error raised";
        } catch (const platform::RuntimeError& error) {
            EXPECT_EQ(error.Number(), 6);
        }
        EXPECT_EQ(dib.Bits(), nullptr);
        // The requested width is readable even after the error, so it is stored before the sizes
        // are worked out.
        EXPECT_EQ(dib.Width(), c.width);
    }
}

TEST_F(DibSectionTest, ASectionThatCannotBeMadeLeavesItEmptyWithTheRequestedSize) {
    DibSection dib;
    ASSERT_TRUE(dib.Create(4, 4));
    // A negative width does not overflow (3 * -8 is -24), so the result is false and not an error.
    // The 4 by 4 section made before is gone all the same.
    EXPECT_FALSE(dib.Create(-8, 6));
    EXPECT_EQ(dib.Bits(), nullptr);
    EXPECT_EQ(dib.Width(), -8);
    EXPECT_EQ(dib.Height(), 6);
}

// A desktop that hands out no device context, as when the display is gone.
class DesktopWithoutSurfaces final : public display::DisplayBackend {
public:
    std::string Name() const override { return "no surfaces"; }
    display::HWND DesktopWindow() override { return display::HWND{1}; }
    // The null surface is the answer the test is after; the other members return fixed values or
    // failure to complete the interface.
    std::shared_ptr<gdi::DisplaySurface> Surface(display::HWND, bool) override { return nullptr; }
    display::HWND ForegroundWindow() override { return display::HWND{1}; }
    bool WindowRect(display::HWND, display::RECT&) override { return false; }
    bool SetWindowPos(display::HWND, display::HWND, int32_t, int32_t, int32_t, int32_t, uint32_t) override {
        return false;
    }
    int32_t GetWindowLong(display::HWND, int) override { return 0; }
    int32_t SetWindowLong(display::HWND, int, int32_t) override { return 0; }
    bool SetLayeredWindowAttributes(display::HWND, gdi::COLORREF, uint8_t, uint32_t) override { return false; }
};

// A section that could not be filled would be saved as a black picture: it
// shows no pixels instead, so the save fails and says so.
TEST_F(DibSectionTest, ASectionThatCannotBeFilledShowsNoPixels) {
    // Made while the test desktop is still installed, so the missing surface is met only when the
    // section is filled.
    const ole::PictureRef picture = MakePicture(gdi::PixelFormat::Bgrx32, 8, 6, [](int32_t, int32_t) { return Rgb{255, 255, 255}; });
    std::unique_ptr<display::DisplayBackend> previous =
        display::SetDisplayBackend(std::make_unique<DesktopWithoutSurfaces>());
    {
        // The inner scope destroys the section before the earlier desktop returns.
        DibSection dib;
        dib.CreateFromPicture(picture);
        // EXPECT, not ASSERT: a return from here would leave the following tests on the desktop
        // without surfaces.
        EXPECT_EQ(dib.Bits(), nullptr);
    }
    display::SetDisplayBackend(std::move(previous));
}

TEST_F(DibSectionTest, NoPictureGivesNoPixels) {
    DibSection dib;
    // An empty picture reference is accepted without an error.
    dib.CreateFromPicture(ole::PictureRef());
    EXPECT_EQ(dib.Bits(), nullptr);
}

}  // namespace
