// bcf5.cpp: block-centred flow. Turns layer properties into the conductances
// CR, CC, CV and adds storage to HCOF/RHS. BCF5AL reserves its arrays in X,
// BCF5RP reads the layers and prepares the cells once (SBCF5N), BCF5AD and
// BCF5FM run each time step and iteration (SBCF5H keeps the water-table
// layers up to date), SBCF5S/SBCF5F/SBCF5B report the budget.
//
// Grid arrays are indexed column fastest, then row, then layer; arrays that
// exist only for some layer types are indexed by layer slot (layers.h).
// Every expression is evaluated in double precision in the written order and
// rounded once where it is stored in a 4-byte array.
#include "flow/bcf5.h"

#include <cmath>
#include <string>
#include <vector>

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

constexpr int kWetMark = 30000;  // IBOUND of a cell wetted in the current call
constexpr int kListMax = 5;      // conversions printed per listing line

const char* averagingName(int layavg) {
    switch (layavg) {
        case 0: return "HARMONIC    ";
        case 10: return "ARITHMETIC  ";
        case 20: return "LOGARITHMIC ";
        default: return "*UNCONFINED*";
    }
}

// True when cell c (0-based within the layer) of layer K can take part in
// the flow equations at some time: it is not no-flow at the start, or it can
// be wetted (a layer of type 1 or 3 with wetting on). A cell that is no-flow
// at the start and can never be wetted stays no-flow for the whole run: its
// conductances are cleared before any mean is formed and it gets no storage
// term, so the values given for it are never used.
bool mayBeActive(Model& m, int K, int64 c) {
    if (m.I(m.LXIBOUND)[static_cast<int64>(K - 1) * m.NCOLS * m.NROWS + c] != 0) return true;
    return bcfMayWet(m, K);
}

// Aquifer properties must be finite and not negative (NaN refused too): the
// logarithmic and harmonic means would turn them into NaN conductances.
// Values of cells that are never used are not checked, so that no-data
// values can stay in no-flow cells. K2: for a vertical leakance, the layer
// below, whose cell must be usable too; 0 otherwise.
void checkLayerValues(Model& m, const float* a, std::string_view label, int K, int K2) {
    for (int i = 1; i <= m.NROWS; ++i) {
        for (int j = 1; j <= m.NCOLS; ++j) {
            const int64 c = static_cast<int64>(i - 1) * m.NCOLS + (j - 1);
            if (!mayBeActive(m, K, c) || (K2 != 0 && !mayBeActive(m, K2, c))) continue;
            checkNonNegative(m, "BCF: " + trimmed(label), K, i, j, a[c]);
        }
    }
}

// Logarithmic mean of two values, V1 non-zero: the arithmetic mean when the
// two are within half a percent of each other.
inline float logMean(float V1, float V2) {
    const float R = static_cast<float>(static_cast<double>(V2) / static_cast<double>(V1));
    if (R > 1.005f || R < 0.995f)
        return static_cast<float>(static_cast<double>(V2 - V1) / std::log(static_cast<double>(R)));
    return static_cast<float>((static_cast<double>(V1) + static_cast<double>(V2)) * 0.5);
}

// The saturated thickness of a cell of a water-table layer: its head,
// limited to its top in type 3 (TOP not null), minus its bottom, compared and
// subtracted in 8 bytes and rounded once.
inline float saturatedThickness(double head, const float* TOP, const float* BOTTOM, int64 c) {
    if (TOP != nullptr && head > TOP[c]) head = TOP[c];
    return f4(head - BOTTOM[c]);
}

// A conductance of layer K that is not finite ends the run. The first one in
// sweep order is named with the values it was formed from: the two cells'
// transmissivities for a confined layer (`input`, the layer's CC as the
// sweep found it), their hydraulic conductivities and saturated thicknesses
// for a water-table layer (from the heads, which the sweep leaves alone).
[[noreturn]] void conductanceError(Model& m, int K, const std::vector<float>& input) {
    const int NC = m.NCOLS, NR = m.NROWS;
    const int64 nlcell = static_cast<int64>(NC) * NR, base = (K - 1) * nlcell;
    const float* CR = m.R(m.LXCR) + base;
    const float* CC = m.R(m.LXCC) + base;
    const auto [c, alongRow] = firstNonFiniteFace(CR, CC, NC, NR);
    const int i = static_cast<int>(c / NC) + 1, j = static_cast<int>(c % NC) + 1;
    const float value = alongRow ? CR[c] : CC[c];
    const int64 next = alongRow ? c + 1 : c + NC;
    std::string operands;
    if (!input.empty()) {
        operands = "TRANSMISSIVITIES " + realText(input[static_cast<std::size_t>(c)]) + " AND " +
                   realText(input[static_cast<std::size_t>(next)]);
    } else {
        const int64 n13 = (m.LAYSLOT[K].k13 - 1) * nlcell;
        const float* HYDK = m.R(m.bcf5->LXHYDK) + n13;
        const float* BOTTOM = m.R(m.LXBOTTOM) + n13;
        const float* TOP = layerTop(m, K);  // null in type 1
        const double* HNEW = m.D(m.LXHNEW) + base;
        operands = "HYD. CONDUCTIVITIES " + realText(HYDK[c]) + " AND " + realText(HYDK[next]) +
                   ", SATURATED THICKNESSES " +
                   realText(saturatedThickness(HNEW[c], TOP, BOTTOM, c)) + " AND " +
                   realText(saturatedThickness(HNEW[next], TOP, BOTTOM, next));
    }
    operands += alongRow ? " OF COLUMNS " + intText(j) + " AND " + intText(j + 1)
                         : " OF ROWS " + intText(i) + " AND " + intText(i + 1);
    nonFiniteValueError(
        m, alongRow ? "BCF: CONDUCTANCE ALONG ROWS (CR)" : "BCF: CONDUCTANCE ALONG COLUMNS (CC)", K,
        i, j, value, operands);
}

