// ibs1.cpp: interbed storage. For an interbed cell with head h, previous
// head hp and preconsolidation head hc, the interbeds release in a step
//     se (hp - hc) + s (hc - h),   s = se when h >= hc, else sv,
// (se, sv: elastic and virgin storage coefficient x cell area): elastic down
// to hc, virgin below it. IBS1FM adds that term (divided by DELT) to HCOF and
// RHS; IBS1BD sums it into the budget, accumulates the compaction and then
// lowers hc to the step's head where the head went below it. IBS1OT writes
// subsidence, compaction and critical head.
//
// Widths as the term is defined: the formulation and the preparation compare
// the 8-byte head with hc, the budget compares the head rounded to 4 bytes;
// the budget sums are 4-byte reals. Expressions are evaluated in double and
// rounded once where they are stored.
#include "flow/ibs1.h"

#include <climits>
#include <string>

#include "flow/bcf5.h"
#include "flow/layers.h"
#include "framework/budget.h"
#include "framework/format.h"
#include "framework/grid.h"
#include "framework/numeric.h"
#include "framework/text.h"
#include "framework/utl5.h"
#include "framework/xarray.h"

namespace {

constexpr std::string_view kBudgetLabel = "INTERBED STORAGE";
constexpr std::string_view kSubsidence = "      SUBSIDENCE";
constexpr std::string_view kCompaction = "      COMPACTION";
constexpr std::string_view kCriticalHead = "   CRITICAL HEAD";
constexpr int kFlagsPerLine = 40;   // layer flags, 2 columns each
constexpr int kLayersPerLine = 80;  // layer numbers on the echo line

// A cell whose interbeds can take part at some time: variable-head at the
// start, or a no-flow cell that the block-centred package may wet. A
// constant-head cell stays one for the whole run.
bool mayTakePart(const Model& m, const std::int32_t* IBOUND, int K, int64 n) {
    if (IBOUND[n] != 0) return IBOUND[n] > 0;
    return bcfMayWet(m, K);
}

// Storage coefficients must be finite and not negative (nor not-a-number): a
// negative storage would make the interbeds a source that grows with the
// drawdown, an infinite one an infinite storage term.
void checkStorage(Model& m, const float* a, std::string_view label, int K) {
    const std::int32_t* IBOUND = m.I(m.LXIBOUND);
    const int64 base = static_cast<int64>(K - 1) * m.NCOLS * m.NROWS;
    for (int i = 1; i <= m.NROWS; ++i)
        for (int j = 1; j <= m.NCOLS; ++j) {
            const int64 c = static_cast<int64>(i - 1) * m.NCOLS + (j - 1);
            if (!mayTakePart(m, IBOUND, K, base + c)) continue;
            checkNonNegative(m, "IBS1: " + trimmed(label), K, i, j, a[c]);
        }
}

// A save unit must be a file the name file opened unformatted and
// sequential: the layers are written as framed record pairs. It is written,
// and a unit is used in one direction only: a binary file an array was read
// from (or is read from later) is refused before anything is saved on it.
void checkSaveUnit(Model& m, std::string_view what, std::string_view word, int unit) {
    if (unit <= 0) return;
    const std::string named =
        " IBS1: " + std::string(what) + " IS TO BE SAVED ON UNIT " + intText(unit);
    if (!m.units.isUnformatted(unit) || m.units.isDirect(unit))
        m.stop(
            {named + ", WHICH IS NOT A FILE OPENED UNFORMATTED AND SEQUENTIAL BY THE NAME FILE"});
    const std::string input =
        m.units.claim(unit, Units::Role::Output,
                      "IBS1 " + std::string(what) + " SAVE FILE (" + std::string(word) + ")");
    if (!input.empty())
        m.stop({named + " (FILE " + m.units.fileName(unit) + "), WHICH IS ALSO " + input +
                ": A UNIT IS EITHER READ OR WRITTEN"});
}

// Print one layer: strips (ULAPRS) for a negative print code, with its
// absolute value; wrapped rows (ULAPRW) otherwise.
void printLayer(Model& m, const float* a, std::string_view label, int layer, int code) {
    if (code < 0)
        ULAPRS(m.units, a, label, m.KSTEP, m.KPERIOD, m.NCOLS, m.NROWS, layer,
               code == INT_MIN ? INT_MAX : -code, m.LSTUNIT);
    else
        ULAPRW(m.units, a, label, m.KSTEP, m.KPERIOD, m.NCOLS, m.NROWS, layer, code, m.LSTUNIT);
}

void saveLayer(Model& m, const float* a, std::string_view label, int layer, int unit) {
    ULASAV(m.units, a, label, m.KSTEP, m.KPERIOD, m.TIMPER, m.TIMTOT, m.NCOLS, m.NROWS, layer,
           unit);
}

}  // namespace

