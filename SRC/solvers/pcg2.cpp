// pcg2.cpp: preconditioned conjugate gradient.
//
// For every variable-head cell n the flow equation
//   sum_m c(n,m)*(h(m) - h(n)) + HCOF(n)*h(n) = RHS(n)
// is solved for the head change x of A*x = r, where r is the residual of the
// current heads and A the seven-point matrix (off-diagonal entries the face
// conductances z, b, d, f, h, s; diagonal HCOF minus their sum). One call of
// PCG2AP is one outer iteration: prepare A and r, then run the preconditioned
// conjugate-gradient recurrence on x, adding each step to HNEW as it goes.
//
// Every vector kept in X is 4-byte; products, sums and quotients are formed
// in 8 bytes in the order written and rounded once on store, so heads are
// reproducible. The kernels walk the grid row by row with the views taken
// once (the substitutions diagonal plane by diagonal plane, on copies kept
// in that order); a neighbour outside the grid is read from zeros, and the
// first and last columns are peeled off, so the only tests per cell are
// those of the method itself (IBOUND, and a zero pivot in the factor).
#include "solvers/pcg2.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "framework/format.h"
#include "framework/stop.h"
#include "framework/xarray.h"
#include "solvers/solver_frame.h"

namespace {

// MXITER*NINMAX entries per history array, capped so that no size computed
// from absurd limits can overflow; a model that large overflows X anyway and
// the driver stops after the allocation phase.
constexpr int64 kHistoryCap = int64{1} << 40;

// Largest finite values: a magnitude above these (or NaN) is not finite.
constexpr double kHuge = std::numeric_limits<double>::max();
constexpr float kHugeFloat = std::numeric_limits<float>::max();

// Views of every array one outer iteration touches, taken once per call.
struct Arrays {
    double* HNEW;
    std::int32_t* IBOUND;
    float *CR, *CC, *CV, *HCOF, *RHS, *WORKV, *ZRES, *SDIR, *DFACT;
    int64 ncol, nrow, nlay, ncells, nlayer;  // nlayer: cells per layer
    const float* zero;                       // one row of zeros
    double* rowProduct;                      // two rows of 8-byte scratch
    double* rowTerms;                        // six rows of 8-byte scratch
    // the plane order of the substitutions
    float *pv, *pd, *pcr, *pcc, *pcv;
    const int64* diagonal;  // slot of row 0 of diagonal q, q from -1
    int64 planeLayer;
};

Arrays arrays(Model& m, Pcg2State& s) {
    Arrays a{};
    a.HNEW = m.D(m.LXHNEW);
    a.IBOUND = m.I(m.LXIBOUND);
    a.CR = m.R(m.LXCR);
    a.CC = m.R(m.LXCC);
    a.CV = m.R(m.LXCV);  // only read for cells above the bottom layer
    a.HCOF = m.R(m.LXHCOF);
    a.RHS = m.R(m.LXRHS);
    a.WORKV = m.R(m.LXWORKV);
    a.ZRES = m.R(s.LXZRES);
    a.SDIR = m.R(s.LXSDIR);
    a.DFACT = s.IPRECON == 2 ? nullptr : m.R(s.LXDFACT);
    a.ncol = m.NCOLS;
    a.nrow = m.NROWS;
    a.nlay = m.NLAYS;
    a.ncells = m.NCELLS;
    a.nlayer = a.ncol * a.nrow;
    a.zero = s.zeroRow.data();
    a.rowProduct = s.rowProduct.data();
    a.rowTerms = s.rowTerms.data();
    a.pv = s.planeVector.data();
    a.pd = s.planePivot.data();
    a.pcr = s.planeCR.data();
    a.pcc = s.planeCC.data();
    a.pcv = s.planeCV.data();
    a.diagonal = s.diagonalSlot.data() + 1;
    a.planeLayer = s.planeLayer;
    return a;
}

// Calls cell(j, hasBefore, hasAfter) for the columns of one row in order,
// with the column flags known at each call site.
template <class Cell>
inline void forColumns(int64 ncol, Cell&& cell) {
    if (ncol == 1) {
        cell(0, false, false);
        return;
    }
    cell(0, false, true);
    for (int64 j = 1; j < ncol - 1; ++j) cell(j, true, true);
    cell(ncol - 1, true, false);
}

// ---------------------------------------------------------------- setup ----

// Clear the conductances of no-flow cells, make cells without any
// conductance no-flow cells, put the residual of the current heads in RHS
// and, when the matrix is to be scaled, the full diagonal in HCOF.
void residualPass(Model& m, const Arrays& a, bool scaled) {
    const int64 nc = a.ncol, nl = a.nlayer;
    for (int64 k = 0; k < a.nlay; ++k) {
        for (int64 i = 0; i < a.nrow; ++i) {
            for (int64 j = 0; j < nc; ++j) {
                const int64 n = (k * a.nrow + i) * nc + j;
                if (a.IBOUND[n] == 0) {
                    a.CC[n] = 0.0f;
                    a.CR[n] = 0.0f;
                    if (k < a.nlay - 1) a.CV[n] = 0.0f;
                    if (n > 0) a.CR[n - 1] = 0.0f;
                    if (n >= nc) a.CC[n - nc] = 0.0f;
                    if (k > 0) a.CV[n - nl] = 0.0f;
                    a.HCOF[n] = 0.0f;
                    a.RHS[n] = 0.0f;
                    continue;
                }
                const float b = i > 0 ? a.CC[n - nc] : 0.0f;
                const float h = i < a.nrow - 1 ? a.CC[n] : 0.0f;
                const float d = j > 0 ? a.CR[n - 1] : 0.0f;
                const float f = j < nc - 1 ? a.CR[n] : 0.0f;
                const float z = k > 0 ? a.CV[n - nl] : 0.0f;
                const float s = k < a.nlay - 1 ? a.CV[n] : 0.0f;
                if (i == a.nrow - 1) a.CC[n] = 0.0f;
                if (j == nc - 1) a.CR[n] = 0.0f;
                const double sum = double(b) + h + d + f + z + s;
                if (sum == 0.0) {
                    a.IBOUND[n] = 0;
                    a.HCOF[n] = 0.0f;
                    a.RHS[n] = 0.0f;
                    continue;
                }
                const double H = a.HNEW[n];
                double r = a.RHS[n];
                if (k > 0) r -= z * (a.HNEW[n - nl] - H);
                if (i > 0) r -= b * (a.HNEW[n - nc] - H);
                if (j > 0) r -= d * (a.HNEW[n - 1] - H);
                r -= double(a.HCOF[n]) * H;
                if (j < nc - 1) r -= f * (a.HNEW[n + 1] - H);
                if (i < a.nrow - 1) r -= h * (a.HNEW[n + nc] - H);
                if (k < a.nlay - 1) r -= s * (a.HNEW[n + nl] - H);
                a.RHS[n] = float(r);
                if (scaled) {
                    const float diag = float((((((-double(z) - b) - d) - f) - h) - s) + a.HCOF[n]);
                    a.HCOF[n] = diag;
                    // Scaling takes the square root of -diag: a diagonal that
                    // is not negative would turn every head into NaN.
                    if (!(diag < 0.0f))
                        m.stop({" PCG2: THE MATRIX CANNOT BE SCALED: DIAGONAL" +
                                fmtG(diag, 15, 6, false) + " OF CELL (LAYER,ROW,COL)" +
                                fmtI(k + 1, 4) + fmtI(i + 1, 4) + fmtI(j + 1, 4) +
                                " IS NOT NEGATIVE.  STOP EXECUTION"});
                }
                if (a.IBOUND[n] < 0) a.RHS[n] = 0.0f;
            }
        }
    }
}

// Scale the matrix to diagonal -1: conductance c(n,m) becomes
// c/(sqrt(-diag(m))*sqrt(-diag(n))), head h(n) becomes sqrt(-diag(n))*h(n)
// and RHS(n) becomes RHS(n)/sqrt(-diag(n)).
void scalePass(const Arrays& a) {
    const int64 nc = a.ncol, nl = a.nlayer;
    for (int64 n = 0; n < a.ncells; ++n) {
        if (a.IBOUND[n] == 0) continue;
        const double q = std::sqrt(-double(a.HCOF[n]));
        if (n < a.ncells - nc && a.CC[n] > 0.0f)
            a.CC[n] = float(a.CC[n] / (std::sqrt(-double(a.HCOF[n + nc])) * q));
        if (n < a.ncells - 1 && a.CR[n] > 0.0f)
            a.CR[n] = float(a.CR[n] / (std::sqrt(-double(a.HCOF[n + 1])) * q));
        if (n < a.ncells - nl && a.CV[n] > 0.0f)
            a.CV[n] = float(a.CV[n] / (std::sqrt(-double(a.HCOF[n + nl])) * q));
        a.HNEW[n] = q * a.HNEW[n];
        a.RHS[n] = float(a.RHS[n] / q);
    }
}

// Undo the scaling of the conductances and heads.
void unscalePass(const Arrays& a) {
    const int64 nc = a.ncol, nl = a.nlayer;
    for (int64 n = 0; n < a.ncells; ++n) {
        if (a.IBOUND[n] == 0) continue;
        const double q = std::sqrt(-double(a.HCOF[n]));
        if (n < a.ncells - nc && a.CC[n] > 0.0f)
            a.CC[n] = float(std::sqrt(-double(a.HCOF[n + nc])) * q * a.CC[n]);
        if (n < a.ncells - 1 && a.CR[n] > 0.0f)
            a.CR[n] = float(std::sqrt(-double(a.HCOF[n + 1])) * q * a.CR[n]);
        if (n < a.ncells - nl && a.CV[n] > 0.0f)
            a.CV[n] = float(std::sqrt(-double(a.HCOF[n + nl])) * q * a.CV[n]);
        a.HNEW[n] = a.HNEW[n] / q;
    }
}

// The bound of the polynomial: the largest absolute row sum of the scaled
// matrix over the variable-head cells.
float polynomialBound(const Arrays& a) {
    const int64 nc = a.ncol, nl = a.nlayer;
    float B = 0.0f;
    for (int64 k = 0; k < a.nlay; ++k)
        for (int64 i = 0; i < a.nrow; ++i)
            for (int64 j = 0; j < nc; ++j) {
                const int64 n = (k * a.nrow + i) * nc + j;
                if (a.IBOUND[n] <= 0) continue;
                const double b = i > 0 ? a.CC[n - nc] : 0.0f;
                const double h = i < a.nrow - 1 ? a.CC[n] : 0.0f;
                const double d = j > 0 ? a.CR[n - 1] : 0.0f;
                const double f = j < nc - 1 ? a.CR[n] : 0.0f;
                const double z = k > 0 ? a.CV[n - nl] : 0.0f;
                const double s = k < a.nlay - 1 ? a.CV[n] : 0.0f;
                const float row = float(std::fabs(h) + std::fabs(f) + 1.0 + std::fabs(d) +
                                        std::fabs(z) + std::fabs(b) + std::fabs(s));
                if (row > B) B = row;
            }
    return B;
}

// -------------------------------------------------------- preconditioners ----

inline std::uint64_t bitsOf(double v) { return std::bit_cast<std::uint64_t>(v); }
inline std::uint32_t bitsOf(float v) { return std::bit_cast<std::uint32_t>(v); }

// v in a variable-head cell, +0 in any other, chosen on the bits.
inline __attribute__((always_inline)) double variableOnly(double v, std::int32_t ibound) {
    const std::uint64_t keep = ibound > 0 ? ~std::uint64_t{0} : 0;
    return std::bit_cast<double>(bitsOf(v) & keep);
}

// c*x/d, or +0 where the pivot d is an exact zero (a neighbour that is not
// variable-head, or outside the grid). The choice is made on the bits (d is
// zero when its bits other than the sign are): a select on a comparison of
// reals is not if-converted, and would keep the row loops from vectorising.
inline __attribute__((always_inline)) double termUnlessZeroPivot(float c, float x, float d) {
    const double q = double(c) * x / d;
    const std::uint64_t keep = (bitsOf(d) & 0x7fffffffu) != 0 ? ~std::uint64_t{0} : 0;
    return std::bit_cast<double>(bitsOf(q) & keep);
}

// The terms a neighbour before a cell adds to the cell's value and pivot,
// from the neighbour's conductance c to the cell, its value x and pivot d:
// c*x/d, c*c/d and, with the modification, (c/d)*(m1 + m2), m1 and m2 the
// neighbour's conductances to its other cells after it; all +0 where the
// pivot is zero (a neighbour that is not variable-head or outside the grid).
template <bool MODIFIED>
inline __attribute__((always_inline)) void neighbourTerms(float c, float x, float d, float m1,
                                                          float m2, double& value, double& pivot,
                                                          double& modification) {
    const std::uint64_t keep = (bitsOf(d) & 0x7fffffffu) != 0 ? ~std::uint64_t{0} : 0;
    const double cb = c;
    value = std::bit_cast<double>(bitsOf(cb * x / d) & keep);
    pivot = std::bit_cast<double>(bitsOf(cb * cb / d) & keep);
    modification =
        MODIFIED ? std::bit_cast<double>(bitsOf((cb / d) * (double(m1) + m2)) & keep) : 0.0;
}

// Forward pass of the incomplete Cholesky factor with the pivots computed on
// the way (first inner iteration of a call): WORKV = L^-1 * RHS and DFACT,
// in natural order, the diagonal raised by the perturbation delta; MODIFIED
// adds the relaxed modification terms. Returns false as soon as a pivot's
// sign differs from the first pivot's (or is 0). It runs strictly in natural
// order, since the first nonzero pivot becomes the reference r0.
template <bool MODIFIED>
bool factorPass(const Arrays& a, double delta, float& r0, float relax) {
    const int64 nc = a.ncol, nl = a.nlayer;
    const float* Z = a.zero;
    for (int64 k = 0; k < a.nlay; ++k) {
        const bool hasZ = k > 0, hasS = k < a.nlay - 1;
        for (int64 i = 0; i < a.nrow; ++i) {
            const bool hasB = i > 0, hasH = i < a.nrow - 1;
            const int64 n0 = (k * a.nrow + i) * nc;
            const std::int32_t* ib = a.IBOUND + n0;
            const float* rhs = a.RHS + n0;
            const float* hc = a.HCOF + n0;
            const float* cr = a.CR + n0;
            const float* cc = a.CC + n0;
            float* w = a.WORKV + n0;
            float* df = a.DFACT + n0;
            // the row above: its conductance to this row, its vector and
            // pivots, and (for the modification) its CR and CV
            const float* cB = hasB ? cc - nc : Z;
            const float* wB = hasB ? w - nc : Z;
            const float* dB = hasB ? df - nc : Z;
            const float* crB = hasB ? cr - nc : Z;
            const float* cvB = hasB && hasS ? a.CV + n0 - nc : Z;
            // the layer above
            const float* cZ = hasZ ? a.CV + n0 - nl : Z;
            const float* wZ = hasZ ? w - nl : Z;
            const float* dZ = hasZ ? df - nl : Z;
            const float* crZ = hasZ ? cr - nl : Z;
            const float* ccZ = hasZ ? cc - nl : Z;
            // this row's conductances to the next row and layer
            const float* cH = hasH ? cc : Z;
            const float* cS = hasS ? a.CV + n0 : Z;
            // The terms of the row above and of the layer above, which do
            // not depend on this row: formed for the whole row first (a loop
            // without recurrence, vectorised), so that the recurrence along
            // the row holds only the divisions by the previous pivot.
            double *hvs = a.rowTerms, *hhs = hvs + nc, *hms = hhs + nc;
            double *svs = hms + nc, *sss = svs + nc, *sms = sss + nc;
#pragma GCC ivdep
            for (int64 j = 0; j < nc; ++j) {
                neighbourTerms<MODIFIED>(cB[j], wB[j], dB[j], cvB[j], crB[j], hvs[j], hhs[j],
                                         hms[j]);
                neighbourTerms<MODIFIED>(cZ[j], wZ[j], dZ[j], crZ[j], ccZ[j], svs[j], sss[j],
                                         sms[j]);
            }
            bool definite = true;
            // The previous column's value and pivot, carried in registers.
            // A cell that is not variable-head has pivot 0, which drops its
            // term.
            float wBefore = 0.0f, dBefore = 0.0f;
            forColumns(
                nc, [&](int64 j, bool hasD, bool hasF) __attribute__((always_inline)) {
                    if (!definite) return;
                    if (ib[j] <= 0) {
                        dBefore = 0.0f;
                        return;
                    }
                    double fv = 0.0, ff = 0.0, fm = 0.0;
                    if (hasD && dBefore != 0.0f) {
                        const double fb = cr[j - 1];
                        fv = fb * wBefore / dBefore;
                        ff = fb * fb / dBefore;
                        if (MODIFIED) fm = (fb / dBefore) * (double(cS[j - 1]) + cc[j - 1]);
                    }
                    const double hv = hvs[j], hh = hhs[j], hm = hms[j];
                    const double sv = svs[j], ss = sss[j], sm = sms[j];
                    wBefore = float(double(rhs[j]) - fv - hv - sv);
                    w[j] = wBefore;
                    double diag = double(hc[j]) - cZ[j] - cB[j];
                    if (hasD) diag -= cr[j - 1];
                    if (hasF) diag -= cr[j];
                    diag = diag - cH[j] - cS[j];
                    double pivot = (delta + 1.0) * diag - ff - hh - ss;
                    if (MODIFIED) pivot -= (fm + hm + sm) * relax;
                    const float p = float(pivot);
                    df[j] = p;
                    dBefore = p;
                    if (r0 == 0.0f && p != 0.0f) r0 = p;
                    if (double(r0) * p <= 0.0) definite = false;
                });
            if (!definite) return false;
        }
    }
    return true;
}

// --------------------------------------------------- diagonal-plane order ----
//
// The substitutions run in diagonal-plane order. In the forward substitution
// a cell (layer k, row i, column j) needs the values of the cells before it
// in its row, its column and its layer, which all lie on the plane
// k + i + j - 1; in the backward substitution it needs the cells after it,
// on the plane k + i + j + 1. The cells of one plane therefore do not depend
// on one another, and each of them can be formed, with its divisions, in a
// vector beside the others. The vector being substituted, the pivots and the
// conductances are kept in that order, so that the cells of a plane are
// contiguous and no operand is gathered:
//  - within a layer, the diagonals q = i + j follow one another in
//    ascending q, each holding its cells in ascending row i, with one slot
//    between two diagonals, two before the first and two after the last;
//  - the layers follow one another, with a layer of slots before the first
//    and one after the last.
// The neighbours before a cell lie on diagonal q - 1 at rows i (the column
// before) and i - 1 (the row before), and the layer before one layer of
// slots back; the neighbours after it on diagonal q + 1 at rows i and i + 1,
// and one layer forward. A neighbour outside the grid falls on a slot, and
// every slot holds zeros. Each cell is formed from the same operands in the
// same order as in a natural-order sweep, so every value is unchanged.

// The slots of the plane order: the slot of row 0 of each diagonal (q from
// -1 to NROWS + NCOLS - 1, so that the neighbours of the first and last
// diagonals fall on slots) and the slots of one layer.
int64 layDiagonals(int64 nrow, int64 ncol, std::vector<int64>& slot) {
    const int64 nq = nrow + ncol - 1;
    slot.assign(static_cast<std::size_t>(nq + 2), 0);
    int64 next = 2;  // two slots before the first diagonal
    slot[0] = 1;     // diagonal -1: row 0 on the second slot, row -1 on the first
    for (int64 q = 0; q < nq; ++q) {
        const int64 lo = std::max<int64>(0, q - (ncol - 1)), hi = std::min(nrow - 1, q);
        slot[static_cast<std::size_t>(q + 1)] = next - lo;
        next += hi - lo + 2;  // the cells and one slot
    }
    // Diagonal nq: its rows nrow - 1 and nrow, the neighbours after the last
    // cell, on the two slots after the last diagonal (the first of them is
    // the slot `next - 1`).
    slot[static_cast<std::size_t>(nq + 1)] = next - nrow;
    return next + 1;
}

// Calls segment(k, q, lo, hi) for the cells of layer k on diagonal q (rows lo
// to hi), plane k + q by plane, ascending or descending.
template <class Segment>
inline __attribute__((always_inline)) void forPlanes(const Arrays& a, bool descending,
                                                     Segment&& segment) {
    const int64 nq = a.nrow + a.ncol - 1, nplanes = a.nlay + nq - 1;
    for (int64 t = 0; t < nplanes; ++t) {
        const int64 p = descending ? nplanes - 1 - t : t;
        const int64 k1 = std::min(p, a.nlay - 1);
        for (int64 k = std::max<int64>(0, p - (nq - 1)); k <= k1; ++k) {
            const int64 q = p - k;
            segment(k, q, std::max<int64>(0, q - (a.ncol - 1)), std::min(a.nrow - 1, q));
        }
    }
}

// The slot of row 0 of diagonal q in layer k.
inline int64 planeSlot(const Arrays& a, int64 k, int64 q) {
    return (k + 1) * a.planeLayer + a.diagonal[q];
}

// x where the pivot d is not zero (a variable-head cell), else +0: the
// choice on the bits, so that the plane loops vectorise.
inline __attribute__((always_inline)) float keepIfPivot(float x, float d) {
    const std::uint32_t keep = (bitsOf(d) & 0x7fffffffu) != 0 ? ~std::uint32_t{0} : 0;
    return std::bit_cast<float>(bitsOf(x) & keep);
}

// The plane copies of one call: the pivots and conductances, and the vector
// the factorisation's forward pass left in WORKV.
void planeCopies(const Arrays& a) {
    const int64 nc = a.ncol, nl = a.nlayer;
    forPlanes(a, false, [&](int64 k, int64 q, int64 lo, int64 hi) {
        const int64 at = planeSlot(a, k, q), n0 = k * nl + q;
        for (int64 i = lo; i <= hi; ++i) {
            const int64 n = n0 + i * (nc - 1);  // column q - i
            a.pv[at + i] = a.WORKV[n];
            a.pd[at + i] = a.DFACT[n];
            a.pcr[at + i] = q - i > 0 ? a.CR[n - 1] : 0.0f;
            a.pcc[at + i] = i > 0 ? a.CC[n - nc] : 0.0f;
            a.pcv[at + i] = k > 0 ? a.CV[n - nl] : 0.0f;
        }
    });
}

// The forward substitution L^-1 * RHS with the pivots already in place,
// into the plane vector.
__attribute__((target_clones("avx512f", "avx2", "default"))) void forwardSolve(const Arrays& a) {
    const int64 nc = a.ncol, nl = a.nlayer, L = a.planeLayer;
    forPlanes(
        a, false, [&](int64 k, int64 q, int64 lo, int64 hi) __attribute__((always_inline)) {
            const int64 at = planeSlot(a, k, q), before = planeSlot(a, k, q - 1);
            const float* rhs = a.RHS + k * nl + q;  // row i at i * (nc - 1)
            float* v = a.pv + at;
            const float* d = a.pd + at;
            const float *cr = a.pcr + at, *cc = a.pcc + at, *cv = a.pcv + at;
            const float *vB = a.pv + before, *dB = a.pd + before;
            const float *vZ = v - L, *dZ = d - L;
        // The diagonals read are not the one written.
#pragma GCC ivdep
            for (int64 i = lo; i <= hi; ++i) {
                const double fv = termUnlessZeroPivot(cr[i], vB[i], dB[i]);
                const double hv = termUnlessZeroPivot(cc[i], vB[i - 1], dB[i - 1]);
                const double sv = termUnlessZeroPivot(cv[i], vZ[i], dZ[i]);
                v[i] = keepIfPivot(float(double(rhs[i * (nc - 1)]) - fv - hv - sv), d[i]);
            }
        });
}

// The backward substitution U^-1 * (the plane vector), in place.
__attribute__((target_clones("avx512f", "avx2", "default"))) void backwardSolve(const Arrays& a) {
    const int64 nc = a.ncol, L = a.planeLayer;
    forPlanes(
        a, true, [&](int64 k, int64 q, int64 lo, int64 hi) __attribute__((always_inline)) {
            const int64 at = planeSlot(a, k, q), after = planeSlot(a, k, q + 1);
            float* v = a.pv + at;
            const float* d = a.pd + at;
            // the conductances towards this cell, kept at the cells after it
            const float *crF = a.pcr + after, *ccH = a.pcc + after, *cvS = a.pcv + at + L;
            const float *vF = a.pv + after, *vS = v + L;
            auto cell = [&](int64 i, bool hasF) __attribute__((always_inline)) {
                const double dd = d[i];
                double x = v[i] / dd;
                if (hasF) x -= double(crF[i]) * vF[i] / dd;
                x -= double(ccH[i + 1]) * vF[i + 1] / dd;
                x -= double(cvS[i]) * vS[i] / dd;
                v[i] = keepIfPivot(float(x), d[i]);
            };
            int64 i = lo;
            if (q - lo == nc - 1) cell(i++, false);  // the last column
#pragma GCC ivdep
            for (; i <= hi; ++i) cell(i, true);
        });
}

// ZRES from the plane vector, and rho = ZRES . RHS over the variable-head
// cells, summed in natural order: a cell that is not variable-head adds +0,
// which leaves a sum that starts at +0 unchanged.
double takeResidualProduct(const Arrays& a) {
    const int64 nc = a.ncol;
    double rho = 0.0;
    int64 n = 0;
    for (int64 k = 0; k < a.nlay; ++k)
        for (int64 i = 0; i < a.nrow; ++i) {
            const float* v = a.pv + (k + 1) * a.planeLayer + i;
            const int64* slot = a.diagonal + i;  // column j on diagonal i + j
            for (int64 j = 0; j < nc; ++j, ++n) {
                const float z = v[slot[j]];
                a.ZRES[n] = z;
                rho += variableOnly(double(z) * a.RHS[n], a.IBOUND[n]);
            }
        }
    return rho;
}

// ZRES = M^-1 * RHS by the incomplete Cholesky factor, computing the factor
// in the first inner iteration (and with it the plane copies of the call);
// returns rho = ZRES . RHS. A pivot whose sign changes raises the
// perturbation of the diagonal and restarts the factorisation.
double choleskyPrecondition(Model& m, const Arrays& a, const Pcg2State& s, int inner, float& r0) {
    if (inner == 1) {
        double delta = 0.0;
        for (;;) {
            const bool definite = s.IPRECON == 1 ? factorPass<true>(a, delta, r0, s.CHOLRLX)
                                                 : factorPass<false>(a, delta, r0, s.CHOLRLX);
            if (definite) break;
            delta = 1.5 * delta + double(0.001f);
            if (delta > 0.5)
                m.stop(
                    {" MATRIX IS SEVERELY NON-DAGONALLY DOMINANT.  CHECK INPUT FILES.  STOP "
                     "EXECUTION"});
        }
        planeCopies(a);
    } else {
        forwardSolve(a);
    }
    backwardSolve(a);
    return takeResidualProduct(a);
}

// ------------------------------------------------------------ iteration ----

// WORKV = A*SDIR on the variable-head cells (0 elsewhere); returns
// pi = SDIR.A.SDIR summed in natural order from the unrounded products.
// Each row is done in two sweeps: the products u of every cell of the row
// (no branch and no recurrence, so the compiler vectorises the interior
// columns), kept unrounded in a row of 8-byte scratch, with WORKV; then, in
// column order, the running sum pi for the variable-head cells (every other
// cell adds +0, which leaves a sum that starts at +0 unchanged, so the sum
// takes no branch). The sum is a chain of dependent additions: it is taken one row behind, in
// pieces between the pieces of the next row's products, so that the two overlap. Every u is the
// same expression in the same order as a cell-by-cell sweep forms it and pi adds the same terms in
// the same order, so WORKV and pi are unchanged to the last bit.
//
// The search direction SDIR (ZRES in the first inner iteration, then
// ZRES + beta x SDIR) is formed in the same sweep, a layer of rows ahead of
// the products, which read it in the rows and layers on either side: each
// cell's direction is formed once, from the same operands, before any
// product reads it.
template <bool SCALED>
inline __attribute__((always_inline)) double matrixProduct(const Arrays& a, bool first,
                                                           double beta) {
    const int64 nc = a.ncol, nl = a.nlayer, nrows = a.nlay * a.nrow;
    const float* Z = a.zero;
    double* const rowsU[2] = {a.rowProduct, a.rowProduct + nc};
    double pi = 0.0;
    int64 directed = 0;  // rows whose search direction is formed
    auto directTo = [&](int64 end) __attribute__((always_inline)) {
        end = std::min(end, nrows);
        if (directed >= end) return;
        const int64 n0 = directed * nc, n1 = end * nc;
        float* __restrict p = a.SDIR;
        const float* __restrict z = a.ZRES;
        if (first) {
            std::copy(z + n0, z + n1, p + n0);
        } else {
#pragma GCC ivdep
            for (int64 n = n0; n < n1; ++n) p[n] = float(beta * p[n] + z[n]);
        }
        directed = end;
    };
    // The row whose sum is pending: its products, IBOUND, SDIR, and the
    // columns already summed.
    const double* sumU = nullptr;
    const std::int32_t* sumIb = nullptr;
    const float* sumP = nullptr;
    int64 summed = nc;
    auto sumTo = [&](int64 end) __attribute__((always_inline)) {
        for (; summed < end; ++summed)
            pi += variableOnly(sumU[summed] * sumP[summed], sumIb[summed]);
    };
    constexpr int64 kPiece = 32;
    int64 r = 0;
    for (int64 k = 0; k < a.nlay; ++k) {
        const bool hasZ = k > 0, hasS = k < a.nlay - 1;
        for (int64 i = 0; i < a.nrow; ++i, ++r) {
            directTo(r + a.nrow + 1);  // up to the row below in the next layer
            const bool hasB = i > 0, hasH = i < a.nrow - 1;
            const int64 n0 = (k * a.nrow + i) * nc;
            double* __restrict U = rowsU[r % 2];
            const std::int32_t* ib = a.IBOUND + n0;
            const float* __restrict p = a.SDIR + n0;
            const float* __restrict hc = a.HCOF + n0;
            const float* __restrict cr = a.CR + n0;
            float* __restrict w = a.WORKV + n0;
            const float* __restrict cZ = hasZ ? a.CV + n0 - nl : Z;
            const float* __restrict pZ = hasZ ? p - nl : Z;
            const float* __restrict cB = hasB ? a.CC + n0 - nc : Z;
            const float* __restrict pB = hasB ? p - nc : Z;
            const float* __restrict cH = hasH ? a.CC + n0 : Z;
            const float* __restrict pH = hasH ? p + nc : Z;
            const float* __restrict cS = hasS ? a.CV + n0 : Z;
            const float* __restrict pS = hasS ? p + nl : Z;
            // Unscaled, each neighbour term is c*(p(m) - p(n)) and the own
            // term HCOF*p(n); scaled, c*p(m) and -p(n).
            auto product = [&](int64 j, bool hasD, bool hasF) __attribute__((always_inline)) {
                const double p0 = SCALED ? 0.0 : double(p[j]);
                double u = (double(pZ[j]) - p0) * cZ[j];
                u += (double(pB[j]) - p0) * cB[j];
                if (hasD) u += (double(p[j - 1]) - p0) * cr[j - 1];
                u += SCALED ? -double(p[j]) : double(hc[j]) * p[j];
                if (hasF) u += (double(p[j + 1]) - p0) * cr[j];
                u += (double(pH[j]) - p0) * cH[j];
                u += (double(pS[j]) - p0) * cS[j];
                return u;
            };
            // WORKV on the bits: a select on reals would not vectorise.
            auto store = [&](int64 j) __attribute__((always_inline)) {
                const std::uint32_t variable = ib[j] > 0 ? ~std::uint32_t{0} : 0;
                w[j] = std::bit_cast<float>(bitsOf(float(U[j])) & variable);
            };
            if (nc == 1) {
                U[0] = product(0, false, false);
                store(0);
            } else {
                U[0] = product(0, false, true);
                store(0);
                for (int64 j0 = 1; j0 < nc - 1; j0 += kPiece) {
                    const int64 j1 = std::min(j0 + kPiece, nc - 1);
                    // The build keeps -fno-strict-aliasing (X is viewed as
                    // float, int and double), under which the vectoriser
                    // will not take this loop unless told the rows do not
                    // overlap the scratch row.
#pragma GCC ivdep
                    for (int64 j = j0; j < j1; ++j) {
                        U[j] = product(j, true, true);
                        store(j);
                    }
                    sumTo(std::min(summed + kPiece, nc));
                }
                U[nc - 1] = product(nc - 1, true, false);
                store(nc - 1);
            }
            sumTo(nc);
            sumU = U;
            sumIb = ib;
            sumP = p;
            summed = 0;
        }
    }
    sumTo(nc);
    return pi;
}

// The matrix product built for several instruction sets, chosen when the
// program starts.
__attribute__((target_clones("avx512f", "avx2", "default"))) double matrixProductOf(const Arrays& a,
                                                                                    bool scaled,
                                                                                    bool first,
                                                                                    double beta) {
    return scaled ? matrixProduct<true>(a, first, beta) : matrixProduct<false>(a, first, beta);
}

struct Kept {
    float value = 0.0f;
    int64 cell = -1;  // -1: nothing kept (location 0, 0, 0)
};

void recordEntry(Model& m, const Pcg2State& s, int64 entry, int first, Kept dh, Kept res) {
    if (entry < 1 || entry > s.NHIST) return;  // never write past the history arrays
    const int64 e = entry - 1;
    const int64 nl = int64{m.NCOLS} * m.NROWS;
    auto location = [&](int64 cell, std::int32_t* loc) {
        if (cell < 0) {
            loc[0] = loc[1] = loc[2] = 0;
            return;
        }
        loc[0] = static_cast<std::int32_t>(cell / nl + 1);
        loc[1] = static_cast<std::int32_t>((cell % nl) / m.NCOLS + 1);
        loc[2] = static_cast<std::int32_t>(cell % m.NCOLS + 1);
    };
    m.R(s.LXPDHHIS)[e] = dh.value;
    location(dh.cell, m.I(s.LXLPDHLO) + 3 * e);
    m.LASTDH = dh.value;
    const std::int32_t* at = m.I(s.LXLPDHLO) + 3 * e;
    m.LASTDHCELL = {at[0], at[1], at[2]};
    m.R(s.LXPRSHIS)[e] = res.value;
    location(res.cell, m.I(m.LXLOCHIS) + 3 * e);
    m.I(s.LXIFIRST)[e] = first;
}

// The update of one inner iteration, in blocks of cells: first the new heads
// and residuals of the block with the largest magnitudes of its steps and
// residuals (a sweep without branches, which the compiler vectorises), then,
// only when a block holds a magnitude above the kept one, the cell-by-cell
// search of that block in natural order. The kept magnitude never decreases,
// so a block whose largest magnitude does not exceed it holds no cell the
// search would keep: the kept values and cells are those of a single
// cell-by-cell sweep. Returns false when a step, head or residual is not
// finite.
__attribute__((target_clones("avx512f", "avx2", "default"))) bool updatePass(const Arrays& a,
                                                                             double alpha,
                                                                             double updfac,
                                                                             Kept& dh, Kept& res) {
    constexpr int64 kBlock = 256;
    constexpr std::uint64_t kHugeBits = 0x7fefffffffffffffu;  // bits of the largest finite double
    double keptDh = 0.0, keptRes = 0.0;
    int finite = 1;
    const int64 ncells = a.ncells;
    const std::int32_t* __restrict ib = a.IBOUND;
    const float* __restrict p = a.SDIR;
    const float* __restrict w = a.WORKV;
    double* __restrict H = a.HNEW;
    float* __restrict R = a.RHS;
    for (int64 n0 = 0; n0 < ncells; n0 += kBlock) {
        const int64 n1 = std::min(n0 + kBlock, ncells);
        // The sweep works on bit patterns: the choices between old and new
        // values are bit masks, and magnitudes (never negative) are compared
        // as integers, whose order is theirs, with NaN above infinity. A
        // select on a comparison of reals would keep the loop from being
        // vectorised. A NaN only makes the block be searched.
        std::uint64_t maxStepBits = 0, maxResBits = 0, maxHeadBits = 0;
        // -fno-strict-aliasing (X is viewed as float, int and double) keeps
        // the vectoriser off this loop unless told the arrays do not overlap.
#pragma GCC ivdep
        for (int64 n = n0; n < n1; ++n) {
            const std::uint64_t variable = ib[n] > 0 ? ~std::uint64_t{0} : 0;
            const double step = alpha * p[n];
            const double head = H[n] + step * updfac;
            const float r = float(-(alpha * w[n]) * updfac + R[n]);
            const std::uint64_t headBits = (bitsOf(head) & variable) | (bitsOf(H[n]) & ~variable);
            const std::uint32_t keepR = std::uint32_t(variable);
            H[n] = std::bit_cast<double>(headBits);
            R[n] = std::bit_cast<float>((bitsOf(r) & keepR) | (bitsOf(R[n]) & ~keepR));
            const std::uint64_t s = bitsOf(std::fabs(step)) & variable;
            const std::uint64_t q = bitsOf(std::fabs(double(r))) & variable;
            const std::uint64_t h = bitsOf(std::fabs(head)) & variable;
            maxStepBits = s > maxStepBits ? s : maxStepBits;
            maxResBits = q > maxResBits ? q : maxResBits;
            maxHeadBits = h > maxHeadBits ? h : maxHeadBits;
        }
        // A residual is finite when its 8-byte value is.
        finite &=
            int(maxStepBits <= kHugeBits && maxResBits <= kHugeBits && maxHeadBits <= kHugeBits);
        const double maxStep = std::bit_cast<double>(maxStepBits);
        const double maxRes = std::bit_cast<double>(maxResBits);
        if (maxStep <= keptDh && maxRes <= keptRes) continue;
        for (int64 n = n0; n < n1; ++n) {
            if (ib[n] <= 0) continue;
            const double step = alpha * p[n];
            if (std::fabs(step) > keptDh) {
                dh.value = float(step);
                dh.cell = n;
                keptDh = std::fabs(double(dh.value));
            }
            const float r = R[n];
            if (std::fabs(double(r)) > keptRes) {
                res.value = r;
                res.cell = n;
                keptRes = std::fabs(double(r));
            }
        }
    }
    return finite != 0;
}

}  // namespace

