/*
 * Converts between POSIX times and 100-nanosecond ticks by shifting the epoch between 1970 and
 * 1601; nanoseconds below a whole tick are dropped.
 */
#include "kernel/file_time.h"

#include <cstdint>

namespace kernel {
namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kNanosecondsPerTick = 100;
constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600;

}  // namespace

FILETIME ToFileTime(const timespec& time) {
    const int64_t seconds = static_cast<int64_t>(time.tv_sec) + kSecondsFrom1601To1970;
    if (seconds < 0) return FILETIME{0};  // before 1601: the earliest time there is
    // 150 ns after the start of 1970 gives 116444736000000000 + 1 ticks.
    return FILETIME{static_cast<uint64_t>(seconds) * kTicksPerSecond +
                    static_cast<uint64_t>(time.tv_nsec / kNanosecondsPerTick)};
}

timespec ToTimespec(FILETIME time) {
    timespec result{};
    // The subtraction is signed, so times before 1970 get negative seconds while tv_nsec stays
    // non-negative.
    result.tv_sec = static_cast<time_t>(static_cast<int64_t>(time.value / kTicksPerSecond) - kSecondsFrom1601To1970);
    result.tv_nsec = static_cast<long>((time.value % kTicksPerSecond) * kNanosecondsPerTick);
    return result;
}

}  // namespace kernel
