// de45.cpp: direct solver in alternating-diagonal (D4) ordering.
//
// For every variable-head cell the equation for the head change d is
//   sum over variable neighbours c*d(nb) + g*d(cell) = RHS - sum c*H(nb) - g*H(cell),
//   g = HCOF - sum of the conductances of all existing neighbours,
// with H the current HNEW. Cells of odd layer + row + column are numbered
// first (upper part); their neighbours all lie in the even planes, so the
// upper block of the matrix is diagonal. Eliminating it leaves a symmetric
// banded system for the lower part (AL, upper triangle by columns of the
// band), factored without pivoting. All stored values are 4-byte reals; each
// expression is evaluated in double in the written order and rounded once on
// store.
//
// Three modes, chosen in DE45RP: no iteration (one solve per time step),
// external iteration (one elimination per outer iteration of the run driver)
// and internal iteration (repeated substitutions with the same factors inside
// one call). The keep flag reuses the numbering and factors of the previous
// call when the matrix cannot have changed: same DELT, not a new stress
// period (IFREQ 2) or not the first step of the run (IFREQ 1), and IBOUND as
// it was when the factors were made.
#include "solvers/de45.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "framework/format.h"
#include "framework/numeric.h"
#include "framework/stop.h"
#include "framework/xarray.h"
#include "solvers/solver_frame.h"

