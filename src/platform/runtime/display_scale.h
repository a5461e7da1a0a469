#pragma once
// The one conversion between twips, the display's device pixels and the
// toolkit's logical pixels. Device pixels are what the screen is read in and
// what a grab holds; twips per device pixel follow the display's DPI
// (1440 / DPI: 15 at 96, 10 at 144, 7.5 at 192); logical pixels are what the
// toolkit lays widgets out in (device pixels / the device pixel ratio, which
// the Application keeps at 1 by scaling the interface through the DPI).
// Pure rules, no toolkit.

#include <cstdint>

namespace runtime {

class DisplayScale {
public:
    DisplayScale() = default;  // 96 DPI, one device pixel per logical pixel
    // A DPI or ratio that is not a positive number stands for the default.
    DisplayScale(double dotsPerInch, double devicePixelRatio);

    double DotsPerInch() const { return dotsPerInch_; }
    double DevicePixelRatio() const { return devicePixelRatio_; }

    double TwipsPerPixel() const { return 1440.0 / dotsPerInch_; }          // device pixels
    double TwipsPerLogicalPixel() const { return TwipsPerPixel() * devicePixelRatio_; }

    // Twips to device pixels, to the nearest (halves to even).
    int32_t NearestPixels(double twips) const;
    // Twips to whole device pixels, a part pixel not counting (WholePixels in units.h).
    int32_t WholePixels(double twips) const;
    double PixelsToTwips(double devicePixels) const { return devicePixels * TwipsPerPixel(); }

    // Twips to and from the toolkit's logical pixels (widget geometry, mouse positions).
    int32_t LogicalPixels(double twips) const;
    // Twips to the device pixels a control placed at them covers: its logical
    // pixels as every control is laid out (LogicalPixels), then device pixels.
    // What a control shows on the screen is where these say; a length past 32
    // bits raises Overflow.
    int32_t PlacedPixels(double twips) const;
    double LogicalToTwips(double logicalPixels) const { return logicalPixels * TwipsPerLogicalPixel(); }
    // Logical pixels to device pixels and back, to the nearest.
    int32_t LogicalToDevice(double logicalPixels) const;
    int32_t DeviceToLogical(double devicePixels) const;

    // A design length given in pixels at 96 DPI (a border, a pointer) at this DPI, at least 1.
    int32_t ScaledFrom96(int32_t pixelsAt96) const;

    bool operator==(const DisplayScale&) const = default;

private:
    double dotsPerInch_ = 96.0;
    double devicePixelRatio_ = 1.0;
};

// The scale of the display in use: set once the toolkit is up, 96 DPI before.
const DisplayScale& CurrentDisplayScale();
void SetDisplayScale(const DisplayScale& scale);

}  // namespace runtime
