/*
 * Gives the gdi tests displays held in plain vectors, a memory dc that cleans up after itself and
 * a fixture that counts live objects. The derived surfaces fill the base's pixels in their
 * constructors, and the base's Read then copies clipped rectangles out of them. Tests compare what
 * gdi reads back with PatternColour, which both the true-colour surface and BitmapDc::Paint write.
 * The fixture counts again once the test body has ended, so handles made there must be released by
 * then.
 */
#pragma once
// Display surfaces for the gdi tests: a true-colour screen and an 8-bit
// palette screen, each a bitmap in memory with a known pattern.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "gdi/gdi.h"

namespace gdi_test {

// The pattern both surfaces show: distinct for every pixel of a small screen.
inline gdi::COLORREF PatternColour(int32_t x, int32_t y) {
    // Each channel wraps at 256: (2, 1) gives red 15, green 15, blue 14. The pattern repeats every
    // 256 columns or rows, so a shift by exactly that much would go unnoticed.
    return gdi::RGB(uint8_t(x * 7 + 1), uint8_t(y * 13 + 2), uint8_t((x + y) * 3 + 5));
}

class FakeSurface : public gdi::DisplaySurface {
public:
    FakeSurface(int32_t width, int32_t height, gdi::PixelFormat format)
        : width_(width), height_(height), format_(format),
          pixels_(std::size_t(width) * height * gdi::BytesPerPixel(format)) {}
    int32_t Width() const override { return width_; }
    int32_t Height() const override { return height_; }
    gdi::PixelFormat Format() const override { return format_; }
    // Rows are packed without padding, and y is not checked against the height.
    uint8_t* Row(int32_t y) { return pixels_.data() + std::size_t(y) * width_ * gdi::BytesPerPixel(format_); }
    int reads = 0;

    bool Read(int32_t x, int32_t y, int32_t width, int32_t height, const gdi::PixelBuffer& dest, int32_t destX,
              int32_t destY) override {
        // Counted before the format check, so refused reads count as well.
        ++reads;
        if (dest.format != format_) return false;
        const int bytes = gdi::BytesPerPixel(format_);
        // Clipped as the display layer clips: outside pixels are left alone.
        for (int32_t row = std::max(y, 0); row < std::min(y + height, height_); ++row) {
            // Reading 1024 columns from x = -7 on a 1000-wide surface copies columns 0 to 999 and
            // places them 7 pixels right of destX. Only the source is clipped; dest must have room
            // for the result.
            const int32_t left = std::max(x, 0);
            const int32_t right = std::min(x + width, width_);
            // Without this a negative width would turn into a huge size_t in memcpy.
            if (right <= left) continue;
            std::memcpy(dest.Row(destY + row - y) + std::ptrdiff_t(destX + left - x) * bytes,
                        Row(row) + std::ptrdiff_t(left) * bytes, std::size_t(right - left) * bytes);
        }
        // Also true when nothing overlapped, so the result does not tell how much was copied.
        return true;
    }

protected:
    int32_t width_, height_;
    gdi::PixelFormat format_;
    std::vector<uint8_t> pixels_;
};

class TrueColourSurface : public FakeSurface {
public:
    TrueColourSurface(int32_t width, int32_t height) : FakeSurface(width, height, gdi::PixelFormat::Bgrx32) {
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const gdi::COLORREF c = PatternColour(x, y);
                uint8_t* p = Row(y) + x * 4;
                // COLORREF has red in its low byte, while Bgrx32 stores blue first.
                p[0] = uint8_t(c >> 16);
                p[1] = uint8_t(c >> 8);
                p[2] = uint8_t(c);
                p[3] = 0;
            }
        }
    }
    int BitsPerPixel() const override { return 24; }
    bool IsPaletteDevice() const override { return false; }
    int PaletteSize() const override { return 0; }
    uint32_t SystemPalette(uint32_t, uint32_t, gdi::PALETTEENTRY*) const override { return 0; }
};

// Index (x + 2y) mod 256 at every pixel; entry i is (i, 255 - i, i / 2).
class PaletteSurface : public FakeSurface {
public:
    PaletteSurface(int32_t width, int32_t height) : FakeSurface(width, height, gdi::PixelFormat::Indexed8) {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) Row(y)[x] = uint8_t(x + 2 * y);
        for (int i = 0; i < 256; ++i) palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
    }
    int BitsPerPixel() const override { return 8; }
    bool IsPaletteDevice() const override { return true; }
    int PaletteSize() const override { return 256; }
    uint32_t SystemPalette(uint32_t first, uint32_t count, gdi::PALETTEENTRY* out) const override {
        // Must come before the subtraction, which would wrap for a larger first. With first 252
        // and count 10, four entries are copied.
        if (first >= 256) return 0;
        count = std::min(count, 256 - first);
        std::copy(palette + first, palette + first + count, out);
        return count;
    }
    // Repeats the constructor's formula and does not look at palette, so the two must change
    // together.
    static gdi::COLORREF ColourOf(uint8_t index) { return gdi::RGB(index, uint8_t(255 - index), uint8_t(index / 2)); }
    gdi::PALETTEENTRY palette[256];
};

// A memory dc with a bitmap of its own selected; puts everything back on scope exit.
struct BitmapDc {
    gdi::HDC dc;
    gdi::HBITMAP bitmap;
    gdi::HGDIOBJ displaced;
    BitmapDc(gdi::PixelFormat format, int32_t width, int32_t height)
        : BitmapDc(gdi::CreateBitmapOfFormat(format, width, height)) {}
    // Takes over the handle: the destructor deletes it, so the caller must not.
    explicit BitmapDc(gdi::HBITMAP adopted) : dc(gdi::CreateCompatibleDC(gdi::HDC())), bitmap(adopted) {
        displaced = gdi::SelectObject(dc, bitmap);
    }
    ~BitmapDc() {
        // The former object goes back first, so the bitmap is no longer selected when it is
        // deleted.
        gdi::SelectObject(dc, displaced);
        gdi::DeleteDC(dc);
        gdi::DeleteObject(bitmap);
    }
    // A copy would release the same dc and bitmap twice.
    BitmapDc(const BitmapDc&) = delete;
    BitmapDc& operator=(const BitmapDc&) = delete;

    // Paints PatternColour over the whole bitmap.
    void Paint(int32_t width, int32_t height) {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) gdi::SetPixel(dc, x, y, PatternColour(x, y));
    }
};

// Checks that no gdi object outlives the test.
class NoLeakTest : public testing::Test {
protected:
    // A fixture that overrides these calls this one before making its own objects and the base
    // TearDown after releasing them.
    void SetUp() override { before_ = gdi::CountLiveObjects(); }
    void TearDown() override {
        const gdi::LiveObjects after = gdi::CountLiveObjects();
        EXPECT_EQ(after.deviceContexts, before_.deviceContexts);
        EXPECT_EQ(after.bitmaps, before_.bitmaps);
        EXPECT_EQ(after.palettes, before_.palettes);
    }

private:
    gdi::LiveObjects before_;
};

}  // namespace gdi_test
