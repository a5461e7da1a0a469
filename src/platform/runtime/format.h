#pragma once
// Numbers written as text the runtime's way. Pure rules, no toolkit.

#include <string>

namespace runtime {

// A single-precision number: at most 7 significant digits, no trailing zeros
// ("0.5", "0.7055475", "3"), exponent form below 0.0001 and from 10^7 on
// ("1.2E-05", "1.234568E+07"), "-" for negatives, "0" for zero.
std::string FormatSingle(float value);

}  // namespace runtime
