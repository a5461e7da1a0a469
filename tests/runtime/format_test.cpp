/*
 * Checks the text that runtime::FormatSingle writes for a float, first against a table of exact
 * strings and then over a sweep of fractions. The table fixes the form: up to seven significant
 * digits, no padding zeros, and an exponent of at least two digits at the extremes.
 */
#include <gtest/gtest.h>

#include "runtime/format.h"

namespace {

struct FormatCase {
    float value;
    const char* text;
};

class FormatSingleTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatSingleTest, WritesTheRuntimesText) {
    EXPECT_EQ(runtime::FormatSingle(GetParam().value), GetParam().text);
}

// The cases sit on both sides of each switch to an exponent: 1234567 stays plain while 12345678
// becomes 1.234568E+07, and 0.0001 stays plain while 0.00001 does not.
INSTANTIATE_TEST_SUITE_P(Numbers, FormatSingleTest,
                         testing::Values(FormatCase{0.5f, "0.5"}, FormatCase{0.0f, "0"}, FormatCase{-0.0f, "0"},
                                         FormatCase{3.0f, "3"}, FormatCase{-2.25f, "-2.25"},
                                         FormatCase{0.7055475f, "0.7055475"},
                                         FormatCase{0.12345678f, "0.1234568"},  // seven digits, rounded
                                         FormatCase{0.1f, "0.1"},               // not 0.1000000015
                                         FormatCase{0.0001f, "0.0001"}, FormatCase{1.2e-05f, "1.2E-05"},
                                         FormatCase{1e-05f, "1E-05"}, FormatCase{1234567.0f, "1234567"},
                                         FormatCase{12345678.0f, "1.234568E+07"}, FormatCase{1e15f, "1E+15"},
                                         FormatCase{5.960464e-08f, "5.960464E-08"}));

// The watermark height takes the last character of Rnd's text: it must be a digit.
TEST(FormatSingle, LastCharacterOfAFractionIsADigit) {
    // The uneven step gives about 1370 values, many with a full set of digits, starting from a
    // plain "0".
    for (float value = 0.0f; value < 1.0f; value += 0.000731f) {
        const std::string text = runtime::FormatSingle(value);
        ASSERT_FALSE(text.empty());
        EXPECT_TRUE(text.back() >= '0' && text.back() <= '9') << text;
    }
}

}  // namespace
