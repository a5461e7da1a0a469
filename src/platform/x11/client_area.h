#pragma once
// Where a window's client area lies inside its native window. The toolkit may
// draw more than the client area there (a menu bar along the top); it says
// where the client area is through a lookup it installs, asked each time a
// surface of a client area is made, so it is never out of date.

#include <cstdint>
#include <functional>

namespace x11 {

struct Rectangle;

// Window id -> the client area inside it, in pixels from the window's top-left;
// false for a window it does not know.
using ClientAreaLookup =
    std::function<bool(uint32_t window, int32_t& left, int32_t& top, int32_t& width, int32_t& height)>;
void SetClientAreaLookup(ClientAreaLookup lookup);

// Narrows area, the window's own rectangle on the screen, to its client area
// when the lookup knows the window; leaves it as it is otherwise.
void NarrowToClientArea(uint32_t window, Rectangle& area);

}  // namespace x11
