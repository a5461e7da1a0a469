#pragma once
// A compositing manager paints windows from its own buffers. It follows a
// window's shape for the window's own pixels, but draws its shadow (if it
// draws shadows) under the whole window rectangle whatever the shape; it does
// honour the opacity a window asks for, shadow included. So under one, a
// window is also taken out of the picture by asking for opacity 0, and given
// back its opacity as it was.

#include <cstdint>
#include <optional>

#include "x11/connection.h"

namespace x11 {

// Whether a compositing manager runs on the connection's screen.
bool CompositorRunning(const Connection& connection);

// The opacity a window asks for; none when it asks for none.
std::optional<uint32_t> CurrentOpacity(const Connection& connection, xcb_window_t window);

class SavedOpacity {
public:
    SavedOpacity(const Connection& connection, xcb_window_t window);
    const std::optional<uint32_t>& Saved() const { return opacity_; }
    void MakeInvisible() const;
    void Restore() const;

private:
    const Connection& connection_;
    xcb_window_t window_;
    xcb_atom_t property_;
    std::optional<uint32_t> opacity_;  // none: the window had not asked for any
};

}  // namespace x11