namespace {

// Directions: 1 column - 1, 2 row - 1, 3 layer - 1, 4 layer + 1, 5 row + 1,
// 6 column + 1. For each loop order, the order in which an upper row lists its
// couplings; with the D4 numbering these come out in ascending equation order,
// which the elimination relies on.
constexpr int kDirectionOrder[7][6] = {
    {0, 0, 0, 0, 0, 0},  // unused
    {1, 2, 3, 4, 5, 6}, {2, 1, 3, 4, 6, 5}, {1, 3, 2, 5, 4, 6},
    {3, 1, 2, 5, 6, 4}, {2, 3, 1, 6, 4, 5}, {3, 2, 1, 6, 5, 4},
};

// Outer, middle, inner index of each loop order as 0 layer, 1 row, 2 column.
constexpr int kLoopAxes[7][3] = {
    {0, 0, 0}, {0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0},
};

// Layer, row and column of the cell that carries equation `eq`.
void cellOfEquation(Model& m, int eq, int& k, int& i, int& j) {
    const std::int32_t* IEQNUM = m.I(m.LXIEQNUM);
    k = i = j = 0;
    for (int64 n = 0; n < m.NCELLS; ++n) {
        if (IEQNUM[n] == eq) {
            j = static_cast<int>(n % m.NCOLS) + 1;
            i = static_cast<int>((n / m.NCOLS) % m.NROWS) + 1;
            k = static_cast<int>(n / (static_cast<int64>(m.NCOLS) * m.NROWS)) + 1;
            return;
        }
    }
}

void printHeading(Model& m, const std::string& text) {
    m.lst(" ");
    m.lst(blanks(21) + text);
    m.lst(blanks(21) + std::string(text.size(), '-'));
    m.lst("");
}

inline std::uint32_t bitsOf(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// target = target - c*a for the n entries whose a is not an exact zero (the
// others keep their bits, signed zeros included). Each entry is the same
// expression, rounded once, as a test-and-skip loop forms it; the choice is
// made with bit masks (a is zero when its bits other than the sign are), as
// a branch, or a select on a comparison of reals, keeps the compiler from
// vectorising the loop.
inline __attribute__((always_inline)) void bandUpdate(float* __restrict target,
                                                      const float* __restrict a, int n, double c) {
    for (int t = 0; t < n; ++t) {
        const float old = target[t];
        const float updated = f4(static_cast<double>(old) - c * a[t]);
        const std::uint32_t use = (bitsOf(a[t]) & 0x7fffffffu) != 0 ? ~0u : 0u;
        const std::uint32_t bits = (bitsOf(updated) & use) | (bitsOf(old) & ~use);
        std::memcpy(&target[t], &bits, sizeof bits);
    }
}

}  // namespace

// Factor the band of the lower part in place, without pivoting: column i's
// multipliers replace its couplings, and each coupling j updates the column
// of lower equation i + j - 1. Exact zeros within the band are skipped, so
// fill-in stays where an upper row coupled two lower equations. Returns 0,
// or the lower equation whose pivot is exactly zero. Built for several
// instruction sets, chosen when the program starts.
__attribute__((target_clones("avx512f", "avx2", "default"))) int SDE45B(float* AL, int L,
                                                                        int64 MXBW, int w) {
    for (int i = 1; i <= L - 1; ++i) {
        float* ci = AL + static_cast<int64>(i - 1) * MXBW;
        if (ci[0] == 0.0f) return i;
        const float c1 = f4(1.0 / static_cast<double>(ci[0]));
        for (int j = 2; j <= w; ++j) {
            if (ci[j - 1] == 0.0f) continue;
            float* cl = AL + static_cast<int64>(i + j - 2) * MXBW;  // lower equation i + j - 1
            const float c = f4(static_cast<double>(c1) * ci[j - 1]);
            bandUpdate(cl, ci + j - 1, w - j + 1, c);
            ci[j - 1] = c;
        }
    }
    if (L >= 1 && AL[static_cast<int64>(L - 1) * MXBW] == 0.0f) return L;
    return 0;
}

void DE45AL(Model& m) {
    m.de45 = std::make_unique<De45State>();
    De45State& s = *m.de45;
    const int64 xnextOnEntry = m.XNEXT;
    const int unit = m.PKGUNIT[SLOT_DE4];
    m.lst(" ");
    m.lst(" DE45 -- D4 DIRECT SOLUTION PACKAGE, VERSION 5, 1/10/95  INPUT READ FROM UNIT" +
          fmtI(unit, 3));

    // The smallest grid dimension becomes the outer loop of the numbering,
    // the largest the innermost.
    const int64 nc = m.NCOLS, nr = m.NROWS, nl = m.NLAYS;
    int64 defaultBand = 0, outerDim = 0;
    if (nl <= nc && nl <= nr) {
        s.ID4ORD = nc >= nr ? 1 : 2;
        defaultBand = (nc >= nr ? nr : nc) * nl + 1;
        outerDim = nl;
    } else if (nr <= nc && nr <= nl) {
        s.ID4ORD = nc >= nl ? 3 : 4;
        defaultBand = nc >= nl ? nr * nl + 1 : nc * nr + 1;
        outerDim = nr;
    } else {
        s.ID4ORD = nr >= nl ? 5 : 6;
        defaultBand = nr >= nl ? nc * nl + 1 : nr * nc + 1;
        outerDim = nc;
    }
    s.NAUWID = outerDim == 1 ? 5 : 7;

    std::int32_t MXITD4 = 0, MXUP = 0, MXLOW = 0, MXBW = 0;
    listRead(m.units, unit, {MXITD4, MXUP, MXLOW, MXBW});
    s.MXITD4 = MXITD4 < 1 ? 1 : MXITD4;
    m.lst(" MAXIMUM ITERATIONS (EXTERNAL OR INTERNAL) =" + fmtI(s.MXITD4, 3));
    s.MXUP = MXUP < 1 ? (m.NCELLS - 1) / 2 + 1 : MXUP;
    s.MXLOW = MXLOW < 1 ? m.NCELLS - ((m.NCELLS - 1) / 2 + 1) : MXLOW;
    s.MXBW = MXBW < 1 ? defaultBand : MXBW;
    s.MXEQNS = s.MXUP + s.MXLOW;
    m.lst(" MAXIMUM EQUATIONS IN UPPER PART OF [A]:" + fmtI(s.MXUP, 7));
    m.lst(" MAXIMUM EQUATIONS IN LOWER PART OF [A]:" + fmtI(s.MXLOW, 7));
    m.lst(" MAXIMUM BAND WIDTH OF [AL] PLUS 1:" + fmtI(s.MXBW, 5));

    reserveX(m, s.LXAUPPER, sizeProduct(s.NAUWID, s.MXUP));
    reserveX(m, s.LXIUPCOL, sizeProduct(s.NAUWID, s.MXUP));
    reserveX(m, s.LXAL, sizeProduct(s.MXBW, s.MXLOW));
    reserveX(m, m.LXIEQNUM, m.NCELLS);
    reserveX(m, s.LXD4RHS, s.MXEQNS);
    reserveX(m, m.LXLOCHIS, 3 * static_cast<int64>(s.MXITD4));
    reserveX(m, m.LXDHHIST, s.MXITD4);
    reportXUsage(m, xnextOnEntry, "DE4");
}

void DE45RP(Model& m) {
    De45State& s = *m.de45;
    const int unit = m.PKGUNIT[SLOT_DE4];
    std::int32_t IFREQ = 0, ISILDE4 = 0, NPRTDE4 = 0;
    listRead(m.units, unit, {IFREQ, ISILDE4, m.ACCFAC, m.DHLIM, NPRTDE4});
    if (m.ACCFAC <= 0.0f) m.ACCFAC = 1.0f;
    s.NPRTDE4 = NPRTDE4 < 1 ? 999 : NPRTDE4;
    s.ISILDE4 = (ISILDE4 < 0 || ISILDE4 > 2) ? 0 : ISILDE4;
    s.IFREQ = IFREQ;
    if (IFREQ < 1 || IFREQ > 3)
        m.stop({" ", " INVALID VALUE FOR IFREQ PARAMETER:" + fmtI(IFREQ, 8)});

    if (s.MXITD4 <= 1) {
        m.MXITER = 1;
        m.NINTIT = 1;
        m.ACCFAC = 1.0f;
        printHeading(m, "SOLUTION BY D4 DIRECT SOLVER WITH NO ITERATION");
        if (s.ISILDE4 == 2) m.lst(" PRINTOUT OF MAXIMUM HEAD CHANGE WILL BE SUPPRESSED");
    } else {
        if (s.IFREQ == 3) {
            m.MXITER = s.MXITD4;
            m.NINTIT = 1;
            printHeading(m, "SOLUTION BY D4 DIRECT SOLVER WITH EXTERNAL ITERATION");
        } else {
            m.MXITER = 1;
            m.NINTIT = s.MXITD4;
            printHeading(m, "SOLUTION BY D4 DIRECT SOLVER WITH INTERNAL ITERATION");
        }
        m.lst(" MAXIMUM ITERATIONS =" + fmtI(s.MXITD4, 3));
        m.lst(" RELAXATION-ACCELERATION PARAMETER =" + fmtF(m.ACCFAC, 10, 6));
        m.lst(" HEAD CHANGE CRITERION FOR CLOSURE =" + fmtG(m.DHLIM, 15, 5, false));
        m.lst(" D4 PRINTOUT INTERVAL =" + fmtI(s.NPRTDE4, 4));
        if (s.ISILDE4 == 1) m.lst(" CONVERGENCE PRINTOUT WILL SHOW ONLY THE NUMBER OF ITERATIONS");
        if (s.ISILDE4 == 2) m.lst(" CONVERGENCE PRINTOUT WILL BE SUPPRESSED");
    }
    if (s.IFREQ == 3)
        m.lst(" NON-LINEAR PROBLEM -- [A] MATRIX ELIMINATED EVERY TIME EQUATIONS ARE REFORMULATED");
    else
        m.lst(" LINEAR PROBLEM -- [A] MATRIX ELIMINATED ONLY WHEN IT CHANGES -- IFREQ=" +
              fmtI(s.IFREQ, 1));
}

void SDE45N(std::int32_t* IEQNUM, const std::int32_t* IBOUND, int NCOLS, int NROWS, int NLAYS,
            int ID4ORD, int& nUpper, int& nLower, int& nEquations) {
    const int64 ncells = static_cast<int64>(NCOLS) * NROWS * NLAYS;
    std::fill(IEQNUM, IEQNUM + ncells, 0);
    const int64 dims[3] = {NLAYS, NROWS, NCOLS};
    const int64 strides[3] = {static_cast<int64>(NCOLS) * NROWS, NCOLS, 1};
    const int* axes = kLoopAxes[ID4ORD];
    const int64 No = dims[axes[0]], Nm = dims[axes[1]], Ni = dims[axes[2]];
    const int64 so = strides[axes[0]], sm = strides[axes[1]], si = strides[axes[2]];
    const int64 T = static_cast<int64>(NCOLS) + NROWS + NLAYS;

    std::int32_t next = 0;
    // Pass 1 numbers the odd planes (upper part), pass 2 the even ones.
    for (int pass = 0; pass < 2; ++pass) {
        for (int64 s = 3 + pass; s <= T; s += 2) {
            for (int64 o = std::min(s - 2, No); o >= std::max<int64>(1, s - Nm - Ni); --o) {
                for (int64 mid = std::min(s - o - 1, Nm); mid >= std::max<int64>(1, s - o - Ni);
                     --mid) {
                    const int64 in = s - o - mid;
                    const int64 n = (o - 1) * so + (mid - 1) * sm + (in - 1) * si;
                    if (IBOUND[n] > 0) IEQNUM[n] = ++next;
                }
            }
        }
        if (pass == 0) nUpper = next;
    }
    nEquations = next;
    nLower = next - nUpper;
}

int SDE45S(float* AUPPER, float* AL, const std::int32_t* IUPCOL, float* D4RHS, int U, int L, int E,
           int64 MXBW, int w, bool keep, int NAUWID) {
    // AL(k, i) is AL[(i - 1) * MXBW + k - 1]; D4RHS, AUPPER and IUPCOL are
    // addressed with 1-based equation numbers through these offsets.
    float* const D = D4RHS - 1;
    if (!keep) {
        // Fold each diagonal upper row into the lower band (Schur complement),
        // the coupling replaced by its multiplier.
        for (int i = 1; i <= U; ++i) {
            float* a = AUPPER + static_cast<int64>(i - 1) * NAUWID;
            const std::int32_t* col = IUPCOL + static_cast<int64>(i - 1) * NAUWID;
            if (a[0] == 0.0f) return i;
            const int cnt = col[0];
            const float c1 = f4(1.0 / static_cast<double>(a[0]));
            for (int j = 2; j <= cnt; ++j) {
                const int q = col[j - 1];
                float* alq =
                    AL + static_cast<int64>(q - U - 1) * MXBW;  // column of lower equation q
                const float c = f4(static_cast<double>(c1) * a[j - 1]);
                for (int p = j; p <= cnt; ++p) {
                    float& target = alq[col[p - 1] - q];
                    target = f4(static_cast<double>(target) - static_cast<double>(c) * a[p - 1]);
                }
                a[j - 1] = c;
            }
        }
        if (const int i = SDE45B(AL, L, MXBW, w); i != 0) return U + i;
    }

    // Forward through the upper part.
    for (int i = 1; i <= U; ++i) {
        const float* a = AUPPER + static_cast<int64>(i - 1) * NAUWID;
        const std::int32_t* col = IUPCOL + static_cast<int64>(i - 1) * NAUWID;
        const int cnt = col[0];
        const double di = D[i];
        for (int j = 2; j <= cnt; ++j) {
            float& t = D[col[j - 1]];
            t = f4(static_cast<double>(t) - static_cast<double>(a[j - 1]) * di);
        }
        D[i] = f4(di / static_cast<double>(a[0]));
    }
    // Forward through the band; with no lower part there is nothing to do.
    if (L >= 1) {
        for (int i = 1; i <= L - 1; ++i) {
            const int e = U + i;
            const float* ci = AL + static_cast<int64>(i - 1) * MXBW;
            const double de = D[e];
            // The couplings past the last equation are zeros of the band.
            bandUpdate(D + e + 1, ci + 1, std::min(w - 1, E - e), de);
            D[e] = f4(de / static_cast<double>(ci[0]));
        }
        D[E] = f4(static_cast<double>(D[E]) / AL[static_cast<int64>(L - 1) * MXBW]);
        // Backward through the band.
        for (int e = E - 1; e >= U + 1; --e) {
            const float* ci = AL + static_cast<int64>(e - U - 1) * MXBW;
            double de = D[e];
            for (int j = 2; j <= w; ++j) {
                if (ci[j - 1] == 0.0f) continue;
                de = f4(de - static_cast<double>(ci[j - 1]) * D[e + j - 1]);
            }
            D[e] = static_cast<float>(de);
        }
    }
    // Backward through the upper part: the upper changes from the lower ones.
    for (int i = U; i >= 1; --i) {
        const float* a = AUPPER + static_cast<int64>(i - 1) * NAUWID;
        const std::int32_t* col = IUPCOL + static_cast<int64>(i - 1) * NAUWID;
        const int cnt = col[0];
        double di = D[i];
        for (int j = 2; j <= cnt; ++j) di = f4(di - static_cast<double>(a[j - 1]) * D[col[j - 1]]);
        D[i] = static_cast<float>(di);
    }
    return 0;
}

void SDE45P(Model& m, const float* DHHIST, const std::int32_t* LOCHIST, int k) {
    m.lst(" ");
    m.lst(" MAXIMUM HEAD CHANGE FOR EACH ITERATION:");
    m.lst(" ");
    m.lst(" " + std::string("  HEAD CHANGE  LAY,ROW,COL") + "  HEAD CHANGE  LAY,ROW,COL" +
          "  HEAD CHANGE  LAY,ROW,COL");
    m.lst(" " + std::string(79, '-'));
    std::string record;
    for (int n = 1; n <= k; ++n) {
        if ((n - 1) % 3 == 0) record = "  ";
        const std::int32_t* loc = LOCHIST + 3 * static_cast<int64>(n - 1);
        record += "  " + fmtG(DHHIST[n - 1], 10, 3, true) + " (" + fmtI(loc[0], 3) + "," +
                  fmtI(loc[1], 3) + "," + fmtI(loc[2], 3) + ")";
        if (n % 3 == 0 || n == k) m.lst(record);
    }
    m.lst(" ");
    m.lst(" ");
}

namespace {

// The arrays DE45AP works on, viewed once per call.
struct De45Views {
    int nc, nr, nl;
    int64 nrc, ncells;
    double* HNEW;
    const std::int32_t* IBOUND;
    const float *CR, *CC, *CV, *HCOF, *RHS;
    std::int32_t* IEQNUM;
    float* AUPPER;
    std::int32_t* IUPCOL;
    float* AL;
    float* D4RHS;
    int W;
    const int* order;

