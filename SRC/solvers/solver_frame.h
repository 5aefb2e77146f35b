// solver_frame.h: what the four solvers share. The kept change (the signed
// head change of largest magnitude in an iteration and its cell), the closure
// test, the history arrays DHHIST/LOCHIST, and the print-interval rule of the
// iteration summaries.
#pragma once
#include <cmath>

#include "framework/model.h"

// The largest change of one iteration. A cell replaces the kept value only
// when its magnitude is strictly greater, so the first of equal magnitudes
// wins and a zero change is never kept. A change that is not finite is
// remembered: such an iteration never converges.
struct KeptChange {
    double value = 0.0;
    int layer = 0, row = 0, col = 0;
    bool nonFinite = false;

    void reset() { *this = KeptChange{}; }
    void offer(double change, int k, int i, int j) {
        if (!std::isfinite(change)) {
            if (!nonFinite) { value = change; layer = k; row = i; col = j; }
            nonFinite = true;
        } else if (!nonFinite && std::fabs(change) > std::fabs(value)) {
            value = change; layer = k; row = i; col = j;
        }
    }
    // Closure on the head change: |kept| <= DHLIM, never for a non-finite change.
    bool closed(float DHLIM) const { return !nonFinite && std::fabs(value) <= DHLIM; }
};

// History entry k (1-based): DHHIST(k) and LOCHIST layer, row, column.
inline void recordHistory(Model& m, int k, float change, int layer, int row, int col) {
    m.R(m.LXDHHIST)[k - 1] = change;
    std::int32_t* loc = m.I(m.LXLOCHIS) + 3 * static_cast<int64>(k - 1);
    loc[0] = layer; loc[1] = row; loc[2] = col;
}

// A print interval read as zero or less becomes 999.
inline int printInterval(int nprt) { return nprt <= 0 ? 999 : nprt; }

// The history table is printed when KSTEP is a multiple of the interval, the
// step did not converge, or it is the last step of the stress period.
inline bool historyDue(const Model& m, int interval) {
    return m.KSTEP % interval == 0 || m.ICONV == 0 || m.KSTEP == m.NSTEPS;
}
