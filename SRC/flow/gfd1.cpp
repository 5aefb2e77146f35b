// gfd1.cpp: general finite-difference flow. GFD1AL reads the options and the
// layer types and reserves the arrays in X, GFD1RP reads the conductances and
// storage capacities once and prepares the cells (SGFD1N), GFD1FM runs in
// every iteration (SGFD1H keeps the water-table layers up to date), GFD1BD
// reports the budget (SGFD1F constant heads, SGFD1B face flows).
//
// Grid arrays are indexed column fastest, then row, then layer; arrays that
// exist only for some layer types are indexed by layer slot (layers.h).
// Heads meet 4-byte quantities as 4-byte reals. Every expression is
// evaluated in double precision in the written order and rounded once where
// it is stored as a 4-byte real; the budget sums are 4-byte reals.
#include "flow/gfd1.h"

#include <cmath>
#include <string>

#include "flow/layers.h"
#include "framework/budget.h"
#include "framework/format.h"
#include "framework/grid.h"
#include "framework/numeric.h"
#include "framework/stop.h"
#include "framework/text.h"
#include "framework/utl5.h"
#include "framework/xarray.h"

namespace {

constexpr float kDryHead = 1.0E30f;

constexpr std::string_view kStorage = "         STORAGE";
constexpr std::string_view kConstantHead = "   CONSTANT HEAD";

// Conductances and storage capacities must be finite and not negative (NaN
// refused too) where they can enter the flow equations: a conductance
// between two cells that are active at the start (`along` is the offset of
// the other cell in the layer, or of the cell below for CV; 0 for a storage
// capacity, which belongs to its own cell). Cells that are no-flow at the
// start never take part (GFD has no wetting), so no-data values may stay
// in them.
void checkValues(Model& m, const float* a, std::string_view array, std::string_view label, int K,
                 int64 along, bool alongRows, bool alongCols) {
    const int NC = m.NCOLS, NR = m.NROWS;
    const std::int32_t* IBOUND = m.I(m.LXIBOUND) + static_cast<int64>(K - 1) * NC * NR;
    for (int i = 1; i <= NR; ++i) {
        if (alongCols && i == NR) break;
        for (int j = 1; j <= NC; ++j) {
            if (alongRows && j == NC) break;
            const int64 c = static_cast<int64>(i - 1) * NC + (j - 1);
            if (IBOUND[c] == 0 || IBOUND[c + along] == 0) continue;
            checkNonNegative(m, "GFD: " + std::string(array) + " (" + trimmed(label) + ")", K, i, j,
                             a[c]);
        }
    }
}

// The saturated thickness of a cell of a water-table layer: its head as a
// 4-byte real, limited to its top in type 3 (TOP not null), minus its bottom.
inline float saturatedThickness(double head, const float* TOP, const float* BOTTOM, int64 c) {
    float h = static_cast<float>(head);
    if (TOP != nullptr && h > TOP[c]) h = TOP[c];
    return f4(static_cast<double>(h) - BOTTOM[c]);
}

// The saturated thickness of cell c of water-table layer K is not finite:
// the run-time error naming the head, the top (type 3) and the bottom.
[[noreturn]] void thicknessError(const Model& m, int K, int64 c, float thick, double head,
                                 const float* TOP, const float* BOTTOM) {
    std::string operands = "HEAD " + realText(static_cast<float>(head));
    if (TOP != nullptr) operands += ", TOP " + realText(TOP[c]);
    nonFiniteValueError(m, "GFD: SATURATED THICKNESS", K, static_cast<int>(c / m.NCOLS) + 1,
                        static_cast<int>(c % m.NCOLS) + 1, thick,
                        operands + ", BOTTOM " + realText(BOTTOM[c]));
}

// A water-table conductance of layer K that is not finite ends the run: the
// first one in sweep order is named with the saturated thicknesses of its
// two cells (from the heads, which the sweep leaves alone) and the
// conductance per unit thickness they were multiplied by.
[[noreturn]] void conductanceError(const Model& m, int K, const float* CR, const float* CC,
                                   const float* CONDTR, const float* CONDTC, const double* HNEW,
                                   const std::int32_t* IBOUND, const float* TOP,
                                   const float* BOTTOM) {
    const int NC = m.NCOLS, NR = m.NROWS;
    const auto [c, alongRow] = firstNonFiniteFace(CR, CC, NC, NR);
    const int i = static_cast<int>(c / NC) + 1, j = static_cast<int>(c % NC) + 1;
    const int64 next = alongRow ? c + 1 : c + NC;
    const auto thickness = [&](int64 n) {
        return IBOUND[n] == 0 ? 0.0f : saturatedThickness(HNEW[n], TOP, BOTTOM, n);
    };
    nonFiniteValueError(
        m, alongRow ? "GFD: CONDUCTANCE ALONG ROWS (CR)" : "GFD: CONDUCTANCE ALONG COLUMNS (CC)", K,
        i, j, alongRow ? CR[c] : CC[c],
        "SATURATED THICKNESSES " + realText(thickness(c)) + " AND " + realText(thickness(next)) +
            (alongRow ? " OF COLUMNS " + intText(j) + " AND " + intText(j + 1) +
                            ", COND/THICK ALONG ROWS " + realText(CONDTR[c])
                      : " OF ROWS " + intText(i) + " AND " + intText(i + 1) +
                            ", COND/THICK ALONG COLS " + realText(CONDTC[c])));
}

// Head of the cell below as the flow to it sees it: its TOP when layer
// K + 1 is of type 2 or 3 and its head is below that top.
inline double lowerHead(double hBelow, const float* topBelow, int64 c) {
    if (topBelow != nullptr && static_cast<float>(hBelow) < topBelow[c]) return topBelow[c];
    return hBelow;
}

// A flow: the head difference rounded to 4 bytes, times the conductance.
inline float flow(double h1, double h2, float cond) {
    return f4(static_cast<double>(f4(h1 - h2)) * static_cast<double>(cond));
}

}  // namespace

