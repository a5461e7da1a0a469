#include <gtest/gtest.h>

#include <set>

#include "runtime/random.h"

namespace {

TEST(Rnd, StaysInTheHalfOpenUnitInterval) {
    runtime::Randomize();
    std::set<int> tenths;
    for (int i = 0; i < 100000; ++i) {
        const float r = runtime::Rnd();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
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
    EXPECT_FALSE(first == again && second == againSecond);
}

}  // namespace
