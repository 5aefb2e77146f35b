// perdur.h: the length of the current stress period, rebuilt at the start of
// every period from the first step's length DELT, the number of steps and the
// step multiplier (the sum of the geometric series of step lengths). Shared by
// the packages that interpolate within a stress period.
#pragma once
#include "framework/model.h"
#include "framework/numeric.h"

inline void rebuildPERDUR(Model& m) {
    const double delt = m.DELT, mult = m.TSMULT;
    m.PERDUR = static_cast<float>(static_cast<double>(m.NSTEPS) * delt);
    if (m.TSMULT != 1.0f)
        m.PERDUR = static_cast<float>(delt * (1.0 - powInt(mult, m.NSTEPS)) / (1.0 - mult));
}