// ---------------------------------------------------------------- GFD1AL ----
void GFD1AL(Model& m) {
    const int64 xnextOnEntry = m.XNEXT;
    m.gfd1 = std::make_unique<Gfd1State>();
    Gfd1State& s = *m.gfd1;
    Units& units = m.units;
    const int in = m.PKGUNIT[SLOT_GFD];

    m.lst(
        "0GFD1 -- GENERAL FINITE-DIFFERENCE FLOW PACKAGE, VERSION 1, 9/19/89 INPUT READ FROM UNIT" +
        fmtI(in, 3));

    // Record 1, always in fixed columns: steady-state flag, cell-by-cell option.
    {
        const std::string rec = units.read(in);
        m.ISTEADY = fieldInt(units, in, rec, 1, 10);
        s.ICBGFD = fieldInt(units, in, rec, 11, 10);
    }
    m.lst(m.ISTEADY == 0 ? " TRANSIENT SIMULATION" : " STEADY-STATE SIMULATION");
    if (s.ICBGFD > 0)
        m.lst(" CELL BUDGET WILL BE SAVED ON UNIT" + fmtI(s.ICBGFD, 3));
    else if (s.ICBGFD < 0)
        m.lst(" CONSTANT HEAD CELL-BY-CELL FLOWS WILL BE PRINTED");
    checkBudgetUnit(m, "GFD", s.ICBGFD);

    const int NL = m.NLAYS;
    if (NL > kMaxLayers)
        m.stop({"0YOU HAVE SPECIFIED MORE THAN 200 MODEL LAYERS",
                " SPACE IS RESERVED FOR A MAXIMUM OF 200 LAYERS IN ARRAY LAYCON"});

    // Record 2, always in fixed columns: one layer type per two-column
    // field, 40 layers a record.
    {
        std::string rec;
        for (int k = 1; k <= NL; ++k) {
            const int field = (k - 1) % 40;
            if (field == 0) rec = units.read(in);
            m.LAYCON[k] = fieldInt(units, in, rec, 2 * field + 1, 2);
        }
    }
    m.lst("      LAYER  AQUIFER TYPE");
    m.lst("      -------------------");
    for (int k = 1; k <= NL; ++k) {
        m.lst(" " + fmtI(k, 9) + fmtI(m.LAYCON[k], 10));
        if (m.LAYCON[k] == 1 && k != 1) m.stop({"0AQUIFER TYPE 1 IS ONLY ALLOWED IN TOP LAYER"});
    }
    fillLayerSlots(m);
    const LayerSlots n = layerSlotCounts(m);

    // Arrays in X, in this order; an empty reservation still sets its index.
    const int64 nlcell = sizeProduct(m.NCOLS, m.NROWS);
    const bool transient = m.ISTEADY == 0;
    reserveX(m, m.LXSTOR1, transient ? sizeProduct(nlcell, NL) : 0);
    reserveX(m, m.LXSTOR2, transient ? sizeProduct(nlcell, n.k23) : 0);
    reserveX(m, m.LXBOTTOM, sizeProduct(nlcell, n.k13));
    reserveX(m, s.LXCONDTR, sizeProduct(nlcell, n.k13));
    reserveX(m, s.LXCONDTC, sizeProduct(nlcell, n.k13));
    reserveX(m, m.LXTOP, sizeProduct(nlcell, n.k23));

    XUsageForm form;
    form.usedText = " ELEMENTS IN X ARRAY ARE USED BY GFD";
    form.usedWidth = 8;
    form.totalText = " ELEMENTS OF X ARRAY USED OUT OF";
    form.totalWidth = 8;
    form.sizeWidth = 8;
    reportXUsage(m, m.XNEXT - xnextOnEntry, form);
}

