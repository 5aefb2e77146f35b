// fhb1.cpp: flows and heads specified at times and interpolated.
//
// Input: the first record and the auxiliary names are read from the package
// file; every block (times, flow cells, head cells, auxiliary series) has a
// control record on the package file (data unit, multiplier, print flag) and
// its values on the data unit, each read in the list form. The series are
// read once; nothing is read at later stress periods.
//
// Per time step, with t1 and t2 the start and end of the step:
//   step flow   = (1 / DELT) x integral from t1 to t2 of the piecewise-linear
//                 rate series (trapezoids over the given times inside the step)
//   head        = head series at t2
//   auxiliaries = their series at t2 - (1 - weight) x DELT
// The step flow Q of a variable-head cell enters its equation as RHS -= Q.
#include "boundaries/fhb1.h"

#include <algorithm>
#include <cmath>

#include "framework/bas5.h"
#include "framework/budget.h"
#include "framework/format.h"
#include "framework/grid.h"
#include "framework/stop.h"
#include "framework/text.h"
#include "framework/utl5.h"
#include "framework/xarray.h"

namespace {

constexpr const char* kLabel = " SPECIFIED FLOWS";
constexpr int kNameWidth = 16;
constexpr int kValuesPerLine = 5;

Fhb1State& state(Model& m) { return *m.fhb1; }

// A block control record: the unit its values are read from, the multiplier
// of every real it holds and the print flag.
struct BlockControl {
    std::int32_t unit = 0;
    float factor = 0.0f;
    std::int32_t print = 0;
};

// Read a block control record from the package file. The data unit must be
// a file the name file opened for formatted sequential reading (the package
// file itself counts); the listing file is output only. The unit is read,
// and a unit is used in one direction only: a file the model writes (a head
// save file, say) is refused before anything is written over it.
BlockControl SFHB1C(Model& m, int in, std::string_view block) {
    BlockControl c;
    listRead(m.units, in, {c.unit, c.factor, c.print});
    const std::string named = " FHB1: " + std::string(block) + ": DATA UNIT " + intText(c.unit);
    bool opened = m.units.isOpen(c.unit);
    if (c.unit != in) opened = opened && openedByNameFile(m, c.unit);
    if (!opened || !m.units.isFormatted(c.unit) || m.units.isDirect(c.unit) || c.unit == m.LSTUNIT)
        m.stop({"",
                named + " IS NOT A FILE OPENED FOR FORMATTED SEQUENTIAL READING BY THE NAME FILE"});
    const std::string output =
        m.units.claim(c.unit, Units::Role::Input, "FHB1 DATA INPUT (" + std::string(block) + ")");
    if (!output.empty())
        m.stop({"", named + " (FILE " + m.units.fileName(c.unit) + ") IS ALSO " + output +
                        ": A UNIT IS EITHER READ OR WRITTEN"});
    return c;
}

// The dash rule under a cell table heading.
std::string dashRule(int ntim) {
    const int64 n = std::min<int64>(12 * static_cast<int64>(ntim) + 19, 79);
    return " " + std::string(static_cast<std::size_t>(n), '-');
}

// The echo of one cell: layer, row, column, IAUX, then the values five to a
// record, further records indented by 20 blanks.
void SFHB1E(Model& m, const std::int32_t* cell, const float* v, int n) {
    std::string line =
        " " + fmtI(cell[0], 4) + fmtI(cell[1], 5) + fmtI(cell[2], 5) + fmtI(cell[3], 5);
    for (int i = 0; i < n; ++i) {
        if (i > 0 && i % kValuesPerLine == 0) {
            m.lst(line);
            line = blanks(20);
        }
        line += fmtG(v[i], 12, 4, false);
    }
    m.lst(line);
}

// Multiply the n values of one series by the block's factor (4-byte
// products). A value whose product overflows is refused, named by the block,
// `where` (the cell, or nothing for the times) and its time's number.
void scale(Model& m, float* v, int64 n, const BlockControl& c, std::string_view block,
           std::string_view where) {
    if (const int64 k = multiplyValues(v, n, c.factor); k >= 0)
        m.stop(
            {"", " FHB1: " + std::string(block) + ": " +
                     overflowText(v[k], std::string(where) + "TIME " + intText(k + 1), c.factor)});
}

// A cell of a block as the refusal of a scaled value names it.
std::string cellWhere(const char* what, int L, const std::int32_t* cell) {
    return std::string(what) + " " + intText(L) + ", LAYER " + intText(cell[0]) + ", ROW " +
           intText(cell[1]) + ", COLUMN " + intText(cell[2]) + ", ";
}

// The counts that size arrays must not be negative once the package runs.
void refuseNegative(Model& m, const char* what, const char* word, int value) {
    if (value < 0)
        m.stop({"", " FHB1: " + std::string(what) + " " + word + " = " + intText(value) +
                        " IS NEGATIVE"});
}

// One block of auxiliary names and weighting factors (records 2 or 3).
void readAuxNames(Model& m, Fhb1State& s, int in, int count, int slot0, const char* kind) {
    m.lst(" " + fmtI(count, 2) + " AUXILIARY VARIABLES FOR " + kind + " CELLS WILL");
    m.lst("  BE DEFINED BY FHB FOR USE BY OTHER PACKAGES.");
    if (count <= 0) return;
    m.lst("       NAME      WEIGHTING FACTOR");
    m.lst(" " + std::string(32, '-'));
    for (int a = 0; a < count; ++a) {
        std::string line = m.units.read(in, 80);
        int icol = 1, istart = 0, istop = 0, n = 0;
        float w = 0.0f;
        URWORD(m.units, line, icol, istart, istop, 1, n, w, m.LSTUNIT, in);
        const std::string name = fixedText(wordAt(line, istart, istop), kNameWidth);
        URWORD(m.units, line, icol, istart, istop, 3, n, w, m.LSTUNIT, in);
        const auto k = static_cast<std::size_t>(slot0 + a);
        s.ANFHB[k] = name;
        s.WTFHB[k] = w;
        m.lst(" " + name + fmtF(w, 11, 2));
        // Written so that a factor that is not a number is refused too.
        if (!(w >= 0.0f && w <= 1.0f))
            m.stop({"  Aborting. Weights for Auxiliary variables cannot",
                    "  be less than 0.0 or greater than 1.0."});
    }
}

// What the flow and the head blocks print, and how refusals name them.
struct BlockTexts {
    const char* control;  // the block's control record
    const char* readOn;   // the unit line, before and after the unit
    const char* unitEnd;
    const char* multiplied;  // the factor line, before the factor
    const char* heading;     // the echo's heading
    const char* cell;        // one cell record
    const char* auxControl;  // an auxiliary series block's control record
    const char* auxFor;      // the auxiliary unit line, after the name
};
constexpr BlockTexts kFlowTexts{"FLOW BLOCK",
                                " CELL INDICIES AND SPECIFIED-FLOW RATES WILL BE READ ON UNIT",
                                ". RATES WILL",
                                " BE MULTIPLIED BY",
                                " LAYER  ROW  COL IAUX              FLOW RATES",
                                "FLOW CELL",
                                "FLOW AUXILIARY BLOCK",
                                "FOR SPECIFIED-FLOW CELLS"};
constexpr BlockTexts kHeadTexts{"HEAD BLOCK",
                                " CELL INDICIES AND SPECIFIED-HEAD VALUES WILL BE READ ON UNIT",
                                ". HEAD VALUES",
                                " WILL BE MULTIPLIED BY",
                                " LAYER  ROW  COL IAUX             HEAD VALUES",
                                "HEAD CELL",
                                "HEAD AUXILIARY BLOCK",
                                "FOR SPECIFIED-HEAD CELLS"};

// The flow cells or the head cells: their texts, counts and arrays. Cell L
// (0-based) has its layer, row, column and IAUX at cells + 4 L, its series
// at series + L x stride (the values at the times, then each auxiliary
// quantity at the times) and its current auxiliary value a (1-based) at
// aux[L x auxStride + auxFirst + a - 1].
struct CellBlock {
    const BlockTexts& text;
    int ncells;
    int naux;
    int slot0;  // the first slot of its auxiliary names and weights
    std::int32_t* cells;
    float* series;
    int64 stride;
    float* aux;
    int64 auxStride;
    int64 auxFirst;
};

CellBlock flowBlock(Model& m, const Fhb1State& s) {
    return {.text = kFlowTexts,
            .ncells = s.NFHFLW,
            .naux = s.NFHAXF,
            .slot0 = 0,
            .cells = m.I(s.LXFHFC),
            .series = m.R(s.LXFHFS),
            .stride = s.NFHDFS,
            .aux = m.R(s.LXFHFV),
            .auxStride = s.NFHDFV,
            .auxFirst = 2};  // after the current and the applied flow
}

CellBlock headBlock(Model& m, const Fhb1State& s) {
    return {.text = kHeadTexts,
            .ncells = s.NFHHED,
            .naux = s.NFHAXH,
            .slot0 = kFhbMaxAux,
            .cells = m.I(s.LXFHHC),
            .series = m.R(s.LXFHHS),
            .stride = s.NFHDHS,
            .aux = m.R(s.LXFHHA),
            .auxStride = s.NFHAXH,
            .auxFirst = 0};
}

// Read one cell record of the flow or head block: layer, row, column, IAUX
// and the NFHTIM values, all in one list-form read. The cell is checked
// against the grid before anything is stored.
void readCell(Model& m, int unit, std::int32_t* cell, std::vector<float>& values,
              std::vector<ListValue>& list, const char* what, int L) {
    std::int32_t k = 0, i = 0, j = 0, iaux = 0;
    list.clear();
    list.emplace_back(k);
    list.emplace_back(i);
    list.emplace_back(j);
    list.emplace_back(iaux);
    for (float& v : values) list.emplace_back(v);
    listRead(m.units, unit, list.data(), static_cast<int64>(list.size()));
    const std::string where = std::string("FHB1: ") + what + " " + intText(L) + " (LAYER " +
                              intText(k) + ", ROW " + intText(i) + ", COLUMN " + intText(j) + ")";
    checkGridIndex(m, where, "LAYER", k, m.NLAYS, true, true);
    checkGridIndex(m, where, "ROW", i, m.NROWS, true, true);
    checkGridIndex(m, where, "COLUMN", j, m.NCOLS, true, true);
    cell[0] = k;
    cell[1] = i;
    cell[2] = j;
    cell[3] = iaux;
}

// A block of cells: its control record, then every cell's record, the values
// scaled by the block's factor. `place(L, cell)` records cell L (0-based)
// and says whether its values are echoed.
template <class Place>
void readCells(Model& m, const Fhb1State& s, int in, const CellBlock& b, Place place) {
    const int ntim = s.NFHTIM;
    const BlockControl c = SFHB1C(m, in, b.text.control);
    m.lst("");
    m.lst(b.text.readOn + fmtI(c.unit, 4) + b.text.unitEnd);
    m.lst(b.text.multiplied + fmtG(c.factor, 12, 4, false) + ".");
    if (c.print > 0) {
        m.lst(b.text.heading);
        m.lst(dashRule(ntim));
    }
    std::vector<float> values(static_cast<std::size_t>(ntim));
    std::vector<ListValue> list;
    list.reserve(values.size() + 4);
    for (int L = 0; L < b.ncells; ++L) {
        std::int32_t* cell = b.cells + 4 * static_cast<int64>(L);
        readCell(m, c.unit, cell, values, list, b.text.cell, L + 1);
        float* v = b.series + static_cast<int64>(L) * b.stride;
        std::copy(values.begin(), values.end(), v);
        scale(m, v, ntim, c, b.text.control, cellWhere(b.text.cell, L + 1, cell));
        if (place(L, cell) && c.print > 0) SFHB1E(m, cell, v, ntim);
    }
}

// The auxiliary series blocks of the block's cells, one for each quantity.
void readAuxSeries(Model& m, Fhb1State& s, int in, const CellBlock& b) {
    const int ntim = s.NFHTIM;
    for (int a = 1; a <= b.naux; ++a) {
        const std::string& name = s.ANFHB[static_cast<std::size_t>(b.slot0 + a - 1)];
        const BlockControl c = SFHB1C(m, in, b.text.auxControl);
        m.lst("");
        m.lst(" " + name + b.text.auxFor + " WILL BE READ ON UNIT" + fmtI(c.unit, 4) + ".");
        m.lst(" VALUES WILL BE MULTIPLIED BY" + fmtG(c.factor, 12, 4, false) + ".");
        if (c.print > 0) {
            m.lst(" LAYER  ROW  COL IAUX  " + name);
            m.lst(dashRule(ntim));
        }
        for (int L = 0; L < b.ncells; ++L) {
            float* v = b.series + static_cast<int64>(L) * b.stride + static_cast<int64>(ntim) * a;
            listRead(m.units, c.unit, v, ntim);
            scale(m, v, ntim, c, std::string(b.text.auxControl) + " (" + trimmed(name) + ")",
                  cellWhere(b.text.cell, L + 1, b.cells + 4 * static_cast<int64>(L)));
            if (c.print > 0) SFHB1E(m, b.cells + 4 * static_cast<int64>(L), v, ntim);
        }
    }
}

// The times block: the NFHTIM times, scaled by the block's factor.
void readTimes(Model& m, Fhb1State& s, int in) {
    const int ntim = s.NFHTIM;
    float* FHTM = m.R(s.LXFHTM);
    const BlockControl c = SFHB1C(m, in, "TIMES BLOCK");
    m.lst(" TIMES FOR SPECIFIED-FLOW AND HEAD VALUES WILL BE READ ON UNIT" + fmtI(c.unit, 4) +
          " AND");
    m.lst(" MULTIPLIED BY" + fmtG(c.factor, 12, 4, false) + ".");
    listRead(m.units, c.unit, FHTM, ntim);
    scale(m, FHTM, ntim, c, "TIMES BLOCK", "");
    if (c.print <= 0) return;
    m.lst(" " + fmtI(ntim, 5) + " TIMES FOR SPECIFYING FLOWS AND HEADS:");
    std::string line;
    for (int n = 1; n <= ntim; ++n) {
        const bool first = (n - 1) % kValuesPerLine == 0;
        if (first && n > 1) m.lst(line);
        if (first)
            line = blanks(16) + fmtI(n, 8);
        else
            line += fmtI(n, 12);
    }
    m.lst(line);
    m.lst(blanks(17) + std::string(static_cast<std::size_t>(std::min(12 * ntim, 60)), '-'));
    for (int n = 0; n < ntim; ++n) {
        if (n % kValuesPerLine == 0) {
            if (n > 0) m.lst(line);
            line = blanks(17);
        }
        line += fmtG(FHTM[n], 12, 4, false);
    }
    m.lst(line);
}

// The times must start at zero and never decrease; both faults are listed
// before the run stops.
void checkTimes(Model& m, const float* FHTM, int ntim) {
    bool bad = false;
    if (FHTM[0] != 0.0f) {
        m.lst(" STARTING TIME FOR SPECIFIED FLOWS AND HEADS MUST BE ZERO. ABORTING.");
        bad = true;
    }
    for (int n = 1; n < ntim; ++n)
        if (FHTM[n] < FHTM[n - 1]) {
            m.lst(" TIMES FOR SPECIFIED FLOWS MUST INCREASE.  ABORTING.");
            bad = true;
            break;
        }
    if (bad) stopRun(kExitErrorStop);
}

// The bracket of time t in the times tm[0..ntim-1] (ntim >= 2), the search
// for the upper index starting at `start` (1-based): u is the first n with
// t <= time(n), else ntim; l = u - 1; f the fraction of t between time(l)
// and time(u).
struct FhbBracket {
    int u = 2, l = 1;
    float f = 0.0f;
};

// A series value at the bracket b: (v(u) - v(l)) x f + v(l).
inline float valueAt(const float* v, const FhbBracket& b) {
    const double vl = v[b.l - 1], vu = v[b.u - 1];
    return static_cast<float>((vu - vl) * static_cast<double>(b.f) + vl);
}

FhbBracket SFHB1B(const float* tm, int ntim, float t, int start);
float SFHB1Q(const float* tm, int ntim, const float* r, float t1, float t2, float delt,
             const FhbBracket& b1, const FhbBracket& b2);

}  // namespace

