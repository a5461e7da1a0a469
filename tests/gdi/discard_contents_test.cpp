// Writes that cover a whole bitmap take fresh memory instead of copying
// shared memory that is about to be overwritten; the other holders keep theirs.
#include <gtest/gtest.h>

#include "fake_surfaces.h"
#include "gdi/gdi.h"

namespace {

using namespace gdi;
using gdi_test::BitmapDc;
using gdi_test::PatternColour;

const uint8_t* MemoryOf(HBITMAP bitmap) {
    PixelBuffer pixels;
    EXPECT_TRUE(GetBitmapPixelsForReading(bitmap, pixels));
    return pixels.firstRow;
}

void ExpectPattern(HDC dc, int32_t width, int32_t height) {
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) ASSERT_EQ(GetPixel(dc, x, y), PatternColour(x, y)) << x << "," << y;
}

TEST(DiscardContentsTest, SharedMemoryIsLeftToTheOtherHolderAndFreshZeroedMemoryTaken) {
    BitmapDc original(PixelFormat::Bgrx32, 7, 5);
    original.Paint(7, 5);
    BitmapDc copy(DuplicateBitmap(original.bitmap));
    ASSERT_EQ(MemoryOf(copy.bitmap), MemoryOf(original.bitmap));

    ASSERT_TRUE(DiscardBitmapContents(copy.bitmap));
    EXPECT_NE(MemoryOf(copy.bitmap), MemoryOf(original.bitmap));
    ExpectPattern(original.dc, 7, 5);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 7; ++x) ASSERT_EQ(GetPixel(copy.dc, x, y), 0u) << "fresh memory is zeroed";
    // The bitmap's memory is its own now: writing it needs no further copy.
    const uint8_t* own = MemoryOf(copy.bitmap);
    PixelBuffer pixels;
    ASSERT_TRUE(GetBitmapPixels(copy.bitmap, pixels));
    EXPECT_EQ(pixels.firstRow, own);
}

TEST(DiscardContentsTest, MemoryOfItsOwnIsKeptWhereItIs) {
    BitmapDc alone(PixelFormat::Bgrx32, 4, 3);
    alone.Paint(4, 3);
    const uint8_t* before = MemoryOf(alone.bitmap);
    ASSERT_TRUE(DiscardBitmapContents(alone.bitmap));
    EXPECT_EQ(MemoryOf(alone.bitmap), before);
}

TEST(DiscardContentsTest, RefusedForNoBitmapAndTheStockBitmap) {
    EXPECT_FALSE(DiscardBitmapContents(HBITMAP()));
    EXPECT_FALSE(DiscardBitmapContents(HBITMAP(0x7FFFFFF0u)));
    const HDC dc = CreateCompatibleDC(HDC());
    EXPECT_FALSE(DiscardBitmapContents(GetSelectedBitmap(dc)));
    DeleteDC(dc);
}

// A mirror of a picture onto a surface that shares its memory (the view's
// flip): exact, and the picture keeps its pixels.
TEST(DiscardContentsTest, WholeMirrorOntoSharedMemoryLeavesTheSourceIntact) {
    BitmapDc picture(PixelFormat::Bgrx32, 9, 4);
    picture.Paint(9, 4);
    BitmapDc surface(DuplicateBitmap(picture.bitmap));
    BitmapDc source(DuplicateBitmap(picture.bitmap));
    ASSERT_TRUE(StretchBlt(surface.dc, 0, 0, 9, 4, source.dc, 9, 4, -9, -4, SRCCOPY));
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 9; ++x) ASSERT_EQ(GetPixel(surface.dc, x, y), PatternColour(8 - x, 3 - y));
    ExpectPattern(picture.dc, 9, 4);
    ExpectPattern(source.dc, 9, 4);
}

// A blit over part of shared memory still keeps the rest of what it held.
TEST(DiscardContentsTest, PartialBlitOntoSharedMemoryKeepsTheRest) {
    BitmapDc picture(PixelFormat::Bgrx32, 8, 6);
    picture.Paint(8, 6);
    BitmapDc surface(DuplicateBitmap(picture.bitmap));
    BitmapDc other(PixelFormat::Bgrx32, 3, 2);
    ASSERT_TRUE(FillRect(other.dc, 0, 0, 3, 2, RGB(1, 2, 3)));
    ASSERT_TRUE(StretchBlt(surface.dc, 2, 1, 3, 2, other.dc, 3, 0, -3, 2, SRCCOPY));
    for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            const bool drawn = x >= 2 && x < 5 && y >= 1 && y < 3;
            ASSERT_EQ(GetPixel(surface.dc, x, y), drawn ? RGB(1, 2, 3) : PatternColour(x, y)) << x << "," << y;
        }
    }
    ExpectPattern(picture.dc, 8, 6);
}

// A source past the edge leaves part of the destination undrawn: that part keeps its pixels.
TEST(DiscardContentsTest, WholeBlitWithTheSourcePartlyOutsideKeepsWhatIsNotDrawn) {
    BitmapDc picture(PixelFormat::Bgrx32, 6, 4);
    picture.Paint(6, 4);
    BitmapDc surface(DuplicateBitmap(picture.bitmap));
    BitmapDc small(PixelFormat::Bgrx32, 3, 4);
    ASSERT_TRUE(FillRect(small.dc, 0, 0, 3, 4, RGB(4, 5, 6)));
    ASSERT_TRUE(StretchBlt(surface.dc, 0, 0, 6, 4, small.dc, 0, 0, 6, 4, SRCCOPY));
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x) ASSERT_EQ(GetPixel(surface.dc, x, y), x < 3 ? RGB(4, 5, 6) : PatternColour(x, y));
    ExpectPattern(picture.dc, 6, 4);
}

}  // namespace