// ---------------------------------------------------------------- GFD1RP ----
void GFD1RP(Model& m) {
    Gfd1State& s = *m.gfd1;
    Units& units = m.units;
    const int in = m.PKGUNIT[SLOT_GFD];
    const int out = m.LSTUNIT;
    const int NC = m.NCOLS, NR = m.NROWS, NL = m.NLAYS;
    const int64 nlcell = static_cast<int64>(NC) * NR;
    const bool transient = m.ISTEADY == 0;

    U1DREL(units, m.R(m.LXDELR), "                    DELR", NC, in, out);
    checkWidths(m, "GFD", m.R(m.LXDELR), NC, "DELR", "COLUMN");
    U1DREL(units, m.R(m.LXDELC), "                    DELC", NR, in, out);
    checkWidths(m, "GFD", m.R(m.LXDELC), NR, "DELC", "ROW");

    // Each array is read with the model layer number K, whatever its slot.
    enum Check { None, Cell, AlongRow, AlongCol, Down };
    const auto read = [&](float* a, std::string_view array, std::string_view label, int K,
                          Check check) {
        U2DREL(units, a, label, NR, NC, K, in, out);
        switch (check) {
            case Cell: checkValues(m, a, array, label, K, 0, false, false); break;
            case AlongRow: checkValues(m, a, array, label, K, 1, true, false); break;
            case AlongCol: checkValues(m, a, array, label, K, NC, false, true); break;
            case Down: checkValues(m, a, array, label, K, nlcell, false, false); break;
            case None: break;
        }
    };
    for (int K = 1; K <= NL; ++K) {
        const int type = m.LAYCON[K];
        const LayerSlots slot = m.LAYSLOT[K];
        const int64 layer = (K - 1) * nlcell;
        const int64 slot13 = (slot.k13 - 1) * nlcell, slot23 = (slot.k23 - 1) * nlcell;
        if (transient) read(m.R(m.LXSTOR1) + layer, "STOR1", "PRIMARY STORAGE CAPACITY", K, Cell);
        if (hasSlot13(type)) {
            read(m.R(s.LXCONDTR) + slot13, "CONDTR", "   COND/THICK ALONG ROWS", K, AlongRow);
            read(m.R(s.LXCONDTC) + slot13, "CONDTC", "   COND/THICK ALONG COLS", K, AlongCol);
            read(m.R(m.LXBOTTOM) + slot13, "BOTTOM", "                  BOTTOM", K, None);
        } else {
            read(m.R(m.LXCR) + layer, "CR", "  CONDUCTANCE ALONG ROWS", K, AlongRow);
            read(m.R(m.LXCC) + layer, "CC", "  CONDUCTANCE ALONG COLS", K, AlongCol);
        }
        if (K < NL) read(m.R(m.LXCV) + layer, "CV", "    VERTICAL CONDUCTANCE", K, Down);
        if (hasSlot23(type)) {
            if (transient)
                read(m.R(m.LXSTOR2) + slot23, "STOR2", "   SEC. STORAGE CAPACITY", K, Cell);
            read(m.R(m.LXTOP) + slot23, "TOP", "                     TOP", K, None);
        }
    }
    SGFD1N(m);
}

