// StretchBlt: exact nearest maps (mirrors, scales) and smooth resampling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fake_surfaces.h"
#include "gdi/blend_kernels.h"
#include "gdi/gdi.h"

namespace {

using namespace gdi;
using gdi_test::BitmapDc;
using gdi_test::PatternColour;

// Bitmap size used for both source and destination, so every flip runs at scale one and each
// destination pixel has exactly one source pixel to compare with.
struct MirrorCase {
    int32_t width, height;
};

class MirrorTest : public testing::TestWithParam<MirrorCase> {};

// The three flips as the view asks for them: source (W, 0, -W, H),
// (0, H, W, -H) and (W, H, -W, -H).
TEST_P(MirrorTest, NegativeSourceExtentsReadBackwards) {
    const auto [w, h] = GetParam();
    BitmapDc source(PixelFormat::Bgrx32, w, h);
    source.Paint(w, h);
    // One source rectangle in StretchBlt's argument order, plus the answer: from(x, y) gives the
    // source pixel that destination pixel (x, y) must show. A start at w with extent -w covers
    // columns w - 1 down to 0, so with w = 17 destination column 0 expects source column 16.
    struct Flip {
        const char* name;
        int32_t sourceX, sourceY, sourceWidth, sourceHeight;
        std::function<std::pair<int32_t, int32_t>(int32_t, int32_t)> from;
    };
    const Flip flips[] = {
        {"horizontal", w, 0, -w, h, [&](int32_t x, int32_t y) { return std::pair(w - 1 - x, y); }},
        {"vertical", 0, h, w, -h, [&](int32_t x, int32_t y) { return std::pair(x, h - 1 - y); }},
        {"half turn", w, h, -w, -h, [&](int32_t x, int32_t y) { return std::pair(w - 1 - x, h - 1 - y); }},
    };
    // Smooth is held to the same exact comparison as Nearest: at scale one each centre falls on a
    // source centre, so no blending may alter a colour.
    for (const StretchMode mode : {StretchMode::Nearest, StretchMode::Smooth}) {
        for (const Flip& flip : flips) {
            BitmapDc dest(PixelFormat::Bgrx32, w, h);
            ASSERT_TRUE(StretchBlt(dest.dc, 0, 0, w, h, source.dc, flip.sourceX, flip.sourceY, flip.sourceWidth,
                                   flip.sourceHeight, SRCCOPY, mode));
            for (int32_t y = 0; y < h; ++y) {
                for (int32_t x = 0; x < w; ++x) {
                    const auto [sx, sy] = flip.from(x, y);
                    ASSERT_EQ(GetPixel(dest.dc, x, y), PatternColour(sx, sy)) << flip.name << " " << x << "," << y;
                }
            }
        }
    }
}

// In 1 x 1 every flip is the identity, and 1 x 5 and 6 x 1 each have one axis on which mirroring
// changes nothing. In 17 x 9 the middle column, 8, maps to itself.
INSTANTIATE_TEST_SUITE_P(Sizes, MirrorTest,
                         testing::Values(MirrorCase{1, 1}, MirrorCase{1, 5}, MirrorCase{6, 1}, MirrorCase{3, 2},
                                         MirrorCase{4, 4}, MirrorCase{17, 9}),
                         [](const testing::TestParamInfo<MirrorCase>& info) {
                             // Gives names such as "17x9"; gtest accepts only letters, digits and
                             // underscores here, and the names must differ within the suite.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// The second call has the same surface on both ends. Column 0 takes the value of column 8 and the
// other way round, so a blit that wrote into the row it was still reading would lose half of the
// picture.
TEST(StretchNearestTest, MirroringTwiceGivesThePictureBack) {
    BitmapDc picture(PixelFormat::Bgrx32, 9, 4);
    picture.Paint(9, 4);
    BitmapDc once(PixelFormat::Bgrx32, 9, 4);
    ASSERT_TRUE(StretchBlt(once.dc, 0, 0, 9, 4, picture.dc, 9, 0, -9, 4, SRCCOPY));
    // Onto itself: the surface is both source and destination, as in the view.
    ASSERT_TRUE(StretchBlt(once.dc, 0, 0, 9, 4, once.dc, 9, 0, -9, 4, SRCCOPY));
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 9; ++x) ASSERT_EQ(GetPixel(once.dc, x, y), PatternColour(x, y));
}

TEST(StretchNearestTest, WholeNumberScalesRepeatEachPixel) {
    // A 24-bit source into a 32-bit destination, so the scaling is tested together with a change
    // of pixel size.
    BitmapDc source(PixelFormat::Bgr24, 3, 2);
    source.Paint(3, 2);
    BitmapDc dest(PixelFormat::Bgrx32, 9, 4);
    ASSERT_TRUE(StretchBlt(dest.dc, 0, 0, 9, 4, source.dc, 0, 0, 3, 2, SRCCOPY));
    // Growing 3 to 9 and 2 to 4 gives each source pixel a block 3 wide and 2 high: destination (7,
    // 3) reads source (2, 1).
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 9; ++x) ASSERT_EQ(GetPixel(dest.dc, x, y), PatternColour(x / 3, y / 2));
    // And back down: every third column, every other row (the pixel nearest each centre).
    BitmapDc small(PixelFormat::Bgrx32, 3, 2);
    BitmapDc big(PixelFormat::Bgrx32, 9, 4);
    big.Paint(9, 4);
    ASSERT_TRUE(StretchBlt(small.dc, 0, 0, 3, 2, big.dc, 0, 0, 9, 4, SRCCOPY));
    // The centre of small column x lies at 3 * (x + 0.5) = 3x + 1.5, inside column 3x + 1. Down
    // the picture it lies at 2 * (y + 0.5) = 2y + 1, exactly on the edge between two rows, and the
    // test fixes that such a tie goes to the later row.
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) ASSERT_EQ(GetPixel(small.dc, x, y), PatternColour(3 * x + 1, 2 * y + 1));
}