// ---------------------------------------------------------------- IBS1AL ----
void IBS1AL(Model& m) {
    m.ibs1 = std::make_unique<Ibs1State>();
    Ibs1State& s = *m.ibs1;
    Units& units = m.units;
    const int in = m.PKGUNIT[SLOT_IBS];
    const int64 xnextOnEntry = m.XNEXT;

    m.lst("0IBS1 -- INTERBED STORAGE PACKAGE, VERSION 1, 06/07/96 INPUT READ FROM UNIT" +
          fmtI(in, 3));
    if (m.ISTEADY != 0) {
        m.lst(" INTERBED STORAGE INAPPROPRIATE FOR STEADY-STATE PROBLEM.");
        m.lst(" OPTION CANCELLED, SIMULATION CONTINUING.");
        m.PKGUNIT[SLOT_IBS] = 0;
        return;
    }

    const std::string rec = units.read(in);
    s.ICBIBS = fieldInt(units, in, rec, 1, 10);
    s.IOCIBS = fieldInt(units, in, rec, 11, 10);
    if (s.ICBIBS > 0) m.lst(" CELL-BY-CELL FLOW TERMS WILL BE SAVED ON UNIT" + fmtI(s.ICBIBS, 3));
    checkBudgetUnit(m, "IBS1", s.ICBIBS);
    if (s.IOCIBS > 0)
        m.lst(" OUTPUT CONTROL RECORDS FOR IBS1 PACKAGE WILL BE READ EACH TIME STEP.");

    // The flag table has one entry per layer of the 200 the flow packages
    // allow; a larger grid is refused before the table is read.
    const int NL = m.NLAYS;
    if (NL > kMaxLayers)
        m.stop({" IBS1: NLAYS = " + intText(NL) + " IS MORE THAN THE " + intText(kMaxLayers) +
                " LAYERS OF THE INTERBED LAYER FLAGS IBSFLG"});
    std::string line;
    for (int k = 1; k <= NL; ++k) {
        const int field = (k - 1) % kFlagsPerLine;
        if (field == 0) line = units.read(in);
        s.IBSFLG[k] = fieldInt(units, in, line, 2 * field + 1, 2);
    }

    s.nib = 0;
    for (int k = 1; k <= NL; ++k)
        if (s.IBSFLG[k] > 0) s.LAYER[++s.nib] = k;
    const std::string head = " INTERBED STORAGE IN LAYER(S) ";
    std::string echo = head;
    for (int n = 1; n <= s.nib; ++n) {
        echo += fmtI(s.LAYER[n], 2);
        if (n % kLayersPerLine == 0 && n < s.nib) {
            m.lst(echo);
            echo = head;
        }
    }
    m.lst(echo);

    const int64 size = sizeProduct(m.NCOLS, m.NROWS, s.nib);
    reserveX(m, s.LXIBHC, size);
    reserveX(m, s.LXIBSE, size);
    reserveX(m, s.LXIBSV, size);
    reserveX(m, s.LXIBCP, size);
    XUsageForm form;
    form.usedText = " ELEMENTS OF X ARRAY USED FOR INTERBED STORAGE";
    form.usedWidth = 8;
    form.totalText = " ELEMENTS OF X ARRAY USED OUT OF";
    form.totalWidth = 8;
    form.sizeWidth = 8;
    form.overflowLine = "    ***X ARRAY MUST BE MADE LARGER***";
    reportXUsage(m, m.XNEXT - xnextOnEntry, form);
}