// ---------------------------------------------------------------- phases ----

void PCG2AL(Model& m) {
    m.pcg2 = std::make_unique<Pcg2State>();
    Pcg2State& s = *m.pcg2;
    const int64 xnextOnEntry = m.XNEXT;
    const int unit = m.PKGUNIT[SLOT_PCG];
    m.lst("0PCG2 -- CONJUGATE GRADIENT SOLUTION PACKAGE, VERSION 2.1, 6/1/95");
    readSolverRecord(m, unit, false, {m.MXITER, s.NINMAX, s.IPRECON});
    m.lst(" MAXIMUM OF" + fmtI(m.MXITER, 4) + " CALLS OF SOLUTION ROUTINE");
    m.lst(" MAXIMUM OF" + fmtI(s.NINMAX, 4) + " INTERNAL ITERATIONS PER CALL TO SOLUTION ROUTINE");
    m.lst(" MATRIX PRECONDITIONING TYPE :" + fmtI(s.IPRECON, 5));
    refuseBelow(m, "PCG2", "MXITER", m.MXITER, 1);
    refuseBelow(m, "PCG2", "NINMAX", s.NINMAX, 1);

    const int64 ncells = m.NCELLS;
    s.NHIST = std::min(int64{m.MXITER} * s.NINMAX, kHistoryCap);
    reserveX(m, m.LXWORKV, ncells);
    reserveX(m, s.LXZRES, ncells);
    reserveX(m, s.LXSDIR, ncells);
    reserveX(m, s.LXDFACT, s.IPRECON != 2 ? ncells : 0);
    reserveX(m, s.LXPDHHIS, s.NHIST);
    reserveX(m, s.LXLPDHLO, 3 * s.NHIST);
    reserveX(m, s.LXPRSHIS, s.NHIST);
    reserveX(m, m.LXLOCHIS, 3 * s.NHIST);
    reserveX(m, s.LXIFIRST, s.NHIST);

    XUsageForm form;
    form.usedText = " ELEMENTS IN X ARRAY ARE USED BY PCG";
    form.usedWidth = 7;
    form.totalText = " ELEMENTS OF X ARRAY USED OUT OF";
    form.totalWidth = 7;
    form.sizeWidth = 7;
    reportXUsage(m, m.XNEXT - xnextOnEntry, form);
    s.record.reserve(256);
}

