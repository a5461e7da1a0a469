// Duplicated bitmaps share memory until one side is written.
#include <gtest/gtest.h>

#include <functional>

#include "fake_surfaces.h"
#include "gdi/gdi.h"

namespace {

using namespace gdi;
using gdi_test::BitmapDc;
using gdi_test::PatternColour;

// Checks that DuplicateBitmap lets two bitmaps share pixel memory, and that a write to either one
// separates them without disturbing the other. Sharing is observed by comparing first-row
// addresses, fetched through the reading accessor because the writing one would itself end the
// sharing. The parameterised test runs each way of writing against both the copy and the original;
// the remaining tests cover deletion of the original and DIB sections, which cannot share.
const uint8_t* MemoryOf(HBITMAP bitmap) {
    PixelBuffer pixels;
    EXPECT_TRUE(GetBitmapPixelsForReading(bitmap, pixels));
    return pixels.firstRow;
}

struct WriteCase {
    const char* name;
    // Must leave RGB(9, 8, 7) at pixel (2, 1), by whichever of the two handles suits the path; the
    // test looks for that colour there.
    std::function<void(HDC dc, HBITMAP bitmap)> write;
};

class CopyOnWriteTest : public testing::TestWithParam<WriteCase> {};

// Whichever side is written, through whichever path, the other keeps its pixels.
TEST_P(CopyOnWriteTest, WritingOneSideLeavesTheOther) {
    const WriteCase& c = GetParam();
    // Both directions matter: an original that wrote in place would change its copy just as badly
    // as the reverse.
    for (const bool writeTheCopy : {true, false}) {
        BitmapDc original(PixelFormat::Bgrx32, 6, 4);
        original.Paint(6, 4);
        BitmapDc copy(DuplicateBitmap(original.bitmap));
        ASSERT_TRUE(copy.bitmap);
        EXPECT_EQ(MemoryOf(copy.bitmap), MemoryOf(original.bitmap)) << "shared until written";

        BitmapDc& written = writeTheCopy ? copy : original;
        BitmapDc& kept = writeTheCopy ? original : copy;
        c.write(written.dc, written.bitmap);
        // Different addresses show that the writer got memory of its own; the pixel checks then
        // show that the right side received the write.
        EXPECT_NE(MemoryOf(copy.bitmap), MemoryOf(original.bitmap)) << c.name;
        EXPECT_EQ(GetPixel(written.dc, 2, 1), RGB(9, 8, 7)) << c.name;
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 6; ++x) ASSERT_EQ(GetPixel(kept.dc, x, y), PatternColour(x, y)) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    WritePaths, CopyOnWriteTest,
    testing::Values(WriteCase{"SetPixel", [](HDC dc, HBITMAP) { SetPixel(dc, 2, 1, RGB(9, 8, 7)); }},
                    WriteCase{"FillRect", [](HDC dc, HBITMAP) { FillRect(dc, 2, 1, 1, 1, RGB(9, 8, 7)); }},
                    WriteCase{"BitBlt",
                              [](HDC dc, HBITMAP) {
                                  BitmapDc dot(PixelFormat::Bgr24, 1, 1);
                                  SetPixel(dot.dc, 0, 0, RGB(9, 8, 7));
                                  BitBlt(dc, 2, 1, 1, 1, dot.dc, 0, 0, SRCCOPY);
                              }},
                    WriteCase{"StretchBlt",
                              [](HDC dc, HBITMAP) {
                                  BitmapDc dot(PixelFormat::Bgrx32, 1, 1);
                                  SetPixel(dot.dc, 0, 0, RGB(9, 8, 7));
                                  StretchBlt(dc, 2, 1, 1, 1, dot.dc, 0, 0, 1, 1, SRCCOPY, StretchMode::Smooth);
                              }},
                    WriteCase{"GetBitmapPixels",
                              [](HDC, HBITMAP bitmap) {
                                  PixelBuffer pixels;
                                  ASSERT_TRUE(GetBitmapPixels(bitmap, pixels));
                                  // Row 1, pixel 2, four bytes to a pixel. The bytes run blue,
                                  // green, red, so 7, 8, 9 is RGB(9, 8, 7).
                                  uint8_t* p = pixels.Row(1) + 2 * 4;
                                  p[0] = 7, p[1] = 8, p[2] = 9;
                              }}),
    [](const testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

TEST(CopyOnWriteTest, DuplicatesSurviveTheOriginalAndKeepItsDescription) {
    const HBITMAP original = CreateBitmapOfFormat(PixelFormat::Indexed8, 5, 3);
    PALETTEENTRY table[1] = {{10, 20, 30, 0}};
    SetBitmapColourTable(original, table, 1);
    const HBITMAP copy = DuplicateBitmap(original);
    // The copy must stay usable after the bitmap it shares memory with is gone.
    ASSERT_TRUE(DeleteObject(original));
    BITMAP description;
    ASSERT_EQ(GetObjectA(copy, sizeof description, &description), 24);
    EXPECT_EQ(description.bmWidth, 5);
    EXPECT_EQ(description.bmBitsPixel, 8);
    const HDC dc = CreateCompatibleDC(HDC());
    const HGDIOBJ stock = SelectObject(dc, copy);
    // No pixel was written, so this one shows entry 0, the only entry the test set.
    EXPECT_EQ(GetPixel(dc, 4, 2), RGB(10, 20, 30)) << "the colour table comes along";
    SelectObject(dc, stock);
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(copy));
    // The old handle is refused even though a duplicate of its bitmap was alive until just now.
    EXPECT_FALSE(DuplicateBitmap(original)) << "stale";
}

TEST(CopyOnWriteTest, ADibSectionIsCopiedAtOnce) {
    BITMAPINFOHEADER header;
    header.biSize = 40;
    header.biWidth = 2;
    header.biHeight = 2;
    header.biPlanes = 1;
    header.biBitCount = 24;
    void* bits = nullptr;
    const HBITMAP section = CreateDIBSection(HDC(), &header, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The caller's bits pointer can change a section with no call into the layer, so there is no
    // moment at which a shared copy could be split off. It has to be made here.
    const HBITMAP copy = DuplicateBitmap(section);
    ASSERT_TRUE(copy);
    // Written behind the layer's back, through the bits pointer: the copy must not see it.
    static_cast<uint8_t*>(bits)[0] = 0xFF;
    PixelBuffer pixels;
    ASSERT_TRUE(GetBitmapPixelsForReading(copy, pixels));
    // With a positive height the bottom row comes first in memory, so the byte written through
    // bits belongs to row 1 of the 2.
    EXPECT_EQ(pixels.Row(1)[0], 0);
    DeleteObject(section);
    DeleteObject(copy);
}

}  // namespace