TEST(StretchNearestTest, PixelsOutsideEitherBitmapAreLeftAlone) {
    BitmapDc source(PixelFormat::Bgrx32, 4, 4);
    source.Paint(4, 4);
    BitmapDc dest(PixelFormat::Bgrx32, 6, 6);
    const COLORREF white = RGB(255, 255, 255);
    // White marks the pixels the call must not write; without the fill, an untouched pixel could
    // not be told from a wrongly written one.
    FillRect(dest.dc, 0, 0, 6, 6, white);
    // Source rectangle starts two pixels left of the bitmap; destination one above.
    ASSERT_TRUE(StretchBlt(dest.dc, 0, -1, 6, 6, source.dc, -2, 0, 6, 6, SRCCOPY));
    for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 6; ++x) {
            // Destination row 0 is already the second row of the request, hence y + 1. That is
            // never negative, so only its upper bound needs a test below. Pixels with x of 2 to 5
            // and y of 0 to 2 are covered, and the other 24 of 36 stay white.
            const int32_t sx = x - 2, sy = y + 1;
            const bool inside = sx >= 0 && sx < 4 && sy < 4;
            EXPECT_EQ(GetPixel(dest.dc, x, y), inside ? PatternColour(sx, sy) : white) << x << "," << y;
        }
    }
}

// Arguments of one StretchBlt call, in the order the call takes them. The name also becomes the
// test's suffix, so it must be unique and hold no spaces or punctuation.
struct NearestCase {
    const char* name;
    // A negative extent covers the pixels from start + extent up to, but not including, start: x =
    // 8 with width -8 means columns 0 to 7.
    int32_t x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight;
};

class NearestMapTest : public testing::TestWithParam<NearestCase> {};

