// GrabWindowRegion on the test desktop: what the copy holds, the palette on a
// 256-colour display, the surface each flag picks, and that the picture
// alone owns what the routine made.

#include <gtest/gtest.h>

#include <cstring>

#include "capture/grab_window_region.h"
#include "display/display.h"
#include "display/test_desktop.h"

namespace {

using display::HWND;

// Both sizes stay small enough for PatternAt to keep its red and green bytes from wrapping; a
// display wider than 256 or taller than 128 would repeat colours and hide a shifted copy.
constexpr int32_t kWidth = 200, kHeight = 120;

// Red is x and green is twice y, at most 199 and 238 here, so no two desktop pixels share a
// colour. Only pixel 0,0 is black, the colour that also stands for "outside the screen".
gdi::COLORREF PatternAt(int32_t x, int32_t y) { return gdi::RGB(uint8_t(x), uint8_t(y * 2), uint8_t(x ^ y)); }

class GrabWindowRegionTest : public ::testing::Test {
protected:
    void SetUp() override {
        desktop_ = display::InstallTestDesktop(kWidth, kHeight);
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) desktop_->Paint(x, y, PatternAt(x, y));
        }
        // The baseline is taken after the desktop is up and painted, so objects made for the
        // desktop itself don't count as leaks.
        start_ = gdi::CountLiveObjects();
        startPictures_ = ole::CountLivePictures();
    }
    void TearDown() override {
        // Runs after each test's own pictures have gone out of scope, and before the display is
        // taken away, so it compares like with like.
        EXPECT_EQ(gdi::CountLiveObjects().Total(), start_.Total()) << "a dc, bitmap or palette leaked";
        EXPECT_EQ(ole::CountLivePictures(), startPictures_);
        display::SetDisplayBackend(nullptr);
    }
    display::TestDesktop* desktop_ = nullptr;
    // A test that installs another desktop and leaves it up may have to take this baseline again,
    // because TearDown compares with it.
    gdi::LiveObjects start_;
    int32_t startPictures_ = 0;
};

// Pixel x,y of the picture's bitmap as 0x00BBGGRR.
gdi::COLORREF PictureColour(const ole::PictureRef& picture, int32_t x, int32_t y) {
    gdi::PixelBuffer pixels;
    // Returns before pixels is used, since a failed read leaves no row to index.
    if (!gdi::GetBitmapPixels(picture.Handle(), pixels)) return gdi::CLR_INVALID;
    // This holds for 32-bit bitmaps only: four bytes a pixel, stored blue, green, red, which is
    // why the bytes go to RGB in reverse. Indexed bitmaps are read directly in their own test.
    const uint8_t* pixel = pixels.Row(y) + 4 * x;
    return gdi::RGB(pixel[2], pixel[1], pixel[0]);
}

struct RegionCase {
    const char* name;
    int32_t left, top, width, height;
};

TEST_F(GrabWindowRegionTest, CopiesTheRectangleWithTheOutsideBlack) {
    // The partly covered cases cut two edges at once. The one at 180,110 asks for 60 by 30 but
    // finds only 20 columns and 10 rows on the screen; the one at -15,-5 finds its first screen
    // pixel at 15,5 of the copy.
    const RegionCase cases[] = {
        {"whole screen", 0, 0, kWidth, kHeight},
        {"offset", 33, 17, 50, 40},
        {"past the right and bottom edges", kWidth - 20, kHeight - 10, 60, 30},
        {"past the left and top edges", -15, -5, 40, 20},
        {"wholly outside", kWidth + 10, 0, 8, 8},
    };
    for (const RegionCase& c : cases) {
        SCOPED_TRACE(c.name);
        ole::PictureRef picture = tarnvel::GrabWindowRegion(display::GetDesktopWindow(), 0, c.left, c.top, c.width,
                                                            c.height);
        ASSERT_TRUE(picture);
        gdi::BITMAP info;
        ASSERT_EQ(gdi::GetObjectA(picture.Handle(), sizeof info, &info), int32_t(sizeof info));
        // The bitmap keeps the size asked for even where the rectangle leaves the screen; it is
        // not clipped to the visible part.
        EXPECT_EQ(info.bmWidth, c.width);
        EXPECT_EQ(info.bmHeight, c.height);
        EXPECT_EQ(info.bmBitsPixel, 32) << "the display's own format";
        EXPECT_FALSE(picture->hPal()) << "no palette on a true-colour display";
        for (int32_t y = 0; y < c.height; ++y) {
            for (int32_t x = 0; x < c.width; ++x) {
                // Copy coordinates turn into desktop ones by adding the corner: with left -15, x =
                // 14 gives -1 and must be black, x = 15 gives 0 and must show the pattern.
                const int32_t sx = c.left + x, sy = c.top + y;
                const bool inside = sx >= 0 && sy >= 0 && sx < kWidth && sy < kHeight;
                ASSERT_EQ(PictureColour(picture, x, y), inside ? PatternAt(sx, sy) : 0u) << x << "," << y;
            }
        }
    }
}

