#pragma once
// Coordinate units: twips (1/1440 inch), pixels and HIMETRIC (0.01 mm), and
// the conversions between them. Pure rules, no toolkit; the twips per pixel
// of the device (screen or printer) is passed in.

#include <cstdint>

namespace runtime {

// ScaleMode codes.
constexpr int16_t ScaleTwips = 1;
constexpr int16_t ScalePixels = 3;
constexpr int16_t ScaleHimetric = 8;

// Twips in one unit of the given ScaleMode on a device with twipsPerPixel.
// Raises platform::RuntimeError::InvalidProcedureCall() (5) for another code.
double TwipsPerUnit(int16_t scaleMode, double twipsPerPixel);

// A length from one unit to another, as single precision (ScaleX / ScaleY).
float ConvertScale(double value, int16_t fromUnit, int16_t toUnit, double twipsPerPixel);

// Twips to whole pixels: twips / twipsPerPixel, rounded half to even.
int32_t TwipsToPixels(double twips, double twipsPerPixel);

// Twips to whole pixels, a part pixel not counting (truncated toward zero):
// round(twips) \ twipsPerPixel where twips per pixel are whole; where they are
// not (7.5 at 192 DPI) twips / twipsPerPixel, a length within half a twip of a
// whole number of pixels being that number, so sizes made of pixels stay exact.
int32_t WholePixels(double twips, double twipsPerPixel);

// Whole pixels to twips.
float PixelsToTwips(int32_t pixels, double twipsPerPixel);

}  // namespace runtime
