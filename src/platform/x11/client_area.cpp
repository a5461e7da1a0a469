/*
 * Keeps one process-wide lookup and uses its answer to shrink a window's rectangle to its client
 * area.
 */
#include "x11/client_area.h"

#include <algorithm>

#include "x11/screen_reader.h"

namespace x11 {

namespace {

ClientAreaLookup& Lookup() {
    // Built on first use, so it can be set even during static initialization.
    static ClientAreaLookup lookup;
    return lookup;
}

}  // namespace

void SetClientAreaLookup(ClientAreaLookup lookup) { Lookup() = std::move(lookup); }

void NarrowToClientArea(uint32_t window, Rectangle& area) {
    if (!Lookup()) return;
    int32_t left = 0, top = 0, width = 0, height = 0;
    if (!Lookup()(window, left, top, width, height)) return;
    // Never past the window itself.
    left = std::clamp(left, 0, area.width);
    top = std::clamp(top, 0, area.height);
    area.x += left;
    area.y += top;
    // Limited to what is left of the offset: 400 wide with left 10 allows at most 390.
    area.width = std::clamp(width, 0, area.width - left);
    area.height = std::clamp(height, 0, area.height - top);
}

}  // namespace x11
