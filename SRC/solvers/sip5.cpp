// sip5.cpp: strongly implicit procedure.
//
// For every variable-head cell n the iteration solves the balance
//   sum_m c(n,m)*(h(m) - h(n)) + HCOF(n)*h(n) = RHS(n)
// for a head change by an approximate factorisation L*U of the seven-point
// matrix modified with the iteration parameter w: the forward sweep builds
// the upper factors UFCOL/UFROW/UFLAY and the reduced residual in WORKV, the
// backward sweep turns WORKV into the head change. Factors and changes are
// stored as 4-byte reals; each expression is evaluated in 8 bytes in the
// order written and rounded once on store, so heads are reproducible.
// SIP5AP takes the arrays of the iteration once (SipIteration), clears the
// factors, runs the two sweeps and keeps the largest change.
#include "solvers/sip5.h"

#include <array>
#include <cmath>
#include <string>

#include "framework/format.h"
#include "framework/xarray.h"
#include "solvers/solver_frame.h"

namespace {

// The parameters five to a record, exponent 13.6.
void printParameters(Model& m, const float* WCYCLE, int n) {
    for (int first = 0; first < n; first += 5) {
        std::string record = " ";
        for (int i = first; i < n && i < first + 5; ++i) record += fmtE(WCYCLE[i], 13, 6, false);
        m.lst(record);
    }
}

// Seed of one cell from its face conductances (left, right, up, down, top,
// bottom; 0 outside the grid) and the axis factors pc, pr, pl: the smallest
// of the three axis weights.
float cellSeed(const std::array<float, 6>& faces, float pc, float pr, float pl) {
    const auto [dl, dr, du, dd, dt, db] = faces;
    // Larger and smaller of each axis; a smaller of 0 takes the larger.
    const float jx = dl > dr ? dl : dr;
    float jn = dl > dr ? dr : dl;
    const float ix = du > dd ? du : dd;
    float in = du > dd ? dd : du;
    const float kx = dt > db ? dt : db;
    float kn = dt > db ? db : dt;
    if (jn == 0.0f) jn = jx;
    if (in == 0.0f) in = ix;
    if (kn == 0.0f) kn = kx;
    float wc = 1.0f, wr = 1.0f, wl = 1.0f;
    if (jn != 0.0f) wc = static_cast<float>(pc / ((static_cast<double>(ix) + kx) / jn + 1.0));
    if (in != 0.0f) wr = static_cast<float>(pr / ((static_cast<double>(jx) + kx) / in + 1.0));
    if (kn != 0.0f) wl = static_cast<float>(pl / ((static_cast<double>(jx) + ix) / kn + 1.0));
    float seed = wr;
    if (wl < seed) seed = wl;
    if (wc < seed) seed = wc;
    return seed;
}

}  // namespace

void sipParameterCycle(float seed, int NITPAR, float* WCYCLE) {
    const float q = static_cast<float>(NITPAR - 1);
    float t = -1.0f;
    for (int i = 0; i < NITPAR; ++i) {
        t = t + 1.0f;
        const float exponent = t / q;
        const float power =
            static_cast<float>(std::pow(static_cast<double>(seed), static_cast<double>(exponent)));
        WCYCLE[i] = 1.0f - power;
    }
}

