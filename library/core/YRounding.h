// Float-to-integer conversions of the framework: to the nearest integer, ties to even.
//
// Written out instead of calling rint/nearbyint, whose result follows the thread's rounding
// mode, which a host is free to change.
#pragma once

#include <cstdint>

// The nearest integer to x as a double, ties to even; NaN and infinities come back unchanged.
inline double YRoundHalfEven(double x)
{
    // From 2^52 on every double is an integer; the test is false for NaN as well.
    if (!(x > -4503599627370496.0 && x < 4503599627370496.0)) return x;
    const double whole = double(int64_t(x));  // truncates towards zero, exact in this range
    const double rest = x - whole;              // exact: |rest| < 1
    double r = whole;
    if (rest > 0.5 || (rest == 0.5 && (int64_t(whole) & 1)))
        r = whole + 1.0;
    else if (rest < -0.5 || (rest == -0.5 && (int64_t(whole) & 1)))
        r = whole - 1.0;
    // Keep the sign of a value that rounds to zero, as the processor's rounding does.
    return r == 0.0 && x < 0.0 ? -0.0 : r;
}

// The nearest 32-bit integer to x, ties to even. NaN and values whose nearest integer lies
// outside the 32-bit range give INT32_MIN, as the processor's own conversion does.
inline int32_t YRoundToInt32(double x)
{
    const double r = YRoundHalfEven(x);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return INT32_MIN;
    return int32_t(r);
}