// Every destination pixel inside both bitmaps shows the source pixel under
// its centre (counted from the far edge on a mirrored axis); the rest keep
// their white. Source 7 x 5, destination 9 x 6.
TEST_P(NearestMapTest, EachPixelShowsTheSourcePixelUnderItsCentre) {
    const NearestCase c = GetParam();
    constexpr int32_t kSourceWidth = 7, kSourceHeight = 5, kDestWidth = 9, kDestHeight = 6;
    BitmapDc source(PixelFormat::Bgrx32, kSourceWidth, kSourceHeight);
    source.Paint(kSourceWidth, kSourceHeight);
    BitmapDc dest(PixelFormat::Bgrx32, kDestWidth, kDestHeight);
    const COLORREF white = RGB(255, 255, 255);
    FillRect(dest.dc, 0, 0, kDestWidth, kDestHeight, white);
    ASSERT_TRUE(StretchBlt(dest.dc, c.x, c.y, c.width, c.height, source.dc, c.sourceX, c.sourceY, c.sourceWidth,
                           c.sourceHeight, SRCCOPY));
    // One axis: where destination pixel d reads, or nothing.
    auto sourceOf = [](int32_t d, int32_t start, int32_t extent, int32_t sourceStart, int32_t sourceExtent,
                       int32_t limit) -> int32_t {
        // Two negative extents cancel out: the axis is mirrored only when the signs differ, which
        // is why "bothNegative" expects an unmirrored picture.
        const bool flip = (extent < 0) != (sourceExtent < 0);
        // From here on both rectangles are taken as a low edge and a positive length, so the
        // direction is carried by flip alone.
        const double low = std::min(start, start + extent);
        const double span = std::abs(extent);
        if (d < low || d >= low + span) return -1;
        double along = (d - low + 0.5) / span;  // 0..1 across the destination
        // For "mirrorGrow", column 0 gives 0.5 / 9 = 0.056, turned into 0.944; times 7 that is
        // 6.61, so source column 6, the last one, is expected.
        if (flip) along = 1 - along;
        const double sourceLow = std::min(sourceStart, sourceStart + sourceExtent);
        // Rounds down rather than toward zero, which matters left of the bitmap. In
        // "sourceOffLeft" column 3 lands at -3 + 3.5 / 9 * 7 = -0.28: floor gives -1, outside,
        // where a plain cast would give column 0.
        const int32_t s = int32_t(std::floor(sourceLow + along * std::abs(sourceExtent)));
        return s >= 0 && s < limit ? s : -1;
    };
    for (int32_t y = 0; y < kDestHeight; ++y) {
        for (int32_t x = 0; x < kDestWidth; ++x) {
            const int32_t sx = sourceOf(x, c.x, c.width, c.sourceX, c.sourceWidth, kSourceWidth);
            const int32_t sy = sourceOf(y, c.y, c.height, c.sourceY, c.sourceHeight, kSourceHeight);
            // A miss on either axis is enough to leave the pixel white, as the copied area is the
            // product of the two ranges.
            const COLORREF expected = sx >= 0 && sy >= 0 ? PatternColour(sx, sy) : white;
            EXPECT_EQ(GetPixel(dest.dc, x, y), expected) << c.name << " at " << x << "," << y;
        }
    }
}

// No case puts a centre exactly on the edge between two source pixels, so the expected values do
// not depend on how a tie is broken or on rounding in the doubles; keep that in mind when adding
// sizes. "sourceOffEverywhere" starts at column 20 of a 7 wide source: the call must still succeed
// and write nothing.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, NearestMapTest,
    testing::Values(NearestCase{"copy", 0, 0, 7, 5, 0, 0, 7, 5}, NearestCase{"grow", 0, 0, 9, 6, 0, 0, 7, 5},
                    NearestCase{"shrink", 1, 1, 4, 3, 0, 0, 7, 5},
                    NearestCase{"mirrorGrow", 0, 0, 9, 6, 7, 0, -7, 5},
                    NearestCase{"mirrorClippedSource", 0, 0, 9, 6, 9, 6, -9, -6},
                    NearestCase{"mirrorClippedDest", -3, -2, 10, 8, 7, 5, -7, -5},
                    NearestCase{"negativeDestExtent", 8, 0, -8, 5, 0, 0, 7, 5},
                    NearestCase{"bothNegative", 8, 5, -8, -5, 7, 5, -7, -5},
                    NearestCase{"sourceOffLeft", 0, 0, 9, 6, -3, -1, 7, 5},
                    NearestCase{"sourceOffEverywhere", 2, 1, 5, 4, 20, 0, 7, 5}),
    [](const testing::TestParamInfo<NearestCase>& info) { return info.param.name; });