// ---------------------------------------------------------------- IBS1RP ----
void IBS1RP(Model& m) {
    Ibs1State& s = *m.ibs1;
    Units& units = m.units;
    const int in = m.PKGUNIT[SLOT_IBS];
    const int out = m.LSTUNIT;
    const int NC = m.NCOLS, NR = m.NROWS;
    const int64 nlcell = static_cast<int64>(NC) * NR;

    // All four arrays of an interbed layer before those of the next.
    for (int n = 1; n <= s.nib; ++n) {
        const int K = s.LAYER[n];
        const int64 slice = (n - 1) * nlcell;
        U2DREL(units, m.R(s.LXIBHC) + slice, "   PRECONSOLIDATION HEAD", NR, NC, K, in, out);
        U2DREL(units, m.R(s.LXIBSE) + slice, "ELASTIC INTERBED STORAGE", NR, NC, K, in, out);
        checkStorage(m, m.R(s.LXIBSE) + slice, "ELASTIC INTERBED STORAGE", K);
        U2DREL(units, m.R(s.LXIBSV) + slice, " VIRGIN INTERBED STORAGE", NR, NC, K, in, out);
        checkStorage(m, m.R(s.LXIBSV) + slice, " VIRGIN INTERBED STORAGE", K);
        U2DREL(units, m.R(s.LXIBCP) + slice, "     STARTING COMPACTION", NR, NC, K, in, out);
    }

    // Coefficients to capacities; the preconsolidation head is never above
    // the starting head. A no-flow cell keeps the value read: it takes no
    // part, and its printed critical head should not show the no-flow head.
    const std::int32_t* IBOUND = m.I(m.LXIBOUND);
    const double* HNEW = m.D(m.LXHNEW);
    const float* DELR = m.R(m.LXDELR);
    const float* DELC = m.R(m.LXDELC);
    for (int n = 1; n <= s.nib; ++n) {
        const int64 slice = (n - 1) * nlcell;
        const int64 base = static_cast<int64>(s.LAYER[n] - 1) * nlcell;
        float* HCRIT = m.R(s.LXIBHC) + slice;
        float* STELAS = m.R(s.LXIBSE) + slice;
        float* STVIRG = m.R(s.LXIBSV) + slice;
        for (int i = 0; i < NR; ++i)
            for (int j = 0; j < NC; ++j) {
                const int64 c = static_cast<int64>(i) * NC + j;
                const double area = static_cast<double>(DELR[j]) * DELC[i];
                STELAS[c] = f4(area * STELAS[c]);
                STVIRG[c] = f4(area * STVIRG[c]);
                if (IBOUND[base + c] != 0 && HNEW[base + c] < static_cast<double>(HCRIT[c]))
                    HCRIT[c] = f4(HNEW[base + c]);
            }
    }

    s.IFMSUB = s.IFMCOM = s.IFMCRH = 0;
    s.IUNSUB = s.IUNCOM = s.IUNCRH = 0;
    if (s.IOCIBS <= 0) return;
    const std::string rec = units.read(in);
    s.IFMSUB = fieldInt(units, in, rec, 1, 10);
    s.IFMCOM = fieldInt(units, in, rec, 11, 10);
    s.IFMCRH = fieldInt(units, in, rec, 21, 10);
    s.IUNSUB = fieldInt(units, in, rec, 31, 10);
    s.IUNCOM = fieldInt(units, in, rec, 41, 10);
    s.IUNCRH = fieldInt(units, in, rec, 51, 10);
    m.lst("0    SUBSIDENCE PRINT FORMAT IS NUMBER" + fmtI(s.IFMSUB, 4));
    m.lst("     COMPACTION PRINT FORMAT IS NUMBER" + fmtI(s.IFMCOM, 4));
    m.lst("  CRITICAL HEAD PRINT FORMAT IS NUMBER" + fmtI(s.IFMCRH, 4));
    if (s.IUNSUB > 0) m.lst("0    UNIT FOR SAVING SUBSIDENCE IS" + fmtI(s.IUNSUB, 4));
    if (s.IUNCOM > 0) m.lst("     UNIT FOR SAVING COMPACTION IS" + fmtI(s.IUNCOM, 4));
    if (s.IUNCRH > 0) m.lst("  UNIT FOR SAVING CRITICAL HEAD IS" + fmtI(s.IUNCRH, 4));
    checkSaveUnit(m, "SUBSIDENCE", "IUNSUB", s.IUNSUB);
    checkSaveUnit(m, "COMPACTION", "IUNCOM", s.IUNCOM);
    checkSaveUnit(m, "CRITICAL HEAD", "IUNCRH", s.IUNCRH);
}