void PCG2RP(Model& m) {
    Pcg2State& s = *m.pcg2;
    // The row buffers outside X, sized only once the work-array check has
    // passed (a damaged dimension then never reaches an allocation).
    s.zeroRow.assign(static_cast<std::size_t>(std::max(m.NCOLS, 1)), 0.0f);
    s.rowProduct.assign(2 * static_cast<std::size_t>(std::max(m.NCOLS, 1)), 0.0);
    s.rowTerms.assign(6 * static_cast<std::size_t>(std::max(m.NCOLS, 1)), 0.0);
    if (s.IPRECON != 2) {
        s.planeLayer = layDiagonals(m.NROWS, m.NCOLS, s.diagonalSlot);
        const auto slots = static_cast<std::size_t>((m.NLAYS + 2) * s.planeLayer);
        for (auto* v : {&s.planeVector, &s.planePivot, &s.planeCR, &s.planeCC, &s.planeCV})
            v->assign(slots, 0.0f);
    }
    const int unit = m.PKGUNIT[SLOT_PCG];
    readSolverRecord(m, unit, false,
                     {m.DHLIM, m.RESLIM, s.CHOLRLX, s.IBPOLY, s.NPRTPCG, s.ISILPCG, s.UPDFAC});

    auto real = [](float v) { return fmtE(v, 15, 5, false); };
    m.lst("0");
    m.lst("");
    m.lst("");
    m.lst(blanks(57) + "SOLUTION BY THE CONJUGATE-GRADIENT METHOD");
    m.lst(blanks(57) + std::string(43, '-'));
    m.lst("0" + blanks(38) + "MAXIMUM NUMBER OF CALLS TO PCG ROUTINE =" + fmtI(m.MXITER, 9));
    m.lst(blanks(43) + "MAXIMUM ITERATIONS PER CALL TO PCG =" + fmtI(s.NINMAX, 9));
    m.lst(blanks(50) + "MATRIX PRECONDITIONING TYPE =" + fmtI(s.IPRECON, 9));
    if (s.IPRECON == 2) m.lst(blanks(59) + "THE MATRIX WILL BE SCALED");
    m.lst(blanks(27) + "RELAXATION FACTOR (ONLY USED WITH PRECOND. TYPE 1) =" + real(s.CHOLRLX));
    m.lst(blanks(20) +
          "PARAMETER OF POLYMOMIAL PRECOND. = 2 (2) OR IS CALCULATED :" + fmtI(s.IBPOLY, 9));
    m.lst(blanks(44) + "HEAD CHANGE CRITERION FOR CLOSURE =" + real(m.DHLIM));
    m.lst(blanks(40) + "RESIDUAL CHANGE CRITERION FOR CLOSURE =" + real(m.RESLIM));
    s.NPRTPCG = printInterval(s.NPRTPCG);
    m.lst(blanks(31) + "PCG HEAD AND RESIDUAL CHANGE PRINTOUT INTERVAL =" + fmtI(s.NPRTPCG, 9));
    m.lst(blanks(24) +
          "PRINTING FROM SOLVER IS LIMITED(1) OR SUPPRESSED (>1) =" + fmtI(s.ISILPCG, 9));
    if (s.UPDFAC <= 0.0f) s.UPDFAC = 1.0f;
    m.lst(blanks(60) + "DAMPING PARAMETER =" + real(s.UPDFAC));
    m.NINTIT = 0;
}

