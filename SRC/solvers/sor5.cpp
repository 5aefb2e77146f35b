// sor5.cpp: slice-successive over-relaxation (block Gauss-Seidel by rows).
//
// For the slice of row I the equations of its variable-head cells, numbered
// columns outer and layers inner, are
//   g(n)*dh(n) + sum over slice neighbours c(n,m)*dh(m) = RHS(n) - (A*h)(n)
// with g(n) = HCOF(n) - sum of all six face conductances. In this numbering
// the cell below is the next equation and the cell in the next column at
// most NLAYS equations on, so the matrix is a symmetric band of half-width
// NLAYS, stored as NSLBW = NLAYS + 1 elements per equation. Rows before I
// already hold this iteration's heads, rows after I the previous ones.
// SOR5AP takes the arrays of the iteration once (SorIteration) and, row by
// row, numbers, assembles and solves the slice and adds its changes.
#include "solvers/sor5.h"

#include <algorithm>
#include <limits>

#include <string>

#include "framework/format.h"
#include "framework/xarray.h"
#include "solvers/solver_frame.h"

namespace {

// The elimination of SSOR5B with the band width a compile-time constant
// (kWidth > 0) or read at run time (kWidth 0): with a constant width the
// short loops over the band unroll into straight code.
template <int kWidth>
int bandSolve(float* A, float* b, int n, int width) {
    const int nbw = kWidth > 0 ? kWidth : width;
    const int mw = nbw - 1;
    // A(p, i) is band element p (1-based) of equation i (1-based).
    auto at = [A, nbw](int p, int i) -> float& {
        return A[static_cast<int64>(i - 1) * nbw + (p - 1)];
    };
    for (int i = 1; i <= n - 1; ++i) {
        if (at(1, i) == 0.0f) return i;
        const float c1 = 1.0f / at(1, i);
        const float* source = &at(1, i);
        const int lmax = n - i < mw ? n - i : mw;
        auto eliminate = [&](int l) {
            const float c = c1 * source[l];
            float* target = &at(1, i + l);  // elements 1.. of equation i + l
            for (int p = l; p <= mw; ++p) target[p - l] = target[p - l] - c * source[p];
            b[i + l - 1] = b[i + l - 1] - c * b[i - 1];
        };
        if (kWidth > 0 && lmax == mw) {
            // All mw equations below: straight code of constant length.
#pragma GCC unroll 16
            for (int l = 1; l <= mw; ++l) eliminate(l);
        } else {
            for (int l = 1; l <= lmax; ++l) eliminate(l);
        }
    }
    if (at(1, n) == 0.0f) return n;
    b[n - 1] = b[n - 1] / at(1, n);
    // With a constant width the last mw solutions ride along in registers
    // (window[l - 1] is b of equation q + l): reading them back from memory
    // right after the store would stall on every equation.
    float window[kWidth > 0 ? kWidth : 1] = {};
    if constexpr (kWidth > 0) window[0] = b[n - 1];
    for (int i = 1; i <= n - 1; ++i) {
        const int q = n - i;
        const float* row = &at(1, q);
        float s = 0.0f;
        const int lmax = i < mw ? i : mw;
        if constexpr (kWidth > 0) {
            if (lmax == mw) {
                for (int l = 1; l <= mw; ++l) s = row[l] * window[l - 1] + s;
            } else {
                for (int l = 1; l <= lmax; ++l) s = row[l] * window[l - 1] + s;
            }
            const float x = (b[q - 1] - s) / row[0];
            b[q - 1] = x;
            for (int t = mw - 1; t >= 1; --t) window[t] = window[t - 1];
            window[0] = x;
        } else {
            for (int l = 1; l <= lmax; ++l) s = row[l] * b[q + l - 1] + s;
            b[q - 1] = (b[q - 1] - s) / row[0];
        }
    }
    return 0;
}

}  // namespace

int SSOR5B(float* A, float* b, int n, int64 /*length*/, int nbw) {
    switch (nbw) {
        case 2: return bandSolve<2>(A, b, n, nbw);
        case 3: return bandSolve<3>(A, b, n, nbw);
        case 4: return bandSolve<4>(A, b, n, nbw);
        case 5: return bandSolve<5>(A, b, n, nbw);
        case 6: return bandSolve<6>(A, b, n, nbw);
        case 7: return bandSolve<7>(A, b, n, nbw);
        case 8: return bandSolve<8>(A, b, n, nbw);
        case 9: return bandSolve<9>(A, b, n, nbw);
        default: return bandSolve<0>(A, b, n, nbw);
    }
}

