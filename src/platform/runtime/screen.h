#pragma once
// The Screen object: the desktop's size and its twips per pixel, which follow
// the display's DPI (1440 / DPI: 15 at 96, 7.5 at 192). A pixel here is a
// device pixel, as the display layer reads and writes them.

namespace runtime {

class ScreenObject {
public:
    // The whole desktop, every monitor, in twips: its size in device pixels
    // (the display layer's desktop surface) times TwipsPerPixelX / Y.
    float Width() const;
    float Height() const;
    float TwipsPerPixelX() const;
    float TwipsPerPixelY() const;
};

// The one Screen object. Needs the Application.
ScreenObject& Screen();

// Where the pointer was on the screen at the mouse event being handled (or
// the last one), in twips from the desktop's top-left corner. It is the
// window system's own word on the pointer, so it holds even while a window
// manager has yet to confirm where it put the window the event came to.
struct PointerPlace {
    float x = 0, y = 0;
};
PointerPlace PointerAtMouseEvent();

}  // namespace runtime