// ============================================================== FHB1AL ====
void FHB1AL(Model& m) {
    m.fhb1 = std::make_unique<Fhb1State>();
    Fhb1State& s = state(m);
    for (auto& name : s.ANFHB) name = std::string(kNameWidth, ' ');
    const int in = m.PKGUNIT[SLOT_FHB];
    const int64 xnextOnEntry = m.XNEXT;

    m.lst("0FHB1 -- SPECIFIED FLOW PACKAGE, VERSION 1,12/3/96 INPUT READ FROM" + fmtI(in, 3));
    listRead(m.units, in, {s.NFHTIM, s.NFHFLW, s.NFHHED, s.IFHSTDY, s.ICBFHB, s.NFHAXF, s.NFHAXH});

    if (s.NFHFLW < 1 && s.NFHHED < 1) {
        m.lst(" SPECIFIED FLOW AND HEAD BOUNDARY OPTION CANCELLED.");
        m.lst(" NO BOUNDARY CELLS WERE SPECIFIED.");
        m.PKGUNIT[SLOT_FHB] = 0;
        return;
    }
    refuseNegative(m, "NUMBER OF SPECIFIED-FLOW CELLS", "NFHFLW", s.NFHFLW);
    refuseNegative(m, "NUMBER OF SPECIFIED-HEAD CELLS", "NFHHED", s.NFHHED);
    refuseNegative(m, "NUMBER OF FLOW AUXILIARY VARIABLES", "NFHAXF", s.NFHAXF);
    refuseNegative(m, "NUMBER OF HEAD AUXILIARY VARIABLES", "NFHAXH", s.NFHAXH);

    if (s.NFHTIM < 1)
        m.stop({" SIMULATION ABORTING.  NOT ENOUGH TIMES SPECIFIED FOR FHB1 PACKAGE."});
    if (s.NFHTIM == 1)
        m.lst("  SPECIFIED FLOW AND HEAD VALUES WILL REMAIN CONSTANT FOR ENTIRE SIMULATION.");
    else
        m.lst(" TOTAL OF" + fmtI(s.NFHTIM, 5) +
              " TIMES WILL BE USED TO DEFINE VARIATIONS IN FLOW AND HEAD.");
    m.lst(" FLOW WILL BE SPECIFIED AT A TOTAL OF" + fmtI(s.NFHFLW, 5) + " CELLS.");
    m.lst(" HEAD WILL BE SPECIFIED AT A TOTAL OF" + fmtI(s.NFHHED, 5) + " CELLS.");
    if (m.ISTEADY == 0) {
        m.lst(" FHB STEADY-STATE OPTION FLAG WILL BE IGNORED,");
        m.lst(" SIMULATION IS TRANSIENT.");
    } else if (s.IFHSTDY == 0) {
        m.lst(" FLOW, HEAD, AND AUX VARIABLES AT TIME=0 WILL BE ");
        m.lst(" USED IN STEADY-STATE SIMULATIONS.");
    } else {
        m.lst(" FLOW, HEAD, AND AUX VARIABLES WILL BE INTERPOLATED");
        m.lst(" IN STEADY-STATE SIMULATIONS.");
    }
    if (s.ICBFHB > 0) m.lst(" CELL-BY-CELL FLOWS WILL BE RECORDED ON UNIT" + fmtI(s.ICBFHB, 3));
    if (s.ICBFHB < 0) m.lst(" CELL-BY-CELL FLOWS WILL BE PRINTED WHEN ICBCFL NOT 0");
    checkBudgetUnit(m, "FHB1", s.ICBFHB);

    if (s.NFHAXF > kFhbMaxAux || s.NFHAXH > kFhbMaxAux) {
        const bool flow = s.NFHAXF > kFhbMaxAux;
        m.stop({"  ABORTING. A MAXIMUM OF 5 AUXILIARY VARIABLES CAN BE DEFINED BY FHB.",
                std::string(" FHB1: ") + (flow ? "NFHAXF" : "NFHAXH") + " = " +
                    intText(flow ? s.NFHAXF : s.NFHAXH) + " IS MORE THAN 5"});
    }
    readAuxNames(m, s, in, s.NFHAXF, 0, "SPECIFIED-FLOW");
    readAuxNames(m, s, in, s.NFHAXH, kFhbMaxAux, "SPECIFIED-HEAD");

    s.NFHDFS = sizeProduct(s.NFHTIM, s.NFHAXF + 1);
    s.NFHDFV = s.NFHAXF + 2;
    s.NFHDHS = sizeProduct(s.NFHTIM, s.NFHAXH + 1);
    reserveX(m, s.LXFHTM, s.NFHTIM);
    reserveX(m, s.LXFHFC, sizeProduct(4, s.NFHFLW));
    reserveX(m, s.LXFHFS, sizeProduct(s.NFHDFS, s.NFHFLW));
    reserveX(m, s.LXFHFV, sizeProduct(s.NFHDFV, s.NFHFLW));
    reserveX(m, s.LXFHHC, sizeProduct(4, s.NFHHED));
    reserveX(m, s.LXFHHS, sizeProduct(s.NFHDHS, s.NFHHED));
    reserveX(m, s.LXFHHA, sizeProduct(s.NFHAXH, s.NFHHED));

    XUsageForm form;
    form.usedText = " ELEMENTS IN X ARRAY ARE USED BY FHB1";
    form.usedWidth = 8;
    form.totalText = " ELEMENTS OF X ARRAY USED OUT OF";
    form.totalWidth = 8;
    form.sizeWidth = 8;
    reportXUsage(m, m.XNEXT - xnextOnEntry, form);
}

