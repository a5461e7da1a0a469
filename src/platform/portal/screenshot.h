#pragma once
// One picture of the whole screen from the desktop portal, in device pixels.

#include <cstdint>
#include <string>
#include <vector>

namespace portal {

struct Screenshot {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;  // B,G,R,X a pixel, rows top-down, width * 4 bytes a row
};

struct ScreenshotOutcome {
    bool taken = false;
    Screenshot shot;
    std::string reason;  // why there is no picture, in the portal's words where it gave some
};

// Asks the portal for the screen without asking the user to choose anything,
// and waits for its answer (a desktop may first ask the user's permission)
// with the event loop running for everything but the user's input. Needs the
// toolkit's application object; at most timeoutMs.
ScreenshotOutcome TakeScreenshot(int timeoutMs);

}  // namespace portal
