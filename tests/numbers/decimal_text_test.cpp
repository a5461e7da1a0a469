// Numbers as text for files and the wire, in the C locale and under a decimal
// comma (as the toolkit sets it from LC_ALL): the same text both ways.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "numbers/decimal_text.h"
#include "support/comma_decimal_locale.h"

namespace {

using platform::FixedDecimal;
using platform::ParseDecimal;

// Each case runs once in the C locale and once in German.
class DecimalText : public testing::TestWithParam<bool> {
protected:
    static void TearDownTestSuite() { german.reset(); }
    void SetUp() override {
        if (!GetParam()) return;
        if (!german) german = std::make_unique<testsupport::CommaDecimalLocale>();
        ASSERT_TRUE(german->Made()) << german->Failure();
        inGerman = std::make_unique<testsupport::ProcessInLocale>(*german);
        ASSERT_TRUE(inGerman->WritesDecimalComma()) << "the locale did not take";
    }
    void TearDown() override { inGerman.reset(); }

    static std::unique_ptr<testsupport::CommaDecimalLocale> german;
    std::unique_ptr<testsupport::ProcessInLocale> inGerman;
};
std::unique_ptr<testsupport::CommaDecimalLocale> DecimalText::german;

TEST_P(DecimalText, WritesAPointAndTheDigitsAsked) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    for (const Case& c : {Case{595, 6, "595.000000"}, Case{0.06, 6, "0.060000"}, Case{-0.06, 6, "-0.060000"},
                          Case{841.889763779, 6, "841.889764"}, Case{1.5, 1, "1.5"}, Case{2.25, 0, "2"},
                          Case{0.0000004, 6, "0.000000"}, Case{12345678.125, 3, "12345678.125"}}) {
        EXPECT_EQ(FixedDecimal(c.value, c.decimals), c.text) << c.value;
    }
    // The largest double has 309 digits before the point: none is cut off.
    const std::string largest = FixedDecimal(1.7976931348623157e308, 6);
    EXPECT_EQ(largest.size(), 309u + 7u);
    EXPECT_EQ(largest.substr(0, 5), "17976");
    EXPECT_EQ(largest.substr(largest.size() - 7), ".000000");
}

TEST_P(DecimalText, ReadsANumberWithAPointAsTheWholeText) {
    struct Case {
        const char* text;
        double value;
    };
    for (const Case& c : {Case{"120.5", 120.5}, Case{"96", 96}, Case{"1.5", 1.5}, Case{"+2", 2}, Case{"-0.25", -0.25},
                          Case{".5", 0.5}, Case{"1e2", 100}, Case{"2.5E-1", 0.25}}) {
        EXPECT_EQ(ParseDecimal(c.text), std::optional<double>(c.value)) << c.text;
    }
    for (const char* nonsense : {"", "+", "-", "1,5", "1.5 ", " 1.5", "1.5dpi", "0x10", "+-2", "++2", "1e999", "abc"}) {
        EXPECT_EQ(ParseDecimal(nonsense), std::nullopt) << '"' << nonsense << '"';
    }
    // Spelled-out infinities are numbers; the callers want finite ones.
    const std::optional<double> infinity = ParseDecimal("inf");
    ASSERT_TRUE(infinity);
    EXPECT_TRUE(std::isinf(*infinity));
}

INSTANTIATE_TEST_SUITE_P(Locales, DecimalText, testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "DecimalComma" : "C"); });

}  // namespace