void SIP5AL(Model& m) {
    m.sip5 = std::make_unique<Sip5State>();
    Sip5State& s = *m.sip5;
    const int unit = m.PKGUNIT[SLOT_SIP];
    const int64 xnextOnEntry = m.XNEXT;

    printSolverBanner(m, " SIP5 -- STRONGLY IMPLICIT PROCEDURE SOLUTION PACKAGE", unit);

    std::int32_t mxiter = 0, nitpar = 0;
    readSolverRecord(m, unit, m.IFREE != 0, {mxiter, nitpar});
    m.MXITER = mxiter;
    s.NITPAR = nitpar;
    m.lst(" MAXIMUM OF" + fmtI(m.MXITER, 4) + " ITERATIONS ALLOWED FOR CLOSURE");
    m.lst(" " + fmtI(s.NITPAR, 2) + " ITERATION PARAMETERS");
    // The history holds MXITER entries and the cycle divides by NITPAR - 1.
    refuseBelow(m, "SIP", "MXITER", m.MXITER, 1);
    refuseBelow(m, "SIP", "NITPAR", s.NITPAR, 2);

    reserveX(m, s.LXUFCOL, m.NCELLS);
    reserveX(m, s.LXUFROW, m.NCELLS);
    reserveX(m, s.LXUFLAY, m.NCELLS);
    reserveX(m, m.LXWORKV, m.NCELLS);
    reserveX(m, m.LXDHHIST, m.MXITER);
    reserveX(m, m.LXLOCHIS, 3 * static_cast<int64>(m.MXITER));
    reserveX(m, s.LXWCYCLE, s.NITPAR);
    reportXUsage(m, xnextOnEntry, "SIP");
}

void SIP5RP(Model& m) {
    Sip5State& s = *m.sip5;
    const int unit = m.PKGUNIT[SLOT_SIP];

    float accfac = 0.0f, dhlim = 0.0f, wseed = 0.0f;
    std::int32_t iparsrc = 0, nprtsip = 0;
    readSolverRecord(m, unit, m.IFREE != 0, {accfac, dhlim, iparsrc, wseed, nprtsip});
    if (accfac == 0.0f) accfac = 1.0f;
    m.ACCFAC = accfac;
    m.DHLIM = dhlim;
    s.IPARSRC = iparsrc;
    s.WSEED = wseed;
    s.NPRTSIP = printInterval(nprtsip);
    printSolverParameters(m, "SOLUTION BY THE STRONGLY IMPLICIT PROCEDURE", "SIP", s.NPRTSIP);

    if (s.IPARSRC == 0) {
        float* WCYCLE = m.R(s.LXWCYCLE);
        sipParameterCycle(s.WSEED, s.NITPAR, WCYCLE);
        m.lst(" ");
        m.lst(" " + fmtI(s.NITPAR, 5) + " ITERATION PARAMETERS CALCULATED FROM SPECIFIED WSEED =" +
              fmtF(s.WSEED, 11, 8) + " :");
        m.lst("");
        printParameters(m, WCYCLE, s.NITPAR);
    } else {
        m.lst(" ");
        m.lst(blanks(5) + "CALCULATE ITERATION PARAMETERS FROM MODEL CALCULATED WSEED");
    }
}

void SSIP5I(Model& m) {
    Sip5State& s = *m.sip5;
    const int NC = m.NCOLS, NR = m.NROWS, NL = m.NLAYS;
    const int64 NRC = static_cast<int64>(NC) * NR;
    const std::int32_t* IBOUND = m.I(m.LXIBOUND);
    const float* CR = m.R(m.LXCR);
    const float* CC = m.R(m.LXCC);
    const float* CV = m.R(m.LXCV);

    // pi squared over twice the squared number of cells along each axis.
    const double piSquared = 9.869604f;
    const float fc = static_cast<float>(NC), fr = static_cast<float>(NR),
                fl = static_cast<float>(NL);
    const float pc = static_cast<float>(piSquared / (2.0 * fc * fc));
    const float pr = static_cast<float>(piSquared / (2.0 * fr * fr));
    const float pl = static_cast<float>(piSquared / (2.0 * fl * fl));

    float minimum = 1.0f;
    double sum = 0.0;
    std::int64_t count = 0;
    for (int k = 1; k <= NL; ++k) {
        for (int i = 1; i <= NR; ++i) {
            const int64 rowStart = (k - 1) * NRC + static_cast<int64>(i - 1) * NC;
            for (int j = 1; j <= NC; ++j) {
                const int64 n = rowStart + (j - 1);
                if (IBOUND[n] <= 0) continue;
                const float dl = j > 1 ? CR[n - 1] : 0.0f;
                const float dr = j < NC ? CR[n] : 0.0f;
                const float du = i > 1 ? CC[n - NC] : 0.0f;
                const float dd = i < NR ? CC[n] : 0.0f;
                const float dt = k > 1 ? CV[n - NRC] : 0.0f;
                const float db = k < NL ? CV[n] : 0.0f;
                const float seed = cellSeed({dl, dr, du, dd, dt, db}, pc, pr, pl);
                if (seed < minimum) minimum = seed;
                sum += seed;
                ++count;
            }
        }
    }
    // Without variable-head cells there is nothing to average; the seed is
    // then reported as 0 (no iteration changes a head in such a model).
    const float average = count > 0
                              ? static_cast<float>(static_cast<double>(static_cast<float>(sum)) /
                                                   static_cast<double>(static_cast<float>(count)))
                              : 0.0f;
    m.lst(" ");
    m.lst(" AVERAGE SEED =" + fmtF(average, 11, 8));
    m.lst(" MINIMUM SEED =" + fmtF(minimum, 11, 8));

    float* WCYCLE = m.R(s.LXWCYCLE);
    sipParameterCycle(average, s.NITPAR, WCYCLE);
    m.lst(" ");
    m.lst(" " + fmtI(s.NITPAR, 5) + " ITERATION PARAMETERS CALCULATED FROM AVERAGE SEED:");
    m.lst("");
    printParameters(m, WCYCLE, s.NITPAR);
}