// The sweep shared by the four conductance routines. CC holds each cell's
// value on entry; a cell's value is read before its CC is replaced by the
// column conductance, and the next column's and next row's values are read
// before the sweep reaches them, so the work can be done in place.
// Conductances that are not finite are looked for in one pass after the
// sweep, which keeps the test out of its loop. A confined layer's
// transmissivities, replaced by the sweep and not formed again, are copied
// first for the message (that sweep runs once, while the model is prepared).
template <class RowFormula, class ColumnFormula>
void sweepConductances(Model& m, int K, RowFormula rowFormula, ColumnFormula columnFormula) {
    const int NC = m.NCOLS, NR = m.NROWS;
    const int64 base = static_cast<int64>(K - 1) * NC * NR;
    float* CR = m.R(m.LXCR) + base;
    float* CC = m.R(m.LXCC) + base;
    std::vector<float> input;
    if (!hasSlot13(m.LAYCON[K])) input.assign(CC, CC + static_cast<int64>(NC) * NR);
    for (int i = 1; i <= NR; ++i) {
        float* crRow = CR + static_cast<int64>(i - 1) * NC;
        float* ccRow = CC + static_cast<int64>(i - 1) * NC;
        for (int j = 1; j <= NC; ++j) {
            const float V1 = ccRow[j - 1];
            if (V1 == 0.0f) {
                crRow[j - 1] = 0.0f;
                continue;
            }
            if (j < NC) crRow[j - 1] = rowFormula(V1, ccRow[j], i, j);
            if (i < NR) ccRow[j - 1] = columnFormula(V1, ccRow[j - 1 + NC], i, j);
        }
    }
    if (!faceConductancesFinite(CR, CC, NC, NR)) [[unlikely]]
        conductanceError(m, K, input);
}

// The conversion list of SBCF5H: up to five pending entries and whether the
// list head has been printed in this call.
struct ConversionList {
    struct Entry {
        const char* code;
        int row, col;
    };
    Entry entries[kListMax];
    int count = 0;
    bool headPrinted = false;

    void print(Model& m, int K) {
        if (!headPrinted) {
            m.lst(" ");
            m.lst(" CELL CONVERSIONS FOR ITER.=" + fmtI(m.ITERNUM, 3) + "  LAYER=" + fmtI(K, 3) +
                  "  STEP=" + fmtI(m.KSTEP, 3) + "  PERIOD=" + fmtI(m.KPERIOD, 3) + "   (ROW,COL)");
            headPrinted = true;
        }
        std::string line = "    ";
        for (int n = 0; n < count; ++n)
            line += std::string(entries[n].code) + "(" + fmtI(entries[n].row, 3) + "," +
                    fmtI(entries[n].col, 3) + ")   ";
        m.lst(line);
        count = 0;
    }
    void add(Model& m, int K, const char* code, int row, int col) {
        entries[count++] = {code, row, col};
        if (count == kListMax) print(m, K);
    }
};

// Cell-by-cell switch of the budget routines: ICBCFL when the package saves
// to a unit, else none.
inline int saveSwitch(const Model& m) { return budgetSaveForm(m, m.bcf5->ICBBCF); }

// Multiply `layers` consecutive layers of a cell array by the cell areas
// DELR x DELC (multiplyByCellArea, one layer at a time).
void timesCellArea(Model& m, float* a, int64 layers) {
    const int64 nlcell = static_cast<int64>(m.NCOLS) * m.NROWS;
    for (int64 k = 0; k < layers; ++k) multiplyByCellArea(m, a + k * nlcell);
}

}  // namespace

bool bcfMayWet(const Model& m, int K) {
    return m.bcf5 && m.bcf5->IWETOPT != 0 && hasSlot13(m.LAYCON[K]);
}

// ---------------------------------------------------------------- BCF5AL ----
namespace {

// Record 1: steady-state flag, cell-by-cell option, wetting options.
void readBcfOptions(Model& m, Bcf5State& s, int in) {
    Units& units = m.units;
    if (m.IFREE == 0) {
        const std::string rec = units.read(in);
        m.ISTEADY = fieldInt(units, in, rec, 1, 10);
        s.ICBBCF = fieldInt(units, in, rec, 11, 10);
        s.HDRYVAL = fieldReal(units, in, rec, 21, 10, 0);
        s.IWETOPT = fieldInt(units, in, rec, 31, 10);
        s.WETFAC = fieldReal(units, in, rec, 41, 10, 0);
        s.IWETINT = fieldInt(units, in, rec, 51, 10);
        s.IWETEQ = fieldInt(units, in, rec, 61, 10);
    } else {
        std::int32_t isteady = 0, icbbcf = 0, iwetopt = 0, iwetint = 0, iweteq = 0;
        listRead(units, in, {isteady, icbbcf, s.HDRYVAL, iwetopt, s.WETFAC, iwetint, iweteq});
        m.ISTEADY = isteady;
        s.ICBBCF = icbbcf;
        s.IWETOPT = iwetopt;
        s.IWETINT = iwetint;
        s.IWETEQ = iweteq;
    }
}

// The options on the listing; the cell-by-cell unit must be open for
// unformatted records, and a wetting interval below 1 becomes 1.
void printBcfOptions(Model& m, Bcf5State& s) {
    m.lst(m.ISTEADY == 0 ? " TRANSIENT SIMULATION" : " STEADY-STATE SIMULATION");
    if (s.ICBBCF < 0)
        m.lst(" CONSTANT-HEAD CELL-BY-CELL FLOWS WILL BE PRINTED WHEN ICBCFL IS NOT 0");
    else if (s.ICBBCF > 0)
        m.lst(" CELL-BY-CELL FLOWS WILL BE SAVED ON UNIT" + fmtI(s.ICBBCF, 3));
    checkBudgetUnit(m, "BCF", s.ICBBCF);
    m.lst(" HEAD AT CELLS THAT CONVERT TO DRY=" + fmtG(s.HDRYVAL, 13, 5, false));
    if (s.IWETOPT == 0) {
        m.lst(" WETTING CAPABILITY IS NOT ACTIVE");
    } else {
        m.lst(" WETTING CAPABILITY IS ACTIVE");
        if (s.IWETINT < 1) s.IWETINT = 1;
        m.lst(" WETTING FACTOR=" + fmtF(s.WETFAC, 10, 5) +
              "     WETTING ITERATION INTERVAL=" + fmtI(s.IWETINT, 4));
        m.lst(" FLAG THAT SPECIFIES THE EQUATION TO USE FOR HEAD AT WETTED CELLS=" +
              fmtI(s.IWETEQ, 4));
    }
}

// Record 2: one layer code per layer, 40 two-column fields a record.
std::vector<std::int32_t> readLayerCodes(Model& m, int in) {
    Units& units = m.units;
    const int NL = m.NLAYS;
    std::vector<std::int32_t> codes(static_cast<std::size_t>(NL > 0 ? NL : 0), 0);
    if (m.IFREE == 0) {
        std::string rec;
        for (int k = 1; k <= NL; ++k) {
            const int field = (k - 1) % 40;
            if (field == 0) rec = units.read(in);
            codes[k - 1] = fieldInt(units, in, rec, 2 * field + 1, 2);
        }
    } else if (NL > 0) {
        listRead(units, in, codes.data(), NL);
    }
    return codes;
}

// Each code splits into the averaging (LAYAVG, tens) and the layer type
// (LAYCON, units), both listed and checked; then the layer-slot table.
void setLayerTypes(Model& m, const std::vector<std::int32_t>& codes) {
    const int NL = m.NLAYS;
    m.lst("      LAYER  LAYER-TYPE CODE     INTERBLOCK T");
    m.lst(blanks(6) + std::string(44, '-'));
    const auto refuseCode = [&](int k) {
        m.stop({" BCF: LAYER " + intText(k) + " HAS THE LAYER-TYPE CODE " + intText(codes[k - 1]) +
                ", WHICH IS NOT ALLOWED"});
    };
    for (int k = 1; k <= NL; ++k) {
        int code = codes[k - 1];
        if (code == 30 || code == 32) code -= 10;
        m.LAYAVG[k] = 10 * (code / 10);
        if (m.LAYAVG[k] < 0 || m.LAYAVG[k] > 30) {
            m.lst(" INVALID INTERBLOCK T CODE:" + fmtI(m.LAYAVG[k], 4));
            refuseCode(k);
        }
        m.LAYCON[k] = code - m.LAYAVG[k];
        m.lst(fmtI(k, 9) + fmtI(m.LAYCON[k], 13) + fmtI(m.LAYAVG[k], 11) + " -- " +
              averagingName(m.LAYAVG[k]));
        if (m.LAYCON[k] < 0 || m.LAYCON[k] > 3) {
            m.lst(" INVALID LAYER TYPE:" + fmtI(m.LAYCON[k], 4));
            refuseCode(k);
        }
        if (m.LAYCON[k] == 1 && k != 1) {
            m.lst(" ");
            m.lst(" LAYER TYPE 1 IS ONLY ALLOWED IN TOP LAYER");
            refuseCode(k);
        }
        if (m.IAPART == 0 && m.LAYAVG[k] == 30)
            m.stop({" IAPART IN BAS PACKAGE MUST BE NONZERO WHEN INTERBLOCK T IS *UNCONFINED*"});
    }
    fillLayerSlots(m);
}

// The package's arrays in X, in this order; STOR1 and STOR2 only for a
// transient run, WETDRY and CVWET only with wetting.
void reserveBcfArrays(Model& m, Bcf5State& s) {
    const int NL = m.NLAYS;
    const LayerSlots n = layerSlotCounts(m);
    const int64 nlcell = static_cast<int64>(m.NCOLS) * m.NROWS;
    const bool transient = m.ISTEADY == 0;
    const bool wetting = s.IWETOPT != 0;
    const auto reserve = [&](int64& lx, int64 count) { reserveX(m, lx, count); };
    reserve(m.LXSTOR1, transient ? sizeProduct(nlcell, NL) : 0);
    reserve(m.LXSTOR2, transient ? sizeProduct(nlcell, n.k23) : 0);
    reserve(s.LXANISO, NL);
    reserve(m.LXBOTTOM, sizeProduct(nlcell, n.k13));
    reserve(s.LXHYDK, sizeProduct(nlcell, n.k13));
    reserve(m.LXTOP, sizeProduct(nlcell, n.k23));
    reserve(s.LXWETDRY, wetting ? sizeProduct(nlcell, n.k13) : 0);
    reserve(s.LXCVWET, wetting ? sizeProduct(nlcell, NL - 1) : 0);
}

}  // namespace