// ============================================================== FHB1RP ====
void FHB1RP(Model& m) {
    Fhb1State& s = state(m);
    const int in = m.PKGUNIT[SLOT_FHB];
    readTimes(m, s, in);
    checkTimes(m, m.R(s.LXFHTM), s.NFHTIM);

    if (s.NFHFLW > 0) {
        const CellBlock b = flowBlock(m, s);
        s.flowCell.assign(static_cast<std::size_t>(s.NFHFLW), 0);
        readCells(m, s, in, b, [&](int L, const std::int32_t* cell) {
            s.flowCell[static_cast<std::size_t>(L)] = m.cell(cell[0], cell[1], cell[2]);
            return true;
        });
        readAuxSeries(m, s, in, b);
    }

    // A head cell becomes constant-head; one over an inactive cell is
    // listed and left out (and not echoed).
    if (s.NFHHED > 0) {
        const CellBlock b = headBlock(m, s);
        std::int32_t* IBOUND = m.I(m.LXIBOUND);
        s.headCell.assign(static_cast<std::size_t>(s.NFHHED), -1);
        readCells(m, s, in, b, [&](int L, const std::int32_t* cell) {
            const int64 n = m.cell(cell[0], cell[1], cell[2]);
            if (IBOUND[n] == 0) {
                m.lst(" SPECIFIED-HEAD VALUE IGNORED AT ROW" + fmtI(cell[1], 5) + ", COLUMN" +
                      fmtI(cell[2], 5) + ", AND LAYER" + fmtI(cell[0], 5) + ".");
                return false;
            }
            // A variable-head cell takes its negated code; a constant-head
            // cell keeps its own (negating it again could overflow).
            if (IBOUND[n] > 0) IBOUND[n] = -IBOUND[n];
            s.headCell[static_cast<std::size_t>(L)] = n;
            return true;
        });
        readAuxSeries(m, s, in, b);
    }
}

