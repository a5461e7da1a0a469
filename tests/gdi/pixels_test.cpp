// GetPixel, SetPixel and FillRect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_surfaces.h"
#include "gdi/gdi.h"

namespace {

using namespace gdi;
using gdi_test::BitmapDc;

class PixelFormatTest : public testing::TestWithParam<PixelFormat> {};

TEST_P(PixelFormatTest, ReadsBackWhatWasSetAndNothingOutside) {
    BitmapDc bitmap(GetParam(), 5, 4);
    // An indexed bitmap can show only the colours in its table, so the exact colours used below
    // are put there first. The other formats store them directly.
    if (GetParam() == PixelFormat::Indexed8) {
        PALETTEENTRY table[3] = {{0, 0, 0, 0}, {0x12, 0x34, 0x56, 0}, {255, 255, 255, 0}};
        ASSERT_TRUE(SetBitmapColourTable(bitmap.bitmap, table, 3));
    }
    EXPECT_EQ(GetPixel(bitmap.dc, 4, 3), RGB(0, 0, 0)) << "new bitmaps are black";
    EXPECT_EQ(SetPixel(bitmap.dc, 4, 3, RGB(0x12, 0x34, 0x56)), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(GetPixel(bitmap.dc, 4, 3), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(GetPixel(bitmap.dc, 3, 3), RGB(0, 0, 0)) << "neighbours untouched";
    // The top byte is set here and must be ignored: white comes back, not CLR_INVALID.
    EXPECT_EQ(SetPixel(bitmap.dc, 0, 0, 0x01FFFFFF), RGB(255, 255, 255)) << "only the colour bits count";

    // In a 5 by 4 bitmap, x = 5 and y = 4 are the first positions past the edges. The last pair
    // holds the extremes of int32_t, to catch bounds checks that overflow; the minimum is written
    // as a subtraction because 2147483648 does not fit an int.
    const int32_t outside[][2] = {{-1, 0}, {0, -1}, {5, 0}, {0, 4}, {-2147483647 - 1, 2147483647}};
    for (const auto& [x, y] : outside) {
        EXPECT_EQ(GetPixel(bitmap.dc, x, y), CLR_INVALID) << x << "," << y;
        EXPECT_EQ(SetPixel(bitmap.dc, x, y, RGB(1, 2, 3)), CLR_INVALID) << x << "," << y;
    }
    // Clipped to the bitmap this covers columns 0 to 4 of rows 2 and 3, so (1, 1) just above stays
    // black.
    ASSERT_TRUE(FillRect(bitmap.dc, -3, 2, 100, 100, RGB(255, 255, 255)));
    EXPECT_EQ(GetPixel(bitmap.dc, 0, 2), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(bitmap.dc, 4, 3), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(bitmap.dc, 1, 1), RGB(0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Formats, PixelFormatTest,
                         testing::Values(PixelFormat::Indexed8, PixelFormat::Bgr24, PixelFormat::Bgrx32),
                         [](const testing::TestParamInfo<PixelFormat>& info) {
                             // Gives 8Bits, 24Bits and 32Bits; googletest wants these names unique
                             // and made of letters, digits or underscores.
                             return std::to_string(BytesPerPixel(info.param) * 8) + "Bits";
                         });

TEST(PixelTest, IndexedPixelsTakeTheNearestColourOfTheirTable) {
    BitmapDc bitmap(PixelFormat::Indexed8, 1, 1);
    // The colour set below differs from entry 1 by 2 in each channel. SetPixel returns the colour
    // actually stored, not the one asked for.
    PALETTEENTRY table[2] = {{0, 0, 0, 0}, {250, 10, 10, 0}};
    SetBitmapColourTable(bitmap.bitmap, table, 2);
    // Entries 2..255 keep the default table; this red is nearest to entry 1.
    EXPECT_EQ(SetPixel(bitmap.dc, 0, 0, RGB(248, 12, 12)), RGB(250, 10, 10));
    EXPECT_EQ(GetPixel(bitmap.dc, 0, 0), RGB(250, 10, 10));
}

TEST(PixelTest, AFreshMemoryDcShowsItsOneBlackPixelAndCannotBeWritten) {
    const HDC dc = CreateCompatibleDC(HDC());
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 0), CLR_INVALID);
    // The one-pixel bitmap of a new dc is a stock object, so writes are refused even inside its
    // bounds. The second dc below shows that neither attempt reached it.
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(255, 0, 0)), CLR_INVALID);
    EXPECT_FALSE(FillRect(dc, 0, 0, 1, 1, RGB(255, 0, 0)));
    const HDC other = CreateCompatibleDC(HDC());
    EXPECT_EQ(GetPixel(other, 0, 0), RGB(0, 0, 0)) << "the stock bitmap stays black";
    DeleteDC(other);
    DeleteDC(dc);
}

TEST(PixelTest, PaletteDisplayPixelsReadThroughTheSystemPalette) {
    const auto surface = std::make_shared<gdi_test::PaletteSurface>(4, 4);
    const HDC screen = CreateDisplayDC(surface);
    // The surface stores index 1 + 2 * 1 = 3 here, which its palette shows as (3, 252, 1).
    EXPECT_EQ(GetPixel(screen, 1, 1), gdi_test::PaletteSurface::ColourOf(3));
    PALETTEENTRY entries[4];
    // Only entries 252 to 255 exist, so the count of 10 is cut to the four the array can hold, and
    // entries[3] is palette entry 255.
    EXPECT_EQ(GetSystemPaletteEntries(screen, 252, 10, entries), 4u);
    EXPECT_EQ(entries[3].peRed, 255);
    EXPECT_EQ(GetSystemPaletteEntries(screen, 256, 1, entries), 0u);
    DeleteDC(screen);
}

// What a read leaves of a frame: zero inside outer but outside inner, the rest
// as it was; every shape of inner a read can leave.
TEST(ZeroOutside, ZeroesExactlyTheFrameBetweenTheRectangles) {
    struct Case {
        const char* name;
        PixelRect outer, inner;
    };
    // Rectangles are x, y, width, height. With inner in the middle, 30 pixels of outer less 6 of
    // inner leave 24 zeroed; in the last case outer is cut to the 56 pixels of the buffer and 52
    // are zeroed.
    const Case cases[] = {
        {"inner covers outer", {1, 1, 6, 5}, {0, 0, 8, 7}},
        {"inner fills whole rows in the middle", {1, 1, 6, 5}, {1, 2, 6, 2}},
        {"inner in the middle", {1, 1, 6, 5}, {2, 2, 3, 2}},
        {"inner at the left edge", {1, 1, 6, 5}, {0, 1, 3, 5}},
        {"inner at the right edge", {1, 1, 6, 5}, {4, 1, 10, 5}},
        {"inner empty", {1, 1, 6, 5}, {3, 3, 0, 0}},
        {"inner outside outer", {1, 1, 6, 5}, {7, 0, 1, 7}},
        {"outer past the buffer", {-2, -2, 20, 20}, {2, 2, 2, 2}},
    };
    // One pixel larger on every side than the usual outer, so a write that strays past it is seen.
    constexpr int32_t kWidth = 8, kHeight = 7;
    // Right and bottom edges are exclusive, so an empty inner contains no pixel and the whole of
    // outer must be zeroed.
    const auto within = [](const PixelRect& r, int32_t x, int32_t y) {
        return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> pixels(kWidth * kHeight, 0xFFFFFFFFu);
        PixelBuffer buffer;
        buffer.firstRow = reinterpret_cast<uint8_t*>(pixels.data());
        // The stride is in bytes, and the vector keeps ownership of the memory.
        buffer.stride = kWidth * 4;
        buffer.width = kWidth;
        buffer.height = kHeight;
        buffer.format = PixelFormat::Bgrx32;
        ZeroOutside(buffer, c.outer, c.inner);
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                // Worked out for each pixel on its own, so it shares no rectangle splitting with
                // the function under test.
                const bool zeroed = within(c.outer, x, y) && !within(c.inner, x, y);
                EXPECT_EQ(pixels[y * kWidth + x], zeroed ? 0u : 0xFFFFFFFFu) << x << "," << y;
            }
        }
    }
}

}  // namespace