// ---------------------------------------------------------------- SGFD1N ----
void SGFD1N(Model& m) {
    const Gfd1State& s = *m.gfd1;
    const int NC = m.NCOLS, NR = m.NROWS, NL = m.NLAYS;
    const int64 nlcell = static_cast<int64>(NC) * NR;
    std::int32_t* IBOUND = m.I(m.LXIBOUND);
    float* CR = m.R(m.LXCR);
    float* CC = m.R(m.LXCC);
    float* CV = m.R(m.LXCV);

    // Inactive cells have no connections.
    for (int K = 1; K <= NL; ++K) {
        const bool slot13 = hasSlot13(m.LAYCON[K]);
        float* CONDTR = slot13 ? m.R(s.LXCONDTR) + (m.LAYSLOT[K].k13 - 1) * nlcell : nullptr;
        float* CONDTC = slot13 ? m.R(s.LXCONDTC) + (m.LAYSLOT[K].k13 - 1) * nlcell : nullptr;
        for (int i = 1; i <= NR; ++i)
            for (int j = 1; j <= NC; ++j) {
                const int64 c = static_cast<int64>(i - 1) * NC + (j - 1);
                const int64 n = (K - 1) * nlcell + c;
                if (IBOUND[n] != 0) continue;
                if (K < NL) CV[n] = 0.0f;
                if (K > 1) CV[n - nlcell] = 0.0f;
                CC[n] = 0.0f;
                if (i > 1) CC[n - NC] = 0.0f;
                CR[n] = 0.0f;
                if (j > 1) CR[n - 1] = 0.0f;
                if (slot13) {
                    CONDTR[c] = 0.0f;
                    CONDTC[c] = 0.0f;
                    if (j > 1) CONDTR[c - 1] = 0.0f;
                    if (i > 1) CONDTC[c - NC] = 0.0f;
                }
            }
    }

    // Cells without any connection inside the grid are made inactive.
    for (int K = 1; K <= NL; ++K) {
        const bool slot13 = hasSlot13(m.LAYCON[K]);
        const float* ROWC =
            slot13 ? m.R(s.LXCONDTR) + (m.LAYSLOT[K].k13 - 1) * nlcell : CR + (K - 1) * nlcell;
        const float* COLC =
            slot13 ? m.R(s.LXCONDTC) + (m.LAYSLOT[K].k13 - 1) * nlcell : CC + (K - 1) * nlcell;
        for (int i = 1; i <= NR; ++i)
            for (int j = 1; j <= NC; ++j) {
                const int64 c = static_cast<int64>(i - 1) * NC + (j - 1);
                const int64 n = (K - 1) * nlcell + c;
                if (IBOUND[n] == 0) continue;
                const bool connected =
                    (K < NL && CV[n] != 0.0f) || (K > 1 && CV[n - nlcell] != 0.0f) ||
                    (j > 1 && ROWC[c - 1] != 0.0f) || (j < NC && ROWC[c] != 0.0f) ||
                    (i > 1 && COLC[c - NC] != 0.0f) || (i < NR && COLC[c] != 0.0f);
                if (!connected) eliminateCell(m, K, i, j);
            }
    }
}

