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

// Fills the toolkit's picture cache to its limit with blank pictures, which
// the cache gives up first as real ones come (the least used go). The cache
// is bounded by the pixels it holds, but it fills over thousands of commands
// (a style caches every button's look under the button's own palette): full
// from the start, its filling is not taken for growth. Returns whether it is
// full: the first blank picture had to make room for the later ones.
bool FillPictureCache();
// Prints the live heap by the places that allocated it, largest first, when
// the sanitizer can (so a growth can be traced to its cause): the largest
// places, or every one (to compare two readings).
void PrintHeapByPlace(bool everyPlace = false);

// Until the next call, a sanitizer report or a fatal signal ends with this
// line on the standard error, so a crash names its command for a replay.
void SetLastWords(const std::string& words);

}  // namespace soaktest
