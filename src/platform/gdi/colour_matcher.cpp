/*
 * Finds palette indices for colours by squared distance in red, green and blue, with a
 * direct-mapped cache of 4096 slots in front of the full scan. The cache is not tied to the
 * table's contents, so the entries must stay alive and unchanged while a matcher is in use.
 */
#include "gdi/colour_matcher.h"

namespace gdi::detail {

uint8_t ColourMatcher::Nearest(uint8_t red, uint8_t green, uint8_t blue) const {
    int32_t best = 0;
    int32_t bestDistance = INT32_MAX;
    for (int32_t i = 0; i < count_; ++i) {
        const int32_t dr = int32_t(entries_[i].peRed) - red;
        const int32_t dg = int32_t(entries_[i].peGreen) - green;
        const int32_t db = int32_t(entries_[i].peBlue) - blue;
        const int32_t distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
            if (distance == 0) break;
        }
    }
    return uint8_t(best);
}

uint8_t ColourMatcher::NearestCached(uint32_t bgrx) {
    constexpr uint32_t kSlotBits = 12;
    if (cachedColours_.empty()) {
        cachedColours_.assign(1u << kSlotBits, 0);
        cachedIndices_.assign(1u << kSlotBits, 0);
    }
    const uint32_t colour = bgrx & 0xFFFFFFu;
    // Bit 24 marks a filled slot; without it black, colour 0, would match an empty one.
    const uint32_t key = colour | 0x1000000u;
    // The product wraps at 32 bits and its top 12 bits pick the slot: colour 1 lands in slot 2531.
    // Colours that collide overwrite each other.
    const uint32_t slot = (colour * 2654435761u) >> (32 - kSlotBits);
    if (cachedColours_[slot] == key) return cachedIndices_[slot];
    const uint8_t index = Nearest(uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour));
    cachedColours_[slot] = key;
    cachedIndices_[slot] = index;
    return index;
}

}  // namespace gdi::detail
