// res1.cpp: reservoirs. RES1AL reads the options and reserves the column
// arrays, RES1RP reads and converts the column arrays in the model's first
// stress period (bed conductance, bed-bottom elevation, the table of stage,
// volume and area) and the start and end stages in every period, RES1AD sets
// each step's stage, RES1FM adds the leakage terms, RES1BD sums the budget
// row and writes the cell-by-cell leakage.
#include "boundaries/res1.h"

#include <cmath>
#include <string>

#include "boundaries/areal.h"
#include "boundaries/perdur.h"
#include "framework/budget.h"
#include "framework/format.h"
#include "framework/text.h"
#include "framework/utl5.h"
#include "framework/xarray.h"

namespace {

constexpr const char* kLabel = " RESERV. LEAKAGE";
// The most points (rows) of a stage-volume-area table.
constexpr int kMaxTablePoints = 1000000;

// The cell (0-based) of column `col` that the column's reservoir leaks into,
// or -1 when none: the cell must be variable-head. Option 3 takes the first
// cell from the top whose IBOUND is not 0; a constant-head cell there ends
// the search with no leakage.
inline int64 leakageCell(int iopres, const std::int32_t* ibound, const std::int32_t* rsly,
                         int64 col, int64 nlcell, int nlays) {
    if (iopres == 1) return ibound[col] > 0 ? col : -1;
    if (iopres == 2) {
        const int k = rsly[col];
        // Checked against the grid when read; kept here so that no index
        // outside IBOUND is ever formed.
        if (k < 1 || k > nlays) return -1;
        const int64 n = (k - 1) * nlcell + col;
        return ibound[n] > 0 ? n : -1;
    }
    for (int k = 1; k <= nlays; ++k) {
        const int64 n = (k - 1) * nlcell + col;
        if (ibound[n] != 0) return ibound[n] > 0 ? n : -1;
    }
    return -1;
}

// " AT ROW i, COLUMN j" of a 0-based layer-1 index.
std::string rowColumn(const Model& m, int64 col) {
    return " AT ROW " + intText(col / m.NCOLS + 1) + ", COLUMN " + intText(col % m.NCOLS + 1);
}

// Group the columns by reservoir (a stable counting sort, so each group stays
// in grid order, rows outer, columns inner).
void SRES1G(Model& m, Res1State& s) {
    const std::int32_t* rsno = m.I(s.LXRSNO);
    const int64 nlcell = sizeProduct(m.NCOLS, m.NROWS);
    s.first.assign(static_cast<std::size_t>(s.NRESV) + 1, 0);
    for (int64 col = 0; col < nlcell; ++col)
        if (rsno[col] >= 1 && rsno[col] <= s.NRESV) ++s.first[rsno[col]];
    for (int n = 1; n <= s.NRESV; ++n) s.first[n] += s.first[n - 1];
    s.columns.assign(static_cast<std::size_t>(s.first[s.NRESV]), 0);
    std::vector<int64> next(s.first.begin(), s.first.end() - 1);
    for (int64 col = 0; col < nlcell; ++col)
        if (rsno[col] >= 1 && rsno[col] <= s.NRESV) s.columns[next[rsno[col] - 1]++] = col;
}

// Flooded area and volume of reservoir n (1-based) at stage h: the columns
// whose land surface is below h (strict), summed in 4 bytes in grid order.
void SRES1V(const Model& m, const Res1State& s, const float* rsls, const float* delr,
            const float* delc, int n, float h, float& area, float& volume) {
    area = 0.0f;
    volume = 0.0f;
    for (int64 p = s.first[n - 1]; p < s.first[n]; ++p) {
        const int64 col = s.columns[p];
        if (!(rsls[col] < h)) continue;
        const float dr = delr[col % m.NCOLS], dc = delc[col / m.NCOLS];
        area = area + dr * dc;
        volume = volume + (h - rsls[col]) * dr * dc;
    }
}

// A row of the stage-volume-area table (row 0 the lowest land surface) whose
// stage, volume or area is not finite (land surfaces or cell areas that
// overflow the 4-byte sums) is refused before it is printed.
void checkTableRow(Model& m, int n, int row, float stage, float volume, float area) {
    if (std::isfinite(stage) && std::isfinite(volume) && std::isfinite(area)) return;
    m.stop({" RES1: ROW " + intText(row) + " OF THE STAGE-VOLUME TABLE FOR RESERVOIR " +
            intText(n) + " HAS STAGE " + realText(stage) + ", VOLUME " + realText(volume) +
            " AND AREA " + realText(area) + "; THE TABLE'S VALUES MUST BE FINITE"});
}

// The column arrays: reservoir numbers (columns over inactive or
// constant-head layer-1 cells dropped), layers, land surface, bed
// conductance and bed bottom, then the stage-volume-area tables.
void SRES1C(Model& m, Res1State& s) {
    const int in = m.PKGUNIT[SLOT_RES];
    const int64 nlcell = sizeProduct(m.NCOLS, m.NROWS);
    std::int32_t* rsno = m.I(s.LXRSNO);
    const std::int32_t* ibound = m.I(m.LXIBOUND);
    U2DINT(m.units, rsno, "      RESERVOIR LOCATION", m.NROWS, m.NCOLS, 1, in, m.LSTUNIT);
    for (int64 col = 0; col < nlcell; ++col)
        if (ibound[col] <= 0) rsno[col] = 0;
    SRES1G(m, s);
    for (int n = 1; n <= s.NRESV; ++n) {
        const int64 count = s.first[n] - s.first[n - 1];
        if (count == 0)
            m.stop({" NO ACTIVE CELLS FOUND FOR RESERVOIR " + fmtI(n, 2) + ".  ABORTING..."});
        m.lst(" NUMBER OF CELLS IN RESERVOIR " + fmtI(n, 2) + ":" + fmtI(count, 6));
    }

    if (s.IOPRES == 2) {
        std::int32_t* rsly = m.I(s.LXRSLY);
        U2DINT(m.units, rsly, "   RESERVOIR LAYER INDEX", m.NROWS, m.NCOLS, 0, in, m.LSTUNIT);
        // Over the reservoirs' columns only, reservoir after reservoir: the
        // first one outside the grid is named.
        for (int64 col : s.columns)
            checkColumnLayer(m, "RES1", "RESERVOIR LAYER INDEX RSLY", rsly[col],
                             static_cast<int>(col / m.NCOLS + 1),
                             static_cast<int>(col % m.NCOLS + 1));
    }

    float* rsls = m.R(s.LXRSLS);
    float* rsbc = m.R(s.LXRSBC);
    float* rsbb = m.R(s.LXRSBB);
    U2DREL(m.units, rsls, "RESERVOIR LAND SURF ELEV", m.NROWS, m.NCOLS, 1, in, m.LSTUNIT);
    U2DREL(m.units, rsbc, "  RES. BED VERT HYD COND", m.NROWS, m.NCOLS, 1, in, m.LSTUNIT);
    U2DREL(m.units, rsbb, " RESERVOIR BED THICKNESS", m.NROWS, m.NCOLS, 1, in, m.LSTUNIT);

    // A bed thickness of zero or less would give an infinite or negative
    // conductance, and so would a negative conductivity (NaN and the
    // infinities refused too).
    for (int64 col : s.columns) {
        const std::string thickness = " RES1: RESERVOIR BED THICKNESS" + rowColumn(m, col) + " IS ";
        const std::string conductivity =
            " RES1: RESERVOIR BED VERTICAL HYDRAULIC CONDUCTIVITY" + rowColumn(m, col) + " IS ";
        if (!(rsbb[col] > 0.0f))
            m.stop({thickness + realText(rsbb[col]) + "; IT MUST BE GREATER THAN 0"});
        if (std::isinf(rsbb[col]))
            m.stop({thickness + realText(rsbb[col]) + "; IT MUST BE FINITE"});
        if (!(rsbc[col] >= 0.0f))
            m.stop({conductivity + realText(rsbc[col]) + "; IT MUST NOT BE NEGATIVE"});
        if (std::isinf(rsbc[col]))
            m.stop({conductivity + realText(rsbc[col]) + "; IT MUST BE FINITE"});
    }
    const float* delr = m.R(m.LXDELR);
    const float* delc = m.R(m.LXDELC);
    for (int64 col : s.columns) {
        const float conductivity = rsbc[col], thickness = rsbb[col];
        const float dr = delr[col % m.NCOLS], dc = delc[col / m.NCOLS];
        rsbc[col] = conductivity * dc * dr / thickness;
        // Finite operands can still overflow the 4-byte product.
        if (std::isinf(rsbc[col]))
            m.stop({" RES1: RESERVOIR BED CONDUCTANCE" + rowColumn(m, col) + " IS " +
                    realText(rsbc[col]) + " (CONDUCTIVITY " + realText(conductivity) + " x DELC " +
                    realText(dc) + " x DELR " + realText(dr) + " / THICKNESS " +
                    realText(thickness) + "); IT MUST BE FINITE"});
        rsbb[col] = rsls[col] - rsbb[col];
    }

    for (int n = 1; n <= s.NRESV; ++n) {
        float lo = 9.99E10f, hi = -9.99E10f;
        for (int64 p = s.first[n - 1]; p < s.first[n]; ++p) {
            const float ls = rsls[s.columns[p]];
            if (ls < lo) lo = ls;
            if (ls > hi) hi = ls;
        }
        m.lst(" STAGE-VOLUME TABLE FOR RESERVOIR" + fmtI(n, 2));
        m.lst("      STAGE       VOLUME         AREA");
        m.lst("   " + std::string(36, '-'));
        checkTableRow(m, n, 0, lo, 0.0f, 0.0f);
        m.lst(" " + fmtG(lo, 10, 5, false) + blanks(11) + "0.0" + blanks(11) + "0.0");
        if (s.NPTRES <= 0) continue;
        const float d = (hi - lo) / static_cast<float>(s.NPTRES);
        float h = lo;
        for (int p = 1; p <= s.NPTRES; ++p) {
            h = h + d;
            float area = 0.0f, volume = 0.0f;
            SRES1V(m, s, rsls, delr, delc, n, h, area, volume);
            checkTableRow(m, n, p, h, volume, area);
            m.lst(" " + fmtG(h, 10, 5, false) + fmtG(volume, 14, 5, false) +
                  fmtG(area, 14, 5, false));
        }
        m.lst("  ");
    }
}

}  // namespace

