// Handles, selection, deletion and device caps.
#include <gtest/gtest.h>

#include <memory>

#include "fake_surfaces.h"
#include "gdi/gdi.h"

namespace {

using namespace gdi;
using gdi_test::NoLeakTest;

// Pins down the rules for handles: what selecting returns, when deletion is refused, and what
// wrong or stale handles give. Selection hands back the displaced object, and the tests pass that
// object in again before deleting their own, since a selected bitmap or palette cannot be deleted.
// Further tests check that caps and compatible bitmaps follow the dc they come from, that
// impossible sizes fail cleanly, and that repeated grab cycles release the display surface.
class DeviceContextTest : public NoLeakTest {};

TEST_F(DeviceContextTest, SelectObjectReturnsTheStockBitmapThenEachDisplacedOne) {
    const HDC dc = CreateCompatibleDC(HDC());
    ASSERT_TRUE(dc);
    const HBITMAP first = CreateCompatibleBitmap(dc, 4, 3);
    const HBITMAP second = CreateCompatibleBitmap(dc, 5, 2);
    ASSERT_TRUE(first && second);

    const HGDIOBJ stock = SelectObject(dc, first);
    ASSERT_TRUE(stock);
    EXPECT_EQ(GetSelectedBitmap(dc), first);
    BITMAP description;
    // GetObjectA returns the 24 bytes it filled in. The stock bitmap is a single monochrome pixel.
    ASSERT_EQ(GetObjectA(stock, sizeof description, &description), 24);
    EXPECT_EQ(description.bmWidth, 1);
    EXPECT_EQ(description.bmHeight, 1);
    EXPECT_EQ(description.bmBitsPixel, 1);

    EXPECT_EQ(SelectObject(dc, second), HGDIOBJ(first));
    // This also takes second out of the dc, and first left it one step earlier, so first is free
    // to be selected into the other dc below.
    EXPECT_EQ(SelectObject(dc, stock), HGDIOBJ(second));
    // The stock bitmap is the same in every new dc and never deleted.
    const HDC other = CreateCompatibleDC(dc);
    const HGDIOBJ otherStock = SelectObject(other, first);
    EXPECT_EQ(otherStock, stock);
    EXPECT_FALSE(DeleteObject(stock));
    EXPECT_EQ(SelectObject(other, otherStock), HGDIOBJ(first));

    EXPECT_TRUE(DeleteDC(other));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(first));
    EXPECT_TRUE(DeleteObject(second));
}

TEST_F(DeviceContextTest, SelectedBitmapCannotBeDeletedOrSelectedTwice) {
    const HDC dc = CreateCompatibleDC(HDC());
    const HDC other = CreateCompatibleDC(HDC());
    const HBITMAP bitmap = CreateCompatibleBitmap(dc, 8, 8);
    const HGDIOBJ stock = SelectObject(dc, bitmap);

    EXPECT_FALSE(DeleteObject(bitmap));
    EXPECT_FALSE(SelectObject(other, bitmap)) << "a bitmap lives in one dc at a time";
    // The displaced object is the bitmap itself, so a caller that saves the result and puts it
    // back still works.
    EXPECT_EQ(SelectObject(dc, bitmap), HGDIOBJ(bitmap)) << "selecting it again where it is changes nothing";

    // DeleteDC frees the dc, not the bitmap, which is then free to go elsewhere.
    EXPECT_TRUE(DeleteDC(dc));
    // Getting stock back shows that the refused attempt above left the other dc as it was.
    EXPECT_EQ(SelectObject(other, bitmap), stock);
    EXPECT_EQ(SelectObject(other, stock), HGDIOBJ(bitmap));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_FALSE(DeleteObject(bitmap)) << "a second delete finds nothing";
    EXPECT_TRUE(DeleteDC(other));
}

