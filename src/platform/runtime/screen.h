#pragma once
// The Screen object: the desktop's size and the twips per pixel of the
// primary screen (1440 / logical DPI: 15 at 96 DPI).

namespace runtime {

class ScreenObject {
public:
    // The desktop in twips: its size in pixels (the display layer's desktop
    // surface) times TwipsPerPixelX / Y.
    float Width() const;
    float Height() const;
    float TwipsPerPixelX() const;
    float TwipsPerPixelY() const;
};

// The one Screen object. Needs the Application.
ScreenObject& Screen();

}  // namespace runtime
