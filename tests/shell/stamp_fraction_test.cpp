// The stamp's height: the last digit of the random number as the runtime
// writes it, in tenths; and the address it shows, without its scheme.

#include <gtest/gtest.h>

#include "capture/product_address.h"
#include "capture/stamp_watermark.h"

namespace {

struct FractionCase {
    float r;
    double fraction;
};

class StampHeightFractionTest : public ::testing::TestWithParam<FractionCase> {};

TEST_P(StampHeightFractionTest, IsTheLastWrittenDigitInTenths) {
    EXPECT_DOUBLE_EQ(tarnvel::StampHeightFraction(GetParam().r), GetParam().fraction);
}

INSTANTIATE_TEST_SUITE_P(Digits, StampHeightFractionTest,
                         ::testing::Values(FractionCase{0.5f, 0.5},          // "0.5"
                                           FractionCase{0.7055475f, 0.5},    // seven digits
                                           FractionCase{0.25f, 0.5},         // "0.25": trailing digit 5
                                           FractionCase{0.0f, 0.0},          // "0"
                                           FractionCase{0.1f, 0.1},          // "0.1"
                                           FractionCase{0.9999999f, 0.9},    // "0.9999999"
                                           FractionCase{1.2e-05f, 0.5}));    // "1.2E-05": exponent digit

TEST(StampText, TheAddressLosesItsSchemeOnly) {
    EXPECT_EQ(tarnvel::WithoutScheme("https://www.tarnvel.example"), "www.tarnvel.example");
    EXPECT_EQ(tarnvel::WithoutScheme("www.tarnvel.example"), "www.tarnvel.example");
}

}  // namespace