TEST_F(DeviceContextTest, StaleAndWrongKindHandlesAreRefused) {
    const HDC dc = CreateCompatibleDC(HDC());
    const HBITMAP bitmap = CreateCompatibleBitmap(dc, 2, 2);
    LOGPALETTE record;
    record.palVersion = 0x300;
    // One entry is the smallest count a palette may have.
    record.palNumEntries = 1;
    const HPALETTE palette = CreatePalette(&record);
    ASSERT_TRUE(palette);

    // A bitmap handle used as a dc, a dc as a bitmap, a palette through SelectObject.
    EXPECT_FALSE(SelectObject(HDC(bitmap.value), bitmap));
    EXPECT_FALSE(SelectObject(dc, HGDIOBJ(dc.value)));
    EXPECT_FALSE(SelectObject(dc, palette));
    EXPECT_FALSE(DeleteDC(HDC(bitmap.value)));
    EXPECT_FALSE(DeleteObject(HGDIOBJ(dc.value)));
    EXPECT_FALSE(CreateCompatibleBitmap(HDC(palette.value), 2, 2));
    EXPECT_EQ(GetPixel(HDC(bitmap.value), 0, 0), CLR_INVALID);
    EXPECT_FALSE(BitBlt(HDC(palette.value), 0, 0, 1, 1, dc, 0, 0, SRCCOPY));
    // A dc is not an object that GetObjectA can describe, so the answer is 0 bytes.
    EXPECT_EQ(GetObjectA(HGDIOBJ(dc.value), 24, nullptr), 0);

    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteObject(palette));
    EXPECT_TRUE(DeleteDC(dc));
    // Now every one of them is stale.
    EXPECT_FALSE(SelectObject(dc, bitmap));
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_FALSE(DeleteObject(bitmap));
    EXPECT_FALSE(DeleteObject(palette));
    EXPECT_FALSE(SelectPalette(dc, palette, false));
    // Failure is GDI_ERROR here, not 0, which could be mistaken for a count of realized entries.
    EXPECT_EQ(RealizePalette(dc), GDI_ERROR);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 0);
    // A stale dc is not treated like the null one, which is accepted and gives a screen-compatible
    // dc.
    EXPECT_FALSE(CreateCompatibleDC(dc));
    // The null handle is accepted by CreateCompatibleDC but not here: the bitmap needs a real dc
    // to take its format from.
    EXPECT_FALSE(CreateCompatibleBitmap(HDC(), 2, 2));
}

TEST_F(DeviceContextTest, DeviceCapsFollowTheSurface) {
    const HDC trueColour = CreateDisplayDC(std::make_shared<gdi_test::TrueColourSurface>(4, 4));
    const HDC palette = CreateDisplayDC(std::make_shared<gdi_test::PaletteSurface>(4, 4));
    const HDC screenMemory = CreateCompatibleDC(HDC());
    const HDC paletteMemory = CreateCompatibleDC(palette);
    struct Case {
        HDC dc;
        int32_t bits, rasterCaps, paletteSize;
    };
    // A memory dc reports the depth of what it was made compatible with, even while it holds just
    // the one-pixel stock bitmap: 32 bits for the null handle, 8 for the palette screen.
    const Case cases[] = {{trueColour, 24, 0, 0},
                          {palette, 8, RC_PALETTE, 256},
                          {screenMemory, 32, 0, 0},
                          {paletteMemory, 8, RC_PALETTE, 256}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetDeviceCaps(c.dc, BITSPIXEL), c.bits);
        // Only the palette bit is compared, so other raster capabilities may be set or not.
        EXPECT_EQ(GetDeviceCaps(c.dc, RASTERCAPS) & RC_PALETTE, c.rasterCaps);
        EXPECT_EQ(GetDeviceCaps(c.dc, SIZEPALETTE), c.paletteSize);
    }
    EXPECT_TRUE(IsDisplayDC(trueColour));
    EXPECT_FALSE(IsDisplayDC(screenMemory));
    // A display dc has no bitmap selected and, as the next check shows, takes none, not even a
    // stock bitmap.
    EXPECT_FALSE(GetSelectedBitmap(trueColour));
    EXPECT_FALSE(SelectObject(trueColour, HGDIOBJ(GetSelectedBitmap(screenMemory))));
    for (const Case& c : cases) EXPECT_TRUE(DeleteDC(c.dc));
}

