// DIB sections: layout of their memory, and BitBlt into them.
#include <gtest/gtest.h>

#include <cstring>

#include "fake_surfaces.h"
#include "gdi/gdi.h"

namespace {

using namespace gdi;
using gdi_test::BitmapDc;
using gdi_test::PatternColour;

// Checks how CreateDIBSection lays out the memory it hands to the caller, and which headers it
// refuses. The tests build a header with this helper, create a section, and compare the bytes
// behind the bits pointer with what GetPixel and the pixel accessors report, in both directions.
// Row order follows the sign of the height, rows are padded to four bytes, and a failed call has
// to clear the bits pointer and leave no object behind.
BITMAPINFOHEADER Header(int32_t width, int32_t height, uint16_t bits = 24, uint32_t compression = BI_RGB) {
    BITMAPINFOHEADER header;
    header.biSize = 40;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = bits;
    header.biCompression = compression;
    return header;
}

TEST(DibSectionTest, APositiveHeightStoresRowsBottomUpInBgrOrder) {
    const HDC dc = CreateCompatibleDC(HDC());
    const BITMAPINFOHEADER header = Header(100, 50);
    void* bits = nullptr;
    const HBITMAP section = CreateDIBSection(dc, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(section);
    ASSERT_NE(bits, nullptr);
    const HGDIOBJ stock = SelectObject(dc, section);

    BitmapDc source(PixelFormat::Bgrx32, 100, 50);
    source.Paint(100, 50);
    ASSERT_TRUE(BitBlt(dc, 0, 0, 100, 50, source.dc, 0, 0, SRCCOPY));

    const auto* memory = static_cast<const uint8_t*>(bits);
    // The first 300 bytes are the bottom row, blue, green, red.
    for (int32_t x = 0; x < 100; ++x) {
        // A COLORREF keeps red in its low byte and blue at bit 16, the reverse of the order in
        // memory.
        const COLORREF c = PatternColour(x, 49);
        ASSERT_EQ(memory[x * 3 + 0], uint8_t(c >> 16)) << x;
        ASSERT_EQ(memory[x * 3 + 1], uint8_t(c >> 8)) << x;
        ASSERT_EQ(memory[x * 3 + 2], uint8_t(c)) << x;
    }
    // The last row in memory is the top of the image.
    const uint8_t* top = memory + 49 * 300;
    // Offset 2 is the red byte of the top left pixel.
    EXPECT_EQ(top[2], uint8_t(PatternColour(0, 0)));
    EXPECT_EQ(GetPixel(dc, 7, 3), PatternColour(7, 3));

    BITMAP description;
    ASSERT_EQ(GetObjectA(section, sizeof description, &description), 24);
    EXPECT_EQ(description.bmWidth, 100);
    EXPECT_EQ(description.bmHeight, 50);
    EXPECT_EQ(description.bmWidthBytes, 300);
    EXPECT_EQ(description.bmBitsPixel, 24);

    // Writes through the bits pointer are what the bitmap holds.
    uint8_t* writable = static_cast<uint8_t*>(bits);
    writable[0] = 0x11, writable[1] = 0x22, writable[2] = 0x33;
    // The first three bytes are the bottom left pixel, (0, 49), stored as blue 0x11, green 0x22
    // and red 0x33.
    EXPECT_EQ(GetPixel(dc, 0, 49), RGB(0x33, 0x22, 0x11));

    SelectObject(dc, stock);
    EXPECT_TRUE(DeleteObject(section));
    DeleteDC(dc);
}

TEST(DibSectionTest, RowsArePaddedToFourBytes) {
    // Width and expected bytes per row: 1 pixel is 3 bytes, padded to 4, and 5 pixels are 15,
    // padded to 16. Width 4 gives exactly 12 and must gain nothing.
    const int32_t strides[][2] = {{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}};
    for (const auto& [width, stride] : strides) {
        const BITMAPINFOHEADER header = Header(width, 2);
        void* bits = nullptr;
        const HBITMAP section = CreateDIBSection(HDC(), &header, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_TRUE(section);
        BITMAP description;
        GetObjectA(section, sizeof description, &description);
        EXPECT_EQ(description.bmWidthBytes, stride) << width;
        PixelBuffer pixels;
        ASSERT_TRUE(GetBitmapPixelsForReading(section, pixels));
        // The description gives the stride as positive, while the pixel buffer gives it as
        // negative: row 0 is the top of the image but last in memory, and stepping down a row
        // moves back towards bits.
        EXPECT_EQ(pixels.stride, -stride);
        EXPECT_EQ(pixels.Row(1), bits) << "row 1 of 2 is first in memory";
        DeleteObject(section);
    }
}

TEST(DibSectionTest, ANegativeHeightStoresRowsTopDown) {
    const BITMAPINFOHEADER header = Header(3, -2);
    void* bits = nullptr;
    const HBITMAP section = CreateDIBSection(HDC(), &header, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(section);
    const HDC dc = CreateCompatibleDC(HDC());
    const HGDIOBJ stock = SelectObject(dc, section);
    SetPixel(dc, 0, 0, RGB(1, 2, 3));
    // Pixel (0, 0) is at the very start of memory this time, its blue byte 3 first and its red
    // byte 1 third.
    EXPECT_EQ(static_cast<uint8_t*>(bits)[0], 3);
    EXPECT_EQ(static_cast<uint8_t*>(bits)[2], 1);
    BITMAP description;
    GetObjectA(section, sizeof description, &description);
    // The sign only selects the row order; the bitmap reports a plain height of 2.
    EXPECT_EQ(description.bmHeight, 2);
    SelectObject(dc, stock);
    DeleteObject(section);
    DeleteDC(dc);
}

TEST(DibSectionTest, OtherFormatsAndImpossibleSizesAreRefused) {
    struct Case {
        const char* name;
        BITMAPINFOHEADER header;
    };
    BITMAPINFOHEADER badSize = Header(4, 4);
    badSize.biSize = 12;
    BITMAPINFOHEADER badPlanes = Header(4, 4);
    badPlanes.biPlanes = 2;
    // Apart from the field its name points to, each header is valid, so a refusal has one cause.
    // The large ones exceed 32 bits in bytes: 40000 * 40000 * 3 = 4800000000, and 2147483647 * 3 =
    // 6442450941 for a single row.
    const Case cases[] = {{"32 bits", Header(4, 4, 32)},       {"8 bits", Header(4, 4, 8)},
                          {"rle", Header(4, 4, 24, 1)},          {"zero width", Header(0, 4)},
                          {"negative width", Header(-4, 4)},    {"zero height", Header(4, 0)},
                          {"too large", Header(40000, 40000)},   {"widest", Header(2147483647, 1)},
                          {"header size", badSize},              {"planes", badPlanes}};
    const auto before = CountLiveObjects();
    for (const Case& c : cases) {
        // Starts as a non-null value that is never dereferenced, so the check below can tell that
        // the failed call really cleared it.
        void* bits = reinterpret_cast<void*>(uintptr_t(1));
        EXPECT_FALSE(CreateDIBSection(HDC(), &c.header, DIB_RGB_COLORS, &bits, nullptr, 0)) << c.name;
        EXPECT_EQ(bits, nullptr) << c.name;
    }
    void* bits = nullptr;
    const BITMAPINFOHEADER good = Header(4, 4);
    EXPECT_FALSE(CreateDIBSection(HDC(), nullptr, DIB_RGB_COLORS, &bits, nullptr, 0));
    // Any non-null pointer will do for the mapping argument; the header is valid, so the mapping
    // alone causes the refusal.
    int mapping = 0;
    EXPECT_FALSE(CreateDIBSection(HDC(), &good, DIB_RGB_COLORS, &bits, &mapping, 0)) << "no file mappings";
    // The refused calls must not leave a half-made bitmap alive.
    EXPECT_EQ(CountLiveObjects().Total(), before.Total());
}

}  // namespace
