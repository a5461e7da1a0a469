/*
 * Reads the frame size from the environment or from a command-line argument; FrameBytes follows
 * the environment alone.
 */
#include "screen_size.h"

#include <cstdio>
#include <cstdlib>

namespace tarnvel::bench {

FrameSize BenchSize() {
    FrameSize size;
    if (const char* text = std::getenv("TARNVEL_BENCH_SIZE")) {
        int width = 0, height = 0;
        // Text that does not parse, or a side of zero or less, leaves the default.
        if (std::sscanf(text, "%dx%d", &width, &height) == 2 && width > 0 && height > 0) size = {width, height};
    }
    return size;
}

double FrameBytes() {
    const FrameSize size = BenchSize();
    return double(size.width) * size.height * 4;
}

bool ParseScreenArgument(const char* argument, FrameSize& size) {
    int width = size.width, height = size.height;
    // Both numbers must parse: "--screen=800" returns false and leaves size as it was.
    if (std::sscanf(argument, "--screen=%dx%d", &width, &height) != 2) return false;
    size = {width, height};
    return true;
}

}  // namespace tarnvel::bench