// ---------------------------------------------------------------- IBS1FM ----
void IBS1FM(Model& m) {
    const Ibs1State& s = *m.ibs1;
    const int64 nlcell = static_cast<int64>(m.NCOLS) * m.NROWS;
    const float rd = f4(1.0 / static_cast<double>(m.DELT));
    const std::int32_t* IBOUND = m.I(m.LXIBOUND);
    const double* HNEW = m.D(m.LXHNEW);
    const float* HPREV = m.R(m.LXHPREV);
    float* RHS = m.R(m.LXRHS);
    float* HCOF = m.R(m.LXHCOF);
    const float* HCRIT = m.R(s.LXIBHC);
    const float* STELAS = m.R(s.LXIBSE);
    const float* STVIRG = m.R(s.LXIBSV);
    for (int n = 1; n <= s.nib; ++n) {
        const int64 slice = (n - 1) * nlcell;
        const int64 base = static_cast<int64>(s.LAYER[n] - 1) * nlcell;
        for (int64 c = 0; c < nlcell; ++c) {
            const int64 g = base + c;
            if (IBOUND[g] <= 0) continue;
            const float s1 = f4(static_cast<double>(rd) * STELAS[slice + c]);
            const float hc = HCRIT[slice + c];
            float s2 = s1;
            if (HNEW[g] < static_cast<double>(hc))
                s2 = f4(static_cast<double>(rd) * STVIRG[slice + c]);
            RHS[g] = f4((static_cast<double>(RHS[g]) - (static_cast<double>(s2) - s1) * hc) -
                        static_cast<double>(s1) * HPREV[g]);
            HCOF[g] = f4(static_cast<double>(HCOF[g]) - s2);
        }
    }
}

// ---------------------------------------------------------------- IBS1BD ----
void IBS1BD(Model& m) {
    const Ibs1State& s = *m.ibs1;
    const int NC = m.NCOLS, NR = m.NROWS;
    const int64 nlcell = static_cast<int64>(NC) * NR;
    const bool saving = budgetSaveForm(m, s.ICBIBS) != 0;
    const float rd = f4(1.0 / static_cast<double>(m.DELT));
    const std::int32_t* IBOUND = m.I(m.LXIBOUND);
    const double* HNEW = m.D(m.LXHNEW);
    const float* HPREV = m.R(m.LXHPREV);
    const float* DELR = m.R(m.LXDELR);
    const float* DELC = m.R(m.LXDELC);
    float* BUFF = m.R(m.LXBUFF);
    float* HCRIT = m.R(s.LXIBHC);
    const float* STELAS = m.R(s.LXIBSE);
    const float* STVIRG = m.R(s.LXIBSV);
    float* BEDCMP = m.R(s.LXIBCP);

    if (saving) clearBuff(m);
    float RIN = 0.0f, ROUT = 0.0f;
    for (int n = 1; n <= s.nib; ++n) {
        const int64 slice = (n - 1) * nlcell;
        const int64 base = static_cast<int64>(s.LAYER[n] - 1) * nlcell;
        for (int i = 0; i < NR; ++i)
            for (int j = 0; j < NC; ++j) {
                const int64 c = slice + static_cast<int64>(i) * NC + j;
                const int64 g = base + static_cast<int64>(i) * NC + j;
                if (IBOUND[g] <= 0) continue;
                const float hp = HPREV[g];
                const float h = f4(HNEW[g]);
                const float hc = HCRIT[c];
                const float se = STELAS[c];
                const float sc = h < hc ? STVIRG[c] : se;
                // Volume released by the interbeds in the step.
                const float v = f4((static_cast<double>(sc) - se) * hc +
                                   static_cast<double>(se) * hp - static_cast<double>(sc) * h);
                BEDCMP[c] = f4(static_cast<double>(v) / (static_cast<double>(DELR[j]) * DELC[i]) +
                               BEDCMP[c]);
                if (saving) BUFF[g] = f4(static_cast<double>(v) * rd + BUFF[g]);
                if (v > 0.0f)
                    RIN = f4(static_cast<double>(RIN) + v);
                else if (v < 0.0f)
                    ROUT = f4(static_cast<double>(ROUT) - v);
            }
    }
    if (saving)
        UBUDSV(m.units, m.KSTEP, m.KPERIOD, kBudgetLabel, s.ICBIBS, BUFF, NC, NR, m.NLAYS,
               m.LSTUNIT);

    // The sums are volumes: the rates are the sums over DELT and the
    // cumulative volumes grow by the sums themselves.
    budgetRowFromVolumes(m, f4(static_cast<double>(RIN) * rd), f4(static_cast<double>(ROUT) * rd),
                         RIN, ROUT, kBudgetLabel);

    // The preconsolidation head follows the head downward.
    for (int n = 1; n <= s.nib; ++n) {
        const int64 slice = (n - 1) * nlcell;
        const int64 base = static_cast<int64>(s.LAYER[n] - 1) * nlcell;
        for (int64 c = 0; c < nlcell; ++c) {
            if (IBOUND[base + c] <= 0) continue;
            const float h = f4(HNEW[base + c]);
            if (h < HCRIT[slice + c]) HCRIT[slice + c] = h;
        }
    }
}