void SOR5AL(Model& m) {
    m.sor5 = std::make_unique<Sor5State>();
    Sor5State& s = *m.sor5;
    const int unit = m.PKGUNIT[SLOT_SOR];
    const int64 xnextOnEntry = m.XNEXT;

    printSolverBanner(m, " SOR5 -- SLICE-SUCCESSIVE OVERRELAXATION SOLUTION PACKAGE", unit);
    std::int32_t mxiter = 0;
    readSolverRecord(m, unit, m.IFREE != 0, {mxiter});
    m.MXITER = mxiter;
    m.lst(" " + fmtI(m.MXITER, 5) + " ITERATIONS ALLOWED FOR SOR CLOSURE");
    // The history holds MXITER entries.
    refuseBelow(m, "SOR", "MXITER", m.MXITER, 1);

    // Sizes in 64 bits: a slice of a damaged grid may hold more equations
    // than an int counts, and the band width of a grid with more layers than
    // the flow package allows may pass the int range; the work-array check
    // and the flow package's layer limit then refuse the model.
    const int64 nsleq = sizeProduct(m.NCOLS, m.NLAYS);
    const int64 nslbw = static_cast<int64>(m.NLAYS) + 1;
    s.NSLEQ = static_cast<int>(std::min<int64>(nsleq, std::numeric_limits<int>::max()));
    s.NSLBW = static_cast<int>(std::min<int64>(nslbw, std::numeric_limits<int>::max()));
    reserveX(m, s.LXSLBAND, sizeProduct(nsleq, nslbw));
    reserveX(m, s.LXSLRHS, nsleq);
    reserveX(m, m.LXIEQNUM, nsleq);
    reserveX(m, m.LXDHHIST, m.MXITER);
    reserveX(m, m.LXLOCHIS, 3 * static_cast<int64>(m.MXITER));
    reportXUsage(m, xnextOnEntry, "SOR");
}

void SOR5RP(Model& m) {
    Sor5State& s = *m.sor5;
    const int unit = m.PKGUNIT[SLOT_SOR];
    float accfac = 0.0f, dhlim = 0.0f;
    std::int32_t nprtsor = 0;
    readSolverRecord(m, unit, m.IFREE != 0, {accfac, dhlim, nprtsor});
    if (accfac == 0.0f) accfac = 1.0f;
    m.ACCFAC = accfac;
    m.DHLIM = dhlim;
    s.NPRTSOR = printInterval(nprtsor);
    printSolverParameters(m, "SOLUTION BY SLICE-SUCCESSIVE OVERRELAXATION", "SOR", s.NPRTSOR);
}

namespace {

// The arrays of one iteration and the steps it takes for each row's slice.
// The steps are inlined into SOR5AP, where this is a local whose fields
// stay in registers.
struct SorIteration : EquationViews {
    int nbw;
    int64 bandLength;
    double accfac;
    float *SLBAND, *SLRHS;
    std::int32_t* IEQNUM;

