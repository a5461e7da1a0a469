#include "capture/stamp_watermark.h"

#include <algorithm>
#include <cmath>

#include "capture/product_address.h"
#include "runtime/display_scale.h"
#include "runtime/font.h"
#include "runtime/format.h"
#include "runtime/print_on_bitmap.h"
#include "runtime/random.h"

namespace tarnvel {

std::string StampText() { return "  " + ProductWebAddressWithoutScheme(); }

double StampHeightFraction(float r) {
    const std::string text = runtime::FormatSingle(r);
    const char digit = text.empty() ? '0' : text.back();
    if (digit < '0' || digit > '9') return 0.0;  // the writer always ends in a digit; stay at the top if not
    return (digit - '0') / 10.0;
}

void StampWatermark(const ole::PictureRef& grab, float shownHeight) {
    runtime::Randomize();
    const double fraction = StampHeightFraction(runtime::Rnd());
    // Where a picture box's Print puts a line: its top in single-precision
    // twips, then the whole pixels above it.
    const float top = static_cast<float>(shownHeight * fraction);
    const double pixels = std::floor(top / runtime::CurrentDisplayScale().TwipsPerPixel());
    const auto y = static_cast<int32_t>(std::clamp(pixels, -1e9, 1e9));
    runtime::PrintOnBitmap(grab.Handle(), 0, y, StampText(), runtime::Font(), kStampColour);
}

}  // namespace tarnvel
