#pragma once
// Window shapes (the X Shape extension): the see-through shape of a colour-key
// window, and taking a window out of the picture for a moment and back.

#include <xcb/shape.h>

#include <cstdint>
#include <vector>

#include "gdi/gdi.h"
#include "x11/connection.h"
#include "x11/screen_reader.h"

namespace x11 {

bool HasShapeExtension(const Connection& connection);

// The pixels that are not the key colour, as rectangles in y-x banded order:
// runs of each row, and rows with the same runs merged into one band.
std::vector<xcb_rectangle_t> OpaqueRectangles(const gdi::PixelBuffer& pixels, gdi::COLORREF key);

// Sets both the bounding and the input shape of the window to the rectangles.
bool SetShape(const Connection& connection, xcb_window_t window, const std::vector<xcb_rectangle_t>& rectangles);
// Gives the window back its plain rectangular shape.
bool ClearShape(const Connection& connection, xcb_window_t window);

// Whether a window's bounding shape is set, and the box round it.
struct BoundingShapeState {
    bool shaped = false;
    int16_t x = 0, y = 0;
    uint16_t width = 0, height = 0;
    bool Empty() const { return shaped && (width == 0 || height == 0); }
    bool operator==(const BoundingShapeState&) const = default;
};
BoundingShapeState CurrentBoundingShape(const Connection& connection, xcb_window_t window);

// A window's bounding shape as it was, so it can be put back exactly.
class SavedBoundingShape {
public:
    SavedBoundingShape(const Connection& connection, xcb_window_t window);
    const BoundingShapeState& State() const { return state_; }
    // What the window showed, in root coordinates: the shape's rectangles, or
    // the whole window with its border when it had no shape of its own.
    std::vector<Rectangle> ShownRectangles() const;
    // Empties the bounding shape: the window shows nothing, yet stays mapped and in place.
    void Empty() const;
    void Restore() const;

private:
    const Connection& connection_;
    xcb_window_t window_;
    BoundingShapeState state_;
    bool shaped_ = false;
    uint8_t ordering_ = XCB_CLIP_ORDERING_UNSORTED;
    std::vector<xcb_rectangle_t> rectangles_;
};

}  // namespace x11