// ============================================================== bracket ===
namespace {

FhbBracket SFHB1B(const float* tm, int ntim, float t, int start) {
    FhbBracket b;
    b.u = ntim;
    for (int n = start; n <= ntim; ++n)
        if (t <= tm[n - 1]) {
            b.u = n;
            break;
        }
    b.l = b.u - 1;
    const double tl = tm[b.l - 1], tu = tm[b.u - 1];
    // Equal times (a step change, or the first two times both 0) take the
    // later value instead of dividing by zero.
    b.f = tu == tl ? 1.0f : static_cast<float>((static_cast<double>(t) - tl) / (tu - tl));
    return b;
}

// The average over the step (t1, t2) of the piecewise-linear series r: the
// trapezoids from (t1, q1) over the given points inside the step to (t2, q2),
// divided by delt.
float SFHB1Q(const float* tm, int ntim, const float* r, float t1, float t2, float delt,
             const FhbBracket& b1, const FhbBracket& b2) {
    const float q1 = valueAt(r, b1);
    const float q2 = valueAt(r, b2);
    if (b2.u == b1.u) return static_cast<float>((static_cast<double>(q1) + q2) * 0.5);
    float sum = 0.0f;
    float tprev = t1, qprev = q1;
    auto trapezoid = [&](float t, float q) {
        const float dt = static_cast<float>(static_cast<double>(t) - tprev);
        sum = static_cast<float>(sum + (static_cast<double>(qprev) + q) *
                                           (0.5 * static_cast<double>(dt)));
        tprev = t;
        qprev = q;
    };
    for (int n = b1.u; n <= b2.l; ++n) trapezoid(tm[n - 1], r[n - 1]);
    // Past equal last two times the series holds its last value: the step
    // change at the last time belongs inside the step.
    if (t2 > tm[ntim - 1] && tm[ntim - 1] == tm[ntim - 2]) trapezoid(tm[ntim - 1], r[ntim - 1]);
    trapezoid(t2, q2);
    return static_cast<float>(static_cast<double>(sum) / delt);
}

}  // namespace