void RES1AL(Model& m) {
    m.res1 = std::make_unique<Res1State>();
    Res1State& s = *m.res1;
    const int in = m.PKGUNIT[SLOT_RES];
    const int64 xnext0 = m.XNEXT;
    m.lst("0RES1 -- RESERVOIR PACKAGE, VERSION 1, 1/15/95 INPUT READ FROM UNIT" + fmtI(in, 3));
    // Always fixed columns, whatever IFREE says.
    const std::string rec = m.units.read(in);
    s.NRESV = fieldInt(m.units, in, rec, 1, 10);
    s.ICBRES = fieldInt(m.units, in, rec, 11, 10);
    s.IOPRES = fieldInt(m.units, in, rec, 21, 10);
    s.IPRRES = fieldInt(m.units, in, rec, 31, 10);
    s.NPTRES = fieldInt(m.units, in, rec, 41, 10);
    if (s.NRESV < 1) m.stop({" ABORTING, NUMBER OF RESERVOIRS LESS THAN 1..."});
    m.lst(" TOTAL NUMBER OF RESERVOIRS: " + fmtI(s.NRESV, 3));
    if (s.ICBRES > 0) {
        m.lst(" CELL-BY-CELL FLOWS WILL BE RECORDED ON UNIT" + fmtI(s.ICBRES, 3));
        checkBudgetUnit(m, "RES1", s.ICBRES);
    }
    if (s.IOPRES < 1 || s.IOPRES > 3) m.stop({" ILLEGAL OPTION CODE. SIMULATION ABORTING"});
    static const char* const kOption[] = {
        " OPTION 1 -- RESERVOIR CONNECTED TO TOP LAYER",
        " OPTION 2 -- RESERVOIR CONNECTED TO ONE SPECIFIED NODE IN EACH VERTICAL COLUMN",
        " OPTION 3 -- RESERVOIR CONNECTED TO HIGHEST ACTIVE NODE IN EACH VERTICAL COLUMN"};
    m.lst(kOption[s.IOPRES - 1]);
    if (s.IPRRES > 0) m.lst(" RESERVOIR HEADS, AREAS, AND VOLUMES WILL BE PRINTED EACH TIME STEP");
    if (s.NPTRES > 0)
        m.lst(fmtI(s.NPTRES, 5) +
              " points will be used in constructing table of reservoir areas and volumes.");
    else
        m.lst(std::string(" ") + " Table of reservoir areas and volumes " +
              "will not be calculated.");
    // Each point is a printed row of every reservoir's table.
    if (s.NPTRES > kMaxTablePoints)
        m.stop({" RES1: NPTRES = " + intText(s.NPTRES) + " IS ABOVE ITS LIMIT OF " +
                intText(kMaxTablePoints) + " POINTS OF THE STAGE-VOLUME TABLE"});

    const int64 nlcell = sizeProduct(m.NCOLS, m.NROWS);
    reserveX(m, s.LXRSNO, nlcell);
    reserveX(m, s.LXRSLY, s.IOPRES == 2 ? nlcell : 0);  // without option 2 LXRSLY = LXRSLS
    reserveX(m, s.LXRSLS, nlcell);
    reserveX(m, s.LXRSBC, nlcell);
    reserveX(m, s.LXRSBB, nlcell);
    reserveX(m, s.LXRSST, s.NRESV);
    reserveX(m, s.LXRSSE, 2 * static_cast<int64>(s.NRESV));
    XUsageForm form;
    form.usedText = " ELEMENTS IN X ARRAY ARE USED FOR RESERVOIRS";
    form.usedWidth = 8;
    form.totalText = " ELEMENTS OF X ARRAY USED OUT OF";
    form.totalWidth = 8;
    form.sizeWidth = 8;
    reportXUsage(m, m.XNEXT - xnext0, form);
}