// Reads the options and the layer codes, fills the layer-slot table and
// reserves the package's arrays, in this order; an empty reservation still
// sets its index.
void BCF5AL(Model& m) {
    const int64 xnextOnEntry = m.XNEXT;
    m.bcf5 = std::make_unique<Bcf5State>();
    Bcf5State& s = *m.bcf5;
    const int in = m.PKGUNIT[SLOT_BCF];

    m.lst(" ");
    m.lst(" BCF5 -- BLOCK-CENTERED FLOW PACKAGE, VERSION 5, 9/1/93 INPUT READ FROM UNIT" +
          fmtI(in, 3));
    readBcfOptions(m, s, in);
    printBcfOptions(m, s);
    if (m.NLAYS > kMaxLayers)
        m.stop({" ", " YOU HAVE SPECIFIED MORE THAN 200 MODEL LAYERS",
                " SPACE IS RESERVED FOR A MAXIMUM OF 200 LAYERS IN ARRAYS LAYCON AND LAYAVG"});
    setLayerTypes(m, readLayerCodes(m, in));
    reserveBcfArrays(m, s);
    reportXUsage(m, xnextOnEntry, "BCF");
}

// ---------------------------------------------------------------- BCF5RP ----
void BCF5RP(Model& m) {
    Bcf5State& s = *m.bcf5;
    Units& units = m.units;
    const int in = m.PKGUNIT[SLOT_BCF];
    const int out = m.LSTUNIT;
    const int NC = m.NCOLS, NR = m.NROWS, NL = m.NLAYS;
    const int64 nlcell = static_cast<int64>(NC) * NR;
    const bool transient = m.ISTEADY == 0;

    float* ANISO = m.R(s.LXANISO);
    U1DREL(units, ANISO, "COLUMN TO ROW ANISOTROPY", NL, in, out);
    for (int k = 1; k <= NL; ++k)
        if (!(ANISO[k - 1] >= 0.0f))
            m.stop({" BCF: COLUMN TO ROW ANISOTROPY OF LAYER " + intText(k) + " IS " +
                    realText(ANISO[k - 1]) + "; ONLY VALUES OF 0 OR MORE ARE ALLOWED"});
    U1DREL(units, m.R(m.LXDELR), "                    DELR", NC, in, out);
    checkWidths(m, "BCF", m.R(m.LXDELR), NC, "DELR", "COLUMN");
    U1DREL(units, m.R(m.LXDELC), "                    DELC", NR, in, out);
    checkWidths(m, "BCF", m.R(m.LXDELC), NR, "DELC", "ROW");

    const auto read = [&](float* a, std::string_view label, int K, bool nonNegative) {
        U2DREL(units, a, label, NR, NC, K, in, out);
        if (nonNegative) checkLayerValues(m, a, label, K, 0);
    };
    for (int K = 1; K <= NL; ++K) {
        const int type = m.LAYCON[K];
        const int k13 = m.LAYSLOT[K].k13;
        const int k23 = m.LAYSLOT[K].k23;
        const int64 layer = (K - 1) * nlcell;
        if (transient) read(m.R(m.LXSTOR1) + layer, "    PRIMARY STORAGE COEF", K, true);
        if (hasSlot13(type)) {
            read(m.R(s.LXHYDK) + (k13 - 1) * nlcell, "   HYD. COND. ALONG ROWS", K, true);
            read(m.R(m.LXBOTTOM) + (k13 - 1) * nlcell, "                  BOTTOM", K, false);
        } else {
            read(m.R(m.LXCC) + layer, "    TRANSMIS. ALONG ROWS", K, true);
        }
        if (K < NL) {
            // The leakance links layer K with layer K + 1: it is used only
            // when both cells can take part.
            float* cv = m.R(m.LXCV) + layer;
            U2DREL(units, cv, "VERT HYD COND /THICKNESS", NR, NC, K, in, out);
            checkLayerValues(m, cv, "VERT HYD COND /THICKNESS", K, K + 1);
        }
        if (hasSlot23(type)) {
            if (transient)
                read(m.R(m.LXSTOR2) + (k23 - 1) * nlcell, "  SECONDARY STORAGE COEF", K, true);
            read(m.R(m.LXTOP) + (k23 - 1) * nlcell, "                     TOP", K, false);
        }
        if (hasSlot13(type) && s.IWETOPT != 0)
            read(m.R(s.LXWETDRY) + (k13 - 1) * nlcell, "        WETDRY PARAMETER", K, false);
    }
    SBCF5N(m);
}

