#pragma once
// The size of the screen a bench program works at: 3840 x 2160 unless
// TARNVEL_BENCH_SIZE=WIDTHxHEIGHT or a --screen=WIDTHxHEIGHT argument says otherwise.

#include <cstdint>

namespace tarnvel::bench {

struct FrameSize {
    int32_t width = 3840;
    int32_t height = 2160;
};

// From TARNVEL_BENCH_SIZE, or the default.
FrameSize BenchSize();

// Bytes of one 32-bit frame of that size.
double FrameBytes();

// Reads a --screen=WIDTHxHEIGHT argument into size; false when it is not one.
bool ParseScreenArgument(const char* argument, FrameSize& size);

}  // namespace tarnvel::bench