// out = c*RHS + A*v on the variable-head cells, 0 on the others.
template <bool SCALED>
inline __attribute__((always_inline)) void polynomialStep(const Arrays& a, const float* v,
                                                          float* out, double c) {
    const int64 nc = a.ncol, nl = a.nlayer;
    const float* Z = a.zero;
    for (int64 k = 0; k < a.nlay; ++k) {
        const bool hasZ = k > 0, hasS = k < a.nlay - 1;
        for (int64 i = 0; i < a.nrow; ++i) {
            const bool hasB = i > 0, hasH = i < a.nrow - 1;
            const int64 n0 = (k * a.nrow + i) * nc;
            const std::int32_t* ib = a.IBOUND + n0;
            const float* __restrict rhs = a.RHS + n0;
            const float* __restrict hc = a.HCOF + n0;
            const float* __restrict cr = a.CR + n0;
            const float* __restrict x = v + n0;
            float* __restrict o = out + n0;
            const float* __restrict cZ = hasZ ? a.CV + n0 - nl : Z;
            const float* __restrict xZ = hasZ ? x - nl : Z;
            const float* __restrict cB = hasB ? a.CC + n0 - nc : Z;
            const float* __restrict xB = hasB ? x - nc : Z;
            const float* __restrict cH = hasH ? a.CC + n0 : Z;
            const float* __restrict xH = hasH ? x + nc : Z;
            const float* __restrict cS = hasS ? a.CV + n0 : Z;
            const float* __restrict xS = hasS ? x + nl : Z;
            // A neighbour with IBOUND < 0 adds nothing: the vectors this is
            // applied to are 0 on every cell that is not variable-head (RHS
            // is cleared there and the output is 0 there), so its term
            // vanishes without a test.
            auto cell = [&](int64 j, bool hasD, bool hasF) __attribute__((always_inline)) {
                double u = c * rhs[j];
                u += double(cZ[j]) * xZ[j];
                u += double(cB[j]) * xB[j];
                if (hasD) u += double(cr[j - 1]) * x[j - 1];
                u += SCALED ? -double(x[j]) : double(hc[j]) * x[j];
                if (hasF) u += double(cr[j]) * x[j + 1];
                u += double(cH[j]) * xH[j];
                u += double(cS[j]) * xS[j];
                // The choice on the bits: a select on reals would not
                // vectorise.
                const std::uint32_t variable = ib[j] > 0 ? ~std::uint32_t{0} : 0;
                o[j] = std::bit_cast<float>(bitsOf(float(u)) & variable);
            };
            if (nc == 1) {
                cell(0, false, false);
                continue;
            }
            cell(0, false, true);
            // The output never overlaps the rows read (-fno-strict-aliasing
            // keeps the vectoriser off the loop unless told).
#pragma GCC ivdep
            for (int64 j = 1; j < nc - 1; ++j) cell(j, true, true);
            cell(nc - 1, true, false);
        }
    }
}

