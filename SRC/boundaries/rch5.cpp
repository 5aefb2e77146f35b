// rch5.cpp: areal recharge.
#include "boundaries/rch5.h"

#include "boundaries/areal.h"
#include "framework/budget.h"
#include "framework/format.h"
#include "framework/grid.h"
#include "framework/utl5.h"
#include "framework/xarray.h"

namespace {

// Adds a prescribed flow to at most one cell of each vertical column. RCH5AL must run first, since
// it creates the state and reserves the X space the other routines use. RCH5RP then fills or keeps
// the rates, RCH5FM puts them into RHS, and RCH5BD totals them. The last two choose the cell
// through receivingLayer, so equations and budget agree while IBOUND and the layer indexes stay
// the same.
constexpr const char* kLabel = "        RECHARGE";

// Layer (1-based) of the cell of column (i, j) that receives the recharge, or
// 0 when none does. Option 3 searches down the column: a constant-head cell
// ends the search with no recharge, a no-flow cell passes it on.
inline int receivingLayer(const Rch5State& s, const std::int32_t* ibound, const std::int32_t* irch,
                          int64 col, int64 nlcell, int nlays) {
    if (s.IOPRCH == 1) return ibound[col] > 0 ? 1 : 0;
    if (s.IOPRCH == 2) {
        const int k = irch[col];
        // An index never read (reused in the first period) names no cell.
        if (k < 1 || k > nlays) return 0;
        // Layers lie one after another: with nlcell 100, k 3 and col 7 the index is 207.
        return ibound[(k - 1) * nlcell + col] > 0 ? k : 0;
    }
    for (int k = 1; k <= nlays; ++k) {
        const std::int32_t ib = ibound[(k - 1) * nlcell + col];
        if (ib < 0) return 0;
        if (ib > 0) return k;
    }
    return 0;
}

}  // namespace

void RCH5AL(Model& m) {
    m.rch5 = std::make_unique<Rch5State>();
    Rch5State& s = *m.rch5;
    const int in = m.PKGUNIT[SLOT_RCH];
    const int64 xnext0 = m.XNEXT;
    m.lst(" ");
    m.lst(" RCH5 -- RECHARGE PACKAGE, VERSION 5, 6/1/95 INPUT READ FROM UNIT" + fmtI(in, 3));
    int rec1[2] = {0, 0};
    readColumnFlags(m, in, 2, rec1);
    s.IOPRCH = rec1[0];
    s.ICBRCH = rec1[1];
    // Must precede the kOption lookup, which needs an index of 0 to 2.
    if (s.IOPRCH < 1 || s.IOPRCH > 3) m.stop({" ILLEGAL OPTION CODE. SIMULATION ABORTING"});
    static const char* const kOption[] = {
        " OPTION 1 -- RECHARGE TO TOP LAYER",
        " OPTION 2 -- RECHARGE TO ONE SPECIFIED NODE IN EACH VERTICAL COLUMN",
        " OPTION 3 -- RECHARGE TO HIGHEST ACTIVE NODE IN EACH VERTICAL COLUMN"};
    m.lst(kOption[s.IOPRCH - 1]);
    if (s.ICBRCH > 0) {
        m.lst(" CELL-BY-CELL FLOWS WILL BE SAVED ON UNIT" + fmtI(s.ICBRCH, 3));
        checkBudgetUnit(m, "RCH5", s.ICBRCH);
    }
    const int64 nlcell = static_cast<int64>(m.NCOLS) * m.NROWS;
    reserveX(m, s.LXRECH, nlcell);
    // Option 3 reads no layers but needs the space, because RCH5BD stores the layers it finds
    // there.
    reserveX(m, s.LXIRCH, s.IOPRCH != 1 ? nlcell : 0);
    reportColumnPackageUsage(m, xnext0, " ELEMENTS IN X ARRAY ARE USED BY RCH");
}

void RCH5RP(Model& m) {
    Rch5State& s = *m.rch5;
    const int in = m.PKGUNIT[SLOT_RCH];
    readColumnFlags(m, in, s.IOPRCH == 2 ? 2 : 1, s.flags);
    if (s.flags[0] < 0) {
        m.lst(" ");
        m.lst(" REUSING RECH FROM LAST STRESS PERIOD");
    } else {
        float* rech = m.R(s.LXRECH);
        U2DREL(m.units, rech, "                RECHARGE", m.NROWS, m.NCOLS, 0, in, m.LSTUNIT);
        // Only freshly read rates are multiplied; reused ones already include the area and would
        // be scaled twice.
        multiplyByCellArea(m, rech);
    }
    if (s.IOPRCH != 2) return;
    if (s.flags[1] < 0) {
        m.lst(" ");
        m.lst(" REUSING IRCH FROM LAST STRESS PERIOD");
    } else {
        std::int32_t* irch = m.I(s.LXIRCH);
        U2DINT(m.units, irch, "    RECHARGE LAYER INDEX", m.NROWS, m.NCOLS, 0, in, m.LSTUNIT);
        checkColumnLayers(m, "RCH5", "RECHARGE LAYER INDEX IRCH", irch);
    }
}

void RCH5FM(Model& m) {
    const Rch5State& s = *m.rch5;
    const std::int32_t* ibound = m.I(m.LXIBOUND);
    const std::int32_t* irch = m.I(s.LXIRCH);
    const float* rech = m.R(s.LXRECH);
    float* rhs = m.R(m.LXRHS);
    const int64 nlcell = static_cast<int64>(m.NCOLS) * m.NROWS;
    for (int64 col = 0; col < nlcell; ++col) {
        const int k = receivingLayer(s, ibound, irch, col, nlcell, m.NLAYS);
        // The flow does not depend on head, so HCOF is untouched: a rate of 0.002 over an area of
        // 10000 lowers RHS by 20.
        if (k > 0) rhs[(k - 1) * nlcell + col] -= rech[col];
    }
}

void RCH5BD(Model& m) {
    Rch5State& s = *m.rch5;
    const std::int32_t* ibound = m.I(m.LXIBOUND);
    std::int32_t* irch = m.I(s.LXIRCH);
    const float* rech = m.R(s.LXRECH);
    float* buff = m.R(m.LXBUFF);
    const int64 nlcell = static_cast<int64>(m.NCOLS) * m.NROWS;
    clearBuff(m);
    // Summed in double and narrowed once at the end, so small columns are not lost against a large
    // total.
    double rin = 0.0, rout = 0.0;
    for (int64 col = 0; col < nlcell; ++col) {
        const int k = receivingLayer(s, ibound, irch, col, nlcell, m.NLAYS);
        // Comes before the skip below so that columns without a receiving cell also get a valid
        // layer, 1.
        if (s.IOPRCH == 3) irch[col] = k > 0 ? k : 1;
        if (k == 0) continue;
        const float q = rech[col];
        // Plain assignment suffices, as no two columns share a cell.
        buff[(k - 1) * nlcell + col] = q;
        // A negative rate counts as outflow: q = -5 adds 5 to rout.
        if (q > 0.0f)
            rin += q;
        else if (q < 0.0f)
            rout -= q;
    }
    saveColumnTerm(m, s.ICBRCH, kLabel, irch, s.IOPRCH);
    budgetRow(m, static_cast<float>(rin), static_cast<float>(rout), kLabel);
}