// ============================================================== FHB1AD ====
namespace {

// Every auxiliary value of the block's cells set to its series' first value.
void firstAuxiliaries(const CellBlock& b, int ntim) {
    for (int64 L = 0; L < b.ncells; ++L) {
        const float* series = b.series + L * b.stride;
        for (int a = 1; a <= b.naux; ++a)
            b.aux[L * b.auxStride + b.auxFirst + a - 1] = series[static_cast<int64>(ntim) * a];
    }
}

// Every auxiliary value of the block's cells set to its series at the
// quantity's weighted point of the step ending at t2.
void auxiliariesAt(const Fhb1State& s, const CellBlock& b, const float* FHTM, float t2,
                   double delt) {
    const int ntim = s.NFHTIM;
    for (int a = 1; a <= b.naux; ++a) {
        const float t = static_cast<float>(
            static_cast<double>(t2) -
            (1.0 - static_cast<double>(s.WTFHB[static_cast<std::size_t>(b.slot0 + a - 1)])) * delt);
        const FhbBracket ba = SFHB1B(FHTM, ntim, t, 2);
        for (int64 L = 0; L < b.ncells; ++L)
            b.aux[L * b.auxStride + b.auxFirst + a - 1] =
                valueAt(b.series + L * b.stride + static_cast<int64>(ntim) * a, ba);
    }
}

}  // namespace