// ---------------------------------------------------------------- SBCF5N ----
void SBCF5N(Model& m) {
    const Bcf5State& s = *m.bcf5;
    const int NC = m.NCOLS, NR = m.NROWS, NL = m.NLAYS;
    const int64 nlcell = static_cast<int64>(NC) * NR;
    std::int32_t* IBOUND = m.I(m.LXIBOUND);
    float* CC = m.R(m.LXCC);
    float* CV = m.R(m.LXCV);
    const float* HYDK = m.R(s.LXHYDK);
    float* WETDRY = m.R(s.LXWETDRY);
    float* CVWET = m.R(s.LXCVWET);
    const bool wetting = s.IWETOPT != 0;

    // Vertical leakances to conductances; the copy keeps them for rewetting.
    if (NL > 1) {
        timesCellArea(m, CV, NL - 1);
        if (wetting)
            for (int64 n = 0; n < nlcell * (NL - 1); ++n) CVWET[n] = CV[n];
    }

    // Inactive cells have no connections.
    for (int K = 1; K <= NL; ++K)
        for (int64 c = 0; c < nlcell; ++c) {
            const int64 n = (K - 1) * nlcell + c;
            if (IBOUND[n] != 0) continue;
            if (K < NL) CV[n] = 0.0f;
            if (K > 1) CV[n - nlcell] = 0.0f;
            CC[n] = 0.0f;
        }

    // Cells without any conductance are made inactive.
    for (int K = 1; K <= NL; ++K) {
        const bool slot13 = hasSlot13(m.LAYCON[K]);
        const int k13 = m.LAYSLOT[K].k13;
        for (int i = 1; i <= NR; ++i)
            for (int j = 1; j <= NC; ++j) {
                const int64 c = static_cast<int64>(i - 1) * NC + (j - 1);
                const int64 n = (K - 1) * nlcell + c;
                bool eliminate;
                if (slot13) {
                    const int64 n13 = (k13 - 1) * nlcell + c;
                    const bool wettable = wetting && WETDRY[n13] != 0.0f;
                    if (!wettable && IBOUND[n] == 0) continue;
                    const float* V = wettable ? CVWET : CV;
                    eliminate = (K == NL || V[n] == 0.0f) && (K == 1 || V[n - nlcell] == 0.0f) &&
                                HYDK[n13] == 0.0f;
                    if (eliminate && wetting) WETDRY[n13] = 0.0f;
                } else {
                    if (IBOUND[n] == 0) continue;
                    eliminate = CC[n] == 0.0f && (K == NL || CV[n] == 0.0f) &&
                                (K == 1 || CV[n - nlcell] == 0.0f);
                }
                if (eliminate) eliminateCell(m, K, i, j);
            }
    }

    // Layers of constant transmissivity get their conductances once.
    for (int K = 1; K <= NL; ++K) {
        if (hasSlot13(m.LAYCON[K])) continue;
        if (m.LAYAVG[K] == 0)
            SBCF5C(m, K);
        else if (m.LAYAVG[K] == 10)
            SBCF5A(m, K);
        else
            SBCF5L(m, K);
    }

    // Storage coefficients to capacities (coefficient times cell area).
    if (m.ISTEADY == 0) {
        timesCellArea(m, m.R(m.LXSTOR1), NL);
        timesCellArea(m, m.R(m.LXSTOR2), layerSlotCounts(m).k23);
    }
}

// ------------------------------------------------- conductance routines ----
void SBCF5C(Model& m, int K) {
    const float* DELR = m.R(m.LXDELR);
    const float* DELC = m.R(m.LXDELC);
    const float A2 = f4(2.0 * static_cast<double>(m.R(m.bcf5->LXANISO)[K - 1]));
    sweepConductances(
        m, K,
        [&](float V1, float V2, int i, int j) {
            return f4(2.0 * V2 * V1 * DELC[i - 1] /
                      (static_cast<double>(V1) * DELR[j] + static_cast<double>(V2) * DELR[j - 1]));
        },
        [&](float V1, float V2, int i, int j) {
            return f4(static_cast<double>(A2) * V2 * V1 * DELR[j - 1] /
                      (static_cast<double>(V1) * DELC[i] + static_cast<double>(V2) * DELC[i - 1]));
        });
}

void SBCF5A(Model& m, int K) {
    const float* DELR = m.R(m.LXDELR);
    const float* DELC = m.R(m.LXDELC);
    const float ANISO = m.R(m.bcf5->LXANISO)[K - 1];
    sweepConductances(
        m, K,
        [&](float V1, float V2, int i, int j) {
            if (V2 == 0.0f) return 0.0f;
            return f4((static_cast<double>(V1) + V2) * DELC[i - 1] /
                      (static_cast<double>(DELR[j]) + DELR[j - 1]));
        },
        [&](float V1, float V2, int i, int j) {
            if (V2 == 0.0f) return 0.0f;
            return f4((static_cast<double>(V1) + V2) * ANISO * DELR[j - 1] /
                      (static_cast<double>(DELC[i]) + DELC[i - 1]));
        });
}