// The limit applies to the extents asked for, before clipping: 16384 passes and 16385 is refused,
// although both destinations are only 4 x 4. Both modes must agree on what they refuse.
TEST(StretchBltTest, RefusesHugeRequestsAndOtherRops) {
    BitmapDc source(PixelFormat::Bgrx32, 4, 4);
    BitmapDc dest(PixelFormat::Bgrx32, 4, 4);
    for (const StretchMode mode : {StretchMode::Nearest, StretchMode::Smooth}) {
        EXPECT_FALSE(StretchBlt(dest.dc, 0, 0, 16385, 4, source.dc, 0, 0, 4, 4, SRCCOPY, mode));
        // The smallest int32_t, written as a subtraction because 2147483648 does not fit an int.
        // Its absolute value does not fit either, so it has to be refused before anything negates
        // it.
        EXPECT_FALSE(StretchBlt(dest.dc, 0, 0, 4, 4, source.dc, 0, 0, 4, -2147483647 - 1, SRCCOPY, mode));
        EXPECT_FALSE(StretchBlt(dest.dc, 0, 0, 4, 4, source.dc, 0, 0, 4, 4, 0x00330008, mode));
        EXPECT_TRUE(StretchBlt(dest.dc, 0, 0, 16384, 16384, source.dc, 0, 0, 4, 4, SRCCOPY, mode))
            << "a large request clipped to a small bitmap is fine";
    }
}

// ---- smooth ----

// A bitmap filled by a function of the position.
void Fill(BitmapDc& bitmap, int32_t width, int32_t height, const std::function<COLORREF(int32_t, int32_t)>& colour) {
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) SetPixel(bitmap.dc, x, y, colour(x, y));
}

// Shift 0 picks red, 8 green and 16 blue, the byte order of a COLORREF.
int Channel(COLORREF colour, int shift) { return int((colour >> shift) & 0xFF); }

// The smooth tests run once for each twin of the blending loops this build
// has, so the plain one is tested where SSE2 is there too.
std::vector<const detail::BlendKernels*> BuiltBlendKernels() {
    std::vector<const detail::BlendKernels*> kernels{&detail::kPlainBlend};
    // The SSE2 entry is a pointer that is null in a build without it; the suites below then run
    // with the plain kernels alone.
    if (detail::kSse2Blend) kernels.push_back(detail::kSse2Blend);
    return kernels;
}

std::string KernelName(const testing::TestParamInfo<const detail::BlendKernels*>& info) { return info.param->name; }

// Runs a test with the kernels given as its parameter. The choice is held outside the fixture and
// outlives it, so it has to be put back after each test or later tests would run with the wrong
// loops.
class EachBlendKernel : public testing::TestWithParam<const detail::BlendKernels*> {
protected:
    void SetUp() override {
        // Must come before the switch: read afterwards, it would give the parameter itself and
        // TearDown would restore nothing.
        built_ = &detail::ResampleKernels();
        detail::UseResampleKernels(*GetParam());
    }
    // gtest calls this after a failed ASSERT in the test body too, so one failing test does not
    // change the kernels of the next.
    void TearDown() override { detail::UseResampleKernels(*built_); }

private:
    const detail::BlendKernels* built_ = nullptr;
};

class StretchSmoothTest : public EachBlendKernel {};
INSTANTIATE_TEST_SUITE_P(Twins, StretchSmoothTest, testing::ValuesIn(BuiltBlendKernels()), KernelName);

// The comparison is exact, so the weights of each result pixel must add up to precisely one after
// rounding; a sum slightly short would darken the colour by a level.
TEST_P(StretchSmoothTest, ConstantColourStaysConstantAtAnyScale) {
    BitmapDc source(PixelFormat::Bgrx32, 13, 7);
    const COLORREF colour = RGB(201, 37, 118);
    Fill(source, 13, 7, [&](int32_t, int32_t) { return colour; });
    // Both axes shrinking, both doubled, one growing while the other shrinks, everything averaged
    // into one pixel, and last the width and then the height kept.
    const int32_t sizes[][2] = {{5, 3}, {26, 14}, {20, 5}, {1, 1}, {13, 20}, {40, 7}};
    for (const auto& size : sizes) {
        BitmapDc dest(PixelFormat::Bgrx32, size[0], size[1]);
        ASSERT_TRUE(StretchBlt(dest.dc, 0, 0, size[0], size[1], source.dc, 0, 0, 13, 7, SRCCOPY, StretchMode::Smooth));
        for (int32_t y = 0; y < size[1]; ++y)
            for (int32_t x = 0; x < size[0]; ++x) ASSERT_EQ(GetPixel(dest.dc, x, y), colour) << size[0] << "x" << size[1];
    }
}

