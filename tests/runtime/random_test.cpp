/*
 * Checks the range and spread of the numbers that Rnd draws and what Randomize seeds them from.
 * Each test calls Randomize first and then draws, and sequences are compared by their first two
 * draws. A seed set in the environment must be in place before Randomize runs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

#include "runtime/random.h"

namespace {

TEST(Rnd, StaysInTheHalfOpenUnitInterval) {
    runtime::Randomize();
    std::set<int> tenths;
    for (int i = 0; i < 100000; ++i) {
        const float r = runtime::Rnd();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
        // The cast cuts off the fraction, so 0.37 counts as tenth 3, and draws from 0 up to but
        // not including 1 fall into 0 to 9.
        tenths.insert(static_cast<int>(r * 10));
    }
    EXPECT_EQ(tenths.size(), 10u);  // every tenth is reached
}

TEST(Randomize, SeedsFromTheClock) {
    runtime::Randomize();
    const float first = runtime::Rnd();
    const float second = runtime::Rnd();
    runtime::Randomize();
    const float again = runtime::Rnd();
    const float againSecond = runtime::Rnd();
    // One equal draw may be chance, so only a repeat of both fails.
    EXPECT_FALSE(first == again && second == againSecond);
}

// The test build's fixed seed: every Randomize then starts the same
// sequence; a value that is not a whole number leaves the clock in charge.
TEST(Randomize, TheTestSeedRepeatsTheSequenceAndAMalformedOneIsIgnored) {
    struct SeedSetting {
        explicit SeedSetting(const char* value) { setenv("TARNVEL_TEST_RANDOM_SEED", value, 1); }
        ~SeedSetting() { unsetenv("TARNVEL_TEST_RANDOM_SEED"); }
    };
    const auto twoDraws = [] {
        runtime::Randomize();
        const float first = runtime::Rnd();
        return std::pair{first, runtime::Rnd()};
    };
    {
        const SeedSetting seed("1");
        const auto once = twoDraws();
        EXPECT_EQ(twoDraws(), once);
    }
    {
        const SeedSetting one("1");
        const auto withOne = twoDraws();
        // Overwrites the "1" that is still set; both destructors then unset the same variable,
        // which does no harm.
        const SeedSetting two("2");
        EXPECT_NE(twoDraws(), withOne) << "the seed chooses the sequence";
    }
    for (const char* malformed : {"12x", "-1", "", "99999999999"}) {
        const SeedSetting seed(malformed);
        const auto once = twoDraws();
        EXPECT_NE(twoDraws(), once) << "\"" << malformed << "\" is no seed: the clock seeds";
    }
}

}  // namespace
