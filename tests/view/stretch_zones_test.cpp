// The hover zones as plain arithmetic: rounding of the edges and single precision.

#include <gtest/gtest.h>

#include "numbers/runtime_error.h"
#include "view/stretch_zones.h"

namespace {

using tarnvel::HoverZone;
using tarnvel::ImageBounds;

// pictureView at Left 1200, Top 1500, 1535 x 935 twips: R = 2735, B = 2435.
struct ZoneCase {
    const char* where;
    // Twips, on the same scale as the image bounds. Fractions such as 2884.9f probe just inside an
    // edge.
    float x, y;
    // Expected value: 9 in the right band, 7 in the bottom band, 8 where they cross and 0
    // elsewhere.
    int16_t pointer;
};

class HoverZoneTable : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(HoverZoneTable, GivesThePointerOfTheZone) {
    // R = 1200 + 1535 and B = 1500 + 935. Both sums are whole, so rounding plays no part in this
    // table.
    const ImageBounds image{1200, 1500, 1535, 935};
    EXPECT_EQ(HoverZone(image, GetParam().x, GetParam().y).pointer, GetParam().pointer) << GetParam().where;
}

// R and B themselves belong to their bands, while the far limits R + 150 and B + 150 do not. Along
// its length a band excludes both ends, such as y = 1500 and y = 2535 on the right.
INSTANTIATE_TEST_SUITE_P(
    Edges, HoverZoneTable,
    ::testing::Values(ZoneCase{"on R", 2735, 1800, 9}, ZoneCase{"just left of R", 2734.9f, 1800, 0},
                      ZoneCase{"last of the right band", 2884.9f, 1800, 9}, ZoneCase{"at R + 150", 2885, 1800, 0},
                      ZoneCase{"y = T", 2800, 1500, 0}, ZoneCase{"just below T", 2800, 1500.1f, 9},
                      ZoneCase{"y = T + H + 100", 2850, 2535, 0}, ZoneCase{"just above T + H + 100", 2850, 2534.9f, 8},
                      ZoneCase{"on B", 1500, 2435, 7}, ZoneCase{"at B + 150", 1500, 2585, 0},
                      ZoneCase{"x = L", 1200, 2500, 0}, ZoneCase{"just right of L", 1200.1f, 2500, 7},
                      ZoneCase{"x = L + W + 100", 2835, 2550, 0}, ZoneCase{"just left of L + W + 100", 2834.9f, 2550, 8},
                      ZoneCase{"crossing square", 2800, 2500, 8},
                      ZoneCase{"x = L + W - 200 in the bottom band", 2535, 2500, 7},
                      ZoneCase{"y = T + H - 200 in the right band", 2800, 2235, 9},
                      ZoneCase{"inside the image", 2000, 2000, 0}));

TEST(HoverZone, TheEdgesRoundHalfToEven) {
    // L + W = 2984.5 rounds to R = 2984; 2985.5 rounds to 2986.
    EXPECT_EQ(HoverZone({240, 600, 2744.5f, 900}, 2984, 900).pointer, tarnvel::kStretchHorizontal);
    EXPECT_EQ(HoverZone({240, 600, 2745.5f, 900}, 2985, 900).pointer, tarnvel::kStretchNone);
    EXPECT_EQ(HoverZone({240, 600, 2745.5f, 900}, 2986, 900).pointer, tarnvel::kStretchHorizontal);
    // B likewise: T + H = 1500.5 rounds to 1500.
    EXPECT_EQ(HoverZone({240, 600, 2700, 900.5f}, 1000, 1500).pointer, tarnvel::kStretchVertical);
    EXPECT_EQ(HoverZone({240, 600, 2700, 900.5f}, 1000, 1649.5f).pointer, tarnvel::kStretchVertical);
    // The far limit counts from the rounded B: 1500 + 150 = 1650 is already outside. Counted from
    // 1500.5 it would be 1650.5, and this point would still hit.
    EXPECT_EQ(HoverZone({240, 600, 2700, 900.5f}, 1000, 1650).pointer, tarnvel::kStretchNone);
}

TEST(HoverZone, TheTipNamesTheMode) {
    // R is 2730 and B is 2430, so 2790 and 2490 each lie 60 twips into a band.
    const ImageBounds image{1200, 1500, 1530, 930};
    EXPECT_EQ(*HoverZone(image, 2790, 1800).tip, "Stretch/Size Horizontal");
    EXPECT_EQ(*HoverZone(image, 1500, 2490).tip, "Stretch/Size vertical");
    EXPECT_EQ(*HoverZone(image, 2790, 2490).tip, "Size Proportional");
    // Outside the zones the tip is a null pointer, not an empty string, so it must be tested
    // before it is dereferenced.
    EXPECT_EQ(HoverZone(image, 100, 100).tip, nullptr);
}

// The right edge near 3e9 exceeds 2147483647. The error comes even though the pointer at 0, 0 is
// far from that edge.
TEST(HoverZone, AnEdgePastThe32BitRangeRaisesOverflow) {
    try {
        HoverZone({3e9f, 0, 100, 100}, 0, 0);
        // Without this line a call that returns normally would pass the test.
        FAIL() << "no error";
    } catch (const platform::RuntimeError& error) {
        EXPECT_EQ(error.Number(), 6);
    }
}

}  // namespace