TEST_P(StretchSmoothTest, AnAxisThatKeepsItsScaleIsCopiedExactly) {
    BitmapDc source(PixelFormat::Bgrx32, 8, 6);
    source.Paint(8, 6);
    BitmapDc same(PixelFormat::Bgrx32, 8, 6);
    ASSERT_TRUE(StretchBlt(same.dc, 0, 0, 8, 6, source.dc, 0, 0, 8, 6, SRCCOPY, StretchMode::Smooth));
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(GetPixel(same.dc, x, y), PatternColour(x, y));
    // Only the height grows, over columns that do not change down the picture:
    // along x nothing is blended, so every pixel is its column's colour.
    BitmapDc columns(PixelFormat::Bgrx32, 8, 6);
    // Neighbouring rows are equal, so blending down the picture cannot change a value, and any
    // difference must come from blending along x.
    Fill(columns, 8, 6, [](int32_t x, int32_t) { return PatternColour(x, 0); });
    BitmapDc taller(PixelFormat::Bgrx32, 8, 13);
    ASSERT_TRUE(StretchBlt(taller.dc, 0, 0, 8, 13, columns.dc, 0, 0, 8, 6, SRCCOPY, StretchMode::Smooth));
    for (int32_t y = 0; y < 13; ++y)
        for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(GetPixel(taller.dc, x, y), PatternColour(x, 0));
    // Width kept, height halved: each pixel is the mean of two rows, exactly.
    BitmapDc half(PixelFormat::Bgrx32, 8, 3);
    ASSERT_TRUE(StretchBlt(half.dc, 0, 0, 8, 3, source.dc, 0, 0, 8, 6, SRCCOPY, StretchMode::Smooth));
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            const COLORREF a = PatternColour(x, 2 * y), b = PatternColour(x, 2 * y + 1);
            for (const int shift : {0, 8, 16}) {
                const double mean = (Channel(a, shift) + Channel(b, shift)) / 2.0;
                // A mean of two integers ends in .0 or .5. For 10 and 13 it is 11.5, and both 11
                // and 12 pass, so the direction of rounding is left open; the 1e-9 only absorbs
                // error in the comparison.
                EXPECT_NEAR(Channel(GetPixel(half.dc, x, y), shift), mean, 0.5 + 1e-9) << x << "," << y;
            }
        }
    }
}

TEST_P(StretchSmoothTest, ShrinkingAveragesTheAreaEachPixelCovers) {
    // 12 x 9 down to 4 x 3: each result pixel is the mean of a 3 x 3 block.
    BitmapDc source(PixelFormat::Bgrx32, 12, 9);
    // The largest values are 11 * 20 = 220, 8 * 25 = 200 and 11 * 8 = 88, so nothing wraps round
    // and block means stay meaningful.
    auto colour = [](int32_t x, int32_t y) { return RGB(uint8_t(x * 20), uint8_t(y * 25), uint8_t((x * y) % 256)); };
    Fill(source, 12, 9, colour);
    for (const PixelFormat destFormat : {PixelFormat::Bgrx32, PixelFormat::Bgr24}) {
        BitmapDc dest(destFormat, 4, 3);
        ASSERT_TRUE(StretchBlt(dest.dc, 0, 0, 4, 3, source.dc, 0, 0, 12, 9, SRCCOPY, StretchMode::Smooth));
        for (int32_t y = 0; y < 3; ++y) {
            for (int32_t x = 0; x < 4; ++x) {
                for (const int shift : {0, 8, 16}) {
                    double sum = 0;
                    for (int32_t v = 0; v < 3; ++v)
                        for (int32_t u = 0; u < 3; ++u) sum += Channel(colour(3 * x + u, 3 * y + v), shift);
                    EXPECT_NEAR(Channel(GetPixel(dest.dc, x, y), shift), sum / 9, 1.0) << x << "," << y;
                }
            }
        }
    }
    // A fractional scale: 10 -> 4 weighs the shared pixels by their share.
    BitmapDc row(PixelFormat::Bgrx32, 10, 1);
    Fill(row, 10, 1, [](int32_t x, int32_t) { return RGB(uint8_t(x * 25), 0, 0); });
    BitmapDc four(PixelFormat::Bgrx32, 4, 1);
    ASSERT_TRUE(StretchBlt(four.dc, 0, 0, 4, 1, row.dc, 0, 0, 10, 1, SRCCOPY, StretchMode::Smooth));
    // Pixel 0 covers [0, 2.5): (0 + 25 + 0.5 * 50) / 2.5 = 20.
    EXPECT_NEAR(Channel(GetPixel(four.dc, 0, 0), 0), 20.0, 1.0);
    // Pixel 1 covers [2.5, 5): half of source pixel 2 and all of 3 and 4, which makes 200 / 2.5 =
    // 80. Pixel 2 of the source is thus shared equally by results 0 and 1.
    EXPECT_NEAR(Channel(GetPixel(four.dc, 1, 0), 0), (0.5 * 50 + 75 + 100) / 2.5, 1.0);
}