void RES1RP(Model& m) {
    Res1State& s = *m.res1;
    const int in = m.PKGUNIT[SLOT_RES];
    if (!s.columnsRead) {
        SRES1C(m, s);
        s.columnsRead = true;
    }
    float* rsse = m.R(s.LXRSSE);
    for (int n = 0; n < s.NRESV; ++n) {
        const std::string rec = m.units.read(in);
        rsse[2 * n] = fieldReal(m.units, in, rec, 1, 10);
        rsse[2 * n + 1] = fieldReal(m.units, in, rec, 11, 10);
    }
    rebuildPERDUR(m);
}

void RES1AD(Model& m) {
    const Res1State& s = *m.res1;
    float* rsst = m.R(s.LXRSST);
    const float* rsse = m.R(s.LXRSSE);
    const float f = m.TIMPER / m.PERDUR;
    for (int n = 0; n < s.NRESV; ++n) {
        const float start = rsse[2 * n], end = rsse[2 * n + 1];
        rsst[n] = (end - start) * f + start;
        // Far-apart start and end stages overflow the 4-byte difference.
        if (!std::isfinite(rsst[n]))
            m.noteNonFinite("RES1: STAGE OF RESERVOIR " + intText(n + 1) + " IS " +
                            realText(rsst[n]) + " (START STAGE " + realText(start) +
                            ", END STAGE " + realText(end) + ")");
    }
    if (s.IPRRES <= 0) return;
    m.lst(" RESERVOIR CONDITIONS FOR STRESS PERIOD " + fmtI(m.KPERIOD, 3) + ", STEP " +
          fmtI(m.KSTEP, 3) + " TIME " + fmtG(m.TIMTOT, 12, 5, false));
    m.lst("  RESERVOIR   HEAD" + blanks(9) + "AREA" + blanks(8) + "VOLUME");
    m.lst("  " + std::string(46, '-'));
    const float* rsls = m.R(s.LXRSLS);
    const float* delr = m.R(m.LXDELR);
    const float* delc = m.R(m.LXDELC);
    for (int n = 1; n <= s.NRESV; ++n) {
        float area = 0.0f, volume = 0.0f;
        SRES1V(m, s, rsls, delr, delc, n, rsst[n - 1], area, volume);
        if (!std::isfinite(area) || !std::isfinite(volume))
            m.noteNonFinite("RES1: AREA " + realText(area) + " AND VOLUME " + realText(volume) +
                            " OF RESERVOIR " + intText(n) + " AT STAGE " + realText(rsst[n - 1]));
        m.lst("   " + fmtI(n, 5) + "   " + fmtG(rsst[n - 1], 12, 5, false) +
              fmtG(area, 12, 5, false) + fmtG(volume, 12, 5, false));
    }
}