__attribute__((target_clones("avx512f", "avx2", "default"))) void SPCG2E(Model& m, const float* v,
                                                                         float* out, float c,
                                                                         int scaled) {
    const Arrays a = arrays(m, *m.pcg2);
    if (scaled == 1) {
        polynomialStep<true>(a, v, out, c);
    } else {
        polynomialStep<false>(a, v, out, c);
    }
}

void SPCG2P(Model& m) {
    Pcg2State& s = *m.pcg2;
    std::string& line = s.record;
    const int64 count = std::min<int64>(m.NINTIT, s.NHIST);
    const std::int32_t* first = m.I(s.LXIFIRST);
    if (s.IPRECON == 2) {
        line.assign("0B OF THE POLYNOMIAL PRECONDITIONING METHOD: ");
        line += fmtE(s.BPOLY, 12, 4, false);
        m.lst(line);
    }
    auto table = [&](std::string_view title, std::string_view heading, const float* values,
                     const std::int32_t* loc) {
        m.lst(title);
        line.assign("0");
        for (int c = 0; c < 4; ++c) line += heading;
        m.lst(line);
        line.assign(" ");
        line.append(120, '-');
        m.lst(line);
        for (int64 e0 = 0; e0 < count; e0 += 4) {
            line.assign(" ");
            for (int64 e = e0; e < count && e < e0 + 4; ++e) {
                line += "  ";
                line += fmtI(first[e], 1);
                line += " ";
                line += fmtG(values[e], 12, 4, false);
                line += " (";
                line += fmtI(loc[3 * e], 3);
                line += ",";
                line += fmtI(loc[3 * e + 1], 3);
                line += ",";
                line += fmtI(loc[3 * e + 2], 3);
                line += ")";
            }
            m.lst(line);
        }
        m.lst("0");
    };
    table("0MAXIMUM HEAD CHANGE FOR EACH ITERATION (1 INDICATES THE FIRST INNER ITERATION):",
          "    HEAD CHANGE  LAYER,ROW,COL", m.R(s.LXPDHHIS), m.I(s.LXLPDHLO));
    table("0MAXIMUM RESIDUAL FOR EACH ITERATION (1 INDICATES THE FIRST INNER ITERATION):",
          "     RESIDUAL    LAYER,ROW,COL", m.R(s.LXPRSHIS), m.I(m.LXLOCHIS));
}