TEST_P(StretchSmoothTest, GrowingBlendsNeighboursSmoothly) {
    // A horizontal ramp grown 4 times stays a ramp: every result lies between
    // its neighbours and no step is larger than the source's own.
    BitmapDc source(PixelFormat::Bgrx32, 8, 2);
    // Red climbs by 32 a column up to 224 and blue falls from 255 to 31, while green stays at 100,
    // so weights that do not add up to one show there at once.
    Fill(source, 8, 2, [](int32_t x, int32_t) { return RGB(uint8_t(x * 32), 100, uint8_t(255 - x * 32)); });
    BitmapDc dest(PixelFormat::Bgrx32, 32, 8);
    ASSERT_TRUE(StretchBlt(dest.dc, 0, 0, 32, 8, source.dc, 0, 0, 8, 2, SRCCOPY, StretchMode::Smooth));
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 1; x < 32; ++x) {
            const int step = Channel(GetPixel(dest.dc, x, y), 0) - Channel(GetPixel(dest.dc, x - 1, y), 0);
            EXPECT_GE(step, 0);
            // The exact step is 32 / 4 = 8; the ninth level allows for rounding two neighbours in
            // opposite directions.
            EXPECT_LE(step, 9) << "bilinear steps are a quarter of 32";
            EXPECT_EQ(Channel(GetPixel(dest.dc, x, y), 8), 100);
        }
    }
    // Centres of output pixels 5 and 6 sit at source x 0.875 and 1.125.
    EXPECT_NEAR(Channel(GetPixel(dest.dc, 5, 0), 0), 0.875 * 32, 1.0);
    // Positions are measured between pixel centres: (5 + 0.5) / 4 - 0.5 = 0.875 gives 28, and
    // output pixel 6 gives 36.
    EXPECT_NEAR(Channel(GetPixel(dest.dc, 6, 0), 0), 1.125 * 32, 1.0);
    // Output pixel 0 sits at 0.5 / 4 - 0.5 = -0.375, before the first source centre, and pixel 31
    // at 7.375, past the last. Both must take the edge pixel's own value instead of blending with
    // something outside.
    EXPECT_EQ(Channel(GetPixel(dest.dc, 0, 0), 0), 0) << "edges clamp";
    EXPECT_EQ(Channel(GetPixel(dest.dc, 31, 0), 0), 7 * 32);
}

// Compares two smooth results with each other, not with computed values. Exact equality demands
// that weights and their rounding are the same when counted from either end, although 11 to 17 and
// 5 to 8 are uneven scales.
TEST_P(StretchSmoothTest, MirroredSmoothIsTheMirrorOfSmooth) {
    BitmapDc source(PixelFormat::Bgrx32, 11, 5);
    source.Paint(11, 5);
    BitmapDc plain(PixelFormat::Bgrx32, 17, 8);
    BitmapDc mirrored(PixelFormat::Bgrx32, 17, 8);
    ASSERT_TRUE(StretchBlt(plain.dc, 0, 0, 17, 8, source.dc, 0, 0, 11, 5, SRCCOPY, StretchMode::Smooth));
    ASSERT_TRUE(StretchBlt(mirrored.dc, 0, 0, 17, 8, source.dc, 11, 5, -11, -5, SRCCOPY, StretchMode::Smooth));
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 17; ++x) ASSERT_EQ(GetPixel(mirrored.dc, x, y), GetPixel(plain.dc, 16 - x, 7 - y));
}