void SBCF5L(Model& m, int K) {
    const float* DELR = m.R(m.LXDELR);
    const float* DELC = m.R(m.LXDELC);
    const float A2 = f4(2.0 * static_cast<double>(m.R(m.bcf5->LXANISO)[K - 1]));
    sweepConductances(
        m, K,
        [&](float V1, float V2, int i, int j) {
            if (V2 == 0.0f) return 0.0f;
            const float M = logMean(V1, V2);
            return f4(2.0 * DELC[i - 1] * M / (static_cast<double>(DELR[j]) + DELR[j - 1]));
        },
        [&](float V1, float V2, int i, int j) {
            if (V2 == 0.0f) return 0.0f;
            const float M = logMean(V1, V2);
            return f4(static_cast<double>(A2) * DELR[j - 1] * M /
                      (static_cast<double>(DELC[i]) + DELC[i - 1]));
        });
}

void SBCF5U(Model& m, int K) {
    const float* DELR = m.R(m.LXDELR);
    const float* DELC = m.R(m.LXDELC);
    const float ANISO = m.R(m.bcf5->LXANISO)[K - 1];
    const int NC = m.NCOLS;
    const float* BUFF = m.R(m.LXBUFF) + static_cast<int64>(K - 1) * NC * m.NROWS;
    sweepConductances(
        m, K,
        [&](float V1, float V2, int i, int j) {
            if (V2 == 0.0f) return 0.0f;
            const float M = logMean(V1, V2);
            const int64 c = static_cast<int64>(i - 1) * NC + (j - 1);
            return f4(static_cast<double>(M) * DELC[i - 1] *
                      (static_cast<double>(BUFF[c]) + BUFF[c + 1]) /
                      (static_cast<double>(DELR[j]) + DELR[j - 1]));
        },
        [&](float V1, float V2, int i, int j) {
            if (V2 == 0.0f) return 0.0f;
            const float M = logMean(V1, V2);
            const int64 c = static_cast<int64>(i - 1) * NC + (j - 1);
            return f4(static_cast<double>(ANISO) * DELR[j - 1] * M *
                      (static_cast<double>(BUFF[c]) + BUFF[c + NC]) /
                      (static_cast<double>(DELC[i]) + DELC[i - 1]));
        });
}

// ---------------------------------------------------------------- SBCF5H ----
namespace {

// One layer of type 1 or 3 in one iteration of SBCF5H: the views of its
// arrays (the slot arrays at the layer's slots) and its conversion list.
struct WaterTableLayer {
    Model& m;
    const Bcf5State& s;
    const int K, NC, NR, NL;
    const int64 nlcell, base;
    std::int32_t* IBOUND;
    double* HNEW;
    float* CC;
    float* CV;
    float* BUFF;
    const float* HYDK;
    const float* BOTTOM;
    const float* TOP;  // null in type 1
    // WETDRY and CVWET exist only with wetting on; the modulo is taken only then.
    const bool wetTried;
    const float* WETDRY;
    const float* CVWET;
    const bool unconfinedMean;
    ConversionList list;

    WaterTableLayer(Model& model, int k, int k13, int k23)
        : m(model),
          s(*model.bcf5),
          K(k),
          NC(model.NCOLS),
          NR(model.NROWS),
          NL(model.NLAYS),
          nlcell(static_cast<int64>(NC) * NR),
          base((K - 1) * nlcell),
          IBOUND(m.I(m.LXIBOUND)),
          HNEW(m.D(m.LXHNEW)),
          CC(m.R(m.LXCC)),
          CV(m.R(m.LXCV)),
          BUFF(m.R(m.LXBUFF)),
          HYDK(m.R(s.LXHYDK) + (k13 - 1) * nlcell),
          BOTTOM(m.R(m.LXBOTTOM) + (k13 - 1) * nlcell),
          TOP(m.LAYCON[K] == 3 ? m.R(m.LXTOP) + (k23 - 1) * nlcell : nullptr),
          wetTried(s.IWETOPT != 0 && m.ITERNUM % s.IWETINT == 0),
          WETDRY(s.IWETOPT != 0 ? m.R(s.LXWETDRY) + (k13 - 1) * nlcell : nullptr),
          CVWET(m.R(s.LXCVWET)),
          unconfinedMean(m.LAYAVG[K] == 30) {}

    // A no-flow cell (i, j) is wetted when wetting is tried in this iteration,
    // its WETDRY is not 0 and the head of the cell below, or with a positive
    // WETDRY of a side neighbour, reaches BOTTOM + |WETDRY|. The wetted cell
    // gets its head and its vertical conductances back and is marked.
    bool wet(int i, int j) {
        const int64 c = static_cast<int64>(i - 1) * NC + (j - 1);
        const int64 n = base + c;
        if (!(wetTried && WETDRY[c] != 0.0f)) return false;
        const float WD = WETDRY[c];
        const float WT = f4(static_cast<double>(BOTTOM[c]) + std::fabs(WD));
        float HN = 0.0f;
        // A neighbour wets the cell when its head reaches the threshold;
        // cells wetted earlier in this sweep (30000) do not count.
        const auto reaches = [&](int64 nb, bool excludeWetted) {
            if (IBOUND[nb] <= 0 || (excludeWetted && IBOUND[nb] == kWetMark)) return false;
            HN = static_cast<float>(HNEW[nb]);
            return HN >= WT;
        };
        bool wetted = false;
        if (K < NL && reaches(n + nlcell, false))
            wetted = true;
        else if (WD > 0.0f) {
            wetted = (j > 1 && reaches(n - 1, true)) || (j < NC && reaches(n + 1, false)) ||
                     (i > 1 && reaches(n - NC, true)) || (i < NR && reaches(n + NC, false));
        }
        if (!wetted) return false;
        const double BT = BOTTOM[c];
        if (s.IWETEQ == 0)
            HNEW[n] = BT + static_cast<double>(s.WETFAC) * (static_cast<double>(HN) - BT);
        else
            HNEW[n] = BT + static_cast<double>(s.WETFAC) * std::fabs(WD);
        if (K < NL && IBOUND[n + nlcell] != 0) CV[n] = CVWET[n];
        if (K > 1 && IBOUND[n - nlcell] != 0) CV[n - nlcell] = CVWET[n - nlcell];
        IBOUND[n] = kWetMark;
        list.add(m, K, "WET", i, j);
        return true;
    }