TEST_F(GrabWindowRegionTest, TheClientFlagPicksTheClientAreaOrTheWholeWindow) {
    // The two rectangles start at different points on both axes, 20,10 and 24,30, so taking the
    // wrong surface changes both the red and the green of the pixel compared.
    const HWND window = desktop_->RegisterWindow({20, 10, 120, 90}, {24, 30, 116, 86});
    // Both -1 and 1 must pick the client area, so the flag can't be compared with a single value
    // of true.
    for (const auto& [flag, originX, originY] :
         {std::tuple{int16_t(-1), 24, 30}, std::tuple{int16_t(1), 24, 30}, std::tuple{int16_t(0), 20, 10}}) {
        SCOPED_TRACE(flag);
        ole::PictureRef picture = tarnvel::GrabWindowRegion(window, flag, 3, 4, 10, 10);
        // The offset 3,4 counts from the chosen surface's corner: desktop pixel 27,34 for the
        // client area, 23,14 for the whole window.
        EXPECT_EQ(PictureColour(picture, 0, 0), PatternAt(originX + 3, originY + 4));
        EXPECT_EQ(PictureColour(picture, 9, 9), PatternAt(originX + 12, originY + 13));
    }
}

TEST_F(GrabWindowRegionTest, APaletteDisplayGivesIndicesAndThePaletteOfThatMoment) {
    // This replaces the desktop from SetUp, so the test works through its own pointer and its own
    // baseline from here on.
    display::TestDesktop* desktop = display::InstallTestDesktop(64, 32, gdi::PixelFormat::Indexed8);
    const gdi::LiveObjects start = gdi::CountLiveObjects();
    for (int32_t y = 0; y < 32; ++y) {
        // The index wraps at 256 towards the right edge, but the two pixels checked below lie
        // before that point.
        for (int32_t x = 0; x < 64; ++x) desktop->Paint(x, y, uint8_t(x * 4 + y));
    }
    gdi::PALETTEENTRY* system = desktop->SystemPaletteEntries();
    // Red and green add up to 255, an odd number, so they differ in every entry and a swap of the
    // two would show. Entry 200, for example, is 200, 55, 100.
    for (int index = 0; index < 256; ++index) system[index] = {uint8_t(index), uint8_t(255 - index), uint8_t(index / 2), 0};
    {
        ole::PictureRef picture = tarnvel::GrabWindowRegion(display::GetDesktopWindow(), 0, 8, 4, 16, 8);
        ASSERT_TRUE(picture);
        ASSERT_TRUE(picture->hPal());
        // The system palette changes after the grab: the picture keeps its copy.
        system[5] = {9, 9, 9, 0};
        gdi::PALETTEENTRY entries[256];
        uint32_t count = 0;
        ASSERT_TRUE(gdi::GetBitmapPalette(picture->hPal(), entries, count));
        ASSERT_EQ(count, 256u);
        for (int index = 0; index < 256; ++index) {
            ASSERT_EQ(entries[index].peRed, index);
            ASSERT_EQ(entries[index].peGreen, 255 - index);
            ASSERT_EQ(entries[index].peBlue, index / 2);
        }
        gdi::PixelBuffer pixels;
        ASSERT_TRUE(gdi::GetBitmapPixels(picture.Handle(), pixels));
        EXPECT_EQ(pixels.format, gdi::PixelFormat::Indexed8);
        // The copy starts at desktop 8,4, so its first pixel is index 36; its last one, 15,7, is
        // desktop 23,11 and index 103.
        EXPECT_EQ(pixels.Row(0)[0], uint8_t(8 * 4 + 4));
        EXPECT_EQ(pixels.Row(7)[15], uint8_t(23 * 4 + 11));
        EXPECT_EQ(gdi::CountLiveObjects().bitmaps, start.bitmaps + 1);
        EXPECT_EQ(gdi::CountLiveObjects().palettes, start.palettes + 1);
    }
    // Releasing the picture freed its bitmap and its palette.
    EXPECT_EQ(gdi::CountLiveObjects().Total(), start.Total());
}