// ---------------------------------------------------------------- SGFD1H ----
void SGFD1H(Model& m, int K, int K13, int K23) {
    const Gfd1State& s = *m.gfd1;
    const int NC = m.NCOLS, NR = m.NROWS, NL = m.NLAYS;
    const int64 nlcell = static_cast<int64>(NC) * NR;
    const int64 base = (K - 1) * nlcell;
    std::int32_t* IBOUND = m.I(m.LXIBOUND) + base;
    double* HNEW = m.D(m.LXHNEW) + base;
    float* CR = m.R(m.LXCR) + base;
    float* CC = m.R(m.LXCC) + base;
    float* CV = m.R(m.LXCV);
    const float* CONDTR = m.R(s.LXCONDTR) + (K13 - 1) * nlcell;
    const float* CONDTC = m.R(s.LXCONDTC) + (K13 - 1) * nlcell;
    const float* BOTTOM = m.R(m.LXBOTTOM) + (K13 - 1) * nlcell;
    const float* TOP = m.LAYCON[K] == 3 ? m.R(m.LXTOP) + (K23 - 1) * nlcell : nullptr;

    // Saturated thickness of every cell, parked in CC; cells without any go dry.
    for (int64 c = 0; c < nlcell; ++c) {
        if (IBOUND[c] == 0) {
            CC[c] = 0.0f;
            continue;
        }
        const float thick = saturatedThickness(HNEW[c], TOP, BOTTOM, c);
        if (thick > 0.0f) {
            CC[c] = thick;
            continue;
        }
        // NaN (or minus infinity) would pass for no thickness and dry the cell.
        if (!std::isfinite(thick)) [[unlikely]]
            thicknessError(m, K, c, thick, HNEW[c], TOP, BOTTOM);
        const int i = static_cast<int>(c / NC) + 1, j = static_cast<int>(c % NC) + 1;
        m.lst("0**********NODE" + fmtI(K, 4) + fmtI(i, 4) + fmtI(j, 4) +
              " (LAYER,ROW,COL) WENT DRY AT ITERATION =" + fmtI(m.ITERNUM, 3) +
              "  TIME STEP =" + fmtI(m.KSTEP, 3) + "  STRESS PERIOD =" + fmtI(m.KPERIOD, 3));
        HNEW[c] = static_cast<double>(kDryHead);
        CC[c] = 0.0f;
        IBOUND[c] = 0;
        if (K < NL) CV[base + c] = 0.0f;
        if (K > 1) CV[base + c - nlcell] = 0.0f;
    }

    // An infinite thickness would give a conductance of 0 or NaN; the test
    // is one pass, kept out of the loop above.
    if (!allFinite(CC, nlcell)) [[unlikely]] {
        int64 c = 0;
        while (std::isfinite(CC[c])) ++c;
        thicknessError(m, K, c, CC[c], HNEW[c], TOP, BOTTOM);
    }

    // Conductances from the mean thickness: arithmetic inside the window of
    // ratios (0.8, 1.25), logarithmic outside. Along rows a ratio of 0.8
    // takes the logarithmic mean, along columns the arithmetic one. The
    // thickness of the next column and of the next row is read before the
    // sweep replaces it.
    for (int i = 1; i <= NR; ++i) {
        const int64 row = static_cast<int64>(i - 1) * NC;
        for (int j = 1; j <= NC; ++j) {
            const int64 c = row + (j - 1);
            const float t1 = CC[c];
            if (t1 == 0.0f) {
                CR[c] = 0.0f;
                continue;
            }
            if (j < NC) {
                const float t2 = CC[c + 1];
                const float r = f4(static_cast<double>(t2) / t1);
                if (r == 0.0f) {
                    CR[c] = 0.0f;
                } else {
                    float mean = f4((static_cast<double>(t1) + t2) * 0.5);
                    if (r >= 1.25f || r <= 0.8f)
                        mean = f4(static_cast<double>(f4(static_cast<double>(t2) - t1)) /
                                  std::log(static_cast<double>(r)));
                    CR[c] = f4(static_cast<double>(mean) * CONDTR[c]);
                }
            }
            if (i < NR) {
                const float t2 = CC[c + NC];
                const float r = f4(static_cast<double>(t2) / t1);
                if (r == 0.0f) {
                    CC[c] = 0.0f;
                } else {
                    float mean = f4((static_cast<double>(t1) + t2) * 0.5);
                    if (r >= 1.25f || r < 0.8f)
                        mean = f4(static_cast<double>(f4(static_cast<double>(t2) - t1)) /
                                  std::log(static_cast<double>(r)));
                    CC[c] = f4(static_cast<double>(mean) * CONDTC[c]);
                }
            }
        }
    }
    // Kept out of the sweep's loop: one pass over the conductances it wrote.
    if (!faceConductancesFinite(CR, CC, NC, NR)) [[unlikely]]
        conductanceError(m, K, CR, CC, CONDTR, CONDTC, HNEW, IBOUND, TOP, BOTTOM);
}

