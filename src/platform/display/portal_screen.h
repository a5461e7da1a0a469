#pragma once
// The screen of a Wayland desktop, read through its portal: each read is one
// picture from the portal, cropped to the rectangle asked for. The screen's
// pixels are the picture's; where XWayland's coordinates lie in it comes from
// the outputs' places and scales (screen_layout.h). A picture whose size is
// not the one the outputs make is refused, with both sizes in the message.

#include <memory>

#include "display/display.h"

namespace display {

// How long a request may wait for the portal: long enough for a user to
// answer a permission dialog, short enough that a stuck portal ends.
constexpr int kPortalTimeoutMs = 60000;

std::shared_ptr<ScreenSource> MakePortalScreen(int timeoutMs = kPortalTimeoutMs);

// Copies the part of a B,G,R,X picture that lies under the rectangle (x, y,
// width, height) into dest at (destX, destY); the rest of dest is left alone.
void CopyPictureArea(const uint8_t* picture, int32_t pictureWidth, int32_t pictureHeight, int32_t x, int32_t y,
                     int32_t width, int32_t height, const gdi::PixelBuffer& dest, int32_t destX, int32_t destY);

}  // namespace display