    // The saturated thickness of an active cell (i, j), the head limited to
    // the top in type 3, into CC (times HYDK) or, for the unconfined mean,
    // HYDK into CC and the thickness into BUFF. A cell without any goes dry:
    // the dry head, no conductances, no flow (a constant-head cell stops the
    // run).
    void thicknessOrDry(int i, int j) {
        const int64 c = static_cast<int64>(i - 1) * NC + (j - 1);
        const int64 n = base + c;
        const float B = saturatedThickness(HNEW[n], TOP, BOTTOM, c);
        if (B > 0.0f) {
            if (unconfinedMean) {
                CC[n] = HYDK[c];
                BUFF[n] = B;
            } else {
                const float T = f4(static_cast<double>(B) * HYDK[c]);
                if (!std::isfinite(T)) [[unlikely]]
                    nonFiniteValueError(m, "BCF: TRANSMISSIVITY", K, i, j, T,
                                        "SATURATED THICKNESS " + realText(B) +
                                            " TIMES HYD. COND. " + realText(HYDK[c]));
                CC[n] = T;
            }
            return;
        }
        // NaN (or minus infinity) would pass for no thickness and dry the
        // cell. An infinite thickness gives an infinite transmissivity or
        // conductance, refused where it is formed.
        if (!std::isfinite(B)) [[unlikely]]
            thicknessError(i, j, B);
        list.add(m, K, "DRY", i, j);
        HNEW[n] = s.HDRYVAL;
        CC[n] = 0.0f;
        if (IBOUND[n] < 0)
            m.stop({" ", " CONSTANT-HEAD CELL WENT DRY -- SIMULATION ABORTED",
                    " LAYER=" + fmtI(K, 2) + "   ROW=" + fmtI(i, 3) + "   COLUMN=" + fmtI(j, 3) +
                        "   ITERATION=" + fmtI(m.ITERNUM, 3) + "   TIME STEP=" + fmtI(m.KSTEP, 3) +
                        "   STRESS PERIOD=" + fmtI(m.KPERIOD, 3)});
        IBOUND[n] = 0;
        if (K < NL) CV[n] = 0.0f;
        if (K > 1) CV[n - nlcell] = 0.0f;
    }

    [[noreturn]] void thicknessError(int i, int j, float B) const {
        const int64 c = static_cast<int64>(i - 1) * NC + (j - 1);
        std::string operands = "HEAD " + realText(static_cast<float>(HNEW[base + c]));
        if (TOP != nullptr) operands += ", TOP " + realText(TOP[c]);
        nonFiniteValueError(m, "BCF: SATURATED THICKNESS", K, i, j, B,
                            operands + ", BOTTOM " + realText(BOTTOM[c]));
    }
};

}  // namespace

// Wetting and drying cell by cell in row order (the conversions listed),
// the wetted marks cleared, then the layer's conductances by its mean.
void SBCF5H(Model& m, int K, int K13, int K23) {
    WaterTableLayer layer(m, K, K13, K23);
    for (int i = 1; i <= layer.NR; ++i) {
        for (int j = 1; j <= layer.NC; ++j) {
            const int64 n = layer.base + static_cast<int64>(i - 1) * layer.NC + (j - 1);
            if (layer.IBOUND[n] == 0 && !layer.wet(i, j)) {
                layer.CC[n] = 0.0f;
                if (layer.unconfinedMean) layer.BUFF[n] = 0.0f;
                continue;
            }
            layer.thicknessOrDry(i, j);
        }
    }
    if (layer.list.count > 0) layer.list.print(m, K);

    if (layer.s.IWETOPT != 0)
        for (int64 c = 0; c < layer.nlcell; ++c)
            if (layer.IBOUND[layer.base + c] == kWetMark) layer.IBOUND[layer.base + c] = 1;

    switch (m.LAYAVG[K]) {
        case 0: SBCF5C(m, K); break;
        case 10: SBCF5A(m, K); break;
        case 20: SBCF5L(m, K); break;
        default: SBCF5U(m, K); break;
    }
}

// ---------------------------------------------------------------- BCF5FM ----
void BCF5FM(Model& m) {
    const int NC = m.NCOLS, NR = m.NROWS, NL = m.NLAYS;
    const int64 nlcell = static_cast<int64>(NC) * NR;

    // Conductances of the water-table layers from the current heads.
    {
        for (int K = 1; K <= NL; ++K) {
            const int k13 = m.LAYSLOT[K].k13;
            const int k23 = m.LAYSLOT[K].k23;
            if (hasSlot13(m.LAYCON[K])) SBCF5H(m, K, k13, k23);
        }
    }

    const std::int32_t* IBOUND = m.I(m.LXIBOUND);
    const double* HNEW = m.D(m.LXHNEW);
    const float* HPREV = m.R(m.LXHPREV);
    const float* CV = m.R(m.LXCV);
    const float* TOP = m.R(m.LXTOP);
    float* HCOF = m.R(m.LXHCOF);
    float* RHS = m.R(m.LXRHS);

    // Storage: the primary capacity applies to the part of the head change
    // above the top, the secondary capacity to the part below it.
    if (m.ISTEADY == 0) {
        const float RD = f4(1.0 / static_cast<double>(m.DELT));
        const float* STOR1 = m.R(m.LXSTOR1);
        const float* STOR2 = m.R(m.LXSTOR2);
        for (int K = 1; K <= NL; ++K) {
            const int64 base = (K - 1) * nlcell;
            if (hasSlot23(m.LAYCON[K])) {
                const int k23 = m.LAYSLOT[K].k23;
                const int64 base23 = (k23 - 1) * nlcell;
                for (int64 c = 0; c < nlcell; ++c) {
                    const int64 n = base + c;
                    if (IBOUND[n] <= 0) continue;
                    const float TP = TOP[base23 + c];
                    const float S2 = f4(static_cast<double>(STOR2[base23 + c]) * RD);
                    const float S1 = f4(static_cast<double>(STOR1[n]) * RD);
                    const float HS = static_cast<float>(HNEW[n]);
                    const float SP = HPREV[n] > TP ? S1 : S2;
                    const float SC = HS > TP ? S1 : S2;
                    HCOF[n] = f4(static_cast<double>(HCOF[n]) - SC);
                    RHS[n] = f4(static_cast<double>(RHS[n]) -
                                static_cast<double>(SP) * (static_cast<double>(HPREV[n]) - TP) -
                                static_cast<double>(SC) * TP);
                }
            } else {
                for (int64 c = 0; c < nlcell; ++c) {
                    const int64 n = base + c;
                    if (IBOUND[n] <= 0) continue;
                    const float S1 = f4(static_cast<double>(STOR1[n]) * RD);
                    HCOF[n] = f4(static_cast<double>(HCOF[n]) - S1);
                    RHS[n] = f4(static_cast<double>(RHS[n]) - static_cast<double>(S1) * HPREV[n]);
                }
            }
        }
    }

    // Vertical-flow correction: while a cell of type 2 or 3 has its head
    // below its top, flow from the cell above is CV times (upper head minus
    // that top), carried explicitly in RHS of both cells.
    for (int K = 1; K <= NL; ++K) {
        const int64 base = (K - 1) * nlcell;
        const int k23 = m.LAYSLOT[K].k23;
        if (hasSlot23(m.LAYCON[K])) {
            if (K > 1) {
                const float* top = TOP + (k23 - 1) * nlcell;
                for (int64 c = 0; c < nlcell; ++c) {
                    const int64 n = base + c;
                    if (IBOUND[n] <= 0) continue;
                    const float HS = static_cast<float>(HNEW[n]);
                    if (HS < top[c])
                        RHS[n] = f4(static_cast<double>(RHS[n]) +
                                    (static_cast<double>(top[c]) - HS) * CV[n - nlcell]);
                }
            }
        }
        if (K < NL && hasSlot23(m.LAYCON[K + 1])) {
            const float* top = TOP + static_cast<int64>(k23) * nlcell;  // slot k23 + 1
            for (int64 c = 0; c < nlcell; ++c) {
                const int64 n = base + c;
                if (IBOUND[n] <= 0) continue;
                const float HS = static_cast<float>(HNEW[n + nlcell]);
                if (HS < top[c])
                    RHS[n] = f4(static_cast<double>(RHS[n]) -
                                (static_cast<double>(top[c]) - HS) * CV[n]);
            }
        }
    }
}

