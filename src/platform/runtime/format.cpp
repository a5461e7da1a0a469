#include "runtime/format.h"

#include <cmath>
#include <cstdio>

namespace runtime {

std::string FormatSingle(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0.0f) return "0";  // also for -0
    // Seven significant digits, trailing zeros dropped; the exponent form
    // below 1E-4 and from 1E+7 on, with a two-digit exponent at least.
    char text[32];
    std::snprintf(text, sizeof text, "%.7G", static_cast<double>(value));
    return text;
}

}  // namespace runtime
