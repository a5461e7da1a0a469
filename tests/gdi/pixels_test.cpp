// GetPixel, SetPixel and FillRect.
#include <gtest/gtest.h>

#include <string>

#include "fake_surfaces.h"
#include "gdi/gdi.h"

namespace {

using namespace gdi;
using gdi_test::BitmapDc;

class PixelFormatTest : public testing::TestWithParam<PixelFormat> {};

TEST_P(PixelFormatTest, ReadsBackWhatWasSetAndNothingOutside) {
    BitmapDc bitmap(GetParam(), 5, 4);
    if (GetParam() == PixelFormat::Indexed8) {
        PALETTEENTRY table[3] = {{0, 0, 0, 0}, {0x12, 0x34, 0x56, 0}, {255, 255, 255, 0}};
        ASSERT_TRUE(SetBitmapColourTable(bitmap.bitmap, table, 3));
    }
    EXPECT_EQ(GetPixel(bitmap.dc, 4, 3), RGB(0, 0, 0)) << "new bitmaps are black";
    EXPECT_EQ(SetPixel(bitmap.dc, 4, 3, RGB(0x12, 0x34, 0x56)), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(GetPixel(bitmap.dc, 4, 3), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(GetPixel(bitmap.dc, 3, 3), RGB(0, 0, 0)) << "neighbours untouched";
    EXPECT_EQ(SetPixel(bitmap.dc, 0, 0, 0x01FFFFFF), RGB(255, 255, 255)) << "only the colour bits count";

    const int32_t outside[][2] = {{-1, 0}, {0, -1}, {5, 0}, {0, 4}, {-2147483647 - 1, 2147483647}};
    for (const auto& [x, y] : outside) {
        EXPECT_EQ(GetPixel(bitmap.dc, x, y), CLR_INVALID) << x << "," << y;
        EXPECT_EQ(SetPixel(bitmap.dc, x, y, RGB(1, 2, 3)), CLR_INVALID) << x << "," << y;
    }
    ASSERT_TRUE(FillRect(bitmap.dc, -3, 2, 100, 100, RGB(255, 255, 255)));
    EXPECT_EQ(GetPixel(bitmap.dc, 0, 2), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(bitmap.dc, 4, 3), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(bitmap.dc, 1, 1), RGB(0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Formats, PixelFormatTest,
                         testing::Values(PixelFormat::Indexed8, PixelFormat::Bgr24, PixelFormat::Bgrx32),
                         [](const testing::TestParamInfo<PixelFormat>& info) {
                             return std::to_string(BytesPerPixel(info.param) * 8) + "Bits";
                         });

TEST(PixelTest, IndexedPixelsTakeTheNearestColourOfTheirTable) {
    BitmapDc bitmap(PixelFormat::Indexed8, 1, 1);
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
    EXPECT_EQ(GetPixel(screen, 1, 1), gdi_test::PaletteSurface::ColourOf(3));
    PALETTEENTRY entries[4];
    EXPECT_EQ(GetSystemPaletteEntries(screen, 252, 10, entries), 4u);
    EXPECT_EQ(entries[3].peRed, 255);
    EXPECT_EQ(GetSystemPaletteEntries(screen, 256, 1, entries), 0u);
    DeleteDC(screen);
}

}  // namespace