void FHB1AD(Model& m) {
    Fhb1State& s = state(m);
    const int ntim = s.NFHTIM;
    const float* FHTM = m.R(s.LXFHTM);
    const float* FHFS = m.R(s.LXFHFS);
    float* FHFV = m.R(s.LXFHFV);
    const float* FHHS = m.R(s.LXFHHS);
    double* HNEW = m.D(m.LXHNEW);
    float* HPREV = m.R(m.LXHPREV);
    const int64* headCell = s.headCell.data();
    const CellBlock flows = flowBlock(m, s);
    const CellBlock heads = headBlock(m, s);

    if (ntim == 1 || (m.ISTEADY != 0 && s.IFHSTDY == 0)) {
        for (int64 L = 0; L < s.NFHFLW; ++L) FHFV[L * s.NFHDFV] = FHFS[L * s.NFHDFS];
        for (int64 L = 0; L < s.NFHHED; ++L) {
            const float* series = FHHS + L * s.NFHDHS;
            if (headCell[L] >= 0) {
                HNEW[headCell[L]] = series[0];
                HPREV[headCell[L]] = series[0];
            }
        }
        firstAuxiliaries(flows, ntim);
        firstAuxiliaries(heads, ntim);
        return;
    }

    const float t2 = m.TIMTOT;
    const double delt = m.DELT;
    if (s.NFHFLW > 0) {
        const float t1 = static_cast<float>(static_cast<double>(t2) - delt);
        const FhbBracket b1 = SFHB1B(FHTM, ntim, t1, 2);
        const FhbBracket b2 = SFHB1B(FHTM, ntim, t2, b1.u);
        for (int64 L = 0; L < s.NFHFLW; ++L)
            FHFV[L * s.NFHDFV] = SFHB1Q(FHTM, ntim, FHFS + L * s.NFHDFS, t1, t2, m.DELT, b1, b2);
        auxiliariesAt(s, flows, FHTM, t2, delt);
    }
    if (s.NFHHED > 0) {
        const FhbBracket b = SFHB1B(FHTM, ntim, t2, 2);
        for (int64 L = 0; L < s.NFHHED; ++L) {
            if (headCell[L] < 0) continue;
            const float h = valueAt(FHHS + L * s.NFHDHS, b);
            HNEW[headCell[L]] = h;
            HPREV[headCell[L]] = h;
        }
        auxiliariesAt(s, heads, FHTM, t2, delt);
    }
}

