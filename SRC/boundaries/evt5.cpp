// evt5.cpp: evapotranspiration.
#include "boundaries/evt5.h"

#include "boundaries/areal.h"
#include "framework/budget.h"
#include "framework/format.h"
#include "framework/grid.h"
#include "framework/utl5.h"
#include "framework/xarray.h"

namespace {

// Takes a head-dependent loss from at most one cell in each vertical column. EVT5AL picks the
// option and reserves the arrays in X, and EVT5RP refills or keeps each array for a stress period.
// EVT5FM adds the loss to RHS and HCOF, and EVT5BD works out the same loss again as a flow from
// HNEW. Both select cells through etViews and etCell, and their rate rules must change together or
// the budget will disagree with the equations.
constexpr const char* kLabel = "              ET";

// Index (0-based) of the cell of column `col` that ET acts on, or -1 when the
// cell is not variable-head (or the layer index names no cell).
inline int64 etCell(const Evt5State& s, const std::int32_t* ibound, const std::int32_t* ievt,
                    int64 col, int64 nlcell, int nlays) {
    // Option 1 looks at layer 1 only: if that cell is inactive or constant-head, the column loses
    // nothing and no deeper cell is tried.
    int k = 1;
    if (s.IOPEVT == 2) {
        k = ievt[col];
        if (k < 1 || k > nlays) return -1;  // never read (reused in the first period)
    }
    // With 12 cells in a layer, layer 2 and col 5 give 1 * 12 + 5 = 17.
    const int64 n = (k - 1) * nlcell + col;
    return ibound[n] > 0 ? n : -1;
}

// The arrays the ET rule reads, for the formulation and the budget alike, and
// the number of cells in a layer.
struct EtViews {
    const std::int32_t* ibound;
    const std::int32_t* ievt;
    const float* evtr;
    const float* exdp;
    const float* surf;
    const double* hnew;
    int64 nlcell;
};

EtViews etViews(Model& m, const Evt5State& s) {
    // The initializers follow the member order of EtViews, and the structured bindings in EVT5FM
    // and EVT5BD rely on the same order.
    return {m.I(m.LXIBOUND),
            m.I(s.LXIEVT),
            m.R(s.LXEVTR),
            m.R(s.LXEXDP),
            m.R(s.LXSURF),
            m.D(m.LXHNEW),
            static_cast<int64>(m.NCOLS) * m.NROWS};
}

}  // namespace

void EVT5AL(Model& m) {
    m.evt5 = std::make_unique<Evt5State>();
    Evt5State& s = *m.evt5;
    const int in = m.PKGUNIT[SLOT_EVT];
    const int64 xnext0 = m.XNEXT;
    m.lst(" ");
    m.lst(" EVT5 -- EVAPOTRANSPIRATION PACKAGE, VERSION 5, 9/1/93 INPUT READ FROM UNIT" +
          fmtI(in, 3));
    // In the list form an omitted value keeps this 0, so a missing option is refused below and a
    // missing unit means no saving.
    int rec1[2] = {0, 0};
    readColumnFlags(m, in, 2, rec1);
    s.IOPEVT = rec1[0];
    s.ICBEVT = rec1[1];
    if (s.IOPEVT < 1 || s.IOPEVT > 2) m.stop({" ILLEGAL ET OPTION CODE. SIMULATION ABORTING"});
    m.lst(s.IOPEVT == 1
              ? " OPTION 1 -- EVAPOTRANSPIRATION FROM TOP LAYER"
              : " OPTION 2 -- EVAPOTRANSPIRATION FROM ONE SPECIFIED NODE IN EACH VERTICAL COLUMN");
    if (s.ICBEVT > 0) {
        m.lst(" CELL-BY-CELL FLOWS WILL BE SAVED ON UNIT" + fmtI(s.ICBEVT, 3));
        checkBudgetUnit(m, "EVT5", s.ICBEVT);
    }
    const int64 nlcell = static_cast<int64>(m.NCOLS) * m.NROWS;
    reserveX(m, s.LXEVTR, nlcell);
    reserveX(m, s.LXEXDP, nlcell);
    reserveX(m, s.LXSURF, nlcell);
    // Option 1 reserves no elements here, so IEVT may be read only after IOPEVT has been found to
    // be 2.
    reserveX(m, s.LXIEVT, s.IOPEVT == 2 ? nlcell : 0);
    reportColumnPackageUsage(m, xnext0, " ELEMENTS OF X ARRAY ARE USED BY EVT");
}