TEST_P(StretchSmoothTest, IndexedPicturesGoThroughTheirColourTable) {
    BitmapDc source(PixelFormat::Indexed8, 4, 4);
    // Entries are red, green, blue and flags, so entry 1 equals the RGB value filled in below. The
    // table is set before the fill, so that the fill has that colour to match.
    PALETTEENTRY table[2] = {{0, 0, 0, 0}, {200, 100, 50, 0}};
    ASSERT_TRUE(SetBitmapColourTable(source.bitmap, table, 2));
    FillRect(source.dc, 0, 0, 4, 4, RGB(200, 100, 50));
    BitmapDc dest(PixelFormat::Bgrx32, 2, 2);
    ASSERT_TRUE(StretchBlt(dest.dc, 0, 0, 2, 2, source.dc, 0, 0, 4, 4, SRCCOPY, StretchMode::Smooth));
    EXPECT_EQ(GetPixel(dest.dc, 1, 1), RGB(200, 100, 50));
}

TEST_P(StretchSmoothTest, DisplaySourcesAreReadOnce) {
    // The test keeps its own reference to the surface, so that it can look at the read count after
    // the blit.
    const auto surface = std::make_shared<gdi_test::TrueColourSurface>(8, 8);
    const HDC screen = CreateDisplayDC(surface);
    BitmapDc dest(PixelFormat::Bgrx32, 8, 8);
    ASSERT_TRUE(StretchBlt(dest.dc, 0, 0, 8, 8, screen, 0, 0, 8, 8, SRCCOPY, StretchMode::Smooth));
    // One read has to serve all 64 pixels; fetching by row or by pixel would count higher.
    // GetPixel below asks the destination, so it does not touch this count.
    EXPECT_EQ(surface->reads, 1);
    EXPECT_EQ(GetPixel(dest.dc, 5, 6), PatternColour(5, 6));
    DeleteDC(screen);
}

}  // namespace

namespace {

// Large jobs are split into bands of rows across threads; the result must be
// the same filter everywhere, bands' edges included.
class LargeSmoothTest : public EachBlendKernel {
protected:
    // A repeatable byte for each position and channel, used both to fill the source and to work
    // out the expected result. The slopes differ by channel and axis, so swapped channels or
    // shifted rows show up. For x = 10, y = 2, channel 1 it is 40 + 8 + 20 % 7 = 54.
    static uint8_t Value(int32_t x, int32_t y, int channel) {
        return uint8_t((x * (3 + channel) + y * (5 - channel) + (x * y) % 7) & 0xFF);
    }
    // Returns void because ASSERT_TRUE needs it. It writes bytes 0 to 2 of four-byte pixels, so it
    // fits 32-bit bitmaps only and leaves the fourth byte as it was.
    static void FillLarge(const HBITMAP bitmap) {
        PixelBuffer pixels;
        ASSERT_TRUE(GetBitmapPixels(bitmap, pixels));
        for (int32_t y = 0; y < pixels.height; ++y)
            for (int32_t x = 0; x < pixels.width; ++x)
                for (int c = 0; c < 3; ++c) pixels.Row(y)[x * 4 + c] = Value(x, y, c);
    }
};

TEST_P(LargeSmoothTest, HalvingIsTheMeanOfEachTwoByTwoBlock) {
    constexpr int32_t kWidth = 1602, kHeight = 1202;  // rows of 6408 bytes: not a multiple of 16
    BitmapDc source(PixelFormat::Bgrx32, kWidth, kHeight);
    FillLarge(source.bitmap);
    BitmapDc dest(PixelFormat::Bgrx32, kWidth / 2, kHeight / 2);
    ASSERT_TRUE(StretchBlt(dest.dc, 0, 0, kWidth / 2, kHeight / 2, source.dc, 0, 0, kWidth, kHeight, SRCCOPY,
                           StretchMode::Smooth));
    PixelBuffer out;
    ASSERT_TRUE(GetBitmapPixelsForReading(dest.bitmap, out));
    int worst = 0;
    for (int32_t y = 0; y < out.height; ++y) {
        for (int32_t x = 0; x < out.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                const double mean = (Value(2 * x, 2 * y, c) + Value(2 * x + 1, 2 * y, c) + Value(2 * x, 2 * y + 1, c) +
                                     Value(2 * x + 1, 2 * y + 1, c)) / 4.0;
                // Keeps the largest error, rounded to a whole level, so that a broken filter gives
                // one failure and not millions. As rounding happens first, the limit of 1 admits
                // any difference below 1.5.
                worst = std::max(worst, int(std::abs(out.Row(y)[x * 4 + c] - mean) + 0.5));
            }
        }
    }
    EXPECT_LE(worst, 1);
}