// ---------------------------------------------------------------- BCF5AD ----
void BCF5AD(Model& m) {
    const Bcf5State& s = *m.bcf5;
    if (m.ISTEADY != 0 || s.IWETOPT == 0) return;
    const int64 nlcell = static_cast<int64>(m.NCOLS) * m.NROWS;
    const std::int32_t* IBOUND = m.I(m.LXIBOUND);
    float* HPREV = m.R(m.LXHPREV);
    const float* BOTTOM = m.R(m.LXBOTTOM);
    const float* WETDRY = m.R(s.LXWETDRY);
    for (int K = 1; K <= m.NLAYS; ++K) {
        if (!hasSlot13(m.LAYCON[K])) continue;
        const int k13 = m.LAYSLOT[K].k13;
        const int64 base = (K - 1) * nlcell, base13 = (k13 - 1) * nlcell;
        for (int64 c = 0; c < nlcell; ++c)
            if (IBOUND[base + c] == 0 && WETDRY[base13 + c] != 0.0f)
                HPREV[base + c] = BOTTOM[base13 + c];
    }
}

// ---------------------------------------------------------------- SBCF5S ----
void SBCF5S(Model& m) {
    if (m.ISTEADY != 0) return;
    static constexpr std::string_view kLabel = "         STORAGE";
    const int NC = m.NCOLS, NR = m.NROWS, NL = m.NLAYS;
    const int64 nlcell = static_cast<int64>(NC) * NR;
    const float RD = f4(1.0 / static_cast<double>(m.DELT));
    clearBuff(m);
    const std::int32_t* IBOUND = m.I(m.LXIBOUND);
    const double* HNEW = m.D(m.LXHNEW);
    const float* HPREV = m.R(m.LXHPREV);
    const float* STOR1 = m.R(m.LXSTOR1);
    const float* STOR2 = m.R(m.LXSTOR2);
    const float* TOP = m.R(m.LXTOP);
    float* BUFF = m.R(m.LXBUFF);

    double rin = 0.0, rout = 0.0;
    for (int K = 1; K <= NL; ++K) {
        const bool slot23 = hasSlot23(m.LAYCON[K]);
        const int k23 = m.LAYSLOT[K].k23;
        const int64 base = (K - 1) * nlcell, base23 = (k23 - 1) * nlcell;
        for (int64 c = 0; c < nlcell; ++c) {
            const int64 n = base + c;
            if (IBOUND[n] <= 0) continue;
            const float HS = static_cast<float>(HNEW[n]);
            const float S1 = f4(static_cast<double>(STOR1[n]) * RD);
            float Q;
            if (slot23) {
                const float TP = TOP[base23 + c];
                const float S2 = f4(static_cast<double>(STOR2[base23 + c]) * RD);
                const float SP = HPREV[n] > TP ? S1 : S2;
                const float SC = HS > TP ? S1 : S2;
                Q = f4(static_cast<double>(SP) * (static_cast<double>(HPREV[n]) - TP) +
                       static_cast<double>(SC) * TP - static_cast<double>(SC) * HS);
            } else {
                Q = f4(static_cast<double>(S1) * HPREV[n] - static_cast<double>(S1) * HS);
            }
            BUFF[n] = Q;
            if (Q > 0.0f)
                rin += Q;
            else if (Q < 0.0f)
                rout -= Q;
        }
    }

    const int sw = saveSwitch(m);
    const Bcf5State& s = *m.bcf5;
    if (sw == 1)
        UBUDSV(m.units, m.KSTEP, m.KPERIOD, kLabel, s.ICBBCF, BUFF, NC, NR, NL, m.LSTUNIT);
    else if (sw == 2)
        UBDSV1(m.units, m.KSTEP, m.KPERIOD, kLabel, s.ICBBCF, BUFF, NC, NR, NL, m.LSTUNIT, m.DELT,
               m.TIMPER, m.TIMTOT, IBOUND);
    budgetRow(m, f4(rin), f4(rout), kLabel);
}