void EVT5RP(Model& m) {
    Evt5State& s = *m.evt5;
    const int in = m.PKGUNIT[SLOT_EVT];
    // The flags live in the state so that a value omitted in the list form repeats the last
    // period's choice. They start at 0, which reads the array.
    readColumnFlags(m, in, s.IOPEVT == 2 ? 4 : 3, s.flags);
    auto reuse = [&](const char* name) {
        m.lst(" ");
        m.lst(std::string(" REUSING ") + name + " FROM LAST STRESS PERIOD");
    };
    if (s.flags[0] < 0)
        reuse("SURF");
    else
        U2DREL(m.units, m.R(s.LXSURF), "              ET SURFACE", m.NROWS, m.NCOLS, 0, in,
               m.LSTUNIT);
    if (s.flags[1] < 0) {
        reuse("EVTR");
    } else {
        U2DREL(m.units, m.R(s.LXEVTR), " EVAPOTRANSPIRATION RATE", m.NROWS, m.NCOLS, 0, in,
               m.LSTUNIT);
        // Done only on freshly read rates. A reused EVTR already holds volumes per time: 0.01 over
        // a 100 by 50 cell is 50, and a second pass would make it 250000.
        multiplyByCellArea(m, m.R(s.LXEVTR));
    }
    if (s.flags[2] < 0)
        reuse("EXDP");
    else
        U2DREL(m.units, m.R(s.LXEXDP), "        EXTINCTION DEPTH", m.NROWS, m.NCOLS, 0, in,
               m.LSTUNIT);
    if (s.IOPEVT != 2) return;
    if (s.flags[3] < 0) {
        reuse("IEVT");
    } else {
        U2DINT(m.units, m.I(s.LXIEVT), "          ET LAYER INDEX", m.NROWS, m.NCOLS, 0, in,
               m.LSTUNIT);
        checkColumnLayers(m, "EVT5", "ET LAYER INDEX IEVT", m.I(s.LXIEVT));
    }
}

void EVT5FM(Model& m) {
    const Evt5State& s = *m.evt5;
    const auto [ibound, ievt, evtr, exdp, surf, hnew, nlcell] = etViews(m, s);
    float* rhs = m.R(m.LXRHS);
    float* hcof = m.R(m.LXHCOF);
    for (int64 col = 0; col < nlcell; ++col) {
        const int64 n = etCell(s, ibound, ievt, col, nlcell, m.NLAYS);
        if (n < 0) continue;
        const double c = evtr[col], surface = surf[col], h = hnew[n];
        if (h >= surface) {
            rhs[n] = static_cast<float>(static_cast<double>(rhs[n]) + c);
            continue;
        }
        const double depth = surface - h, x = exdp[col];
        // Also protects the divisions below: here depth is above 0, so an extinction depth of 0
        // always leaves the loop.
        if (depth >= x) continue;
        // The loss c * (1 - depth / x) is split into a constant part for RHS and a head
        // coefficient for HCOF. With c 50, surface 100, x 10 and h 96, RHS gains 50 - 500 = -450
        // and HCOF gains -5, so HCOF * h - RHS is -480 + 450 = -30.
        rhs[n] = static_cast<float>(static_cast<double>(rhs[n]) + c - c * surface / x);
        hcof[n] = static_cast<float>(static_cast<double>(hcof[n]) - c / x);
    }
}

void EVT5BD(Model& m) {
    const Evt5State& s = *m.evt5;
    const auto [ibound, ievt, evtr, exdp, surf, hnew, nlcell] = etViews(m, s);
    float* buff = m.R(m.LXBUFF);
    clearBuff(m);
    double rout = 0.0;
    for (int64 col = 0; col < nlcell; ++col) {
        const int64 n = etCell(s, ibound, ievt, col, nlcell, m.NLAYS);
        if (n < 0) continue;
        const double c = evtr[col], surface = surf[col], h = hnew[n];
        double q;
        if (h >= surface) {
            q = -c;
        } else {
            const double x = exdp[col];
            if (surface - h >= x) continue;
            // The same line as in EVT5FM with the sign of a flow into the cell: the numbers there
            // give slope -5, offset 450 and q = -30.
            const double slope = -c / x, offset = c * surface / x - c;
            q = h * slope + offset;
        }
        rout -= q;
        // Plain assignment is enough, since no two columns share a cell and clearBuff ran before
        // the loop.
        buff[n] = static_cast<float>(q);
    }
    // Must follow the loop, because the term is saved from BUFF.
    saveColumnTerm(m, s.ICBEVT, kLabel, ievt, s.IOPEVT);
    budgetRow(m, 0.0f, static_cast<float>(rout), kLabel);
}