// ---------------------------------------------------------------- IBS1OT ----
void IBS1OT(Model& m) {
    const Ibs1State& s = *m.ibs1;
    Units& units = m.units;
    const int in = m.PKGUNIT[SLOT_IBS];
    const int64 nlcell = static_cast<int64>(m.NCOLS) * m.NROWS;

    // The flags hold for this step only.
    int ISUBPR = m.KSTEP == m.NSTEPS ? 1 : 0;
    int ICOMPR = 0, IHCPR = 0, ISUBSV = 0, ICOMSV = 0, IHCSV = 0;
    if (s.IOCIBS > 0) {
        const std::string rec = units.read(in);
        ISUBPR = fieldInt(units, in, rec, 1, 10);
        ICOMPR = fieldInt(units, in, rec, 11, 10);
        IHCPR = fieldInt(units, in, rec, 21, 10);
        ISUBSV = fieldInt(units, in, rec, 31, 10);
        ICOMSV = fieldInt(units, in, rec, 41, 10);
        IHCSV = fieldInt(units, in, rec, 51, 10);
        m.lst("0FLAGS FOR PRINTING AND STORING SUBSIDENCE, COMPACTION, AND CRITICAL HEAD:");
        m.lst("   ISUBPR    ICOMPR    IHCPR     ISUBSV    ICOMSV    IHCSV   ");
        m.lst(" " + std::string(60, '-'));
        m.lst(fmtI(ISUBPR, 6) + fmtI(ICOMPR, 10) + fmtI(IHCPR, 10) + fmtI(ISUBSV, 10) +
              fmtI(ICOMSV, 10) + fmtI(IHCSV, 10));
    }

    // A save asked for without a save unit would write on no file.
    const auto needUnit = [&](int flag, int unit, std::string_view what, std::string_view word) {
        if (flag > 0 && unit <= 0)
            m.stop({" IBS1: " + std::string(what) + " IS TO BE SAVED IN TIME STEP " +
                    intText(m.KSTEP) + " OF STRESS PERIOD " + intText(m.KPERIOD) + ", BUT " +
                    std::string(word) + " = " + intText(unit) + " NAMES NO SAVE UNIT"});
    };
    needUnit(ISUBSV, s.IUNSUB, "SUBSIDENCE", "IUNSUB");
    needUnit(ICOMSV, s.IUNCOM, "COMPACTION", "IUNCOM");
    needUnit(IHCSV, s.IUNCRH, "CRITICAL HEAD", "IUNCRH");

    const float* BEDCMP = m.R(s.LXIBCP);
    const float* HCRIT = m.R(s.LXIBHC);
    if (ISUBPR > 0 || ISUBSV > 0) {
        // Subsidence in layer 1 of BUFF: the compaction summed over the
        // interbed layers, in layer order.
        float* BUFF = m.R(m.LXBUFF);
        for (int64 c = 0; c < nlcell; ++c) BUFF[c] = 0.0f;
        for (int n = 1; n <= s.nib; ++n) {
            const float* slice = BEDCMP + (n - 1) * nlcell;
            for (int64 c = 0; c < nlcell; ++c)
                BUFF[c] = f4(static_cast<double>(BUFF[c]) + slice[c]);
        }
        if (ISUBPR > 0) printLayer(m, BUFF, kSubsidence, 1, s.IFMSUB);
        if (ISUBSV > 0) saveLayer(m, BUFF, kSubsidence, 1, s.IUNSUB);
    }
    if (ICOMPR > 0)
        for (int n = 1; n <= s.nib; ++n)
            printLayer(m, BEDCMP + (n - 1) * nlcell, kCompaction, s.LAYER[n], s.IFMCOM);
    if (ICOMSV > 0)
        for (int n = 1; n <= s.nib; ++n)
            saveLayer(m, BEDCMP + (n - 1) * nlcell, kCompaction, s.LAYER[n], s.IUNCOM);
    if (IHCPR > 0)
        for (int n = 1; n <= s.nib; ++n)
            printLayer(m, HCRIT + (n - 1) * nlcell, kCriticalHead, s.LAYER[n], s.IFMCRH);
    if (IHCSV > 0)
        for (int n = 1; n <= s.nib; ++n)
            saveLayer(m, HCRIT + (n - 1) * nlcell, kCriticalHead, s.LAYER[n], s.IUNCRH);
}
