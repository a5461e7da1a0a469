// A write to a small area of memory that other bitmaps share (a line of text
// on a fresh grab) takes the memory over instead of copying it; every other
// holder must still see exactly its own pixels, whatever happens next and
// whichever side goes first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "fake_surfaces.h"
#include "gdi/gdi.h"

namespace {

using namespace gdi;
using gdi_test::BitmapDc;
using gdi_test::NoLeakTest;
using gdi_test::PatternColour;

constexpr COLORREF kInk = RGB(0xE0, 0xE0, 0xE0);

bool Inside(const PixelRect& area, int32_t x, int32_t y) {
    return x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
}

// Writes kInk over the area, clipped to the bitmap, through the view made for it.
void InkArea(HBITMAP bitmap, PixelRect area) {
    PixelBuffer pixels;
    ASSERT_TRUE(GetBitmapAreaForWriting(bitmap, area, pixels));
    for (int32_t y = std::max(area.y, 0); y < std::min(area.y + area.height, pixels.height); ++y) {
        for (int32_t x = std::max(area.x, 0); x < std::min(area.x + area.width, pixels.width); ++x) {
            uint8_t* p = pixels.Row(y) + 4 * x;
            p[0] = p[1] = p[2] = 0xE0;
        }
    }
}

void ExpectPattern(HDC dc, int32_t width, int32_t height, const char* who) {
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) ASSERT_EQ(GetPixel(dc, x, y), PatternColour(x, y)) << who << " " << x << "," << y;
}

// The writer holds the pattern with kInk over the given areas.
void ExpectInked(HDC dc, int32_t width, int32_t height, const std::vector<PixelRect>& areas) {
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const bool inked = std::any_of(areas.begin(), areas.end(), [&](const PixelRect& a) { return Inside(a, x, y); });
            ASSERT_EQ(GetPixel(dc, x, y), inked ? kInk : PatternColour(x, y)) << x << "," << y;
        }
    }
}

struct Ending {
    const char* name;
    // What happens after the ranged writes; the holders are checked after it.
    std::function<void(BitmapDc& writer, std::unique_ptr<BitmapDc>& original)> step;
    bool writerWroteEverywhere;
};

class RowWritesTest : public NoLeakTest, public testing::WithParamInterface<Ending> {};

TEST_P(RowWritesTest, OtherHoldersKeepTheirPixels) {
    // A frame large enough to take mapped memory, and a small one.
    for (const auto& [width, height] : {std::pair{1024, 600}, std::pair{9, 7}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        auto original = std::make_unique<BitmapDc>(PixelFormat::Bgrx32, width, height);
        {
            PixelBuffer pixels;
            ASSERT_TRUE(GetBitmapPixels(original->bitmap, pixels));
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x) {
                    const COLORREF c = PatternColour(x, y);
                    uint8_t* p = pixels.Row(y) + 4 * x;
                    p[0] = uint8_t(c >> 16), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c), p[3] = 0;
                }
        }
        BitmapDc second(DuplicateBitmap(original->bitmap));
        BitmapDc writer(DuplicateBitmap(original->bitmap));
        // Whole rows and parts of rows, overlapping and reaching past the
        // edges: what the others keep is what they had before the first.
        const std::vector<PixelRect> areas{{0, 2, width, 3},      {0, 3, width, 3}, {0, height - 1, width, 5},
                                           {3, 1, 4, 2},          {5, 2, 3, 4},     {-2, height - 3, 3, 9},
                                           {width - 2, 1, 6, 1}};
        for (const PixelRect& area : areas) InkArea(writer.bitmap, area);
        const std::vector<PixelRect>& inked = areas;

        GetParam().step(writer, original);
        if (original) ExpectPattern(original->dc, width, height, "original");
        ExpectPattern(second.dc, width, height, "second holder");
        if (!GetParam().writerWroteEverywhere) {
            ExpectInked(writer.dc, width, height, inked);
        } else {
            EXPECT_EQ(GetPixel(writer.dc, 0, 0), RGB(1, 2, 3));
            EXPECT_EQ(GetPixel(writer.dc, width - 1, 0), PatternColour(width - 1, 0));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, RowWritesTest,
    testing::Values(
        Ending{"NothingElse", [](BitmapDc&, std::unique_ptr<BitmapDc>&) {}, false},
        Ending{"OriginalGoesFirst", [](BitmapDc&, std::unique_ptr<BitmapDc>& original) { original.reset(); }, false},
        Ending{"WriterWritesEverywhereNext",
               [](BitmapDc& writer, std::unique_ptr<BitmapDc>&) { SetPixel(writer.dc, 0, 0, RGB(1, 2, 3)); }, true},
        Ending{"WriterIsDuplicatedAndTheDuplicateWritten",
               [](BitmapDc& writer, std::unique_ptr<BitmapDc>&) {
                   BitmapDc duplicate(DuplicateBitmap(writer.bitmap));
                   SetPixel(duplicate.dc, 0, 0, RGB(9, 9, 9));
               },
               false},
        Ending{"OriginalIsWrittenToo",
               [](BitmapDc&, std::unique_ptr<BitmapDc>& original) {
                   SetPixel(original->dc, 1, 1, PatternColour(1, 1));  // the same colour: a write all the same
               },
               false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoLeakTest, TheWriterGoingFirstLeavesTheOthersWhole) {
    BitmapDc original(PixelFormat::Bgrx32, 700, 800);
    original.Paint(700, 800);
    {
        BitmapDc writer(DuplicateBitmap(original.bitmap));
        InkArea(writer.bitmap, {0, 10, 700, 20});
        InkArea(writer.bitmap, {30, 40, 50, 10});
        EXPECT_EQ(GetPixel(writer.dc, 5, 15), kInk);
    }
    ExpectPattern(original.dc, 700, 800, "original");
}

TEST_F(NoLeakTest, AreasOutsideTheBitmapAreClippedNotRefused) {
    BitmapDc original(PixelFormat::Bgrx32, 4, 4);
    original.Paint(4, 4);
    BitmapDc writer(DuplicateBitmap(original.bitmap));
    PixelBuffer pixels;
    EXPECT_TRUE(GetBitmapAreaForWriting(writer.bitmap, {0, -3, 4, 100}, pixels));
    EXPECT_TRUE(GetBitmapAreaForWriting(writer.bitmap, {0, 10, 4, 2}, pixels));
    EXPECT_TRUE(GetBitmapAreaForWriting(writer.bitmap, {-5, 1, 3, 2}, pixels));
    EXPECT_TRUE(GetBitmapAreaForWriting(writer.bitmap, {INT32_MAX - 1, INT32_MAX - 1, INT32_MAX, INT32_MAX}, pixels));
    EXPECT_TRUE(GetBitmapAreaForWriting(writer.bitmap, {1, 1, -4, -4}, pixels));
    EXPECT_FALSE(GetBitmapAreaForWriting(HBITMAP(), {0, 0, 1, 1}, pixels));
    ExpectPattern(original.dc, 4, 4, "original");
}

}  // namespace
