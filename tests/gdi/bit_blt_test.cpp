// BitBlt between formats and surfaces, clipping, and palettes.
#include <gtest/gtest.h>

#include <memory>

#include "fake_surfaces.h"
#include "gdi/gdi.h"

namespace {

using namespace gdi;
using gdi_test::BitmapDc;
using gdi_test::PatternColour;

// Exercises BitBlt by painting a known pattern into a source, copying it and reading single pixels
// back, with the expected colour worked out from the coordinates. Parameterised tests cover the
// format pairs and the clipping rectangles; the others cover refused calls, overlapping copies,
// display surfaces and palettes. Where 8-bit bitmaps take part, the colour table or palette has to
// be in place before pixels are written or copied, because it decides which index a colour
// becomes. Objects selected into a dc are put back before they are deleted, as deletion is refused
// while they are selected.
const char* Name(PixelFormat format) {
    switch (format) {
        case PixelFormat::Indexed8: return "Indexed8";
        case PixelFormat::Bgr24: return "Bgr24";
        case PixelFormat::Bgrx32: return "Bgrx32";
    }
    return "?";
}

// Colours an 8-bit bitmap can hold exactly: its default table has black and
// the static colours; give it a table that holds the test pattern instead.
void GiveGreyTable(HBITMAP bitmap) {
    PALETTEENTRY grey[256];
    // Entry i is grey level i, so an 8-bit pixel's index equals its grey value.
    for (int i = 0; i < 256; ++i) grey[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    ASSERT_TRUE(SetBitmapColourTable(bitmap, grey, 256));
}

COLORREF Grey(int32_t x, int32_t y) {
    // On the 7 x 5 bitmaps the values run from 0 to 6 * 17 + 4 * 5 = 122, and no two pixels share
    // one, so a shifted or swapped pixel cannot pass unnoticed.
    const uint8_t v = uint8_t(x * 17 + y * 5);
    return RGB(v, v, v);
}

struct FormatPair {
    PixelFormat from, to;
};

class FormatBlitTest : public testing::TestWithParam<FormatPair> {};

TEST_P(FormatBlitTest, CopiesEveryPixelExactly) {
    const auto [from, to] = GetParam();
    constexpr int32_t kWidth = 7, kHeight = 5;
    BitmapDc source(from, kWidth, kHeight);
    BitmapDc dest(to, kWidth, kHeight);
    // The tables go in before the first SetPixel; with the default table most greys would have no
    // exact entry to land on.
    if (from == PixelFormat::Indexed8) GiveGreyTable(source.bitmap);
    if (to == PixelFormat::Indexed8) GiveGreyTable(dest.bitmap);
    // SetPixel must hand back the very colour asked for, which shows that the source holds it
    // exactly before the copy is judged.
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) ASSERT_EQ(SetPixel(source.dc, x, y, Grey(x, y)), Grey(x, y));

    ASSERT_TRUE(BitBlt(dest.dc, 0, 0, kWidth, kHeight, source.dc, 0, 0, SRCCOPY));
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) EXPECT_EQ(GetPixel(dest.dc, x, y), Grey(x, y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(AllPairs, FormatBlitTest,
                         testing::Values(FormatPair{PixelFormat::Bgrx32, PixelFormat::Bgrx32},
                                         FormatPair{PixelFormat::Bgrx32, PixelFormat::Bgr24},
                                         FormatPair{PixelFormat::Bgrx32, PixelFormat::Indexed8},
                                         FormatPair{PixelFormat::Bgr24, PixelFormat::Bgrx32},
                                         FormatPair{PixelFormat::Bgr24, PixelFormat::Bgr24},
                                         FormatPair{PixelFormat::Bgr24, PixelFormat::Indexed8},
                                         FormatPair{PixelFormat::Indexed8, PixelFormat::Bgrx32},
                                         FormatPair{PixelFormat::Indexed8, PixelFormat::Bgr24},
                                         FormatPair{PixelFormat::Indexed8, PixelFormat::Indexed8}),
                         [](const testing::TestParamInfo<FormatPair>& info) {
                             // Gives names such as Bgrx32ToIndexed8.
                             return std::string(Name(info.param.from)) + "To" + Name(info.param.to);
                         });

TEST(BitBltTest, TrueColourToIndexedTakesTheNearestColourOfTheSelectedPalette) {
    BitmapDc source(PixelFormat::Bgrx32, 3, 1);
    BitmapDc dest(PixelFormat::Indexed8, 3, 1);
    LOGPALETTE record;
    record.palVersion = 0x300;
    record.palNumEntries = 3;
    // Black, a red and a blue: few enough that the nearest entry can be checked by hand.
    record.palPalEntry[0] = {0, 0, 0, 0};
    record.palPalEntry[1] = {200, 0, 0, 0};
    record.palPalEntry[2] = {0, 0, 250, 0};
    const HPALETTE palette = CreatePalette(&record);
    const HPALETTE old = SelectPalette(dest.dc, palette, false);
    EXPECT_EQ(RealizePalette(dest.dc), 3u);
    // By summed squares, (190, 20, 10) lies 100 + 400 + 100 = 600 from the red entry but 36600
    // from black, so it should become index 1. In the same way (10, 10, 240) lies 300 from the
    // blue entry, index 2.
    SetPixel(source.dc, 0, 0, RGB(190, 20, 10));
    SetPixel(source.dc, 1, 0, RGB(10, 10, 240));
    SetPixel(source.dc, 2, 0, RGB(255, 240, 240));  // white lies in the bitmap's old table, not in the palette
    ASSERT_TRUE(BitBlt(dest.dc, 0, 0, 3, 1, source.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(dest.dc, 0, 0), RGB(200, 0, 0));
    EXPECT_EQ(GetPixel(dest.dc, 1, 0), RGB(0, 0, 250));
    // The near-white pixel is a close call: 55 * 55 + 2 * 240 * 240 = 118225 to red, 122725 to
    // blue and 180225 to black, so red wins.
    EXPECT_EQ(GetPixel(dest.dc, 2, 0), RGB(200, 0, 0));
    PixelBuffer pixels;
    ASSERT_TRUE(GetBitmapPixelsForReading(dest.bitmap, pixels));
    // The raw bytes show that the stored index is the entry's own position in the selected
    // palette, not merely one of a matching colour.
    EXPECT_EQ(pixels.Row(0)[0], 1);
    EXPECT_EQ(pixels.Row(0)[1], 2);
    // The palette has to leave the dc first, or DeleteObject would refuse it.
    EXPECT_EQ(SelectPalette(dest.dc, old, false), palette);
    EXPECT_TRUE(DeleteObject(palette));
}

struct ClipCase {
    const char* name;
    // Same order as the BitBlt arguments: destination corner, size, then source corner. The
    // corners may be negative or far outside.
    int32_t x, y, width, height, sourceX, sourceY;
};

class ClippingTest : public testing::TestWithParam<ClipCase> {};

// A 6 x 4 source blitted into an 5 x 5 destination filled with white: each
// destination pixel shows the source pixel it maps to when both lie inside,
// and stays white otherwise.
TEST_P(ClippingTest, CopiesOnlyWhereBothRectanglesLie) {
    const ClipCase c = GetParam();
    constexpr int32_t kSourceWidth = 6, kSourceHeight = 4, kDest = 5;
    const COLORREF white = RGB(255, 255, 255);
    BitmapDc source(PixelFormat::Bgrx32, kSourceWidth, kSourceHeight);
    source.Paint(kSourceWidth, kSourceHeight);
    BitmapDc dest(PixelFormat::Bgrx32, kDest, kDest);
    // Gives pixels that the copy leaves alone a known colour to be checked against.
    ASSERT_TRUE(FillRect(dest.dc, 0, 0, kDest, kDest, white));
    // A copy clipped to nothing still counts as success, zero width included. Only a negative size
    // is refused, as a later test shows.
    ASSERT_TRUE(BitBlt(dest.dc, c.x, c.y, c.width, c.height, source.dc, c.sourceX, c.sourceY, SRCCOPY));
    for (int32_t y = 0; y < kDest; ++y) {
        for (int32_t x = 0; x < kDest; ++x) {
            // in 64 bits: the far-away cases would overflow the sums
            const int64_t sx = int64_t{x} - c.x + c.sourceX, sy = int64_t{y} - c.y + c.sourceY;
            // Take bothSides: sx = x + 1 - 2 = x - 1 and sy = y - 2 - 1 = y - 3. Destination (1,
            // 3) therefore shows source (0, 0), while column 0 maps to -1 and stays white even
            // though it lies in the block. For farAway the block ends at -1999999995, so the whole
            // destination stays white.
            const bool inBlock = x >= c.x && x < int64_t{c.x} + c.width && y >= c.y && y < int64_t{c.y} + c.height;
            const bool inSource = sx >= 0 && sx < kSourceWidth && sy >= 0 && sy < kSourceHeight;
            const COLORREF expected =
                inBlock && inSource ? PatternColour(static_cast<int32_t>(sx), static_cast<int32_t>(sy)) : white;
            EXPECT_EQ(GetPixel(dest.dc, x, y), expected) << c.name << " at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rectangles, ClippingTest,
                         testing::Values(ClipCase{"inside", 1, 1, 3, 2, 2, 1},
                                         ClipCase{"destLeftTop", -2, -1, 5, 4, 0, 0},
                                         ClipCase{"destRightBottom", 3, 3, 6, 6, 0, 0},
                                         ClipCase{"sourceLeftTop", 0, 0, 5, 5, -2, -3},
                                         ClipCase{"sourceRightBottom", 0, 0, 5, 5, 3, 2},
                                         ClipCase{"bothSides", -1, 2, 9, 9, -2, -1},
                                         ClipCase{"nothingOverlaps", 0, 0, 5, 5, 6, 0},
                                         ClipCase{"farAway", -2000000000, 0, 5, 5, 2000000000, 0},
                                         ClipCase{"empty", 0, 0, 0, 5, 0, 0}),
                         [](const testing::TestParamInfo<ClipCase>& info) { return info.param.name; });

TEST(BitBltTest, OnlyPlainCopiesAndRealDestinationsAreAccepted) {
    BitmapDc source(PixelFormat::Bgrx32, 2, 2);
    BitmapDc dest(PixelFormat::Bgrx32, 2, 2);
    EXPECT_FALSE(BitBlt(dest.dc, 0, 0, 2, 2, source.dc, 0, 0, 0x00EE0086));  // SRCPAINT
    // A negative width is refused rather than taken as a mirrored copy.
    EXPECT_FALSE(BitBlt(dest.dc, 0, 0, -2, 2, source.dc, 0, 0, SRCCOPY));
    const HDC screen = CreateDisplayDC(std::make_shared<gdi_test::TrueColourSurface>(2, 2));
    EXPECT_FALSE(BitBlt(screen, 0, 0, 2, 2, source.dc, 0, 0, SRCCOPY)) << "display surfaces are read-only";
    // Nothing has been selected into this dc, so it still holds the stock bitmap.
    const HDC fresh = CreateCompatibleDC(HDC());
    EXPECT_FALSE(BitBlt(fresh, 0, 0, 1, 1, source.dc, 0, 0, SRCCOPY)) << "the stock bitmap is never written";
    DeleteDC(fresh);
    DeleteDC(screen);
}

TEST(BitBltTest, ABitmapCopiedOntoItselfReadsTheOldPixels) {
    BitmapDc both(PixelFormat::Bgrx32, 6, 6);
    both.Paint(6, 6);
    // Source and destination overlap, shifted one pixel down and right. Copying in place from the
    // top row down would overwrite row 1 before it is read for row 2, smearing row 0 diagonally
    // across the bitmap.
    ASSERT_TRUE(BitBlt(both.dc, 1, 1, 5, 5, both.dc, 0, 0, SRCCOPY));
    for (int32_t y = 1; y < 6; ++y)
        for (int32_t x = 1; x < 6; ++x) EXPECT_EQ(GetPixel(both.dc, x, y), PatternColour(x - 1, y - 1));
}

TEST(DisplayBlitTest, TrueColourScreenCopiesExactlyAndLeavesTheOutsideBlack) {
    const auto surface = std::make_shared<gdi_test::TrueColourSurface>(20, 10);
    const HDC screen = CreateDisplayDC(surface);
    for (const PixelFormat format : {PixelFormat::Bgrx32, PixelFormat::Bgr24}) {
        BitmapDc grab(format, 8, 6);
        // Reaches 3 past the right edge and 2 past the bottom.
        ASSERT_TRUE(BitBlt(grab.dc, 0, 0, 8, 6, screen, 15, 6, SRCCOPY));
        for (int32_t y = 0; y < 6; ++y) {
            for (int32_t x = 0; x < 8; ++x) {
                // Columns 0 to 4 and rows 0 to 3 of the grab lie on the 20 x 10 screen; the rest
                // must come out black while the call still succeeds.
                const bool inside = 15 + x < 20 && 6 + y < 10;
                EXPECT_EQ(GetPixel(grab.dc, x, y), inside ? PatternColour(15 + x, 6 + y) : RGB(0, 0, 0))
                    << Name(format) << " " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(GetPixel(screen, 3, 4), PatternColour(3, 4));
    // Column 20 is the first one past the right edge.
    EXPECT_EQ(GetPixel(screen, 20, 4), CLR_INVALID);
    EXPECT_EQ(SetPixel(screen, 3, 4, 0), CLR_INVALID);
    // A true colour screen has no system palette, so no entries are reported and no buffer is
    // needed.
    EXPECT_EQ(GetSystemPaletteEntries(screen, 0, 256, nullptr), 0u);
    DeleteDC(screen);
}

TEST(DisplayBlitTest, PaletteScreenKeepsIndicesAndThePaletteTravelsWithThem) {
    const auto surface = std::make_shared<gdi_test::PaletteSurface>(16, 8);
    const HDC screen = CreateDisplayDC(surface);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 8);
    const HGDIOBJ old = SelectObject(memory, bitmap);

    // The palette round trip of a palette grab: system palette -> palette -> bitmap.
    LOGPALETTE record;
    record.palVersion = 0x300;
    record.palNumEntries = 256;
    ASSERT_EQ(GetSystemPaletteEntries(screen, 0, 256, record.palPalEntry), 256u);
    surface->palette[3] = {1, 2, 3, 0};  // the screen changes after the palette was taken
    // From here entry 3 differs between screen and record, and entry 4 is a colour that the screen
    // never had. The two checks further down can thus tell which palette the bitmap took its
    // colours from.
    record.palPalEntry[4] = {9, 9, 9, 0};  // and the dc's own palette is the one that counts
    const HPALETTE palette = CreatePalette(&record);
    const HPALETTE stockPalette = SelectPalette(memory, palette, false);
    ASSERT_TRUE(stockPalette);
    EXPECT_EQ(RealizePalette(memory), 256u);
    ASSERT_TRUE(BitBlt(memory, 0, 0, 16, 8, screen, 0, 0, SRCCOPY));
    // The palette leaves the dc before the pixels are read, so the colours checked below must have
    // stayed with the bitmap.
    EXPECT_EQ(SelectPalette(memory, stockPalette, false), palette);

    PixelBuffer pixels;
    ASSERT_TRUE(GetBitmapPixelsForReading(bitmap, pixels));
    ASSERT_EQ(pixels.format, PixelFormat::Indexed8);
    // The bytes must equal the screen's own indices, x + 2 * y, with no matching by colour: entry
    // 4 was altered, yet index 4 still arrives as 4.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(pixels.Row(y)[x], uint8_t(x + 2 * y));
    EXPECT_EQ(GetPixel(memory, 3, 0), gdi_test::PaletteSurface::ColourOf(3)) << "the palette of the grab, not today's";
    EXPECT_EQ(GetPixel(memory, 4, 0), RGB(9, 9, 9));
    PALETTEENTRY back[256];
    uint32_t count = 0;
    ASSERT_TRUE(GetBitmapPalette(palette, back, count));
    ASSERT_EQ(count, 256u);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(back[i].peRed, record.palPalEntry[i].peRed);
        EXPECT_EQ(back[i].peGreen, record.palPalEntry[i].peGreen);
        EXPECT_EQ(back[i].peBlue, record.palPalEntry[i].peBlue);
    }

    // Converted to true colour through that palette.
    BitmapDc wide(PixelFormat::Bgr24, 16, 8);
    ASSERT_TRUE(BitBlt(wide.dc, 0, 0, 16, 8, memory, 0, 0, SRCCOPY));
    // Pixel (5, 2) has index 5 + 2 * 2 = 9.
    EXPECT_EQ(GetPixel(wide.dc, 5, 2), gdi_test::PaletteSurface::ColourOf(9));
    // Straight from the screen to true colour: through the current system palette.
    BitmapDc direct(PixelFormat::Bgrx32, 4, 1);
    ASSERT_TRUE(BitBlt(direct.dc, 0, 0, 4, 1, screen, 0, 0, SRCCOPY));
    // Index 3 gives the new colour here, because this copy looks it up in the surface's palette
    // after the change; index 2 was not touched.
    EXPECT_EQ(GetPixel(direct.dc, 3, 0), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(direct.dc, 2, 0), gdi_test::PaletteSurface::ColourOf(2));

    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteDC(screen);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteObject(palette));
}

TEST(PaletteTest, OnlyValidRecordsMakePalettes) {
    LOGPALETTE record;
    record.palVersion = 0x300;
    // The counts just outside the accepted range of 1 to 256.
    for (const uint16_t count : {uint16_t(0), uint16_t(257)}) {
        record.palNumEntries = count;
        EXPECT_FALSE(CreatePalette(&record)) << count;
    }
    // The count is valid again, so the refusal that follows can only be due to the version.
    record.palNumEntries = 256;
    record.palVersion = 0x200;
    EXPECT_FALSE(CreatePalette(&record));
    EXPECT_FALSE(CreatePalette(nullptr));
    record.palVersion = 0x300;
    const HPALETTE palette = CreatePalette(&record);
    ASSERT_TRUE(palette);
    uint16_t entries = 0;
    // For a palette, GetObjectA fills in a two-byte entry count and returns the number of bytes
    // written.
    EXPECT_EQ(GetObjectA(palette, 2, &entries), 2);
    EXPECT_EQ(entries, 256);
    // Refused while selected, as bitmaps are.
    const HDC dc = CreateCompatibleDC(HDC());
    const HPALETTE stock = SelectPalette(dc, palette, false);
    EXPECT_FALSE(DeleteObject(palette));
    // The stock palette is out of the dc at this point, so being selected is not the reason it
    // cannot be deleted.
    EXPECT_FALSE(DeleteObject(stock));
    SelectPalette(dc, stock, false);
    EXPECT_TRUE(DeleteObject(palette));
    DeleteDC(dc);
}

}  // namespace
