/*
 * Reads this process's memory counters from the kernel and resets the peak.
 */
#include "process_memory.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace tarnvel::bench {

Memory ReadMemory() {
    Memory memory;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // The fields are in kB, and atoll skips the padding and stops at the unit: "2048 kB"
        // becomes 2097152 bytes.
        if (line.rfind("VmRSS:", 0) == 0) memory.resident = std::atoll(line.c_str() + 6) * 1024;
        if (line.rfind("VmHWM:", 0) == 0) memory.peak = std::atoll(line.c_str() + 6) * 1024;
    }
    return memory;
}

void ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

}  // namespace tarnvel::bench