// ---------------------------------------------------------------- GFD1FM ----
void GFD1FM(Model& m) {
    const int NC = m.NCOLS, NR = m.NROWS, NL = m.NLAYS;
    const int64 nlcell = static_cast<int64>(NC) * NR;

    for (int K = 1; K <= NL; ++K)
        if (hasSlot13(m.LAYCON[K])) SGFD1H(m, K, m.LAYSLOT[K].k13, m.LAYSLOT[K].k23);

    const std::int32_t* IBOUND = m.I(m.LXIBOUND);
    const double* HNEW = m.D(m.LXHNEW);
    const float* HPREV = m.R(m.LXHPREV);
    const float* CV = m.R(m.LXCV);
    float* HCOF = m.R(m.LXHCOF);
    float* RHS = m.R(m.LXRHS);

    // Storage: the primary capacity applies above the top, the secondary
    // capacity at or below it.
    if (m.ISTEADY == 0) {
        const float RD = f4(1.0 / static_cast<double>(m.DELT));
        const float* STOR1 = m.R(m.LXSTOR1);
        for (int K = 1; K <= NL; ++K) {
            const int64 base = (K - 1) * nlcell;
            if (hasSlot23(m.LAYCON[K])) {
                const int64 base23 = (m.LAYSLOT[K].k23 - 1) * nlcell;
                const float* TOP = m.R(m.LXTOP) + base23;
                const float* STOR2 = m.R(m.LXSTOR2) + base23;
                for (int64 c = 0; c < nlcell; ++c) {
                    const int64 n = base + c;
                    if (IBOUND[n] <= 0) continue;
                    const float S1 = f4(static_cast<double>(RD) * STOR1[n]);
                    const float S2 = f4(static_cast<double>(RD) * STOR2[c]);
                    const float TP = TOP[c];
                    const float SOLD = HPREV[n] > TP ? S1 : S2;
                    const float SNEW = static_cast<float>(HNEW[n]) > TP ? S1 : S2;
                    HCOF[n] = f4(static_cast<double>(HCOF[n]) - SNEW);
                    RHS[n] = f4(static_cast<double>(RHS[n]) -
                                static_cast<double>(SOLD) * (static_cast<double>(HPREV[n]) - TP) -
                                static_cast<double>(SNEW) * TP);
                }
            } else {
                for (int64 c = 0; c < nlcell; ++c) {
                    const int64 n = base + c;
                    if (IBOUND[n] <= 0) continue;
                    const float S = f4(static_cast<double>(RD) * STOR1[n]);
                    HCOF[n] = f4(static_cast<double>(HCOF[n]) - S);
                    RHS[n] = f4(static_cast<double>(RHS[n]) - static_cast<double>(S) * HPREV[n]);
                }
            }
        }
    }

    // Vertical corrections: while a cell of type 2 or 3 has its head below
    // its top, the flow from the cell above is CV times (upper head minus
    // that top), implicit in the upper head in the lower cell's equation and
    // explicit in the upper cell's.
    for (int K = 1; K <= NL; ++K) {
        const int64 base = (K - 1) * nlcell;
        const float* topHere = K > 1 ? layerTop(m, K) : nullptr;
        const float* topBelow = K < NL ? layerTop(m, K + 1) : nullptr;
        if (topHere == nullptr && topBelow == nullptr) continue;
        for (int64 c = 0; c < nlcell; ++c) {
            const int64 n = base + c;
            if (IBOUND[n] <= 0) continue;
            if (topHere != nullptr && static_cast<float>(HNEW[n]) < topHere[c]) {
                const float cvAbove = CV[n - nlcell];
                RHS[n] =
                    f4(static_cast<double>(RHS[n]) + static_cast<double>(cvAbove) * topHere[c]);
                HCOF[n] = f4(static_cast<double>(HCOF[n]) + cvAbove);
            }
            if (topBelow != nullptr) {
                const float hBelow = static_cast<float>(HNEW[n + nlcell]);
                if (hBelow < topBelow[c])
                    RHS[n] = f4(static_cast<double>(RHS[n]) -
                                (static_cast<double>(topBelow[c]) - hBelow) * CV[n]);
            }
        }
    }
}