namespace {

// Every column whose reservoir stage stands above its land surface and that
// has a leakage cell c: act(c, stage, cond, bot, h) with the bed
// conductance, the bed bottom and the cell's head in 4 bytes, columns in
// grid order.
template <class Act>
void forEachFloodedColumn(Model& m, const Res1State& s, Act act) {
    const std::int32_t* rsno = m.I(s.LXRSNO);
    const std::int32_t* rsly = m.I(s.LXRSLY);
    const float* rsls = m.R(s.LXRSLS);
    const float* rsbc = m.R(s.LXRSBC);
    const float* rsbb = m.R(s.LXRSBB);
    const float* rsst = m.R(s.LXRSST);
    const std::int32_t* ibound = m.I(m.LXIBOUND);
    const double* hnew = m.D(m.LXHNEW);
    const int64 nlcell = sizeProduct(m.NCOLS, m.NROWS);
    const int nresv = s.NRESV, iopres = s.IOPRES, nlays = m.NLAYS;
    for (int64 col = 0; col < nlcell; ++col) {
        const int n = rsno[col];
        if (n < 1 || n > nresv) continue;
        const float stage = rsst[n - 1];
        if (!(stage > rsls[col])) continue;
        const int64 c = leakageCell(iopres, ibound, rsly, col, nlcell, nlays);
        if (c < 0) continue;
        act(c, stage, rsbc[col], rsbb[col], static_cast<float>(hnew[c]));
    }
}

}  // namespace