    SorIteration(Model& m, const Sor5State& s);
    int numberSlice(int I) const;
    void assembleSlice(int I) const;
    void solveSlice(Model& m, int I, int neq) const;
    [[noreturn]] void stopAtZeroPivot(Model& m, int I, int zeroPivot) const;
    void updateSlice(int I, KeptChange& kept) const;
};

SorIteration::SorIteration(Model& m, const Sor5State& s)
    : EquationViews(equationViews(m)),
      nbw(s.NSLBW),
      bandLength(static_cast<int64>(s.NSLEQ) * nbw),
      accfac(m.ACCFAC),
      SLBAND(m.R(s.LXSLBAND)),
      SLRHS(m.R(s.LXSLRHS)),
      IEQNUM(m.I(m.LXIEQNUM)) {}

// Clears the band and numbers the slice of row I, columns outer and layers
// inner; returns the number of equations.
__attribute__((always_inline)) inline int SorIteration::numberSlice(int I) const {
    const int64 rowOffset = static_cast<int64>(I - 1) * NC;
    for (int64 e = 0; e < bandLength; ++e) SLBAND[e] = 0.0f;
    int neq = 0;
    for (int J = 1; J <= NC; ++J) {
        std::int32_t* eqOfColumn = IEQNUM + static_cast<int64>(J - 1) * NL;
        for (int K = 1; K <= NL; ++K)
            eqOfColumn[K - 1] = IBOUND[(K - 1) * NRC + rowOffset + (J - 1)] > 0 ? ++neq : 0;
    }
    return neq;
}

// Assembles the slice of row I. Each equation is built from its own cell's
// terms only, so the cells are visited in grid order (columns fastest) for
// contiguous access; the result does not depend on the visiting order.
__attribute__((always_inline)) inline void SorIteration::assembleSlice(int I) const {
    const int64 rowOffset = static_cast<int64>(I - 1) * NC;
    for (int K = 1; K <= NL; ++K) {
        const int64 rowStart = (K - 1) * NRC + rowOffset;
        for (int J = 1; J <= NC; ++J) {
            const int N = IEQNUM[static_cast<int64>(J - 1) * NL + (K - 1)];
            if (N == 0) continue;
            const int64 n = rowStart + (J - 1);
            float* band = SLBAND + static_cast<int64>(N - 1) * nbw;
            double r = RHS[n];
            double g = 0.0;
            double c;
            if (J > 1) {
                c = CR[n - 1];
                r = r - c * HNEW[n - 1];
                g = g - c;
            }
            if (J < NC) {
                c = CR[n];
                r = r - c * HNEW[n + 1];
                g = g - c;
                const int M = IEQNUM[static_cast<int64>(J) * NL + (K - 1)];
                if (M > 0) band[M - N] = CR[n];
            }
            if (I > 1) {
                c = CC[n - NC];
                r = r - c * HNEW[n - NC];
                g = g - c;
            }
            if (I < NR) {
                c = CC[n];
                r = r - c * HNEW[n + NC];
                g = g - c;
            }
            if (K > 1) {
                c = CV[n - NRC];
                r = r - c * HNEW[n - NRC];
                g = g - c;
            }
            if (K < NL) {
                c = CV[n];
                r = r - c * HNEW[n + NRC];
                g = g - c;
                if (IEQNUM[static_cast<int64>(J - 1) * NL + K] > 0) band[1] = CV[n];
            }
            g = g + HCOF[n];
            band[0] = static_cast<float>(g);
            SLRHS[N - 1] = static_cast<float>(r - g * HNEW[n]);
        }
    }
}

// Solves the slice's neq equations. A zero pivot would spread infinities
// through the heads: stop and name the cell whose equation it is.
__attribute__((always_inline)) inline void SorIteration::solveSlice(Model& m, int I,
                                                                    int neq) const {
    int zeroPivot = 0;
    if (neq == 1) {
        if (SLBAND[0] == 0.0f)
            zeroPivot = 1;
        else
            SLRHS[0] = SLRHS[0] / SLBAND[0];
    } else {
        zeroPivot = SSOR5B(SLBAND, SLRHS, neq, bandLength, nbw);
    }
    if (zeroPivot != 0) stopAtZeroPivot(m, I, zeroPivot);
}

void SorIteration::stopAtZeroPivot(Model& m, int I, int zeroPivot) const {
    int layer = 0, col = 0;
    for (int64 e = 0; e < static_cast<int64>(NC) * NL; ++e)
        if (IEQNUM[e] == zeroPivot) {
            col = static_cast<int>(e / NL) + 1;
            layer = static_cast<int>(e % NL) + 1;
            break;
        }
    m.stop({" ",
            " DIVIDE BY 0 IN SOR AT LAYER" + fmtI(layer, 3) + ",  ROW" + fmtI(I, 4) + ",  COLUMN" +
                fmtI(col, 4),
            " THE SLICE EQUATION OF THIS CELL HAS A ZERO PIVOT.  CHECK THE CONDUCTANCES",
            " AND STORAGE OF THE CELL AND ITS NEIGHBOURS IN THE ROW."});
}

// Adds the changes of row I to HNEW, columns outer and layers inner: the
// order in which the changes are offered decides which of equal magnitudes
// is kept.
__attribute__((always_inline)) inline void SorIteration::updateSlice(int I,
                                                                     KeptChange& kept) const {
    const int64 rowOffset = static_cast<int64>(I - 1) * NC;
    for (int J = 1; J <= NC; ++J) {
        const std::int32_t* eqOfColumn = IEQNUM + static_cast<int64>(J - 1) * NL;
        for (int K = 1; K <= NL; ++K) {
            const int N = eqOfColumn[K - 1];
            if (N == 0) continue;
            const int64 n = (K - 1) * NRC + rowOffset + (J - 1);
            const float change = static_cast<float>(static_cast<double>(SLRHS[N - 1]) * accfac);
            HNEW[n] = HNEW[n] + static_cast<double>(change);
            kept.offer(change, K, I, J);
        }
    }
}

}  // namespace

void SOR5AP(Model& m) {
    Sor5State& s = *m.sor5;
    const int k = m.ITERNUM;
    const SorIteration it(m, s);
    KeptChange kept;
    for (int I = 1; I <= it.NR; ++I) {
        const int neq = it.numberSlice(I);
        if (neq == 0) continue;
        it.assembleSlice(I);
        it.solveSlice(m, I, neq);
        it.updateSlice(I, kept);
    }

    recordHistory(m, k, static_cast<float>(kept.value), kept.layer, kept.row, kept.col);
    m.ICONV = kept.closed(m.DHLIM) ? 1 : 0;
    if (m.ICONV == 1 || k == m.MXITER) {
        printIterationCount(m, k, " ITERATIONS FOR TIME STEP");
        if (historyDue(m, s.NPRTSOR)) printHeadChangeTable(m, k);
    }
}