// ---------------------------------------------------------------- GFD1BD ----
void GFD1BD(Model& m) {
    const Gfd1State& s = *m.gfd1;
    const int NC = m.NCOLS, NR = m.NROWS, NL = m.NLAYS;
    const int64 nlcell = static_cast<int64>(NC) * NR;
    const int ICBSAV = m.ICBCFL != 0 && s.ICBGFD > 0 ? 1 : 0;
    float STOIN = 0.0f, STOUT = 0.0f;

    // Volumes released from storage during the step.
    if (m.ISTEADY == 0) {
        const std::int32_t* IBOUND = m.I(m.LXIBOUND);
        const double* HNEW = m.D(m.LXHNEW);
        const float* HPREV = m.R(m.LXHPREV);
        const float* STOR1 = m.R(m.LXSTOR1);
        float* BUFF = m.R(m.LXBUFF);
        const double DELT = m.DELT;
        if (ICBSAV) clearBuff(m);
        for (int K = 1; K <= NL; ++K) {
            const int64 base = (K - 1) * nlcell;
            const bool slot23 = hasSlot23(m.LAYCON[K]);
            const int64 base23 = (m.LAYSLOT[K].k23 - 1) * nlcell;
            const float* TOP = slot23 ? m.R(m.LXTOP) + base23 : nullptr;
            const float* STOR2 = slot23 ? m.R(m.LXSTOR2) + base23 : nullptr;
            for (int64 c = 0; c < nlcell; ++c) {
                const int64 n = base + c;
                if (IBOUND[n] <= 0) continue;
                const float h = static_cast<float>(HNEW[n]);
                float vol;
                if (slot23) {
                    const float TP = TOP[c];
                    const float SOLD = HPREV[n] > TP ? STOR1[n] : STOR2[c];
                    const float SNEW = h > TP ? STOR1[n] : STOR2[c];
                    vol = f4(static_cast<double>(SOLD) * (static_cast<double>(HPREV[n]) - TP) +
                             static_cast<double>(SNEW) * TP - static_cast<double>(SNEW) * h);
                } else {
                    vol = f4(static_cast<double>(STOR1[n]) * HPREV[n] -
                             static_cast<double>(STOR1[n]) * h);
                }
                if (ICBSAV) BUFF[n] = f4(static_cast<double>(vol) / DELT);
                if (vol > 0.0f)
                    STOIN = f4(static_cast<double>(STOIN) + vol);
                else if (vol < 0.0f)
                    STOUT = f4(static_cast<double>(STOUT) - vol);
            }
        }
        if (ICBSAV)
            UBUDSV(m.units, m.KSTEP, m.KPERIOD, kStorage, s.ICBGFD, BUFF, NC, NR, NL, m.LSTUNIT);
    }

    // The storage row accumulates the volumes themselves; its rates are the
    // volumes over the step length.
    {
        const double DELT = m.DELT;
        budgetRowFromVolumes(m, STOIN == 0.0f ? 0.0f : f4(static_cast<double>(STOIN) / DELT),
                             STOUT == 0.0f ? 0.0f : f4(static_cast<double>(STOUT) / DELT), STOIN,
                             STOUT, kStorage);
    }

    SGFD1F(m, ICBSAV);
    if (ICBSAV) SGFD1B(m);
}

