// perdur.h: the length of the current stress period, rebuilt at the start of
// every period from the first step's length DELT, the number of steps and the
// step multiplier (the sum of the geometric series of step lengths). Shared by
// the packages that interpolate within a stress period.
#pragma once
#include "framework/model.h"

// TSMULT raised to the integer power n by repeated squaring, in 8 bytes.
inline double powInt(double x, int n) {
    double result = 1.0;
    bool invert = n < 0;
    unsigned long long e = invert ? -static_cast<long long>(n) : static_cast<long long>(n);
    while (e) {
        if (e & 1ULL) result *= x;
        x *= x;
        e >>= 1;
    }
    return invert ? 1.0 / result : result;
}

inline void rebuildPERDUR(Model& m) {
    const double delt = m.DELT, mult = m.TSMULT;
    m.PERDUR = static_cast<float>(static_cast<double>(m.NSTEPS) * delt);
    if (m.TSMULT != 1.0f)
        m.PERDUR = static_cast<float>(delt * (1.0 - powInt(mult, m.NSTEPS)) / (1.0 - mult));
}