    De45Views(Model& m, De45State& s)
        : nc(m.NCOLS),
          nr(m.NROWS),
          nl(m.NLAYS),
          nrc(static_cast<int64>(nc) * nr),
          ncells(m.NCELLS),
          HNEW(m.D(m.LXHNEW)),
          IBOUND(m.I(m.LXIBOUND)),
          CR(m.R(m.LXCR)),
          CC(m.R(m.LXCC)),
          CV(m.R(m.LXCV)),
          HCOF(m.R(m.LXHCOF)),
          RHS(m.R(m.LXRHS)),
          IEQNUM(m.I(m.LXIEQNUM)),
          AUPPER(m.R(s.LXAUPPER)),
          IUPCOL(m.I(s.LXIUPCOL)),
          AL(m.R(s.LXAL)),
          D4RHS(m.R(s.LXD4RHS)),
          W(s.NAUWID),
          order(kDirectionOrder[s.ID4ORD]) {}
};

// The keep flag: the numbering and factors of the previous call still hold
// when DELT is unchanged, the step is not one the frequency marks as new,
// and IBOUND is as it was when the factors were made.
bool keepFactors(Model& m, De45State& s, const De45Views& v) {
    bool keep = false;
    if (s.IFREQ == 2)
        keep = m.KSTEP != 1 && m.DELT == s.previousDelt;
    else if (s.IFREQ == 1)
        keep = m.DELT == s.previousDelt && !(m.KSTEP == 1 && m.KPERIOD == 1);
    s.previousDelt = m.DELT;
    // A cell that changed state (wetted, dried, made no-flow) changes the
    // numbering and the matrix: the old factors no longer apply.
    if (keep &&
        (!s.factored || !std::equal(v.IBOUND, v.IBOUND + v.ncells, s.iboundAtFactor.begin())))
        keep = false;
    return keep;
}

// New numbering of the equations; the upper part and the lower part must fit
// the storage reserved for them. The upper couplings are cleared.
void numberEquations(Model& m, De45State& s, const De45Views& v) {
    int E = 0;
    s.factored = false;
    SDE45N(v.IEQNUM, v.IBOUND, v.nc, v.nr, v.nl, s.ID4ORD, s.nUpper, s.nLower, E);
    if (s.nUpper > s.MXUP || s.nLower > s.MXLOW)
        m.stop(
            {" INSUFFICIENT MEMORY FOR DE4 SOLVER:", " MXUP MUST BE AT LEAST" + fmtI(s.nUpper, 8),
             " MXLOW MUST BE AT LEAST" + fmtI(s.nLower, 8)});
    for (int i = 0; i < s.nUpper; ++i)
        std::fill(v.AUPPER + static_cast<int64>(i) * v.W + 1,
                  v.AUPPER + static_cast<int64>(i + 1) * v.W, 0.0f);
}

// The equation of one cell: r becomes RHS - sum c*H(nb), g becomes HCOF - sum
// c, over the existing neighbours in the order column - 1, row - 1, layer - 1,
// layer + 1, row + 1, column + 1; nb and cd take each neighbour's equation
// number and conductance by direction.
inline void cellEquation(const De45Views& v, int k, int i, int j, int64 n, double& r, double& g,
                         int nb[7], float cd[7]) {
    const auto neighbour = [&](int d, float cond, int64 other) {
        r = r - static_cast<double>(cond) * v.HNEW[other];
        g = g - cond;
        nb[d] = v.IEQNUM[other];
        cd[d] = cond;
    };
    r = v.RHS[n];
    g = v.HCOF[n];
    if (j > 1) neighbour(1, v.CR[n - 1], n - 1);
    if (i > 1) neighbour(2, v.CC[n - v.nc], n - v.nc);
    if (k > 1) neighbour(3, v.CV[n - v.nrc], n - v.nrc);
    if (k < v.nl) neighbour(4, v.CV[n], n + v.nrc);
    if (i < v.nr) neighbour(5, v.CC[n], n + v.nc);
    if (j < v.nc) neighbour(6, v.CR[n], n + 1);
}

// Store equation N: a lower equation its diagonal in AL, an upper equation
// its diagonal and couplings (in the loop order's direction order) in
// AUPPER and IUPCOL, the count of entries in IUPCOL's first place.
inline void storeEquation(const De45State& s, const De45Views& v, int N, int U, double g,
                          const int nb[7], const float cd[7]) {
    if (N > U) {
        v.AL[static_cast<int64>(N - U - 1) * s.MXBW] = f4(g);
        return;
    }
    float* a = v.AUPPER + static_cast<int64>(N - 1) * v.W;
    std::int32_t* col = v.IUPCOL + static_cast<int64>(N - 1) * v.W;
    int pos = 1;
    for (int t = 0; t < 6; ++t) {
        const int d = v.order[t];
        if (nb[d] == 0) continue;
        col[pos] = nb[d];
        a[pos] = cd[d];
        ++pos;
    }
    a[0] = f4(g);
    col[0] = pos;
}

// Assemble the right-hand side for the change and, unless the factors are
// kept, the diagonal and the upper couplings.
void assembleEquations(const De45State& s, const De45Views& v, bool keep) {
    const int U = s.nUpper;
    for (int k = 1; k <= v.nl; ++k) {
        for (int i = 1; i <= v.nr; ++i) {
            const int64 rowStart = (k - 1) * v.nrc + static_cast<int64>(i - 1) * v.nc;
            for (int j = 1; j <= v.nc; ++j) {
                const int64 n = rowStart + (j - 1);
                const int N = v.IEQNUM[n];
                if (N <= 0) continue;
                double r = 0.0, g = 0.0;
                int nb[7] = {0, 0, 0, 0, 0, 0, 0};
                float cd[7] = {0, 0, 0, 0, 0, 0, 0};
                cellEquation(v, k, i, j, n, r, g, nb, cd);
                v.D4RHS[N - 1] = f4(r - g * v.HNEW[n]);
                if (keep) continue;
                storeEquation(s, v, N, U, g, nb, cd);
            }
        }
    }
}

// Band width + 1 from the spread of each upper row's couplings; printed when
// the sizes change, refused beyond MXBW; the band of AL is cleared.
void prepareBand(Model& m, De45State& s, const De45Views& v) {
    const int U = s.nUpper, L = s.nLower;
    int lo = 999999, hi = 0;
    for (int i = 1; i <= U; ++i) {
        const std::int32_t* col = v.IUPCOL + static_cast<int64>(i - 1) * v.W;
        const int cnt = col[0];
        if (cnt < 2) continue;
        lo = std::min(lo, col[1] - i);
        hi = std::max(hi, col[cnt - 1] - i);
    }
    // No coupled upper row: the lower part has no couplings either.
    s.band = hi - lo + 1 < 1 ? 1 : hi - lo + 1;
    if (s.band != s.printedBand || U != s.printedUpper || L != s.printedLower) {
        m.lst(" ");
        m.lst(" " + fmtI(U, 7) + " UPPER PART EQS." + fmtI(L, 10) +
              " LOWER PART EQS.    BAND WIDTH + 1 =" + fmtI(s.band, 5));
        s.printedBand = s.band;
        s.printedUpper = U;
        s.printedLower = L;
    }
    if (s.band > s.MXBW)
        m.stop(
            {" INSUFFICIENT MEMORY FOR DE4 SOLVER:", " MXBW MUST BE AT LEAST" + fmtI(s.band, 5)});
    for (int i = 0; i < L; ++i)
        std::fill(v.AL + static_cast<int64>(i) * s.MXBW + 1,
                  v.AL + static_cast<int64>(i) * s.MXBW + s.band, 0.0f);
}

// Eliminate (unless keep) and substitute; a zero pivot stops the run with
// the cell of its equation. Fresh factors remember the IBOUND they hold for.
void solveEquations(Model& m, De45State& s, const De45Views& v, bool keep) {
    const int U = s.nUpper, L = s.nLower, E = U + L;
    const int zeroPivot =
        SDE45S(v.AUPPER, v.AL, v.IUPCOL, v.D4RHS, U, L, E, s.MXBW, s.band, keep, v.W);
    if (zeroPivot != 0) {
        int pk, pi, pj;
        cellOfEquation(m, zeroPivot, pk, pi, pj);
        m.stop({" ", " ZERO PIVOT IN DE4 SOLVER FOR EQUATION" + fmtI(zeroPivot, 8) + " AT LAYER" +
                         fmtI(pk, 4) + ", ROW" + fmtI(pi, 5) + ", COLUMN" + fmtI(pj, 5)});
    }
    if (!keep) {
        s.factored = true;
        s.iboundAtFactor.assign(v.IBOUND, v.IBOUND + v.ncells);
    }
}

// Update the heads by ACCFAC times the change, keeping the largest change.
void updateHeads(Model& m, const De45Views& v, KeptChange& kept) {
    const float accfac = m.ACCFAC;
    for (int k = 1; k <= v.nl; ++k) {
        for (int i = 1; i <= v.nr; ++i) {
            const int64 rowStart = (k - 1) * v.nrc + static_cast<int64>(i - 1) * v.nc;
            for (int j = 1; j <= v.nc; ++j) {
                const int64 n = rowStart + (j - 1);
                const int N = v.IEQNUM[n];
                if (N <= 0) continue;
                const float delta = f4(static_cast<double>(accfac) * v.D4RHS[N - 1]);
                kept.offer(delta, k, i, j);
                v.HNEW[n] = v.HNEW[n] + delta;
            }
        }
    }
}

// One solve per time step: converged unless the change is not finite.
void reportSingleSolve(Model& m, const De45State& s, const KeptChange& kept) {
    m.ICONV = kept.nonFinite ? 0 : 1;
    if (s.ISILDE4 == 2) return;
    m.lst(" ");
    m.lst(" MAXIMUM HEAD CHANGE IN TIME STEP" + fmtI(m.KSTEP, 3) + " OF STRESS PERIOD" +
          fmtI(m.KPERIOD, 3) + " =" + fmtG(kept.value, 15, 5, false) + " AT LAYER =" +
          fmtI(kept.layer, 3) + ", ROW =" + fmtI(kept.row, 3) + ", COL=" + fmtI(kept.col, 3));
}

// An iterated solve after pass c: the change enters the history, closure is
// tested; at closure or at the last pass the count (and, when due, the
// history) is printed. Returns true when the call is done.
bool closePass(Model& m, const De45State& s, const KeptChange& kept, int c) {
    const bool external = m.NINTIT == 1;
    const int entry = external ? m.ITERNUM : c;
    if (entry >= 1 && entry <= s.MXITD4)
        recordHistory(m, entry, static_cast<float>(kept.value), kept.layer, kept.row, kept.col);
    m.ICONV = kept.closed(m.DHLIM) ? 1 : 0;
    const bool last = external ? m.ITERNUM >= m.MXITER : c >= m.NINTIT;
    if (m.ICONV == 1 || last) {
        if (s.ISILDE4 != 2) {
            printIterationCount(m, entry,
                                external ? " EXTERNAL ITERATIONS FOR TIME STEP"
                                         : " INTERNAL ITERATIONS FOR TIME STEP");
            if (s.ISILDE4 == 0 && historyDue(m, printInterval(s.NPRTDE4)))
                SDE45P(m, m.R(m.LXDHHIST), m.I(m.LXLOCHIS), std::min(entry, s.MXITD4));
        }
        return true;
    }
    return external;
}

}  // namespace

void DE45AP(Model& m) {
    De45State& s = *m.de45;
    const De45Views v(m, s);
    m.ICONV = 0;
    bool keep = keepFactors(m, s, v);
    KeptChange kept;
    for (int c = 1;; ++c) {
        kept.reset();
        if (!keep) numberEquations(m, s, v);
        assembleEquations(s, v, keep);
        if (!keep) prepareBand(m, s, v);
        solveEquations(m, s, v, keep);
        updateHeads(m, v, kept);
        if (m.NINTIT == 1 && m.MXITER == 1) {
            reportSingleSolve(m, s, kept);
            return;
        }
        if (closePass(m, s, kept, c)) return;
        keep = true;  // later internal passes reuse this elimination
    }
}