// ---------------------------------------------------------------- SGFD1F ----
void SGFD1F(Model& m, int ICBSAV) {
    const Gfd1State& s = *m.gfd1;
    const int NC = m.NCOLS, NR = m.NROWS, NL = m.NLAYS;
    const int64 nlcell = static_cast<int64>(NC) * NR;
    const std::int32_t* IBOUND = m.I(m.LXIBOUND);
    const double* HNEW = m.D(m.LXHNEW);
    const float* CR = m.R(m.LXCR);
    const float* CC = m.R(m.LXCC);
    const float* CV = m.R(m.LXCV);
    float* BUFF = m.R(m.LXBUFF);
    const bool listing = m.ICBCFL != 0 && s.ICBGFD < 0;

    if (ICBSAV) clearBuff(m);
    float CHIN = 0.0f, CHOUT = 0.0f;
    const auto tally = [&](float q) {
        if (q > 0.0f)
            CHIN = f4(static_cast<double>(CHIN) + q);
        else if (q < 0.0f)
            CHOUT = f4(static_cast<double>(CHOUT) - q);
    };
    for (int K = 1; K <= NL; ++K) {
        const float* topHere = layerTop(m, K);
        const float* topBelow = K < NL ? layerTop(m, K + 1) : nullptr;
        for (int i = 1; i <= NR; ++i)
            for (int j = 1; j <= NC; ++j) {
                const int64 c = static_cast<int64>(i - 1) * NC + (j - 1);
                const int64 n = (K - 1) * nlcell + c;
                if (IBOUND[n] >= 0) continue;
                const double h = HNEW[n];
                float q[6] = {};
                if (j > 1 && IBOUND[n - 1] > 0) q[0] = flow(h, HNEW[n - 1], CR[n - 1]);
                if (j < NC && IBOUND[n + 1] > 0) q[1] = flow(h, HNEW[n + 1], CR[n]);
                if (i > 1 && IBOUND[n - NC] > 0) q[2] = flow(h, HNEW[n - NC], CC[n - NC]);
                if (i < NR && IBOUND[n + NC] > 0) q[3] = flow(h, HNEW[n + NC], CC[n]);
                if (K > 1 && IBOUND[n - nlcell] > 0) {
                    double hc = h;
                    if (topHere != nullptr && static_cast<float>(h) < topHere[c]) hc = topHere[c];
                    q[4] = flow(hc, HNEW[n - nlcell], CV[n - nlcell]);
                }
                if (K < NL && IBOUND[n + nlcell] > 0)
                    q[5] = flow(h, lowerHead(HNEW[n + nlcell], topBelow, c), CV[n]);
                double sum = 0.0;
                for (float v : q) {
                    tally(v);
                    sum += v;
                }
                const float rate = f4(sum);
                if (listing)
                    m.lst("0" + std::string(kConstantHead) + "   PERIOD" + fmtI(m.KPERIOD, 3) +
                          "   STEP" + fmtI(m.KSTEP, 3) + "   LAYER" + fmtI(K, 3) + "   ROW" +
                          fmtI(i, 4) + "   COL" + fmtI(j, 4) + "   RATE " +
                          fmtG(rate, 15, 7, false));
                if (ICBSAV) BUFF[n] = rate;
            }
    }
    if (ICBSAV)
        UBUDSV(m.units, m.KSTEP, m.KPERIOD, kConstantHead, s.ICBGFD, BUFF, NC, NR, NL, m.LSTUNIT);
    budgetRow(m, CHIN, CHOUT, kConstantHead);
}

// ---------------------------------------------------------------- SGFD1B ----
void SGFD1B(Model& m) {
    const Gfd1State& s = *m.gfd1;
    const int NC = m.NCOLS, NR = m.NROWS, NL = m.NLAYS;
    const int64 nlcell = static_cast<int64>(NC) * NR;
    const std::int32_t* IBOUND = m.I(m.LXIBOUND);
    const double* HNEW = m.D(m.LXHNEW);
    float* BUFF = m.R(m.LXBUFF);

    // One face (1 right, 2 front, 3 lower), C its conductance array; the
    // last column, row or layer joins nothing and keeps 0.
    const auto face = [&](int iface, const float* C, std::string_view label) {
        const int64 step = iface == 1 ? 1 : iface == 2 ? NC : nlcell;
        clearBuff(m);
        for (int K = 1; K <= NL; ++K) {
            if (iface == 3 && K == NL) break;
            const float* topBelow = iface == 3 ? layerTop(m, K + 1) : nullptr;
            for (int i = 1; i <= NR; ++i) {
                if (iface == 2 && i == NR) break;
                for (int j = 1; j <= NC; ++j) {
                    if (iface == 1 && j == NC) break;
                    const int64 c = static_cast<int64>(i - 1) * NC + (j - 1);
                    const int64 n = (K - 1) * nlcell + c;
                    if (IBOUND[n] <= 0 && IBOUND[n + step] <= 0) continue;
                    BUFF[n] = flow(HNEW[n], lowerHead(HNEW[n + step], topBelow, c), C[n]);
                }
            }
        }
        UBUDSV(m.units, m.KSTEP, m.KPERIOD, label, s.ICBGFD, BUFF, NC, NR, NL, m.LSTUNIT);
    };
    if (NC > 1) face(1, m.R(m.LXCR), "FLOW RIGHT FACE ");
    if (NR > 1) face(2, m.R(m.LXCC), "FLOW FRONT FACE ");
    if (NL > 1) face(3, m.R(m.LXCV), "FLOW LOWER FACE ");
}
