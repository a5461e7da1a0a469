/*
 * Tests a point against a band outside the right edge and one below the bottom edge, then lets the
 * corner replace whichever was hit.
 */
#include "view/stretch_zones.h"

#include "numbers/numbers.h"

namespace tarnvel {

StretchZone HoverZone(const ImageBounds& image, float x, float y) {
    const double L = image.Left, T = image.Top, W = image.Width, H = image.Height;

    const int32_t R = platform::ToInt32(L + W);
    const int32_t B = platform::ToInt32(T + H);
    const int32_t rightBandEnd = platform::CheckedAdd(R, kBandDepth);
    const int32_t bottomBandEnd = platform::CheckedAdd(B, kBandDepth);

    // The overhang is shorter than the band is deep, so a point 120 twips past both edges is in no
    // zone.
    const bool xIn = x > image.Left && x < platform::ToSingle(L + W + kBandOverhang);
    const bool yIn = y > image.Top && y < platform::ToSingle(T + H + kBandOverhang);

    StretchZone zone;
    if (R <= double(x) && double(x) < rightBandEnd && yIn) zone = {kStretchHorizontal, &kTipHorizontal};
    // Where both bands apply the bottom band's settings are the ones left.
    if (B <= double(y) && double(y) < bottomBandEnd && xIn) zone = {kStretchVertical, &kTipVertical};
    // Leaving here keeps the corner from reaching into the image: a point 50 twips short of both
    // edges gets no handle.
    if (zone.pointer == kStretchNone) return zone;

    if (x > platform::ToSingle(L + W - kCornerDepth) && y > platform::ToSingle(T + H - kCornerDepth)) {
        zone = {kStretchProportional, &kTipProportional};
    }
    return zone;
}

}  // namespace tarnvel
