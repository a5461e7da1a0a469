#pragma once
// The runtime's number rules: reals go to the nearest integer with halves to
// even, integer division truncates toward zero, positions are single precision.
// Conversions that do not fit raise the runtime's overflow error.

#include <cmath>
#include <cstdint>
#include <limits>

#include "runtime_error.h"

namespace platform {

// Round half to even, as the runtime does when a real becomes an integer.
inline double RoundHalfEven(double value) {
    return std::nearbyint(value);  // default rounding mode is to-nearest-even
}

// Real to 32-bit integer; raises Overflow (6) when it does not fit.
inline int32_t ToInt32(double value) {
    const double rounded = RoundHalfEven(value);
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) throw RuntimeError::Overflow();
    return static_cast<int32_t>(rounded);
}

// Real to 16-bit integer; raises Overflow (6) when it does not fit.
inline int16_t ToInt16(double value) {
    const double rounded = RoundHalfEven(value);
    if (!(rounded >= -32768.0 && rounded <= 32767.0)) throw RuntimeError::Overflow();
    return static_cast<int16_t>(rounded);
}

// Single precision, the type of positions and sizes.
inline float ToSingle(double value) { return static_cast<float>(value); }

// Integer division truncating toward zero; raises Division by zero (11).
inline int32_t IntegerDivide(int32_t dividend, int32_t divisor) {
    if (divisor == 0) throw RuntimeError::DivisionByZero();
    if (dividend == std::numeric_limits<int32_t>::min() && divisor == -1) throw RuntimeError::Overflow();
    return dividend / divisor;
}

// 32-bit products and sums that raise Overflow (6) instead of wrapping.
inline int32_t CheckedMultiply(int32_t a, int32_t b) {
    int32_t result = 0;
    if (__builtin_mul_overflow(a, b, &result)) throw RuntimeError::Overflow();
    return result;
}

inline int32_t CheckedAdd(int32_t a, int32_t b) {
    int32_t result = 0;
    if (__builtin_add_overflow(a, b, &result)) throw RuntimeError::Overflow();
    return result;
}

}  // namespace platform
