#pragma once
// The outputs of the Wayland desktop we run on, as its compositor places them:
// each one's place and size in the layout's logical coordinates (the ones
// XWayland's root window uses) and its current mode in device pixels.

#include <cstdint>
#include <string>
#include <vector>

namespace wayland {

struct OutputPlace {
    int32_t x = 0, y = 0, width = 0, height = 0;  // logical
    int32_t modeWidth = 0, modeHeight = 0;        // device pixels, as the output is turned
};

// Asks the compositor of WAYLAND_DISPLAY over a connection of our own; false,
// with the reason, when there is none or it does not tell the outputs' places.
bool ReadOutputLayout(std::vector<OutputPlace>& outputs, std::string& failure);

}  // namespace wayland
