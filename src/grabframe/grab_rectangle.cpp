#include "grabframe/grab_rectangle.h"

#include "runtime/units.h"

namespace tarnvel {

GrabPixels GrabRectangle(ClientOrigin origin, float areaLeft, float areaTop, float areaWidth, float areaHeight,
                         float twipsPerPixelX, float twipsPerPixelY) {
    using runtime::WholePixels;
    GrabPixels pixels;
    pixels.left = origin.x + WholePixels(areaLeft, twipsPerPixelX);
    pixels.top = origin.y + WholePixels(areaTop, twipsPerPixelY);
    pixels.width = WholePixels(areaWidth, twipsPerPixelX);
    pixels.height = WholePixels(areaHeight, twipsPerPixelY);
    return pixels;
}

}  // namespace tarnvel