// ---------------------------------------------------------------- SBCF5F ----
void SBCF5F(Model& m) {
    static constexpr std::string_view kLabel = "   CONSTANT HEAD";
    const Bcf5State& s = *m.bcf5;
    const int NC = m.NCOLS, NR = m.NROWS, NL = m.NLAYS;
    const int64 nlcell = static_cast<int64>(NC) * NR;
    const std::int32_t* IBOUND = m.I(m.LXIBOUND);
    const double* HNEW = m.D(m.LXHNEW);
    const float* CR = m.R(m.LXCR);
    const float* CC = m.R(m.LXCC);
    const float* CV = m.R(m.LXCV);
    const float* TOP = m.R(m.LXTOP);
    float* BUFF = m.R(m.LXBUFF);
    const int sw = saveSwitch(m);
    const bool listing = s.ICBBCF < 0 && m.ICBCFL != 0;
    const bool chToCh = m.ICHFLOW != 0;

    clearBuff(m);
    if (sw == 2) {
        int count = 0;
        for (int64 n = 0; n < m.NCELLS; ++n)
            if (IBOUND[n] < 0) ++count;
        UBDSV2(m.units, m.KSTEP, m.KPERIOD, kLabel, s.ICBBCF, NC, NR, NL, count, m.LSTUNIT, m.DELT,
               m.TIMPER, m.TIMTOT, IBOUND);
    }

    double rin = 0.0, rout = 0.0;
    bool headPrinted = false;
    // A face counts when the neighbour is active and, unless flow between
    // constant-head cells is asked for, not itself a constant-head cell.
    const auto counts = [&](int64 nb) { return IBOUND[nb] != 0 && (chToCh || IBOUND[nb] >= 0); };
    const auto faceFlow = [&](double h, double hn, float cond) {
        const float Q = f4(static_cast<double>(static_cast<float>(h - hn)) * cond);
        if (Q > 0.0f)
            rin += Q;
        else if (Q < 0.0f)
            rout -= Q;
        return Q;
    };
    for (int K = 1; K <= NL; ++K) {
        const bool slot23 = hasSlot23(m.LAYCON[K]);
        const int k23 = m.LAYSLOT[K].k23;
        const bool below23 = K < NL && hasSlot23(m.LAYCON[K + 1]);
        for (int i = 1; i <= NR; ++i)
            for (int j = 1; j <= NC; ++j) {
                const int64 c = static_cast<int64>(i - 1) * NC + (j - 1);
                const int64 n = (K - 1) * nlcell + c;
                if (IBOUND[n] >= 0) continue;
                const double h = HNEW[n];
                float Q1 = 0.0f, Q2 = 0.0f, Q3 = 0.0f, Q4 = 0.0f, Q5 = 0.0f, Q6 = 0.0f;
                if (j > 1 && counts(n - 1)) Q1 = faceFlow(h, HNEW[n - 1], CR[n - 1]);
                if (j < NC && counts(n + 1)) Q2 = faceFlow(h, HNEW[n + 1], CR[n]);
                if (i > 1 && counts(n - NC)) Q3 = faceFlow(h, HNEW[n - NC], CC[n - NC]);
                if (i < NR && counts(n + NC)) Q4 = faceFlow(h, HNEW[n + NC], CC[n]);
                if (K > 1 && counts(n - nlcell)) {
                    double HC = h;
                    if (slot23) {
                        const float tp = TOP[(k23 - 1) * nlcell + c];
                        if (static_cast<float>(h) < tp) HC = tp;
                    }
                    Q5 = faceFlow(HC, HNEW[n - nlcell], CV[n - nlcell]);
                }
                if (K < NL && counts(n + nlcell)) {
                    double HB = HNEW[n + nlcell];
                    if (below23) {
                        const float tp = TOP[static_cast<int64>(k23) * nlcell + c];
                        if (static_cast<float>(HB) < tp) HB = tp;
                    }
                    Q6 = faceFlow(h, HB, CV[n]);
                }
                const float rate = f4(static_cast<double>(Q1) + Q2 + Q3 + Q4 + Q5 + Q6);
                BUFF[n] = rate;
                if (listing) {
                    if (!headPrinted) {
                        m.lst(" ");
                        m.lst(" " + std::string(kLabel) + "   PERIOD" + fmtI(m.KPERIOD, 3) +
                              "   STEP" + fmtI(m.KSTEP, 3));
                        headPrinted = true;
                    }
                    m.lst(" LAYER" + fmtI(K, 3) + "   ROW" + fmtI(i, 4) + "   COL" + fmtI(j, 4) +
                          "   RATE" + fmtG(rate, 15, 6, true));
                }
                if (sw == 2) UBDSVA(m.units, s.ICBBCF, NC, NR, j, i, K, rate, IBOUND, NL);
            }
    }

    if (sw == 1) UBUDSV(m.units, m.KSTEP, m.KPERIOD, kLabel, s.ICBBCF, BUFF, NC, NR, NL, m.LSTUNIT);
    budgetRow(m, f4(rin), f4(rout), kLabel);
}

// ---------------------------------------------------------------- SBCF5B ----
void SBCF5B(Model& m, int IFACE) {
    const int sw = saveSwitch(m);
    const int NC = m.NCOLS, NR = m.NROWS, NL = m.NLAYS;
    if (sw == 0) return;
    if ((IFACE == 1 && NC == 1) || (IFACE == 2 && NR == 1) || (IFACE == 3 && NL == 1)) return;
    if (IFACE < 1 || IFACE > 3) return;
    const Bcf5State& s = *m.bcf5;
    const int64 nlcell = static_cast<int64>(NC) * NR;
    const std::int32_t* IBOUND = m.I(m.LXIBOUND);
    const double* HNEW = m.D(m.LXHNEW);
    const float* TOP = m.R(m.LXTOP);
    float* BUFF = m.R(m.LXBUFF);
    const bool chToCh = m.ICHFLOW != 0;
    const float* C = IFACE == 1 ? m.R(m.LXCR) : IFACE == 2 ? m.R(m.LXCC) : m.R(m.LXCV);
    const int64 step = IFACE == 1 ? 1 : IFACE == 2 ? NC : nlcell;
    static constexpr std::string_view kLabels[3] = {"FLOW RIGHT FACE ", "FLOW FRONT FACE ",
                                                    "FLOW LOWER FACE "};

    clearBuff(m);
    for (int K = 1; K <= NL; ++K) {
        const int k23 = m.LAYSLOT[K].k23;
        if (IFACE == 3 && K == NL) break;
        // For the lower face, a lower cell of type 2 or 3 whose head is
        // below its top passes on CV times (upper head minus that top).
        const float* topBelow = IFACE == 3 && hasSlot23(m.LAYCON[K + 1])
                                    ? TOP + static_cast<int64>(k23) * nlcell
                                    : nullptr;
        for (int i = 1; i <= NR; ++i) {
            if (IFACE == 2 && i == NR) break;
            for (int j = 1; j <= NC; ++j) {
                if (IFACE == 1 && j == NC) break;
                const int64 c = static_cast<int64>(i - 1) * NC + (j - 1);
                const int64 n = (K - 1) * nlcell + c;
                const int64 nb = n + step;
                const bool evaluate = chToCh ? (IBOUND[n] != 0 && IBOUND[nb] != 0)
                                             : (IBOUND[n] > 0 || IBOUND[nb] > 0);
                if (!evaluate) continue;
                double hn = HNEW[nb];
                if (topBelow != nullptr && static_cast<float>(hn) < topBelow[c]) hn = topBelow[c];
                BUFF[n] = f4(static_cast<double>(static_cast<float>(HNEW[n] - hn)) * C[n]);
            }
        }
    }

    const std::string_view label = kLabels[IFACE - 1];
    if (sw == 1)
        UBUDSV(m.units, m.KSTEP, m.KPERIOD, label, s.ICBBCF, BUFF, NC, NR, NL, m.LSTUNIT);
    else if (sw == 2)
        UBDSV1(m.units, m.KSTEP, m.KPERIOD, label, s.ICBBCF, BUFF, NC, NR, NL, m.LSTUNIT, m.DELT,
               m.TIMPER, m.TIMTOT, IBOUND);
}