void SSIP5P(Model& m, int count) { printHeadChangeTable(m, count); }

namespace {

// Both sweeps take kBand rows of a layer at a time, row q of the band
// lagging q columns behind row 0: a cell reads only its neighbours
// behind (ahead, in the backward sweep), which are then final, so the
// cells of one step are independent and their chains of divisions
// overlap. Each cell computes exactly what it computes in the plain order.
constexpr int kBand = 4;

// The arrays, parameters and sweep order of one iteration. Odd iterations
// sweep layers and rows upwards, even ones downwards; columns always run
// forwards. dRow/dLay step to the "ahead" neighbour. The sweeps are inlined
// into SIP5AP, where this is a local whose fields stay in registers.
struct SipIteration : EquationViews {
    bool up;
    int64 dRow, dLay;
    double w, lambda;
    float *UFCOL, *UFROW, *UFLAY, *WORKV;

    SipIteration(Model& m, const Sip5State& s, int k);
    bool forward(int o, int r, int c) const;
    void forwardSweep(Model& m) const;
    [[noreturn]] void stopAtZeroPivot(Model& m, int o, int r0, int64 zeroKey) const;
    void backward(int o, int r, int c) const;
    void backwardSweep(KeptChange& kept) const;
};

SipIteration::SipIteration(Model& m, const Sip5State& s, int k)
    : EquationViews(equationViews(m)),
      up((k % 2) != 0),
      dRow(up ? NC : -NC),
      dLay(up ? NRC : -NRC),
      w(m.R(s.LXWCYCLE)[(k - 1) % s.NITPAR]),
      lambda(m.ACCFAC),
      UFCOL(m.R(s.LXUFCOL)),
      UFROW(m.R(s.LXUFROW)),
      UFLAY(m.R(s.LXUFLAY)),
      WORKV(m.R(m.LXWORKV)) {}

// Forward sweep: upper factors and the reduced residual. Cell (c, r) of
// layer o in sweep order; returns false on a zero pivot.
__attribute__((always_inline)) inline bool SipIteration::forward(int o, int r, int c) const {
    const int lay = up ? o : NL + 1 - o;
    const int row = up ? r : NR + 1 - r;
    const int64 n = (lay - 1) * NRC + static_cast<int64>(row - 1) * NC + (c - 1);
    if (IBOUND[n] <= 0) return true;
    const bool hasRowBehind = r > 1, hasRowAhead = r < NR;
    const bool hasLayBehind = o > 1, hasLayAhead = o < NL;
    // Conductances: a face conductance is stored at the lower-numbered cell.
    const int64 nC = n - 1, nR = n - dRow, nL = n - dLay;
    const int64 nCa = n + 1, nRa = n + dRow, nLa = n + dLay;
    const double d = c > 1 ? CR[nC] : 0.0;
    const double f = c < NC ? CR[n] : 0.0;
    const double b = hasRowBehind ? CC[up ? nR : n] : 0.0;
    const double h = hasRowAhead ? CC[up ? n : nRa] : 0.0;
    const double z = hasLayBehind ? CV[up ? nL : n] : 0.0;
    const double sA = hasLayAhead ? CV[up ? n : nLa] : 0.0;
    // Factors of the three neighbours behind (0 when outside the grid).
    double eL = 0, fL = 0, gL = 0, vL = 0, hL = 0;
    double eR = 0, fR = 0, gR = 0, vR = 0, hR = 0;
    double eC = 0, fC = 0, gC = 0, vC = 0, hC = 0;
    if (hasLayBehind) {
        eL = UFCOL[nL];
        fL = UFROW[nL];
        gL = UFLAY[nL];
        vL = WORKV[nL];
        hL = HNEW[nL];
    }
    if (hasRowBehind) {
        eR = UFCOL[nR];
        fR = UFROW[nR];
        gR = UFLAY[nR];
        vR = WORKV[nR];
        hR = HNEW[nR];
    }
    if (c > 1) {
        eC = UFCOL[nC];
        fC = UFROW[nC];
        gC = UFLAY[nC];
        vC = WORKV[nC];
        hC = HNEW[nC];
    }
    const double hCa = c < NC ? HNEW[nCa] : 0.0;
    const double hRa = hasRowAhead ? HNEW[nRa] : 0.0;
    const double hLa = hasLayAhead ? HNEW[nLa] : 0.0;

    const double e = -z - b - d - f - h - sA;
    const double alpha = z / ((eL + fL) * w + 1.0);
    const double beta = b / ((eR + gR) * w + 1.0);
    const double gamma = d / ((fC + gC) * w + 1.0);
    const double hcof = HCOF[n];
    const double a =
        e + hcof + (alpha * eL + alpha * fL + beta * eR + gamma * fC + beta * gR + gamma * gC) * w -
        alpha * gL - beta * fR - gamma * eC;
    if (a == 0.0) return false;
    UFCOL[n] = static_cast<float>((f - (alpha * eL + beta * eR) * w) / a);
    UFROW[n] = static_cast<float>((h - (alpha * fL + gamma * fC) * w) / a);
    UFLAY[n] = static_cast<float>((sA - (gamma * gC + beta * gR) * w) / a);
    const double hn = HNEW[n];
    const double res =
        RHS[n] - z * hL - b * hR - d * hC - e * hn - hcof * hn - f * hCa - h * hRa - sA * hLa;
    WORKV[n] = static_cast<float>((lambda * res - alpha * vL - beta * vR - gamma * vC) / a);
    return true;
}

__attribute__((always_inline)) inline void SipIteration::forwardSweep(Model& m) const {
    for (int o = 1; o <= NL; ++o) {
        for (int r0 = 1; r0 <= NR; r0 += kBand) {
            const int rows = NR - r0 + 1 < kBand ? NR - r0 + 1 : kBand;
            // The first zero pivot in sweep order (row, then column) stops the
            // run; cells of the band computed after it are never used.
            int64 zeroKey = -1;
            for (int t = 1; t <= NC + rows - 1; ++t)
                for (int q = 0; q < rows; ++q) {
                    const int c = t - q;
                    if (c < 1 || c > NC) continue;
                    if (!forward(o, r0 + q, c)) {
                        const int64 key = static_cast<int64>(q) * NC + (c - 1);
                        if (zeroKey < 0 || key < zeroKey) zeroKey = key;
                    }
                }
            if (zeroKey >= 0) stopAtZeroPivot(m, o, r0, zeroKey);
        }
    }
}

// zeroKey is q * NC + (c - 1) for row q of the band starting at sweep row r0.
void SipIteration::stopAtZeroPivot(Model& m, int o, int r0, int64 zeroKey) const {
    const int lay = up ? o : NL + 1 - o;
    const int r = r0 + static_cast<int>(zeroKey / NC);
    const int row = up ? r : NR + 1 - r;
    const int col = static_cast<int>(zeroKey % NC) + 1;
    m.stop({" ",
            " DIVIDE BY 0 IN SIP AT LAYER" + fmtI(lay, 3) + ",  ROW" + fmtI(row, 4) + ",  COLUMN" +
                fmtI(col, 4),
            " THIS CAN OCCUR WHEN A CELL IS CONNECTED TO THE REST OF",
            " THE MODEL THROUGH A SINGLE CONDUCTANCE BRANCH.  CHECK",
            " FOR THIS SITUATION AT THE INDICATED CELL."});
}

// Backward sweep, the exact reverse of the forward order: the head
// change of cell (c, r) of layer o, left in WORKV.
__attribute__((always_inline)) inline void SipIteration::backward(int o, int r, int c) const {
    const int lay = up ? o : NL + 1 - o;
    const int row = up ? r : NR + 1 - r;
    const int64 n = (lay - 1) * NRC + static_cast<int64>(row - 1) * NC + (c - 1);
    if (IBOUND[n] <= 0) return;
    double v = WORKV[n];
    if (c < NC) v = v - static_cast<double>(UFCOL[n]) * WORKV[n + 1];
    if (r < NR) v = v - static_cast<double>(UFROW[n]) * WORKV[n + dRow];
    if (o < NL) v = v - static_cast<double>(UFLAY[n]) * WORKV[n + dLay];
    WORKV[n] = static_cast<float>(v);
}

// The head changes of every band, added to HNEW and offered to kept.
__attribute__((always_inline)) inline void SipIteration::backwardSweep(KeptChange& kept) const {
    for (int o = NL; o >= 1; --o) {
        const int lay = up ? o : NL + 1 - o;
        for (int r0 = NR; r0 >= 1; r0 -= kBand) {
            const int rows = r0 < kBand ? r0 : kBand;
            for (int t = NC; t >= 2 - rows; --t)
                for (int q = 0; q < rows; ++q) {
                    const int c = t + q;
                    if (c >= 1 && c <= NC) backward(o, r0 - q, c);
                }
            // The changes are applied and offered in the plain backward order,
            // which decides which of equal magnitudes is kept.
            for (int q = 0; q < rows; ++q) {
                const int r = r0 - q;
                const int row = up ? r : NR + 1 - r;
                const int64 rowStart = (lay - 1) * NRC + static_cast<int64>(row - 1) * NC;
                for (int c = NC; c >= 1; --c) {
                    const int64 n = rowStart + (c - 1);
                    if (IBOUND[n] <= 0) continue;
                    const float change = WORKV[n];
                    kept.offer(change, lay, row, c);
                    HNEW[n] = HNEW[n] + static_cast<double>(change);
                }
            }
        }
    }
}

}  // namespace

void SIP5AP(Model& m) {
    Sip5State& s = *m.sip5;
    if (s.IPARSRC != 0) SSIP5I(m);
    s.IPARSRC = 0;

    const int k = m.ITERNUM;
    const SipIteration it(m, s, k);
    const int64 NCELLS = m.NCELLS;
    for (int64 n = 0; n < NCELLS; ++n) {
        it.UFCOL[n] = 0.0f;
        it.UFROW[n] = 0.0f;
        it.UFLAY[n] = 0.0f;
        it.WORKV[n] = 0.0f;
    }
    KeptChange kept;
    it.forwardSweep(m);
    it.backwardSweep(kept);

    recordHistory(m, k, static_cast<float>(kept.value), kept.layer, kept.row, kept.col);
    m.ICONV = kept.closed(m.DHLIM) ? 1 : 0;
    if (m.ICONV == 1 || k == m.MXITER) {
        printIterationCount(m, k, " ITERATIONS FOR TIME STEP");
        if (historyDue(m, s.NPRTSIP)) SSIP5P(m, k);
    }
}
