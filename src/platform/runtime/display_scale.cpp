/*
 * Converts twips, device pixels and logical pixels from two numbers, the DPI and the device pixel
 * ratio. An unusable number is replaced on construction, so the divisions here have a positive
 * divisor. The scale in use is one process-wide value that SetDisplayScale replaces and
 * CurrentDisplayScale reads.
 */
#include "runtime/display_scale.h"

#include <algorithm>
#include <cmath>

#include "numbers/numbers.h"
#include "runtime/units.h"

namespace runtime {

namespace {

bool Usable(double value) { return std::isfinite(value) && value > 0; }

// Pixel counts of widgets stay far inside int; a wild length is held at the edge.
int32_t Clamped(double pixels) {
    return static_cast<int32_t>(std::clamp(platform::RoundHalfEven(pixels), -1.0e9, 1.0e9));
}

DisplayScale& Current() {
    static DisplayScale scale;
    return scale;
}

}  // namespace

DisplayScale::DisplayScale(double dotsPerInch, double devicePixelRatio)
    : dotsPerInch_(Usable(dotsPerInch) ? dotsPerInch : 96.0),
      devicePixelRatio_(Usable(devicePixelRatio) ? devicePixelRatio : 1.0) {}

int32_t DisplayScale::NearestPixels(double twips) const { return TwipsToPixels(twips, TwipsPerPixel()); }

int32_t DisplayScale::WholePixels(double twips) const { return runtime::WholePixels(twips, TwipsPerPixel()); }

int32_t DisplayScale::LogicalPixels(double twips) const { return Clamped(twips / TwipsPerLogicalPixel()); }

// Rounds twice, as the layout does. At 144 DPI and ratio 1.5, 110 twips are 7.33 logical pixels,
// so 7, then 10.5 device pixels, so 10; NearestPixels would give 11.
int32_t DisplayScale::PlacedPixels(double twips) const {
    return LogicalToDevice(platform::ToInt32(twips / TwipsPerLogicalPixel()));
}

int32_t DisplayScale::LogicalToDevice(double logicalPixels) const { return Clamped(logicalPixels * devicePixelRatio_); }

int32_t DisplayScale::DeviceToLogical(double devicePixels) const { return Clamped(devicePixels / devicePixelRatio_); }

int32_t DisplayScale::ScaledFrom96(int32_t pixelsAt96) const {
    return std::max(1, Clamped(pixelsAt96 * dotsPerInch_ / 96.0));
}

const DisplayScale& CurrentDisplayScale() { return Current(); }
void SetDisplayScale(const DisplayScale& scale) { Current() = scale; }

}  // namespace runtime
