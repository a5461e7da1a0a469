/*
 * Converts lengths by going through twips: ConvertScale multiplies by the size of the source unit
 * and divides by that of the target, while the pixel functions differ in how they round.
 */
#include "runtime/units.h"

#include <cmath>

#include "numbers/numbers.h"

namespace runtime {

double TwipsPerUnit(int16_t scaleMode, double twipsPerPixel) {
    switch (scaleMode) {
        case ScaleTwips: return 1.0;
        case 2: return 20.0;                      // points
        case ScalePixels: return twipsPerPixel;
        case 5: return 1440.0;                    // inches
        case 6: return 1440.0 / 25.4;             // millimetres
        case 7: return 1440.0 / 2.54;             // centimetres
        case ScaleHimetric: return 1440.0 / 2540.0;
        default: throw platform::RuntimeError::InvalidProcedureCall();
    }
}

float ConvertScale(double value, int16_t fromUnit, int16_t toUnit, double twipsPerPixel) {
    // Equal codes return before TwipsPerUnit looks at them, so the value gains no rounding from a
    // detour through twips.
    if (fromUnit == toUnit) return static_cast<float>(value);
    // One inch to pixels at 15 twips per pixel: 1 * 1440 / 15 = 96.
    return static_cast<float>(value * TwipsPerUnit(fromUnit, twipsPerPixel) / TwipsPerUnit(toUnit, twipsPerPixel));
}

int32_t TwipsToPixels(double twips, double twipsPerPixel) {
    return platform::ToInt32(twips / twipsPerPixel);
}

int32_t WholePixels(double twips, double twipsPerPixel) {
    if (twipsPerPixel == std::floor(twipsPerPixel)) {
        return platform::IntegerDivide(platform::ToInt32(twips), platform::ToInt32(twipsPerPixel));
    }
    const double pixels = twips / twipsPerPixel;
    const double nearest = platform::RoundHalfEven(pixels);
    // At 7.5 twips per pixel, 3 pixels are 22.5 twips; stored as 22 they give 2.93, which this
    // takes as 3 where truncation would give 2.
    if (std::abs(twips - nearest * twipsPerPixel) <= 0.5) return platform::ToInt32(nearest);
    return platform::ToInt32(std::trunc(pixels));
}

float PixelsToTwips(int32_t pixels, double twipsPerPixel) {
    return static_cast<float>(pixels * twipsPerPixel);
}

}  // namespace runtime