TEST_F(DeviceContextTest, CompatibleBitmapsTakeTheFormatOfTheirDc) {
    const HDC trueColour = CreateDisplayDC(std::make_shared<gdi_test::TrueColourSurface>(4, 4));
    const HDC palette = CreateDisplayDC(std::make_shared<gdi_test::PaletteSurface>(4, 4));
    const HDC memory = CreateCompatibleDC(HDC());
    struct Case {
        HDC dc;
        uint16_t bits;
    };
    // A memory dc with only its stock bitmap gives true colour, not monochrome.
    for (const Case& c : {Case{trueColour, 32}, Case{palette, 8}, Case{memory, 32}}) {
        const HBITMAP bitmap = CreateCompatibleBitmap(c.dc, 3, 2);
        BITMAP description;
        ASSERT_EQ(GetObjectA(bitmap, sizeof description, &description), 24);
        EXPECT_EQ(description.bmBitsPixel, c.bits);
        EXPECT_EQ(description.bmWidth, 3);
        EXPECT_EQ(description.bmHeight, 2);
        EXPECT_EQ(description.bmPlanes, 1);
        EXPECT_EQ(description.bmType, 0);
        // Three pixels take 3 bytes at 8 bits, rounded up to 4, and 12 bytes at 32 bits, which is
        // even already.
        EXPECT_EQ(description.bmWidthBytes, c.bits == 8 ? 4 : 12) << "rows even-aligned";
        EXPECT_EQ(GetPixel(memory, 0, 0), RGB(0, 0, 0));
        EXPECT_TRUE(DeleteObject(bitmap));
    }
    // A memory dc holding a 24-bit bitmap makes 24-bit ones.
    const HBITMAP bgr = CreateBitmapOfFormat(PixelFormat::Bgr24, 3, 1);
    const HGDIOBJ stock = SelectObject(memory, bgr);
    const HBITMAP compatible = CreateCompatibleBitmap(memory, 3, 1);
    BITMAP description;
    ASSERT_EQ(GetObjectA(compatible, sizeof description, &description), 24);
    EXPECT_EQ(description.bmBitsPixel, 24);
    // 3 * 3 = 9 bytes, rounded up to an even 10. A DIB section of the same width pads to four
    // bytes and gets 12.
    EXPECT_EQ(description.bmWidthBytes, 10);
    // One byte short of the 24 needed gives 0 rather than a partly filled record.
    EXPECT_EQ(GetObjectA(compatible, 23, &description), 0) << "buffer too small";
    // Both bitmaps can be deleted only after bgr has left the dc; compatible was never selected.
    SelectObject(memory, stock);
    DeleteObject(compatible);
    DeleteObject(bgr);
    for (HDC dc : {trueColour, palette, memory}) DeleteDC(dc);
}

TEST_F(DeviceContextTest, ImpossibleBitmapsGiveZeroWithoutCrashing) {
    const HDC dc = CreateCompatibleDC(HDC());
    // Besides zero and negative sides, the list holds products that break 32-bit arithmetic: 65536
    // * 65536 = 2^32 wraps to 0, and 46341 * 46341 = 2147488281 is just above the largest int32_t,
    // 2147483647, even at one byte per pixel.
    const int32_t sizes[][2] = {{0, 10}, {10, 0}, {-1, 10}, {10, -5}, {65536, 65536}, {2147483647, 2147483647},
                                {46341, 46341}};
    for (const auto& size : sizes) {
        EXPECT_FALSE(CreateCompatibleBitmap(dc, size[0], size[1])) << size[0] << "x" << size[1];
        EXPECT_FALSE(CreateBitmapOfFormat(PixelFormat::Indexed8, size[0], size[1])) << size[0] << "x" << size[1];
    }
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(DeviceContextTest, AThousandGrabCyclesLeaveNothingBehind) {
    const auto surface = std::make_shared<gdi_test::PaletteSurface>(64, 48);
    for (int i = 0; i < 1000; ++i) {
        const HDC screen = CreateDisplayDC(surface);
        const HDC memory = CreateCompatibleDC(screen);
        const HBITMAP bitmap = CreateCompatibleBitmap(screen, 32, 16);
        const HGDIOBJ old = SelectObject(memory, bitmap);
        LOGPALETTE record;
        record.palVersion = 0x300;
        record.palNumEntries = 256;
        ASSERT_EQ(GetSystemPaletteEntries(screen, 0, 256, record.palPalEntry), 256u);
        const HPALETTE palette = CreatePalette(&record);
        const HPALETTE oldPalette = SelectPalette(memory, palette, false);
        RealizePalette(memory);
        // The offsets move with i. Past column 32 the 32 pixel wide block hangs over the right
        // edge of the 64 pixel screen, by up to 39 + 32 - 64 = 7 columns, so clipped copies are
        // part of the run.
        ASSERT_TRUE(BitBlt(memory, 0, 0, 32, 16, screen, i % 40, i % 30, SRCCOPY));
        // Bitmap and palette both leave the memory dc here, which the deletions below depend on.
        ASSERT_EQ(HBITMAP(SelectObject(memory, old)), bitmap);
        ASSERT_EQ(SelectPalette(memory, oldPalette, false), palette);
        DeleteDC(memory);
        DeleteDC(screen);
        // The original goes first while its duplicate is alive, so memory shared by the two must
        // be released only with the second one.
        const HBITMAP copy = DuplicateBitmap(bitmap);
        ASSERT_TRUE(DeleteObject(bitmap));
        ASSERT_TRUE(DeleteObject(copy));
        ASSERT_TRUE(DeleteObject(palette));
    }
    // Just the local pointer is left, so none of the 1000 display dcs still holds a reference.
    EXPECT_EQ(surface.use_count(), 1) << "display dcs let go of their surface";
}

}  // namespace