TEST_F(GrabWindowRegionTest, ThePictureAloneOwnsWhatTheGrabMade) {
    ole::PictureRef picture = tarnvel::GrabWindowRegion(display::GetDesktopWindow(), 0, 0, 0, 30, 20);
    ASSERT_TRUE(picture);
    // The memory dc and the screen dc are gone; only the bitmap is left, held by the picture.
    const gdi::LiveObjects during = gdi::CountLiveObjects();
    EXPECT_EQ(during.deviceContexts, start_.deviceContexts);
    EXPECT_EQ(during.bitmaps, start_.bitmaps + 1);
    EXPECT_EQ(during.palettes, start_.palettes);
    EXPECT_EQ(ole::CountLivePictures(), startPictures_ + 1);
    // Not selected anywhere any more: the picture can free it.
    picture = ole::PictureRef();
    EXPECT_EQ(gdi::CountLiveObjects().Total(), start_.Total());
}

TEST_F(GrabWindowRegionTest, AThousandGrabsLeaveNothingAlive) {
    // Null during the first 500 rounds and set afterwards, so it also tells the loop whether a
    // picture should carry a palette.
    display::TestDesktop* palette = nullptr;
    for (int round = 0; round < 1000; ++round) {
        if (round == 500) {
            palette = display::InstallTestDesktop(32, 32, gdi::PixelFormat::Indexed8);
            // The new desktop needs a new baseline, and it goes into start_ because TearDown
            // checks against that too.
            start_ = gdi::CountLiveObjects();
        }
        // The left edge runs from -20 to 19, so the grabs cross the left side of the screen and,
        // on the 32-pixel desktop, the right side as well.
        ole::PictureRef picture = tarnvel::GrabWindowRegion(display::GetDesktopWindow(), 0, round % 40 - 20, 3, 25, 25);
        ASSERT_TRUE(picture);
        ASSERT_EQ(bool(picture->hPal()), palette != nullptr);
    }
    EXPECT_EQ(gdi::CountLiveObjects().Total(), start_.Total());
}

TEST_F(GrabWindowRegionTest, FailingStepsGoUnnoticedAndLeakNothing) {
    const RegionCase cases[] = {
        {"zero size", 0, 0, 0, 0},
        {"negative size", 0, 0, -5, 10},
        {"too large to allocate", 0, 0, 100000, 100000},
    };
    for (const RegionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The returned picture is dropped at the end of this statement, so the count on the next
        // line sees only what the routine itself left behind.
        tarnvel::GrabWindowRegion(display::GetDesktopWindow(), 0, c.left, c.top, c.width, c.height);
        EXPECT_EQ(gdi::CountLiveObjects().Total(), start_.Total());
    }
    // An unknown window: no surface, still no crash and nothing left behind.
    tarnvel::GrabWindowRegion(HWND(0x999), -1, 0, 0, 10, 10);
    EXPECT_EQ(gdi::CountLiveObjects().Total(), start_.Total());
    // No display at all.
    display::SetDisplayBackend(nullptr);
    tarnvel::GrabWindowRegion(HWND(), 0, 0, 0, 10, 10);
    EXPECT_EQ(gdi::CountLiveObjects().Total(), start_.Total());
}

TEST(WrapBitmapAsPicture, TheDescriptionIsTheTwentyByteBitmapForm) {
    const gdi::LiveObjects start = gdi::CountLiveObjects();
    // The colours stay zero because only the ownership of the palette matters here; 0x300 is the
    // version GDI expects in a logical palette.
    gdi::LOGPALETTE logical{};
    logical.palVersion = 0x300;
    logical.palNumEntries = 256;
    const gdi::HBITMAP bitmap = gdi::CreateBitmapOfFormat(gdi::PixelFormat::Bgrx32, 15, 10);
    const gdi::HPALETTE palette = gdi::CreatePalette(&logical);
    {
        ole::PictureRef picture = tarnvel::WrapBitmapAsPicture(bitmap, palette);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture.Handle(), bitmap);
        EXPECT_EQ(picture->hPal(), palette);
        EXPECT_EQ(picture->Width(), ole::PixelsToHimetricX(15));
        void* asPicture = nullptr;
        // A successful QueryInterface adds a reference, so it needs the Release below; without it
        // the picture would outlive its PictureRef and the final count would be off.
        EXPECT_EQ(picture->QueryInterface(ole::IID_IPictureDisp, &asPicture), ole::S_OK);
        static_cast<ole::IPictureDisp*>(asPicture)->Release();
    }
    EXPECT_EQ(gdi::CountLiveObjects().Total(), start.Total()) << "the picture owns both handles";
    // Nothing to wrap: no picture.
    EXPECT_FALSE(tarnvel::WrapBitmapAsPicture(gdi::HBITMAP(), gdi::HPALETTE()));
}

}  // namespace