void RES1FM(Model& m) {
    const Res1State& s = *m.res1;
    float* hcof = m.R(m.LXHCOF);
    float* rhs = m.R(m.LXRHS);
    forEachFloodedColumn(m, s, [hcof, rhs](int64 c, float stage, float cond, float bot, float h) {
        if (h > bot) {
            hcof[c] = hcof[c] - cond;
            rhs[c] = rhs[c] - cond * stage;
        } else {
            rhs[c] = rhs[c] - (stage - bot) * cond;
        }
    });
}

void RES1BD(Model& m) {
    const Res1State& s = *m.res1;
    float* buff = m.R(m.LXBUFF);
    const bool save = m.ICBCFL != 0 && s.ICBRES > 0;
    if (save) clearBuff(m);
    float rin = 0.0f, rout = 0.0f;
    forEachFloodedColumn(m, s, [&](int64 c, float stage, float cond, float bot, float h) {
        const float q = h > bot ? (stage - h) * cond : (stage - bot) * cond;
        if (save) buff[c] = buff[c] + q;
        if (q > 0.0f) rin = rin + q;
        if (q < 0.0f) rout = rout - q;
    });
    // Full arrays whatever the budget-file form of this step.
    if (save)
        UBUDSV(m.units, m.KSTEP, m.KPERIOD, kLabel, s.ICBRES, buff, m.NCOLS, m.NROWS, m.NLAYS,
               m.LSTUNIT);
    budgetRow(m, rin, rout, kLabel);
}
