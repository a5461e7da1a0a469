#pragma once
// What the session keeps alive: the heap in use (the address sanitizer's own
// count, which leaves its quarantine out), the gdi objects and the pictures.

#include <cstddef>
#include <cstdint>
#include <string>

namespace soaktest {

struct LiveReading {
    int64_t command = 0;
    int32_t gdiObjects = 0;
    int32_t pictures = 0;
    size_t heapBytes = 0;
};

LiveReading ReadLive(int64_t command);

// Prints the live heap by the places that allocated it, largest first, when
// the sanitizer can (so a growth can be traced to its cause): the largest
// places, or every one (to compare two readings).
void PrintHeapByPlace(bool everyPlace = false);

// Until the next call, a sanitizer report or a fatal signal ends with this
// line on the standard error, so a crash names its command for a replay.
void SetLastWords(const std::string& words);

}  // namespace soaktest