namespace {

// The preconditioner of one call: the polynomial's coefficients, or the
// first-pivot reference the incomplete Cholesky factorisation keeps across
// the inner iterations.
struct Preconditioner {
    bool polynomial = false;
    bool scaled = false;
    float c1 = 0.0f, c2 = 0.0f, c3 = 0.0f;
    float r0 = 0.0f;
};

// Clear the work vectors, form the residual (scaled for the polynomial
// preconditioner) and the polynomial's coefficients from its bound.
Preconditioner startCall(Model& m, Pcg2State& s, const Arrays& a) {
    if (s.IPRECON != 1) s.CHOLRLX = 1.0f;
    Preconditioner p;
    p.polynomial = s.IPRECON == 2;
    p.scaled = p.polynomial;
    const int64 ncells = a.ncells;
    std::fill_n(a.WORKV, ncells, 0.0f);
    std::fill_n(a.ZRES, ncells, 0.0f);
    std::fill_n(a.SDIR, ncells, 0.0f);
    // Cleared for every Cholesky type, so that a cell that is no longer
    // variable-head leaves no pivot of an earlier call behind.
    if (!p.polynomial) std::fill_n(a.DFACT, ncells, 0.0f);
    s.BPOLY = 0.0f;

    residualPass(m, a, p.scaled);
    if (p.scaled) scalePass(a);
    if (p.polynomial) {
        s.BPOLY = s.IBPOLY == 2 ? 2.0f : polynomialBound(a);
        const double B = s.BPOLY;
        p.c1 = float(2.25 * B);
        p.c2 = float(1.6875 * B * B);
        p.c3 = float(0.46875 * B * B * B);
    }
    return p;
}

// rho = ZRES . r over the variable-head cells, in natural order (a cell
// that is not variable-head adds +0).
double residualProduct(const Arrays& a) {
    double rho = 0.0;
    for (int64 n = 0; n < a.ncells; ++n)
        rho += variableOnly(double(a.ZRES[n]) * a.RHS[n], a.IBOUND[n]);
    return rho;
}

// ZRES = M^-1 * r; returns rho = ZRES . r.
double precondition(Model& m, const Pcg2State& s, const Arrays& a, Preconditioner& p, int inner) {
    if (!p.polynomial) return choleskyPrecondition(m, a, s, inner, p.r0);
    std::copy_n(a.RHS, a.ncells, a.WORKV);
    SPCG2E(m, a.WORKV, a.ZRES, p.c1, 1);
    SPCG2E(m, a.ZRES, a.WORKV, p.c2, 1);
    SPCG2E(m, a.WORKV, a.ZRES, p.c3, 1);
    return residualProduct(a);
}

// The search direction of inner iteration `inner` and the step length
// rho / (SDIR . A SDIR); 1 when that product is zero, which a run of a
// single outer iteration cannot recover from.
double stepLength(Model& m, const Arrays& a, bool scaled, int inner, double rho, double rhoPrev) {
    const double pi = matrixProductOf(a, scaled, inner == 1, inner == 1 ? 0.0 : rho / rhoPrev);
    double alpha = 1.0;
    if (pi == 0.0 && m.MXITER == 1)
        m.stop({"", " CONJUGATE-GRADIENT METHOD FAILED.",
                " SET MXITER GREATER THAN ONE AND TRY AGAIN.  STOP EXECUTION"});
    if (pi != 0.0) alpha = rho / pi;
    return alpha;
}

// Report the first cell whose step or residual is not finite.
void keepNonFinite(const Arrays& a, double alpha, Kept& dh, Kept& res) {
    for (int64 n = 0; n < a.ncells; ++n) {
        if (a.IBOUND[n] <= 0) continue;
        if (const double step = alpha * a.SDIR[n]; !std::isfinite(step)) {
            dh.value = float(step);
            dh.cell = n;
            break;
        }
    }
    for (int64 n = 0; n < a.ncells; ++n) {
        if (a.IBOUND[n] > 0 && !std::isfinite(a.RHS[n])) {
            res.value = a.RHS[n];
            res.cell = n;
            break;
        }
    }
}

// The kept step and residual back in the units of the unscaled equations.
void unscaleKept(const Arrays& a, Kept& dh, Kept& res) {
    if (dh.cell >= 0) dh.value = float(dh.value / std::sqrt(-double(a.HCOF[dh.cell])));
    if (res.cell >= 0) res.value = float(res.value * std::sqrt(-double(a.HCOF[res.cell])));
}

// At closure or at the last outer iteration: the call and iteration counts,
// the history when due; the inner count starts again.
void reportCalls(Model& m, Pcg2State& s) {
    if (s.ISILPCG < 2) {
        std::string& line = s.record;
        if (m.KSTEP == 1) m.lst("0");
        line.assign(" ");
        line += fmtI(m.ITERNUM, 5);
        line += " CALLS TO PCG ROUTINE FOR TIME STEP";
        line += fmtI(m.KSTEP, 4);
        line += " IN STRESS PERIOD";
        line += fmtI(m.KPERIOD, 3);
        m.lst(line);
        line.assign(" ");
        line += fmtI(m.NINTIT, 5);
        line += " TOTAL ITERATIONS";
        m.lst(line);
        if (s.ISILPCG != 1 && historyDue(m, s.NPRTPCG)) SPCG2P(m);
    }
    m.NINTIT = 0;
}

}  // namespace

