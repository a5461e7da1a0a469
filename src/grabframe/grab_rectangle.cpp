/*
 * Moves the marked area from twips inside the client area to screen pixels; at 96 DPI, 120 twips
 * from a client area at 300 give 308.
 */
#include "grabframe/grab_rectangle.h"

namespace tarnvel {

GrabPixels GrabRectangle(ClientOrigin origin, float areaLeft, float areaTop, float areaWidth, float areaHeight,
                         const runtime::DisplayScale& scale) {
    GrabPixels pixels;
    pixels.left = origin.x + scale.PlacedPixels(areaLeft);
    pixels.top = origin.y + scale.PlacedPixels(areaTop);
    pixels.width = scale.PlacedPixels(areaWidth);
    pixels.height = scale.PlacedPixels(areaHeight);
    return pixels;
}

}  // namespace tarnvel
