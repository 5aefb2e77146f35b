// numeric.h: small numeric helpers shared by the packages.
#pragma once

// x raised to the integer power n by repeated squaring, in 8 bytes.
inline double powInt(double x, int n) {
    double result = 1.0;
    const bool invert = n < 0;
    unsigned long long e = invert ? -static_cast<long long>(n) : static_cast<long long>(n);
    while (e) {
        if (e & 1ULL) result *= x;
        x *= x;
        e >>= 1;
    }
    return invert ? 1.0 / result : result;
}

// An 8-byte intermediate rounded once to 4 bytes on store.
inline float f4(double v) { return static_cast<float>(v); }
