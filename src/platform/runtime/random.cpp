#include "runtime/random.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string_view>

namespace runtime {

namespace {

std::mt19937& Generator() {
    static std::mt19937 generator;  // a fixed sequence until Randomize, as the runtime's own
    return generator;
}

uint32_t SeedFromTheClock() {
    // The clock folded into one word: the engine spreads a word over its state
    // several times faster than a seed sequence does, and every grab seeds it.
    const auto now = static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    return static_cast<uint32_t>(now ^ (now >> 32));
}

#ifdef TARNVEL_TEST_HOOKS
// Only the build that runs the tests has this: a test that judges where a
// random draw put something names the seed, so every run draws the same.
uint32_t Seed() {
    const char* text = std::getenv("TARNVEL_TEST_RANDOM_SEED");
    if (!text) return SeedFromTheClock();
    const std::string_view digits(text);
    uint32_t seed = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seed);
    return error == std::errc() && end == digits.data() + digits.size() ? seed : SeedFromTheClock();
}
#else
uint32_t Seed() { return SeedFromTheClock(); }
#endif

}  // namespace

void Randomize() { Generator().seed(Seed()); }

float Rnd() {
    // 24 random bits make every float of [0, 1) that the step 2^-24 reaches,
    // and never 1 (a float distribution may round up to it).
    const uint32_t bits = Generator()() >> 8;
    return static_cast<float>(bits) * (1.0f / 16777216.0f);
}

}  // namespace runtime
