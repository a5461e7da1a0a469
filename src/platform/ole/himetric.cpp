// Pixels to HIMETRIC (0.01 mm): pixels x 2540 / dots per inch, rounded.
#include <cmath>
#include <limits>

#include "numbers/numbers.h"
#include "ole/picture.h"

namespace ole {
namespace {

double dotsPerInchX = 96.0;
double dotsPerInchY = 96.0;

int32_t ToHimetric(int32_t pixels, double dotsPerInch) {
    const double himetric = platform::RoundHalfEven(double(pixels) * 2540.0 / dotsPerInch);
    // A picture's size cannot overflow here in practice; clamp rather than throw.
    if (himetric >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (himetric <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return int32_t(himetric);
}

bool Usable(double dotsPerInch) { return std::isfinite(dotsPerInch) && dotsPerInch > 0; }

}  // namespace

void SetScreenDpi(double x, double y) {
    if (Usable(x)) dotsPerInchX = x;
    if (Usable(y)) dotsPerInchY = y;
}

int32_t PixelsToHimetricX(int32_t pixels) { return ToHimetric(pixels, dotsPerInchX); }
int32_t PixelsToHimetricY(int32_t pixels) { return ToHimetric(pixels, dotsPerInchY); }

}  // namespace ole