void PCG2AP(Model& m) {
    Pcg2State& s = *m.pcg2;
    const Arrays a = arrays(m, s);
    Preconditioner p = startCall(m, s, a);
    const double updfac = s.UPDFAC;
    double rho = 0.0;
    if (m.ITERNUM == 1) m.NINTIT = 0;
    m.ICONV = 0;
    for (int inner = 1;; ++inner) {
        ++m.NINTIT;
        Kept dh, res;
        const double rhoPrev = rho;
        rho = precondition(m, s, a, p, inner);
        // A residual of exactly zero: nothing is left to change, and the
        // recurrence would divide by this rho in the next inner iteration.
        if (rho == 0.0) {
            if (m.MXITER == 1 || inner == 1) m.ICONV = 1;
            recordEntry(m, s, m.NINTIT, inner == 1 ? 1 : 0, dh, res);
            break;
        }
        const double alpha = stepLength(m, a, p.scaled, inner, rho, rhoPrev);
        // Update heads and residuals; keep the largest step and residual.
        // `finite` drops as soon as any of them is not finite.
        const bool finite = updatePass(a, alpha, updfac, dh, res);
        if (!finite) keepNonFinite(a, alpha, dh, res);
        if (p.scaled) unscaleKept(a, dh, res);
        const bool closed =
            finite && std::fabs(dh.value) <= m.DHLIM && std::fabs(res.value) <= m.RESLIM;
        if (closed && (m.MXITER == 1 || inner == 1)) m.ICONV = 1;
        recordEntry(m, s, m.NINTIT, inner == 1 ? 1 : 0, dh, res);
        if (inner >= s.NINMAX || closed) break;
    }
    if (p.scaled) unscalePass(a);
    if (m.ICONV == 1 || m.ITERNUM == m.MXITER) reportCalls(m, s);
}
