// The one conversion between twips, device pixels and the toolkit's pixels,
// and how the toolkit's own scale settings become a DPI.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "runtime/detail/toolkit_scaling.h"
#include "runtime/display_scale.h"
#include "runtime/units.h"
#include "support/comma_decimal_locale.h"

namespace {

using runtime::DisplayScale;

// A twip is 1/1440 inch, so the second field is 1440 divided by the first: 1440 / 120 = 12.
struct DpiCase {
    double dotsPerInch;
    double twipsPerPixel;
};

class TwipsPerPixelTest : public testing::TestWithParam<DpiCase> {};

// The device pixel ratio is 1 here, so device pixels and logical pixels must come out the same
// size.
TEST_P(TwipsPerPixelTest, AreFourteenFortyOverTheDpi) {
    const DisplayScale scale(GetParam().dotsPerInch, 1);
    EXPECT_DOUBLE_EQ(scale.TwipsPerPixel(), GetParam().twipsPerPixel);
    EXPECT_DOUBLE_EQ(scale.TwipsPerLogicalPixel(), GetParam().twipsPerPixel);
    // An inch is an inch in pixels at every DPI.
    EXPECT_EQ(scale.NearestPixels(1440), static_cast<int32_t>(GetParam().dotsPerInch));
}

// The quotients, 7.5 included, are exact in binary, so no rounding hides in the expected values.
INSTANTIATE_TEST_SUITE_P(DisplayScale, TwipsPerPixelTest,
                         testing::Values(DpiCase{96, 15}, DpiCase{120, 12}, DpiCase{144, 10}, DpiCase{192, 7.5},
                                         DpiCase{288, 5}));

TEST(DisplayScale, NonsenseStandsForTheDefault) {
    EXPECT_EQ(DisplayScale(0, 0), DisplayScale());
    EXPECT_EQ(DisplayScale(-96, -1), DisplayScale());
    // NaN compares false with every number, so a plain test for zero or less would let it through.
    // It has to end up as the default of 96 DPI and ratio 1 as well.
    EXPECT_EQ(DisplayScale(std::nan(""), 1), DisplayScale());
    EXPECT_DOUBLE_EQ(DisplayScale().TwipsPerPixel(), 15);
    EXPECT_DOUBLE_EQ(DisplayScale().DevicePixelRatio(), 1);
}

// The name becomes the suffix of the generated test, where GoogleTest accepts only letters, digits
// and underscores.
struct WholeCase {
    const char* name;
    double twips;
    double twipsPerPixel;
    int32_t expected;
};

class WholePixelsTest : public testing::TestWithParam<WholeCase> {};

TEST_P(WholePixelsTest, TruncatesAPartPixel) {
    EXPECT_EQ(runtime::WholePixels(GetParam().twips, GetParam().twipsPerPixel), GetParam().expected);
}

// With whole twips per pixel the twips are rounded first: 2414.5 goes to the even 2414, and 2414 /
// 15 = 160.9 gives 160, where 2415 would give 161. At 7.5 that order fails, as 22.5 would become
// 22 and then 2 pixels instead of 3. There, a value within half a twip of the next pixel counts as
// reaching it: 22.1 is close enough to 22.5, but 6.9 is not to 7.5. Negative values truncate
// toward zero.
INSTANTIATE_TEST_SUITE_P(
    DisplayScale, WholePixelsTest,
    testing::Values(
        // Whole twips per pixel: round(twips) \ twips per pixel, as the grab has always done.
        WholeCase{"ScreenAt96", 15360, 15, 1024}, WholeCase{"FourteenTwipsMoreStillTruncate", 2414, 15, 160},
        WholeCase{"RoundedUpFirst", 2399.6, 15, 160}, WholeCase{"RoundedDownFirst", 2399.4, 15, 159},
        WholeCase{"HalfTwipToEvenFirst", 2414.5, 15, 160}, WholeCase{"NegativeTowardZero", -22.5, 15, -1},
        WholeCase{"ScreenAt144", 15360, 10, 1536},
        // 7.5 twips a pixel at 192 DPI: rounding the twips first would lose a pixel.
        WholeCase{"ScreenAt192", 15360, 7.5, 2048}, WholeCase{"ThreePixelsAt192", 22.5, 7.5, 3},
        WholeCase{"DesignAreaAt192", 2400, 7.5, 320}, WholeCase{"PartPixelAt192", 2414, 7.5, 321},
        WholeCase{"WithinHalfATwip", 22.1, 7.5, 3}, WholeCase{"JustUnderOnePixel", 6.9, 7.5, 0},
        WholeCase{"NegativeAt192", -22.5, 7.5, -3}, WholeCase{"NegativePartAt192", -20, 7.5, -2}),
    [](const testing::TestParamInfo<WholeCase>& info) { return std::string(info.param.name); });

// Sizes made of pixels give back every one of them, whatever the float
// rounding of the twips in between (single precision, as the forms keep them).
TEST(DisplayScale, EveryPixelCountSurvivesTheRoundTripThroughSinglePrecisionTwips) {
    // The list includes 100 and 168 DPI because their 14.4 and 8.571... twips a pixel have no
    // exact binary form. A product stored as a float can then land just under a whole pixel, where
    // plain truncation would lose one.
    for (const double dotsPerInch : {96.0, 100.0, 120.0, 144.0, 168.0, 192.0, 240.0}) {
        const DisplayScale scale(dotsPerInch, 1);
        // The divisor is narrowed too, so the free function is tried with rounding errors on both
        // sides of the division.
        const float twipsPerPixel = static_cast<float>(scale.TwipsPerPixel());
        for (int32_t pixels = 0; pixels <= 8192; ++pixels) {
            const float twips = static_cast<float>(scale.PixelsToTwips(pixels));
            // Asserted rather than expected, so that one bad count ends the test instead of
            // filling the log with thousands of lines.
            ASSERT_EQ(scale.WholePixels(twips), pixels) << dotsPerInch << " DPI";
            ASSERT_EQ(runtime::WholePixels(twips, twipsPerPixel), pixels) << dotsPerInch << " DPI, float";
            ASSERT_EQ(scale.NearestPixels(twips), pixels) << dotsPerInch << " DPI";
        }
    }
}

// The 2.5 case separates this rule from rounding halves away from zero, which would give 3.
TEST(DisplayScale, NearestPixelsRoundHalvesToEven) {
    const DisplayScale at192(192, 1);
    EXPECT_EQ(at192.NearestPixels(11.25), 2);  // 1.5 pixels
    EXPECT_EQ(at192.NearestPixels(18.75), 2);  // 2.5 pixels
    EXPECT_EQ(at192.NearestPixels(26.25), 4);  // 3.5 pixels
    EXPECT_EQ(at192.NearestPixels(-11.25), -2);
}

TEST(DisplayScale, LogicalPixelsCarryTheToolkitsRatio) {
    // A toolkit that doubles everything itself: 96 logical DPI on a 192 DPI screen.
    const DisplayScale doubled(192, 2);
    EXPECT_DOUBLE_EQ(doubled.TwipsPerPixel(), 7.5);
    EXPECT_DOUBLE_EQ(doubled.TwipsPerLogicalPixel(), 15);
    EXPECT_EQ(doubled.LogicalPixels(2400), 160);
    EXPECT_EQ(doubled.NearestPixels(2400), 320);
    EXPECT_DOUBLE_EQ(doubled.LogicalToTwips(160), 2400);
    EXPECT_EQ(doubled.LogicalToDevice(160), 320);
    EXPECT_EQ(doubled.DeviceToLogical(320), 160);
    // One toolkit pixel a device pixel, as the Application arranges.
    const DisplayScale direct(144, 1);
    EXPECT_EQ(direct.LogicalPixels(2400), direct.NearestPixels(2400));
    // An odd number, to show that at ratio 1 nothing is halved or rounded on the way.
    EXPECT_EQ(direct.LogicalToDevice(241), 241);
}

TEST(DisplayScale, DesignPixelsAt96GrowWithTheDpi) {
    EXPECT_EQ(DisplayScale(96, 1).ScaledFrom96(4), 4);
    EXPECT_EQ(DisplayScale(144, 1).ScaledFrom96(4), 6);
    EXPECT_EQ(DisplayScale(192, 1).ScaledFrom96(4), 8);
    EXPECT_EQ(DisplayScale(144, 1).ScaledFrom96(32), 48);
    // 1 x 48 / 96 is half a pixel, which is raised to 1 so that a thin line does not disappear.
    EXPECT_EQ(DisplayScale(48, 1).ScaledFrom96(1), 1) << "never thinner than a pixel";
}

TEST(DisplayScale, TheCurrentScaleIsTheOneSet) {
    // The scale is shared by the whole process, and other tests count on 15 twips a pixel, so it
    // is put back below. The check in between is an EXPECT, which lets the restoring line run even
    // after a failure.
    const DisplayScale before = runtime::CurrentDisplayScale();
    runtime::SetDisplayScale(DisplayScale(192, 1));
    EXPECT_DOUBLE_EQ(runtime::CurrentDisplayScale().TwipsPerPixel(), 7.5);
    runtime::SetDisplayScale(before);
    EXPECT_EQ(runtime::CurrentDisplayScale(), before);
}

TEST(ToolkitScaling, ReadsAScaleFactorAsTheToolkitDoes) {
    using runtime::detail::ParseScaleFactor;
    EXPECT_EQ(ParseScaleFactor("2"), 2.0);
    EXPECT_EQ(ParseScaleFactor("1.5"), 1.5);
    // Not all of these are unreadable: "nan" and "inf" are numbers to the C library, "2x" starts
    // with one, and "100" is refused for its size.
    for (const char* nonsense : {"", "abc", "0", "-1", "2x", "nan", "inf", "100"}) {
        EXPECT_FALSE(ParseScaleFactor(nonsense).has_value()) << '"' << nonsense << '"';
    }
}

// The factors are read with a point, as the toolkit reads them, also where
// the C library's locale has a decimal comma.
TEST(ToolkitScaling, ReadsAFractionalFactorWithAPointUnderADecimalComma) {
    // Declared before inGerman, which refers to it, and so destroyed after it.
    const testsupport::CommaDecimalLocale german;
    ASSERT_TRUE(german.Made()) << german.Failure();
    const testsupport::ProcessInLocale inGerman(german);
    // Without this check the test would also pass in a locale with a decimal point, and prove
    // nothing.
    ASSERT_TRUE(inGerman.WritesDecimalComma()) << "the locale did not take";
    EXPECT_EQ(runtime::detail::ParseScaleFactor("1.5"), 1.5);
    EXPECT_EQ(runtime::detail::ParseCommonScreenFactor("DP-1=1.25;HDMI-1=1.25"), 1.25);
    // A comma stays wrong even where the locale would accept it.
    EXPECT_FALSE(runtime::detail::ParseScaleFactor("1,5").has_value());
}

// An entry may be a bare factor or a name, "=" and a factor, and a closing semicolon is allowed.
// Differing factors, an unreadable one or an empty list give no value rather than a guess.
TEST(ToolkitScaling, TakesScreenFactorsOnlyWhenEveryScreenHasTheSame) {
    using runtime::detail::ParseCommonScreenFactor;
    EXPECT_EQ(ParseCommonScreenFactor("2"), 2.0);
    EXPECT_EQ(ParseCommonScreenFactor("1.5;1.5"), 1.5);
    EXPECT_EQ(ParseCommonScreenFactor("DP-1=2;HDMI-1=2;"), 2.0);
    EXPECT_FALSE(ParseCommonScreenFactor("1;2").has_value());
    EXPECT_FALSE(ParseCommonScreenFactor("DP-1=2;HDMI-1=1").has_value());
    EXPECT_FALSE(ParseCommonScreenFactor("DP-1=two").has_value());
    EXPECT_FALSE(ParseCommonScreenFactor("").has_value());
}

// The factor is applied on top of the desktop's DPI: 144 x 1.5 = 216. A DPI of 0 means there is
// none to multiply, and 96 takes its place.
TEST(ToolkitScaling, AFactorMultipliesTheDesktopsDpi) {
    using runtime::detail::ScaledDotsPerInch;
    EXPECT_EQ(ScaledDotsPerInch(96, 2), 192);
    EXPECT_EQ(ScaledDotsPerInch(96, 1.5), 144);
    EXPECT_EQ(ScaledDotsPerInch(144, 1.5), 216);
    EXPECT_EQ(ScaledDotsPerInch(96, 1.25), 120);
    EXPECT_EQ(ScaledDotsPerInch(0, 2), 192) << "no desktop setting: 96 DPI";
}

}  // namespace
