#pragma once
// Nearest colour of a palette, for writes into 8-bit indexed pixels. Rows of
// pixels repeat colours, so answers are kept in a small cache.

#include <cstdint>
#include <vector>

#include "gdi/gdi.h"

namespace gdi::detail {

class ColourMatcher {
public:
    ColourMatcher(const PALETTEENTRY* entries, int32_t count) : entries_(entries), count_(count) {}
    // The index of the entry closest to the colour (red, green, blue), first one on a tie.
    uint8_t Nearest(uint8_t red, uint8_t green, uint8_t blue) const;
    // The same, for a B,G,R,X pixel, through the cache.
    uint8_t NearestCached(uint32_t bgrx);

private:
    const PALETTEENTRY* entries_;
    int32_t count_;
    std::vector<uint32_t> cachedColours_;  // colour | 1 << 24 when the slot is filled
    std::vector<uint8_t> cachedIndices_;
};

}  // namespace gdi::detail
