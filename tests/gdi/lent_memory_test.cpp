// A display may lend the memory of a bitmap made compatible with it (memory
// its server writes into). That memory comes back holding its last bitmap's
// pixels: none of them may ever show, whatever is read or not read into it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "fake_surfaces.h"
#include "gdi/gdi.h"

namespace {

using namespace gdi;
using gdi_test::NoLeakTest;
using gdi_test::PatternColour;

constexpr uint8_t kLastUser = 0xA5;

// A true-colour screen that lends blocks filled with a former bitmap's bytes,
// and can be told to fail its reads or read less than it is asked.
class LendingSurface : public gdi_test::TrueColourSurface {
public:
    using TrueColourSurface::TrueColourSurface;
    std::unique_ptr<LentPixels> LendPixels(std::size_t bytes) override {
        ++lent;
        return std::make_unique<Block>(*this, bytes);
    }
    bool Read(int32_t x, int32_t y, int32_t width, int32_t height, const PixelBuffer& dest, int32_t destX,
              int32_t destY) override {
        if (failReads) return false;
        return TrueColourSurface::Read(x, y, width, height, dest, destX, destY);
    }
    int lent = 0, returned = 0;
    bool failReads = false;

private:
    class Block : public LentPixels {
    public:
        Block(LendingSurface& owner, std::size_t bytes) : owner_(owner), memory_(bytes, kLastUser) {}
        ~Block() override { ++owner_.returned; }
        uint8_t* Data() const override { return const_cast<uint8_t*>(memory_.data()); }

    private:
        LendingSurface& owner_;
        std::vector<uint8_t> memory_;
    };
};

// 1024 x 600 takes the lent memory (a frame of mapped size); the display is 1000 x 580.
constexpr int32_t kWidth = 1024, kHeight = 600;

class LentMemoryTest : public NoLeakTest {
protected:
    std::shared_ptr<LendingSurface> screen = std::make_shared<LendingSurface>(1000, 580);
    HDC display;
    void SetUp() override {
        NoLeakTest::SetUp();
        display = CreateDisplayDC(screen);
    }
    void TearDown() override {
        DeleteDC(display);
        NoLeakTest::TearDown();
    }
};

TEST_F(LentMemoryTest, ABitmapReadPastTheScreensEdgeIsBlackThereAndExactElsewhere) {
    const HBITMAP bitmap = CreateCompatibleBitmap(display, kWidth, kHeight);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(screen->lent, 1);
    const HDC memory = CreateCompatibleDC(display);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    // From (-7, -5): a strip on the left and top, and the right and bottom, lie off the screen.
    ASSERT_TRUE(BitBlt(memory, 0, 0, kWidth, kHeight, display, -7, -5, SRCCOPY));
    for (int32_t y = 0; y < kHeight; y += 1) {
        for (int32_t x = 0; x < kWidth; x += (y % 50 == 0 ? 1 : 13)) {
            const int32_t sx = x - 7, sy = y - 5;
            const bool onScreen = sx >= 0 && sy >= 0 && sx < 1000 && sy < 580;
            ASSERT_EQ(GetPixel(memory, x, y), onScreen ? PatternColour(sx, sy) : RGB(0, 0, 0)) << x << "," << y;
        }
    }
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    EXPECT_EQ(screen->returned, 1);
}

TEST_F(LentMemoryTest, ABitmapNotYetReadIntoIsBlack) {
    const HBITMAP bitmap = CreateCompatibleBitmap(display, kWidth, kHeight);
    PixelBuffer pixels;
    ASSERT_TRUE(GetBitmapPixelsForReading(bitmap, pixels));
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t i = 0; i < kWidth * 4; ++i) ASSERT_EQ(pixels.Row(y)[i], 0) << i << "," << y;
    DeleteObject(bitmap);
}

TEST_F(LentMemoryTest, AFailedReadLeavesBlackNotTheLastUsersPixels) {
    screen->failReads = true;
    const HBITMAP bitmap = CreateCompatibleBitmap(display, kWidth, kHeight);
    const HDC memory = CreateCompatibleDC(display);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    EXPECT_FALSE(BitBlt(memory, 0, 0, kWidth, kHeight, display, 0, 0, SRCCOPY));
    for (int32_t y = 0; y < kHeight; y += 7)
        for (int32_t x = 0; x < kWidth; x += 3) ASSERT_EQ(GetPixel(memory, x, y), RGB(0, 0, 0)) << x << "," << y;
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
}

TEST_F(LentMemoryTest, ASecondReadAndCopiesKeepWhatTheFirstReadGave) {
    const HBITMAP bitmap = CreateCompatibleBitmap(display, kWidth, kHeight);
    const HDC memory = CreateCompatibleDC(display);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    ASSERT_TRUE(BitBlt(memory, 0, 0, kWidth, kHeight, display, 0, 0, SRCCOPY));
    // A smaller read later only changes its own rectangle.
    ASSERT_TRUE(BitBlt(memory, 100, 100, 10, 10, display, 0, 0, SRCCOPY));
    const HBITMAP copy = DuplicateBitmap(bitmap);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    EXPECT_EQ(screen->returned, 0) << "the copy shares it until one side writes";
    const HDC view = CreateCompatibleDC(HDC());
    const HGDIOBJ previous = SelectObject(view, copy);
    EXPECT_EQ(GetPixel(view, 105, 103), PatternColour(5, 3));
    EXPECT_EQ(GetPixel(view, 99, 100), PatternColour(99, 100));
    EXPECT_EQ(GetPixel(view, 1010, 10), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(view, 10, 590), RGB(0, 0, 0));
    SelectObject(view, previous);
    DeleteDC(view);
    DeleteObject(copy);
    EXPECT_EQ(screen->returned, 1);
}

TEST_F(LentMemoryTest, SmallBitmapsUseMemoryOfTheirOwn) {
    const HBITMAP bitmap = CreateCompatibleBitmap(display, 64, 64);
    EXPECT_EQ(screen->lent, 0);
    DeleteObject(bitmap);
}

}  // namespace
