/*
 * Pins down how doubles become integers and floats, when 32-bit arithmetic raises an error, and
 * how a failure becomes one line of text. Conversions round halves to even and raise error 6 when
 * the rounded result does not fit, whereas integer division truncates and has error 11 for a zero
 * divisor. Where the error number matters, ADD_FAILURE follows the call inside the try block, so a
 * call that returns normally fails the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

#include "numbers/numbers.h"

namespace {

struct RoundingCase {
    double value;
    int32_t expected;
};

class RoundHalfEvenTest : public testing::TestWithParam<RoundingCase> {};

TEST_P(RoundHalfEvenTest, GoesToNearestAndHalvesToEven) {
    const RoundingCase c = GetParam();
    EXPECT_EQ(platform::ToInt32(c.value), c.expected) << c.value;
    // For -0.5 a result of either 0.0 or -0.0 passes, because the two compare equal.
    EXPECT_EQ(platform::RoundHalfEven(c.value), double(c.expected)) << c.value;
    // The expected result decides, not the input: 32767.4 is checked in 16 bits because it rounds
    // to 32767, while the 32-bit extremes would raise overflow there.
    if (c.expected >= -32768 && c.expected <= 32767) {
        EXPECT_EQ(platform::ToInt16(c.value), c.expected) << c.value;
    }
}

// The last two values lie just outside the int32_t range but round back into it, so range must be
// judged after rounding. The minimum is spelled as a subtraction because 2147483648 does not fit
// an int before the minus sign applies.
INSTANTIATE_TEST_SUITE_P(Table, RoundHalfEvenTest,
                         testing::Values(RoundingCase{2.5, 2}, RoundingCase{3.5, 4}, RoundingCase{-22.5, -22},
                                         RoundingCase{-23.5, -24}, RoundingCase{0.5, 0}, RoundingCase{1.5, 2},
                                         RoundingCase{-0.5, 0}, RoundingCase{2.4999, 2}, RoundingCase{2.5001, 3},
                                         RoundingCase{-2.6, -3}, RoundingCase{32767.4, 32767},
                                         RoundingCase{2147483647.4, 2147483647},
                                         RoundingCase{-2147483648.4, -2147483647 - 1}));

TEST(NumberConversionTest, OutOfRangeRaisesOverflow) {
    // The first value is 2147483648.5, which rounds to the even 2147483648, one past the maximum.
    // NaN compares false with both bounds, so a check that only asks whether the value is below or
    // above them would let it through.
    const double tooLarge[] = {2147483647.5 + 1, -2147483649.0, 1e300, std::numeric_limits<double>::infinity(),
                               std::nan("")};
    for (const double value : tooLarge) {
        try {
            platform::ToInt32(value);
            ADD_FAILURE() << value << " converted";
        } catch (const platform::RuntimeError& error) {
            EXPECT_EQ(error.Number(), 6);
        }
    }
    // 32767.5 goes to the even 32768, which no longer fits 16 bits.
    for (const double value : {32767.5, -32768.6, 40000.0}) {
        try {
            platform::ToInt16(value);
            ADD_FAILURE() << value << " converted";
        } catch (const platform::RuntimeError& error) {
            EXPECT_EQ(error.Number(), 6);
        }
    }
    EXPECT_EQ(platform::ToInt16(-32768.5), -32768);  // halfway to the even -32768
}

TEST(NumberConversionTest, SinglePrecisionLosesWhatAFloatCannotHold) {
    EXPECT_EQ(platform::ToSingle(3.14159265358979 / 2), 1.5707964f);
    // 16777217 is 2^24 + 1 and needs 25 significant bits where a float has 24; it lies halfway
    // between 16777216 and 16777218, and the tie goes to the even significand.
    EXPECT_EQ(platform::ToSingle(16777217.0), 16777216.0f);
}

TEST(IntegerDivisionTest, TruncatesTowardZero) {
    struct Case {
        int32_t dividend, divisor, quotient;
    };
    // The mixed signs tell truncation from flooring: -7 / 2 is -3.5, which gives -3 here and would
    // give -4 if floored.
    const Case cases[] = {{7, 2, 3}, {-7, 2, -3}, {7, -2, -3}, {-7, -2, 3}, {1, 3, 0}, {-1, 3, 0}, {6, 3, 2}};
    for (const Case& c : cases) EXPECT_EQ(platform::IntegerDivide(c.dividend, c.divisor), c.quotient);
}

TEST(IntegerDivisionTest, ByZeroAndOverflowRaiseTheirErrors) {
    try {
        platform::IntegerDivide(5, 0);
        ADD_FAILURE();
    } catch (const platform::RuntimeError& error) {
        EXPECT_EQ(error.Number(), 11);
        EXPECT_EQ(error.Description(), "Division by zero");
    }
    try {
        // The quotient would be 2147483648, one more than int32_t holds. The plain C++ division is
        // undefined for this pair, so it has to be caught before dividing.
        platform::IntegerDivide(std::numeric_limits<int32_t>::min(), -1);
        ADD_FAILURE();
    } catch (const platform::RuntimeError& error) {
        EXPECT_EQ(error.Number(), 6);
    }
}

TEST(CheckedArithmeticTest, RaisesOverflowInsteadOfWrapping) {
    // 46340 is the largest integer whose square fits: 46341 squared is 2147488281, above
    // 2147483647.
    EXPECT_EQ(platform::CheckedMultiply(46340, 46340), 2147395600);
    EXPECT_EQ(platform::CheckedAdd(2147483646, 1), 2147483647);
    EXPECT_THROW(platform::CheckedMultiply(46341, 46341), platform::RuntimeError);
    EXPECT_THROW(platform::CheckedAdd(2147483647, 1), platform::RuntimeError);
    EXPECT_THROW(platform::CheckedAdd(-2147483647 - 1, -1), platform::RuntimeError);
}

// What the command line writes of a failure: one line, the sentence and its
// cause, whatever line breaks the cause brought; no number, no runtime text.
TEST(TellFailure, GivesOneLineOfTheSentenceAndItsCause) {
    // Holding each failure as an exception_ptr lets unrelated exception types share one table, and
    // rethrowing keeps the dynamic type behind the std::exception reference.
    const struct {
        const char* name;
        std::exception_ptr failure;
        const char* line;
    } cases[] = {
        {"a sentence and a cause",
         std::make_exception_ptr(platform::RuntimeError::Telling(7, "The screen could not be grabbed.")
                                     .WithCause("There is not enough memory\nfor that.")),
         "The screen could not be grabbed. There is not enough memory for that."},
        {"the runtime's overflow", std::make_exception_ptr(platform::RuntimeError::Overflow()), "It failed."},
        {"the runtime's out of memory", std::make_exception_ptr(platform::RuntimeError::OutOfMemory()),
         "It failed. There is not enough memory."},
        {"no memory", std::make_exception_ptr(std::bad_alloc()), "It failed. There is not enough memory."},
        {"another exception", std::make_exception_ptr(std::logic_error("std::__throw_logic_error")), "It failed."},
    };
    for (const auto& c : cases) {
        try {
            std::rethrow_exception(c.failure);
        } catch (const std::exception& error) {
            // "It failed." is the fallback sentence: the failure made with Telling shows its own
            // instead, and the logic_error's internal text must not appear.
            EXPECT_EQ(platform::TellFailure(error, "It failed.").OneLine(), c.line) << c.name;
        }
    }
}

}  // namespace