TEST_P(LargeSmoothTest, GrowingMatchesBilinearEverywhere) {
    // The ratio is close to 2 : 3 but not equal to it, so the blend fractions drift slowly across
    // the picture instead of repeating.
    constexpr int32_t kWidth = 803, kHeight = 601, kOutWidth = 1204, kOutHeight = 901;
    BitmapDc source(PixelFormat::Bgrx32, kWidth, kHeight);
    FillLarge(source.bitmap);
    BitmapDc dest(PixelFormat::Bgrx32, kOutWidth, kOutHeight);
    ASSERT_TRUE(StretchBlt(dest.dc, 0, 0, kOutWidth, kOutHeight, source.dc, 0, 0, kWidth, kHeight, SRCCOPY,
                           StretchMode::Smooth));
    PixelBuffer out;
    ASSERT_TRUE(GetBitmapPixelsForReading(dest.bitmap, out));
    auto position = [](int32_t i, int32_t from, int32_t to, int32_t& low, int32_t& high, double& fraction) {
        // The 0.5 makes the product a double before the division, so nothing is truncated. Output
        // column 0 gives 0.5 * 803 / 1204 - 0.5 = -0.167.
        const double centre = (i + 0.5) * from / to - 0.5;
        low = int32_t(std::floor(centre));
        fraction = centre - low;
        // Has to be worked out before low is clamped. For column 0 low is -1, so high becomes 0
        // and low is then clamped to 0 as well: both are the edge pixel and the fraction of 0.833
        // has no effect. With low clamped first, high would be 1 and the edge would blend in its
        // neighbour.
        high = std::clamp(low + 1, 0, from - 1);
        low = std::clamp(low, 0, from - 1);
    };
    int worst = 0;
    for (int32_t y = 0; y < kOutHeight; ++y) {
        int32_t y0, y1;
        double fy;
        position(y, kHeight, kOutHeight, y0, y1, fy);
        for (int32_t x = 0; x < kOutWidth; ++x) {
            int32_t x0, x1;
            double fx;
            position(x, kWidth, kOutWidth, x0, x1, fx);
            for (int c = 0; c < 3; ++c) {
                // Blends along x on the two rows, then between the rows, all in doubles and
                // without rounding in between, so the only rounding measured is that of the
                // kernels.
                const double top = Value(x0, y0, c) * (1 - fx) + Value(x1, y0, c) * fx;
                const double bottom = Value(x0, y1, c) * (1 - fx) + Value(x1, y1, c) * fx;
                const double expected = top * (1 - fy) + bottom * fy;
                worst = std::max(worst, int(std::abs(out.Row(y)[x * 4 + c] - expected) + 0.5));
            }
        }
    }
    EXPECT_LE(worst, 1);
}

TEST_P(LargeSmoothTest, ALargeHalfTurnMovesEveryPixel) {
    // Both sizes are odd, so the centre pixel (350, 301) maps to itself and all others change
    // places.
    constexpr int32_t kWidth = 701, kHeight = 603;
    BitmapDc source(PixelFormat::Bgrx32, kWidth, kHeight);
    FillLarge(source.bitmap);
    BitmapDc dest(PixelFormat::Bgrx32, kWidth, kHeight);
    ASSERT_TRUE(StretchBlt(dest.dc, 0, 0, kWidth, kHeight, source.dc, kWidth, kHeight, -kWidth, -kHeight, SRCCOPY));
    PixelBuffer in, out;
    ASSERT_TRUE(GetBitmapPixelsForReading(source.bitmap, in));
    ASSERT_TRUE(GetBitmapPixelsForReading(dest.bitmap, out));
    // Counts differing pixels for a single report. The comparison takes in all four bytes, so the
    // byte that holds no colour must travel with its pixel too.
    int32_t wrong = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            wrong += std::memcmp(out.Row(y) + x * 4, in.Row(kHeight - 1 - y) + (kWidth - 1 - x) * 4, 4) != 0;
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Twins, LargeSmoothTest, testing::ValuesIn(BuiltBlendKernels()), KernelName);

}  // namespace
