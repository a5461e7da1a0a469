#pragma once
// Resident memory of this process, read from /proc/self/status.

namespace tarnvel::bench {

// Bytes; 0 when the field cannot be read.
struct Memory {
    long long resident = 0;
    long long peak = 0;
};

Memory ReadMemory();

// Lets the peak start again from what is resident now.
void ResetPeak();

}  // namespace tarnvel::bench