// ============================================================== FHB1FM ====
void FHB1FM(Model& m) {
    const Fhb1State& s = state(m);
    if (s.NFHFLW <= 0) return;
    const std::int32_t* IBOUND = m.I(m.LXIBOUND);
    const float* FHFV = m.R(s.LXFHFV);
    float* RHS = m.R(m.LXRHS);
    const int64* cell = s.flowCell.data();
    for (int64 L = 0; L < s.NFHFLW; ++L) {
        const int64 n = cell[L];
        if (IBOUND[n] > 0) RHS[n] = RHS[n] - FHFV[L * s.NFHDFV];
    }
}

// ============================================================== FHB1BD ====
void FHB1BD(Model& m) {
    Fhb1State& s = state(m);
    double rin = 0.0, rout = 0.0;
    int mode = 0;
    if (m.ICBCFL != 0 && s.ICBFHB < 0) mode = -1;
    if (s.ICBFHB > 0) mode = m.ICBCFL;
    const std::int32_t* IBOUND = m.I(m.LXIBOUND);
    if (mode == 2)
        UBDSV2(m.units, m.KSTEP, m.KPERIOD, kLabel, s.ICBFHB, m.NCOLS, m.NROWS, m.NLAYS, s.NFHFLW,
               m.LSTUNIT, m.DELT, m.TIMPER, m.TIMTOT, IBOUND);
    float* BUFF = m.R(m.LXBUFF);
    clearBuff(m);

    if (s.NFHFLW > 0) {
        const std::int32_t* FHFC = m.I(s.LXFHFC);
        float* FHFV = m.R(s.LXFHFV);
        const int64* cell = s.flowCell.data();
        for (int64 L = 0; L < s.NFHFLW; ++L) {
            const std::int32_t* c = FHFC + 4 * L;
            const int64 n = cell[L];
            float* v = FHFV + L * s.NFHDFV;
            float q = 0.0f;
            if (IBOUND[n] > 0) {
                q = v[0];
                if (mode == -1)
                    m.lst(std::string("0") + kLabel + "   PERIOD" + fmtI(m.KPERIOD, 3) + "   STEP" +
                          fmtI(m.KSTEP, 3) + " SEQ NO" + fmtI(L + 1, 4) + "   LAYER" +
                          fmtI(c[0], 3) + "   ROW " + fmtI(c[1], 4) + "   COL" + fmtI(c[2], 4) +
                          "   RATE" + fmtG(q, 15, 7, false));
                BUFF[n] += q;
                if (q > 0.0f) rin += q;
                if (q < 0.0f) rout -= q;
            }
            if (mode == 2)
                UBDSVA(m.units, s.ICBFHB, m.NCOLS, m.NROWS, c[2], c[1], c[0], q, IBOUND, m.NLAYS);
            v[1] = q;
        }
        if (mode == 1)
            UBUDSV(m.units, m.KSTEP, m.KPERIOD, kLabel, s.ICBFHB, BUFF, m.NCOLS, m.NROWS, m.NLAYS,
                   m.LSTUNIT);
    }
    budgetRow(m, static_cast<float>(rin), static_cast<float>(rout), kLabel);
}
