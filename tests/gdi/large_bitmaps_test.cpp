// Frames of many megabytes take their memory straight from the kernel; they
// must behave exactly as small bitmaps do: black when new, copied on write,
// fresh and black when discarded, and a refusal rather than a crash when the
// memory cannot be had.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "fake_surfaces.h"
#include "gdi/gdi.h"
#include "gdi/pixel_memory.h"

namespace {

using namespace gdi;
using gdi::detail::kMappedPixelBytes;
using gdi_test::NoLeakTest;

// At four bytes a pixel a row is 15360 bytes and the frame 33177600.
constexpr int32_t kWidth = 3840;
constexpr int32_t kHeight = 2160;

class LargeBitmapTest : public NoLeakTest {};

// Goes row by row through Row and looks only at the bytes of the pixels, including the unused
// fourth byte of Bgrx32; any padding between rows is ignored.
bool AllZero(const PixelBuffer& pixels) {
    const std::size_t rowBytes = std::size_t(pixels.width) * BytesPerPixel(pixels.format);
    for (int32_t y = 0; y < pixels.height; ++y) {
        const uint8_t* row = pixels.Row(y);
        for (std::size_t i = 0; i < rowBytes; ++i)
            if (row[i] != 0) return false;
    }
    return true;
}

// Fills every byte the bitmap's view covers, so a later fresh block that is
// not zeroed shows up.
void Scribble(HBITMAP bitmap) {
    // A failed ASSERT here leaves only this helper; the calling test carries on.
    PixelBuffer pixels;
    ASSERT_TRUE(GetBitmapPixels(bitmap, pixels));
    const std::size_t rowBytes = std::size_t(pixels.width) * BytesPerPixel(pixels.format);
    for (int32_t y = 0; y < pixels.height; ++y) std::memset(pixels.Row(y), 0xA5, rowBytes);
}

TEST_F(LargeBitmapTest, NewFramesAreBlackEachTimeEvenAfterOthersWereWrittenAndFreed) {
    // The first round could pass on memory that merely happened to be zero. The later ones follow
    // a frame that was filled with 0xA5 and freed, so reused memory that was not cleared would
    // show.
    for (int round = 0; round < 3; ++round) {
        const HBITMAP bitmap = CreateBitmapOfFormat(PixelFormat::Bgrx32, kWidth, kHeight);
        ASSERT_NE(bitmap.value, 0u);
        PixelBuffer pixels;
        ASSERT_TRUE(GetBitmapPixelsForReading(bitmap, pixels));
        ASSERT_EQ(pixels.width, kWidth);
        ASSERT_EQ(pixels.height, kHeight);
        EXPECT_TRUE(AllZero(pixels)) << "round " << round;
        Scribble(bitmap);
        ASSERT_TRUE(DeleteObject(bitmap));
    }
}

TEST_F(LargeBitmapTest, WritingADuplicateCopiesEveryByteAndLeavesTheOriginalAlone) {
    gdi_test::BitmapDc original(PixelFormat::Bgrx32, kWidth, kHeight);
    ASSERT_NE(original.bitmap.value, 0u);
    Scribble(original.bitmap);
    gdi_test::BitmapDc copy(DuplicateBitmap(original.bitmap));
    ASSERT_NE(copy.bitmap.value, 0u);

    // The far corner is the pixel a copy that stops short would miss. This one write has to
    // separate the two bitmaps, which shared their memory until now.
    ASSERT_EQ(SetPixel(copy.dc, kWidth - 1, kHeight - 1, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(copy.dc, kWidth - 1, kHeight - 1), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(original.dc, kWidth - 1, kHeight - 1), RGB(0xA5, 0xA5, 0xA5));
    // Every other byte came across: the first and last rows in full.
    PixelBuffer pixels;
    ASSERT_TRUE(GetBitmapPixelsForReading(copy.bitmap, pixels));
    for (int32_t y : {0, kHeight - 1}) {
        const uint8_t* row = pixels.Row(y);
        // The last row stops one pixel early, at 15356 bytes, because its final pixel was just set
        // to another colour.
        const int32_t bytes = (y == kHeight - 1 ? kWidth - 1 : kWidth) * 4;
        for (int32_t i = 0; i < bytes; ++i) ASSERT_EQ(row[i], 0xA5) << y << "," << i;
    }
}

TEST_F(LargeBitmapTest, DiscardingSharedContentsGivesFreshBlackMemory) {
    gdi_test::BitmapDc original(PixelFormat::Bgrx32, kWidth, kHeight);
    Scribble(original.bitmap);
    gdi_test::BitmapDc copy(DuplicateBitmap(original.bitmap));
    ASSERT_TRUE(DiscardBitmapContents(copy.bitmap));
    PixelBuffer fresh, kept;
    ASSERT_TRUE(GetBitmapPixelsForReading(copy.bitmap, fresh));
    ASSERT_TRUE(GetBitmapPixelsForReading(original.bitmap, kept));
    // Different addresses show that the memory was replaced, zero bytes that the new block was
    // cleared, and the pixel below that the original kept its contents.
    EXPECT_NE(fresh.firstRow, kept.firstRow);
    EXPECT_TRUE(AllZero(fresh));
    EXPECT_EQ(GetPixel(original.dc, kWidth / 2, kHeight / 2), RGB(0xA5, 0xA5, 0xA5));
}

TEST(PixelMemoryTest, LargeBlocksAreZeroedWritableToTheLastByteAndOnHugePageBoundaries) {
    // The five extra bytes make the last byte fall just past a boundary, where a size rounded down
    // would leave it out.
    const std::size_t bytes = kMappedPixelBytes * 3 + 5;  // not a whole number of huge pages
    auto* memory = static_cast<uint8_t*>(detail::AllocatePixels(bytes));
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % kMappedPixelBytes, 0u);
    // The zero check has to run before the memset, which then proves that the whole block can be
    // written.
    for (std::size_t i = 0; i < bytes; ++i) ASSERT_EQ(memory[i], 0) << i;
    std::memset(memory, 0x5A, bytes);
    EXPECT_EQ(memory[bytes - 1], 0x5A);
    // FreePixels is given the same size that was asked for, not a rounded one.
    detail::FreePixels(memory, bytes);

    // Memory meant for a copy is only checked for being writable: its first contents are not
    // tested, so callers should not count on zeroes.
    auto* copyTarget = static_cast<uint8_t*>(detail::AllocatePixelsForCopy(bytes));
    ASSERT_NE(copyTarget, nullptr);
    std::memset(copyTarget, 1, bytes);
    detail::FreePixels(copyTarget, bytes);
}

TEST(PixelMemoryTest, SmallAndEmptyBlocksComeZeroedToo) {
    // Zero bytes must still give a pointer that is not null, since null means refusal. The last
    // size is one byte below kMappedPixelBytes, the largest that still counts as small here.
    for (std::size_t bytes : {std::size_t(0), std::size_t(1), std::size_t(4096), kMappedPixelBytes - 1}) {
        auto* memory = static_cast<uint8_t*>(detail::AllocatePixels(bytes));
        ASSERT_NE(memory, nullptr) << bytes;
        for (std::size_t i = 0; i < bytes; ++i) ASSERT_EQ(memory[i], 0) << bytes << " at " << i;
        detail::FreePixels(memory, bytes);
    }
}

TEST(PixelMemoryTest, ImpossibleSizesAreRefusedNotCrashedOn) {
    // SIZE_MAX wraps to a small number as soon as anything is added for rounding, and the second
    // value leaves exactly kMappedPixelBytes of headroom. Half of SIZE_MAX survives such sums but
    // is still more than can be had, so the allocation itself has to fail cleanly.
    for (std::size_t bytes : {SIZE_MAX, SIZE_MAX - kMappedPixelBytes, SIZE_MAX / 2}) {
        EXPECT_EQ(detail::AllocatePixels(bytes), nullptr) << bytes;
        EXPECT_EQ(detail::AllocatePixelsForCopy(bytes), nullptr) << bytes;
    }
}

}  // namespace
