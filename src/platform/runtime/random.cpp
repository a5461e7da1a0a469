#include "runtime/random.h"

#include <chrono>
#include <cstdint>
#include <random>

namespace runtime {

namespace {

std::mt19937& Generator() {
    static std::mt19937 generator;  // a fixed sequence until Randomize, as the runtime's own
    return generator;
}

}  // namespace

void Randomize() {
    // The clock folded into one word: the engine spreads a word over its state
    // several times faster than a seed sequence does, and every grab seeds it.
    const auto now = static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    Generator().seed(static_cast<uint32_t>(now ^ (now >> 32)));
}

float Rnd() {
    // 24 random bits make every float of [0, 1) that the step 2^-24 reaches,
    // and never 1 (a float distribution may round up to it).
    const uint32_t bits = Generator()() >> 8;
    return static_cast<float>(bits) * (1.0f / 16777216.0f);
}

}  // namespace runtime
