/*
 * Checks the conversion of lengths between units and the rounding of twips to whole pixels. A
 * table of cases drives one parameterised test in which twipsPerPixel fixes the size of a pixel,
 * and two plain tests cover the error for an unknown unit and the rounding of halves.
 */
#include <gtest/gtest.h>

#include "numbers/runtime_error.h"
#include "runtime/units.h"

namespace {

struct ScaleCase {
    double value;
    int16_t from;
    int16_t to;
    // Pixels depend on this: 1440 twips at 15 are 96 pixels, at 2.4 they are 600.
    double twipsPerPixel;
    float expected;
};

class ConvertScaleTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(ConvertScaleTest, ConvertsBetweenUnits) {
    const ScaleCase& c = GetParam();
    EXPECT_FLOAT_EQ(runtime::ConvertScale(c.value, c.from, c.to, c.twipsPerPixel), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Units, ConvertScaleTest,
    testing::Values(ScaleCase{15360, runtime::ScaleTwips, runtime::ScalePixels, 15, 1024},
                    ScaleCase{1024, runtime::ScalePixels, runtime::ScaleTwips, 15, 15360},
                    ScaleCase{1440, runtime::ScaleTwips, runtime::ScaleHimetric, 15, 2540},
                    ScaleCase{2540, runtime::ScaleHimetric, runtime::ScaleTwips, 15, 1440},
                    ScaleCase{96, runtime::ScalePixels, runtime::ScaleHimetric, 15, 2540},
                    ScaleCase{600, runtime::ScalePixels, runtime::ScaleHimetric, 2.4, 2540},  // a 600 dpi printer
                    ScaleCase{7, runtime::ScalePixels, runtime::ScalePixels, 15, 7}));

TEST(ConvertScale, UnknownUnitRaisesInvalidProcedureCall) {
    try {
        // The source unit 0 must raise error 5 although the target unit is valid.
        runtime::ConvertScale(1, 0, runtime::ScaleTwips, 15);
        FAIL() << "no error";
    } catch (const platform::RuntimeError& error) {
        EXPECT_EQ(error.Number(), 5);
    }
}

TEST(TwipsToPixels, RoundsHalvesToEven) {
    // 22.5 and 37.5 twips are one and a half and two and a half pixels.
    EXPECT_EQ(runtime::TwipsToPixels(22.5, 15), 2);
    EXPECT_EQ(runtime::TwipsToPixels(37.5, 15), 2);
    // 52.5 / 15 is 3.5, which goes up to 4, so halves are not simply cut off.
    EXPECT_EQ(runtime::TwipsToPixels(52.5, 15), 4);
    EXPECT_EQ(runtime::TwipsToPixels(2414, 15), 161);
    EXPECT_EQ(runtime::TwipsToPixels(-22.5, 15), -2);
}

}  // namespace
