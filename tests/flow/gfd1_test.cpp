// General finite-difference flow: kernels on hand-set grids read through the
// package's own input routines (thickness means, drying, cell preparation,
// storage and vertical terms, budget rows, refusals), and whole runs of the
// models in tests/models/gfd_* against answers worked out here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "flow/gfd1.h"
#include "flow/layers.h"
#include "framework/format.h"
#include "framework/model.h"
#include "framework/stop.h"
#include "framework/units.h"
#include "support/basic_arrays.h"
#include "support/vtest.h"

namespace {

constexpr int kList = 6;
constexpr int kIn = 11;

// A model context with the basic arrays in X and the package input on an
// in-memory unit: record 1 (steady flag, cell-by-cell option), record 2
// (layer types), DELR and DELC of 1, then `arrays`, the layer arrays.
struct GfdGrid {
    Units units;
    std::unique_ptr<Model> mp;
    Model& m;

    GfdGrid(int ncols, int nrows, const std::vector<int>& types, bool transient,
            const std::string& arrays, const std::vector<int>& ibound = {}, int icb = 0)
        : mp(std::make_unique<Model>(units, 100000)), m(*mp) {
        units.openMemory(kList, "list", "", Form::Formatted);
        m.LSTUNIT = kList;
        vtest::reserveBasicArrays(m, static_cast<int>(types.size()), nrows, ncols);
        m.IAPART = 1;
        m.KSTEP = 1;
        m.KPERIOD = 1;
        m.ITERNUM = 1;
        m.DELT = 1.0f;
        for (std::size_t n = 0; n < ibound.size(); ++n) m.I(m.LXIBOUND)[n] = ibound[n];
        std::string text = fmtI(transient ? 0 : 1, 10) + fmtI(icb, 10) + "\n";
        for (std::size_t k = 0; k < types.size(); ++k) {
            text += fmtI(types[k], 2);
            if (k % 40 == 39 || k + 1 == types.size()) text += "\n";
        }
        text += "CONSTANT 1.0\nCONSTANT 1.0\n" + arrays;
        units.openMemory(kIn, "gfd", text, Form::Formatted);
        m.PKGUNIT[SLOT_GFD] = kIn;
    }
    void read() {
        GFD1AL(m);
        GFD1RP(m);
    }
    int64 at(int k, int i, int j) const { return m.cell(k, i, j); }
    double& hnew(int k, int i, int j) { return m.D(m.LXHNEW)[at(k, i, j)]; }
    float& hprev(int k, int i, int j) { return m.R(m.LXHPREV)[at(k, i, j)]; }
    std::int32_t& ibound(int k, int i, int j) { return m.I(m.LXIBOUND)[at(k, i, j)]; }
    float& cr(int k, int i, int j) { return m.R(m.LXCR)[at(k, i, j)]; }
    float& cc(int k, int i, int j) { return m.R(m.LXCC)[at(k, i, j)]; }
    float& cv(int k, int i, int j) { return m.R(m.LXCV)[at(k, i, j)]; }
    float& hcof(int k, int i, int j) { return m.R(m.LXHCOF)[at(k, i, j)]; }
    float& rhs(int k, int i, int j) { return m.R(m.LXRHS)[at(k, i, j)]; }
    std::vector<std::string> listing() const { return vtest::memoryRecords(units, kList); }
    // The records of the listing that contain `part`.
    std::vector<std::string> lines(const std::string& part) const {
        std::vector<std::string> out;
        for (const auto& r : listing())
            if (r.find(part) != std::string::npos) out.push_back(r);
        return out;
    }
    // The run stopped with an orderly stop and this last listing record.
    void expectStop(const std::string& last) {
        EXPECT_THROW(read(), OrderlyStop);
        const auto l = listing();
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(l.back(), last);
    }
};

float logMean(float t1, float t2) {
    return static_cast<float>(static_cast<double>(t2 - t1) /
                              std::log(static_cast<double>(t2 / t1)));
}

}  // namespace

// ------------------------------------------------------------------ input ----

TEST(GfdInput, ArraysReservedByLayerTypeAndLayerTypesOverTwoRecords) {
    // 45 layers: types read 40 on the first record, 5 on the second; only
    // layer 1 may be of type 1. Layers 2..45 alternate 3, 2, 0, 7 (7 acts as 0).
    std::vector<int> types{1};
    for (int k = 2; k <= 45; ++k) types.push_back(std::vector<int>{3, 2, 0, 7}[(k - 2) % 4]);
    GfdGrid g(2, 1, types, true, "");
    GFD1AL(g.m);
    const LayerSlots n = layerSlotCounts(g.m);
    EXPECT_EQ(n.k13, 1 + 11);
    EXPECT_EQ(n.k23, 11 + 11);
    EXPECT_EQ(g.m.LAYCON[45], types[44]);
    EXPECT_EQ(g.m.LAYSLOT[45].k13, n.k13);
    const int64 L = 2;
    EXPECT_EQ(g.m.LXSTOR2 - g.m.LXSTOR1, L * 45);
    EXPECT_EQ(g.m.LXBOTTOM - g.m.LXSTOR2, L * n.k23);
    EXPECT_EQ(g.m.gfd1->LXCONDTR - g.m.LXBOTTOM, L * n.k13);
    EXPECT_EQ(g.m.LXTOP - g.m.gfd1->LXCONDTC, L * n.k13);
    EXPECT_EQ(g.m.XNEXT - g.m.LXTOP, L * n.k23);
    const auto echo = g.lines("        45");
    ASSERT_EQ(echo.size(), 1u);
    EXPECT_EQ(echo[0], "        45         7");
}

TEST(GfdInput, SteadyStateReservesNoStorage) {
    GfdGrid g(3, 2, {1, 0}, false, "");
    GFD1AL(g.m);
    EXPECT_EQ(g.m.LXSTOR1, g.m.LXSTOR2);
    EXPECT_EQ(g.m.LXSTOR2, g.m.LXBOTTOM);
    EXPECT_EQ(g.m.XNEXT - g.m.LXBOTTOM, 3 * 6);  // BOTTOM, CONDTR, CONDTC of layer 1
    EXPECT_EQ(g.lines("STEADY-STATE SIMULATION").size(), 1u);
}

TEST(GfdInput, TypeOneBelowTheTopLayerStopsAfterItsEchoLine) {
    GfdGrid g(2, 1, {0, 1, 0}, false, "");
    EXPECT_THROW(GFD1AL(g.m), OrderlyStop);
    const auto l = g.listing();
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[l.size() - 3], "         1         0");
    EXPECT_EQ(l[l.size() - 2], "         2         1");
    EXPECT_EQ(l.back(), "0AQUIFER TYPE 1 IS ONLY ALLOWED IN TOP LAYER");
}

TEST(GfdInput, MoreThan200LayersStopBeforeTheLayerTypesAreRead) {
    GfdGrid g(1, 1, std::vector<int>(201, 0), false, "");
    EXPECT_THROW(GFD1AL(g.m), OrderlyStop);
    const auto l = g.listing();
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[l.size() - 2], "0YOU HAVE SPECIFIED MORE THAN 200 MODEL LAYERS");
    EXPECT_EQ(l.back(), " SPACE IS RESERVED FOR A MAXIMUM OF 200 LAYERS IN ARRAY LAYCON");
    EXPECT_TRUE(g.lines("AQUIFER TYPE").empty());
}

// Negative conductances and storage capacities are refused where the cells
// they belong to are active; in no-flow cells (here column 1 of layer 1 and
// the pair it belongs to) they are accepted.
TEST(GfdInput, NegativeValuesOfActiveCellsAreRefused) {
    struct Case {
        const char* name;
        std::vector<int> types;
        std::string arrays;  // with a -2 at the cell the message names
        const char* message;
    };
    // Transient, 3 columns, 1 row, 2 layers; cell (1,1,1) is no-flow.
    const std::string noflowNeg = "INTERNAL 1.0 (FREE) -1\n-5 1 1\n";
    const Case cases[] = {
        {"CR",
         {0, 0},
         "CONSTANT 1.0\nINTERNAL 1.0 (FREE) -1\n-5 -2 -7\nCONSTANT 1.0\n" + noflowNeg,
         " GFD: CR (CONDUCTANCE ALONG ROWS) OF LAYER 1 ROW 1 COLUMN 2 IS -2.00000; ONLY VALUES OF "
         "0 OR MORE ARE ALLOWED"},
        {"CV",
         {0, 0},
         "CONSTANT 1.0\nCONSTANT 1.0\nCONSTANT 1.0\nINTERNAL 1.0 (FREE) -1\n-5 -2 1\n",
         " GFD: CV (VERTICAL CONDUCTANCE) OF LAYER 1 ROW 1 COLUMN 2 IS -2.00000; ONLY VALUES OF 0 "
         "OR MORE ARE ALLOWED"},
        {"STOR1",
         {0, 0},
         noflowNeg.substr(0, 23) + "-5 1 -2\n",
         " GFD: STOR1 (PRIMARY STORAGE CAPACITY) OF LAYER 1 ROW 1 COLUMN 3 IS -2.00000; ONLY "
         "VALUES OF 0 OR MORE ARE ALLOWED"},
        {"CONDTR",
         {1, 0},
         "CONSTANT 1.0\nINTERNAL 1.0 (FREE) -1\n-5 -2 1\n",
         " GFD: CONDTR (COND/THICK ALONG ROWS) OF LAYER 1 ROW 1 COLUMN 2 IS -2.00000; ONLY VALUES "
         "OF 0 OR MORE ARE ALLOWED"},
        {"STOR2",
         {0, 2},
         "CONSTANT 1.0\nCONSTANT 1.0\nCONSTANT 0.0\nCONSTANT 1.0\nCONSTANT 1.0\nCONSTANT "
         "1.0\nCONSTANT 0.0\n"
         "INTERNAL 1.0 (FREE) -1\n1 -2 1\n",
         " GFD: STOR2 (SEC. STORAGE CAPACITY) OF LAYER 2 ROW 1 COLUMN 2 IS -2.00000; ONLY VALUES "
         "OF 0 OR MORE ARE ALLOWED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GfdGrid g(3, 1, c.types, true, c.arrays, {0, 1, 1, 1, 1, 1});
        g.expectStop(c.message);
    }
    // A column pair: CC of row 1 joins rows 1 and 2; it is checked only
    // when both are active (row 2 of column 1 is no-flow here).
    GfdGrid g(2, 2, {0}, false, "CONSTANT 1.0\nINTERNAL 1.0 (FREE) -1\n-3 -2\n0 0\n", {1, 1, 0, 1});
    g.expectStop(
        " GFD: CC (CONDUCTANCE ALONG COLS) OF LAYER 1 ROW 1 COLUMN 2 IS -2.00000; ONLY VALUES OF 0 "
        "OR MORE ARE ALLOWED");
}

// ------------------------------------------------------- cell preparation ----

TEST(GfdCells, IsolatedCellsAreEliminatedAndInactiveCellsCutOff) {
    // One layer of type 0, 3 columns by 2 rows:
    //   row 1: CH, variable, no-flow;  row 2: variable, variable, variable.
    // CR row 1: 0, 4 (toward the no-flow cell), 9 (last column, joins nothing);
    // CR row 2: 0, 0, 5 (last column); CC row 1: 0, 0, 6 (no-flow above).
    GfdGrid g(3, 2, {0}, false,
              "INTERNAL 1.0 (FREE) -1\n0 4 9\n0 0 5\nINTERNAL 1.0 (FREE) -1\n0 0 6\n0 0 0\n",
              {-1, 1, 0, 1, 1, 1});
    g.read();
    EXPECT_EQ(g.cr(1, 1, 2), 0.0f) << "cut toward the no-flow cell";
    EXPECT_EQ(g.cc(1, 1, 3), 0.0f) << "cut below the no-flow cell";
    const auto elim = g.lines("ELIMINATED");
    const std::vector<std::string> want{
        " NODE (LAYER,ROW,COL)   1   1   1 ELIMINATED BECAUSE ALL CONDUCTANCES TO NODE ARE 0",
        " NODE (LAYER,ROW,COL)   1   1   2 ELIMINATED BECAUSE ALL CONDUCTANCES TO NODE ARE 0",
        " NODE (LAYER,ROW,COL)   1   2   1 ELIMINATED BECAUSE ALL CONDUCTANCES TO NODE ARE 0",
        " NODE (LAYER,ROW,COL)   1   2   2 ELIMINATED BECAUSE ALL CONDUCTANCES TO NODE ARE 0",
        " NODE (LAYER,ROW,COL)   1   2   3 ELIMINATED BECAUSE ALL CONDUCTANCES TO NODE ARE 0"};
    EXPECT_EQ(elim, want);
    for (int j = 1; j <= 3; ++j) {
        EXPECT_EQ(g.ibound(1, 2, j), 0);
        EXPECT_EQ(g.hnew(1, 2, j), static_cast<double>(888.88f));
    }
    EXPECT_EQ(g.ibound(1, 1, 1), 0) << "an isolated constant-head cell is eliminated too";
}

TEST(GfdCells, WaterTableLayerConnectivityIsJudgedOnConductancePerThickness) {
    // Type 1, 2 columns: CONDTR 1 joins the two cells; the bottom lies above
    // column 2's head, so it will go dry later, but it stays active now.
    GfdGrid g(2, 1, {1}, false, "CONSTANT 1.0\nCONSTANT 0.0\nINTERNAL 1.0 (FREE) -1\n0 50\n");
    g.read();
    EXPECT_TRUE(g.lines("ELIMINATED").empty());
    EXPECT_EQ(g.ibound(1, 1, 2), 1);
}

// -------------------------------------------------------- water table ----

// Along rows a thickness ratio of exactly 0.8 takes the logarithmic mean,
// along columns the arithmetic one; 1.25 is logarithmic both ways.
TEST(GfdWaterTable, ThicknessWindowDiffersBetweenRowsAndColumns) {
    struct Case {
        float t1, t2;
        float cr, cc;  // conductances from cell (1,1) with CONDTR 2, CONDTC 3
    };
    const Case cases[] = {
        {5.0f, 4.0f, 2 * logMean(5, 4), 3 * 4.5f},
        {4.0f, 5.0f, 2 * logMean(4, 5), 3 * logMean(4, 5)},
        {4.0f, 4.0f, 2 * 4.0f, 3 * 4.0f},
        {10.0f, 9.0f, 2 * 9.5f, 3 * 9.5f},
        {10.0f, 2.0f, 2 * logMean(10, 2), 3 * logMean(10, 2)},
    };
    EXPECT_NEAR(logMean(5, 4), 4.4814, 1e-4);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.t1) + " " + std::to_string(c.t2));
        // 2 x 2, bottom 0: (1,1) holds t1, its right and lower neighbours t2.
        GfdGrid g(2, 2, {1}, false, "CONSTANT 2.0\nCONSTANT 3.0\nCONSTANT 0.0\n");
        g.read();
        g.hnew(1, 1, 1) = c.t1;
        g.hnew(1, 1, 2) = g.hnew(1, 2, 1) = g.hnew(1, 2, 2) = c.t2;
        GFD1FM(g.m);
        EXPECT_FLOAT_EQ(g.cr(1, 1, 1), c.cr);
        EXPECT_FLOAT_EQ(g.cc(1, 1, 1), c.cc);
        EXPECT_EQ(g.cc(1, 2, 2), c.t2) << "the last row keeps the thickness";
    }
}

TEST(GfdWaterTable, CellsDryForGoodWithTheirLineAndCutTheirConnections) {
    // Layer 1 type 3 (bottom 0, top 6), layer 2 type 0; 3 columns, CV 1.
    // Column 1 constant head at its bottom, column 2 above its top, column 3 at 3.
    GfdGrid g(3, 1, {3, 0}, false,
              "CONSTANT 1.0\nCONSTANT 1.0\nCONSTANT 0.0\nCONSTANT 1.0\nCONSTANT 6.0\n"
              "CONSTANT 1.0\nCONSTANT 1.0\n",
              {-1, 1, 1, 1, 1, 1});
    g.read();
    g.hnew(1, 1, 1) = 0.0;
    g.hnew(1, 1, 2) = 9.0;
    g.hnew(1, 1, 3) = 3.0;
    g.m.ITERNUM = 4;
    g.m.KSTEP = 2;
    g.m.KPERIOD = 3;
    GFD1FM(g.m);
    EXPECT_EQ(g.lines("WENT DRY"),
              std::vector<std::string>{
                  "0**********NODE   1   1   1 (LAYER,ROW,COL) WENT DRY AT ITERATION =  4"
                  "  TIME STEP =  2  STRESS PERIOD =  3"});
    EXPECT_EQ(g.ibound(1, 1, 1), 0) << "a constant-head cell dries without stopping the run";
    EXPECT_EQ(g.hnew(1, 1, 1), static_cast<double>(1.0E30f));
    EXPECT_EQ(g.cv(1, 1, 1), 0.0f);
    EXPECT_EQ(g.cr(1, 1, 1), 0.0f);
    // Column 2 is limited to its top: thicknesses 6 and 3, ratio 0.5.
    EXPECT_FLOAT_EQ(g.cr(1, 1, 2), logMean(6, 3));
    // The next iteration leaves the dry cell dry and prints nothing more.
    g.hnew(1, 1, 1) = 5.0;
    GFD1FM(g.m);
    EXPECT_EQ(g.lines("WENT DRY").size(), 1u);
    EXPECT_EQ(g.ibound(1, 1, 1), 0);
    EXPECT_EQ(g.cr(1, 1, 1), 0.0f);
}

// ----------------------------------------------------- storage and below-top ----

// Layer 1 type 0 over layer 2 type 2 (top 10), one column, transient,
// DELT 2: STOR1 4 and 8, STOR2 of layer 2 is 1, CV 0.5.
TEST(GfdFormulation, StorageSwitchesAtTheTopAndFlowFromAboveStopsAtIt) {
    struct Case {
        double hLower;     // head of the lower cell
        float hprevLower;  // its head at the end of the last step
        float hcofLower, rhsLower, rhsUpper;
    };
    // RD = 0.5; S1 = 4 (layer 2: 8 x 0.5), S2 = 0.5; upper S = 2, HPREV 20.
    // Lower at 10 (= top): new-head coefficient S2 and no correction from above.
    //   HPREV 12 > 10 (S1): RHS = -(4 x 2) - 0.5 x 10 = -13, HCOF -0.5.
    // Lower at 8 (below): HCOF -0.5 + 0.5 = 0; RHS -(0.5 x (9 - 10)) - 5 + 0.5 x 10 = 0.5;
    //   the upper cell loses (10 - 8) x 0.5 = 1: RHS -2 x 20 - 1 = -41.
    // Lower at 11 (above): HCOF -4; RHS -(4 x 2) - 40 = -48.
    const Case cases[] = {
        {10.0, 12.0f, -0.5f, -13.0f, -40.0f},
        {8.0, 9.0f, 0.0f, 0.5f, -41.0f},
        {11.0, 12.0f, -4.0f, -48.0f, -40.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hLower);
        GfdGrid g(1, 1, {0, 2}, true,
                  "CONSTANT 4.0\nCONSTANT 1.0\nCONSTANT 1.0\nCONSTANT 0.5\n"
                  "CONSTANT 8.0\nCONSTANT 1.0\nCONSTANT 1.0\nCONSTANT 1.0\nCONSTANT 10.0\n");
        g.read();
        g.m.DELT = 2.0f;
        g.hnew(1, 1, 1) = 20.0;
        g.hprev(1, 1, 1) = 20.0f;
        g.hnew(2, 1, 1) = c.hLower;
        g.hprev(2, 1, 1) = c.hprevLower;
        GFD1FM(g.m);
        EXPECT_FLOAT_EQ(g.hcof(2, 1, 1), c.hcofLower);
        EXPECT_FLOAT_EQ(g.rhs(2, 1, 1), c.rhsLower);
        EXPECT_FLOAT_EQ(g.hcof(1, 1, 1), -2.0f);
        EXPECT_FLOAT_EQ(g.rhs(1, 1, 1), c.rhsUpper);
    }
}

// --------------------------------------------------------------- budget ----

TEST(GfdBudget, StorageRowAccumulatesVolumesAndConstantHeadRowRates) {
    // Two columns of type 2 (top 5): column 1 constant head 4, column 2
    // variable, HPREV 7, head 3. STOR1 2, STOR2 1, CR 1.5, DELT 4.
    // Volume of column 2: 2 x (7 - 5) + 1 x 5 - 1 x 3 = 6, rate 1.5.
    // Constant head: (4 - 3) x 1.5 = 1.5 out of the constant-head cell (IN).
    GfdGrid g(2, 1, {2}, true,
              "CONSTANT 2.0\nCONSTANT 1.5\nCONSTANT 0.0\nCONSTANT 1.0\nCONSTANT 5.0\n", {-1, 1});
    g.read();
    g.m.DELT = 4.0f;
    g.hnew(1, 1, 1) = 4.0;
    g.hnew(1, 1, 2) = 3.0;
    g.hprev(1, 1, 2) = 7.0f;
    for (int step = 1; step <= 2; ++step) {
        g.m.NBUD = 1;
        GFD1BD(g.m);
    }
    ASSERT_EQ(g.m.NBUD, 3);
    EXPECT_EQ(g.m.BUDLBL[0], "         STORAGE");
    EXPECT_EQ(g.m.BUDLBL[1], "   CONSTANT HEAD");
    const float* sto = g.m.BUDVAL[0];
    EXPECT_FLOAT_EQ(sto[0], 12.0f);  // two steps of volume 6
    EXPECT_FLOAT_EQ(sto[2], 1.5f);
    EXPECT_EQ(sto[1], 0.0f);
    const float* ch = g.m.BUDVAL[1];
    EXPECT_FLOAT_EQ(ch[0], 12.0f);  // two steps of rate 1.5 x DELT 4
    EXPECT_FLOAT_EQ(ch[2], 1.5f);
}

TEST(GfdBudget, SteadyStateStorageRowOfZerosAndListedConstantHeads) {
    // Three columns: constant heads 10 and 9 side by side (no exchange), variable 7.
    GfdGrid g(3, 1, {0}, false, "INTERNAL 1.0 (FREE) -1\n5 2 0\nCONSTANT 0.0\n", {-1, -1, 1}, -1);
    g.read();
    g.hnew(1, 1, 1) = 10.0;
    g.hnew(1, 1, 2) = 9.0;
    g.hnew(1, 1, 3) = 7.0;
    g.m.ICBCFL = 2;
    GFD1BD(g.m);
    EXPECT_EQ(g.m.BUDLBL[0], "         STORAGE");
    for (float v : g.m.BUDVAL[0]) EXPECT_EQ(v, 0.0f);
    EXPECT_FLOAT_EQ(g.m.BUDVAL[1][2], 4.0f);  // (9 - 7) x 2
    EXPECT_EQ(g.lines("CONSTANT HEAD   PERIOD"),
              (std::vector<std::string>{
                  "0   CONSTANT HEAD   PERIOD  1   STEP  1   LAYER  1   ROW   1   COL   1   RATE " +
                      fmtG(0.0, 15, 7, false),
                  "0   CONSTANT HEAD   PERIOD  1   STEP  1   LAYER  1   ROW   1   COL   2   RATE " +
                      fmtG(4.0, 15, 7, false)}));
}

// ----------------------------------------------------------- whole runs ----

namespace {

struct ModelRun {
    int status = -1;
    std::string dir;
    std::vector<std::string> listing;
};

// Runs tests/models/<model>/<name>.nam; the listing read back is <name>.lst.
ModelRun runModel(const std::string& model, const std::string& name) {
    ModelRun run;
    run.dir = vtest::freshDir(model);
    vtest::copyDir(std::string(VORLANE_TEST_MODELS) + "/" + model, run.dir);
    const auto r = vtest::runVorlane(run.dir, name + ".nam\n");
    run.status = r.status;
    EXPECT_EQ(r.err, "") << model;
    run.listing = vtest::readRecords(run.dir + "/" + name + ".lst");
    return run;
}

// Every printed budget balances: both percent discrepancies below 0.01.
void expectBalanced(const std::vector<std::string>& lst, int budgets) {
    int n = 0;
    for (const auto& r : lst)
        if (r.rfind(" PERCENT DISCREPANCY =", 0) == 0) {
            ++n;
            EXPECT_LT(std::fabs(std::stod(r.substr(22, 15))), 0.01) << r;
            EXPECT_LT(std::fabs(std::stod(r.substr(r.size() - 15))), 0.01) << r;
        }
    EXPECT_EQ(n, budgets);
}

// {cumulative, rate} of every printed row with this label, in listing order:
// the IN row and then the OUT row of each budget.
std::vector<std::pair<double, double>> budgetRows(const std::vector<std::string>& lst,
                                                  const std::string& label) {
    std::vector<std::pair<double, double>> rows;
    for (const auto& r : lst)
        if (r.rfind("    " + label + " =", 0) == 0 && r.size() >= 80)
            rows.emplace_back(std::stod(r.substr(22, 17)), std::stod(r.substr(63)));
    return rows;
}

// The full-array terms of a cell-by-cell file, in order: label and values.
std::vector<std::pair<std::string, std::vector<float>>> fullArrayTerms(const std::string& path) {
    const auto recs = vtest::readBinaryRecords(path);
    std::vector<std::pair<std::string, std::vector<float>>> terms;
    for (std::size_t r = 0; r + 1 < recs.size(); r += 2) {
        const auto& h = recs[r];
        EXPECT_EQ(h.size(), 36u);
        EXPECT_GT(vtest::i32At(h, 32), 0) << "a full array, whatever form output control asks for";
        std::vector<float> v(recs[r + 1].size() / 4);
        for (std::size_t n = 0; n < v.size(); ++n) v[n] = vtest::f32At(recs[r + 1], 4 * n);
        terms.emplace_back(std::string(reinterpret_cast<const char*>(h.data()) + 8, 16), v);
    }
    return terms;
}

// Heads of a strip with fixed end heads h[0] and h[n-1] on bottom 0: cell
// pair p joins cells p and p + 1 with conductance c[p] times the mean of
// the two thicknesses (heads), the mean as the package forms it along rows
// or along columns. Solved by repeating the linear solve with the means of
// the last heads until they no longer change.
std::vector<double> solveStrip(std::vector<double> h, const std::vector<double>& c,
                               bool alongRows) {
    const auto mean = [&](double t1, double t2) {
        const double r = t2 / t1;
        const bool logarithmic = r >= 1.25 || (alongRows ? r <= 0.8 : r < 0.8);
        return logarithmic ? (t2 - t1) / std::log(r) : (t1 + t2) * 0.5;
    };
    const std::size_t n = h.size();
    for (int iter = 0; iter < 1000; ++iter) {
        std::vector<double> C(n - 1);
        for (std::size_t p = 0; p + 1 < n; ++p) C[p] = c[p] * mean(h[p], h[p + 1]);
        // Tridiagonal elimination over the inner cells 1..n-2.
        std::vector<double> diag(n), rhs(n);
        for (std::size_t k = 1; k + 1 < n; ++k) {
            diag[k] = -(C[k - 1] + C[k]);
            rhs[k] = 0;
            if (k == 1) rhs[k] -= C[0] * h[0];
            if (k + 2 == n) rhs[k] -= C[k] * h[n - 1];
        }
        for (std::size_t k = 2; k + 1 < n; ++k) {
            const double f = C[k - 1] / diag[k - 1];
            diag[k] -= f * C[k - 1];
            rhs[k] -= f * rhs[k - 1];
        }
        std::vector<double> x(h);
        for (std::size_t k = n - 2; k >= 1; --k)
            x[k] = (rhs[k] - (k + 2 < n ? C[k] * x[k + 1] : 0.0)) / diag[k];
        h = x;
    }
    return h;
}

}  // namespace

// A confined strip given by conductances 1, 2, 4, 8 between heads 10 and 0:
// the series resistance 1 + 1/2 + 1/4 + 1/8 = 15/8 carries Q = 16/3.
TEST(GfdModels, ConfinedStripFollowsTheSeriesResistances) {
    const ModelRun run = runModel("gfd_confined", "confined");
    ASSERT_EQ(run.status, 0);
    expectBalanced(run.listing, 1);

    // The package's block of the listing, record by record.
    std::size_t b = 0;
    while (b < run.listing.size() && run.listing[b].rfind("0GFD1", 0) != 0) ++b;
    ASSERT_LT(b + 7, run.listing.size());
    const long before = std::stol(run.listing[b - 1].substr(0, 11));
    char total[64];
    std::snprintf(total, sizeof total, " %8ld ELEMENTS OF X ARRAY USED OUT OF 1500000", before);
    const std::vector<std::string> block{
        "0GFD1 -- GENERAL FINITE-DIFFERENCE FLOW PACKAGE, VERSION 1, 9/19/89 INPUT READ FROM UNIT "
        "11",
        " STEADY-STATE SIMULATION",
        " CELL BUDGET WILL BE SAVED ON UNIT 40",
        "      LAYER  AQUIFER TYPE",
        "      -------------------",
        "         1         0",
        "        0 ELEMENTS IN X ARRAY ARE USED BY GFD",
        total};
    EXPECT_EQ(std::vector<std::string>(run.listing.begin() + static_cast<long>(b),
                                       run.listing.begin() + static_cast<long>(b) + 8),
              block);
    int eliminated = 0;
    for (const auto& r : run.listing)
        if (r ==
            " NODE (LAYER,ROW,COL)   1   2   3 ELIMINATED BECAUSE ALL CONDUCTANCES TO NODE ARE 0")
            ++eliminated;
    EXPECT_EQ(eliminated, 1);

    const double Q = 16.0 / 3.0;
    const auto heads = vtest::savedLayers(run.dir + "/confined.hds");
    ASSERT_EQ(heads.size(), 1u);
    const double want[] = {10, 10 - Q, 10 - 1.5 * Q, 10 - 1.75 * Q, 0};
    for (int j = 0; j < 5; ++j)
        EXPECT_NEAR(heads[0][static_cast<std::size_t>(j)], want[j], 1e-4) << "column " << j + 1;
    EXPECT_FLOAT_EQ(heads[0][7], 888.88f) << "the cell with no connection";
    EXPECT_FLOAT_EQ(heads[0][5], 999.99f);

    const auto ch = budgetRows(run.listing, "   CONSTANT HEAD");
    ASSERT_EQ(ch.size(), 2u);
    EXPECT_NEAR(ch[0].second, Q, 1e-3);
    EXPECT_NEAR(ch[1].second, Q, 1e-3);
    const auto sto = budgetRows(run.listing, "         STORAGE");
    ASSERT_EQ(sto.size(), 2u);
    EXPECT_EQ(sto[0], std::make_pair(0.0, 0.0));

    // Compact budget files asked for: full arrays all the same; no storage
    // array in a steady-state run; no lower face with one layer.
    const auto terms = fullArrayTerms(run.dir + "/confined.cbc");
    ASSERT_EQ(terms.size(), 3u);
    EXPECT_EQ(terms[0].first, "   CONSTANT HEAD");
    EXPECT_EQ(terms[1].first, "FLOW RIGHT FACE ");
    EXPECT_EQ(terms[2].first, "FLOW FRONT FACE ");
    EXPECT_NEAR(terms[0].second[0], Q, 1e-3);
    EXPECT_NEAR(terms[0].second[4], -Q, 1e-3);
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(terms[1].second[static_cast<std::size_t>(j)], Q, 1e-3);
    for (std::size_t n = 4; n < 10; ++n) EXPECT_EQ(terms[1].second[n], 0.0f) << n;
    for (float v : terms[2].second) EXPECT_EQ(v, 0.0f);
}

// Two water-table strips of one layer (bottom 0): along row 1 the heads fall
// from 10 to 1 (ratios inside the window and one below 0.8), down column 6
// they rise from 1 to 10 (one ratio above 1.25).
TEST(GfdModels, UnconfinedStripsSolveTheThicknessMeans) {
    const ModelRun run = runModel("gfd_unconfined", "unconfined");
    ASSERT_EQ(run.status, 0);
    expectBalanced(run.listing, 1);
    const auto heads = vtest::savedLayers(run.dir + "/unconfined.hds");
    ASSERT_EQ(heads.size(), 1u);
    const auto& h = heads[0];

    const auto row = solveStrip({10, 9, 8, 7, 1}, {1.0, 2.0, 1.5, 0.5}, true);
    const auto col = solveStrip({1, 7, 8, 9, 10}, {0.5, 1.5, 2.0, 1.0}, false);
    bool inside = false, below = false, above = false;
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_NEAR(h[k], row[k], 2e-4) << "row 1, column " << k + 1;
        EXPECT_NEAR(h[6 * k + 5], col[k], 2e-4) << "column 6, row " << k + 1;
        if (k == 4) break;
        for (double r : {row[k + 1] / row[k], col[k + 1] / col[k]}) {
            inside = inside || (r > 0.81 && r < 1.24);
            below = below || r < 0.79;
            above = above || r > 1.26;
        }
    }
    EXPECT_TRUE(inside && below && above) << "each branch of the window is taken";
}

// Layer 1: constant heads 20. Layer 2 (type 2, top 15): CR 10, CV 1, a
// constant head 5 in column 3. Below their top, cells 1 and 2 of layer 2
// each receive CV x (20 - 15) = 5 whatever their head: 10 (h1 - h2) = 5 and
// 10 (h2 - 5) = 10, so h2 = 6, h1 = 6.5.
TEST(GfdModels, LowerLayerBelowItsTopTakesFlowFromTheTop) {
    const ModelRun run = runModel("gfd_layers", "layers");
    ASSERT_EQ(run.status, 0);
    expectBalanced(run.listing, 1);
    const auto heads = vtest::savedLayers(run.dir + "/layers.hds");
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_NEAR(heads[1][0], 6.5, 1e-4);
    EXPECT_NEAR(heads[1][1], 6.0, 1e-4);
    const auto ch = budgetRows(run.listing, "   CONSTANT HEAD");
    ASSERT_EQ(ch.size(), 2u);
    EXPECT_NEAR(ch[0].second, 10.0, 1e-3);
    EXPECT_NEAR(ch[1].second, 10.0, 1e-3);

    const auto terms = fullArrayTerms(run.dir + "/layers.cbc");
    ASSERT_EQ(terms.size(), 3u);  // constant head, right face, lower face (one row)
    EXPECT_EQ(terms[1].first, "FLOW RIGHT FACE ");
    EXPECT_EQ(terms[2].first, "FLOW LOWER FACE ");
    const std::vector<float> lower{5, 5, 0, 0, 0, 0};
    for (std::size_t n = 0; n < 6; ++n) EXPECT_NEAR(terms[2].second[n], lower[n], 1e-4) << n;
    EXPECT_NEAR(terms[1].second[3], 5.0, 1e-3);
    EXPECT_NEAR(terms[1].second[4], 10.0, 1e-3);
    EXPECT_EQ(terms[1].second[0], 0.0f) << "constant heads side by side exchange nothing";
}

// Three cells (storage capacity 1.5, conductance 2) drain from 10 to a
// constant head 0 over five steps growing by 1.5: each step is the implicit
// balance 2 (neighbours - h) = 1.5 (h - previous h) / DELT.
TEST(GfdModels, TransientStripDrainsStepByStep) {
    const ModelRun run = runModel("gfd_transient", "transient");
    ASSERT_EQ(run.status, 0);
    expectBalanced(run.listing, 5);
    const auto heads = vtest::savedLayers(run.dir + "/transient.hds");
    ASSERT_EQ(heads.size(), 5u);
    const auto sto = budgetRows(run.listing, "         STORAGE");
    ASSERT_EQ(sto.size(), 10u);

    const double S = 1.5, C = 2.0;
    double delt = 10.0 * 0.5 / (std::pow(1.5, 5) - 1.0);
    std::vector<double> h{0, 10, 10, 10};
    for (int step = 0; step < 5; ++step, delt *= 1.5) {
        const std::vector<double> hp = h;
        // Rows of the 3-cell system a x = b, eliminated from the top.
        const double s = S / delt;
        double d[3] = {-2 * C - s, -2 * C - s, -C - s}, r[3] = {-s * hp[1], -s * hp[2], -s * hp[3]};
        for (int k = 1; k < 3; ++k) {
            const double f = C / d[k - 1];
            d[k] -= f * C;
            r[k] -= f * r[k - 1];
        }
        h[3] = r[2] / d[2];
        h[2] = (r[1] - C * h[3]) / d[1];
        h[1] = (r[0] - C * h[2]) / d[0];
        double released = 0;
        for (int k = 1; k <= 3; ++k) {
            EXPECT_NEAR(heads[static_cast<std::size_t>(step)][static_cast<std::size_t>(k)], h[k],
                        1e-4)
                << "step " << step + 1 << ", column " << k + 1;
            released += S * (hp[k] - h[k]);
        }
        double cumulative = 0;
        for (int k = 1; k <= 3; ++k) cumulative += S * (10 - h[k]);
        const auto& in = sto[2 * static_cast<std::size_t>(step)];
        EXPECT_NEAR(in.first, cumulative, 1e-3 * cumulative) << "step " << step + 1;
        EXPECT_NEAR(in.second, released / delt, 1e-3 * released / delt) << "step " << step + 1;
        EXPECT_EQ(sto[2 * static_cast<std::size_t>(step) + 1], std::make_pair(0.0, 0.0));
    }
}

// Column 3 (bottom 12) drains to the constant head 10 and dries in period 1;
// in period 2 a well injects 26 into column 2, whose head rises to
// sqrt(100 + 2 x 26) above column 3's bottom, and column 3 stays dry.
TEST(GfdModels, DryCellStaysDry) {
    const ModelRun run = runModel("gfd_dry", "dry");
    ASSERT_EQ(run.status, 0);
    expectBalanced(run.listing, 2);
    // The iteration in which it dries is the solver's affair; the rest of
    // the line is fixed.
    const std::string head = "0**********NODE   1   1   3 (LAYER,ROW,COL) WENT DRY AT ITERATION =";
    const std::string tail = "  TIME STEP =  1  STRESS PERIOD =  1";
    int dried = 0, anyDry = 0;
    for (const auto& r : run.listing) {
        if (r.size() == head.size() + 3 + tail.size() && r.rfind(head, 0) == 0 &&
            r.compare(head.size() + 3, std::string::npos, tail) == 0 &&
            std::stoi(r.substr(head.size(), 3)) >= 1)
            ++dried;
        if (r.find("WENT DRY") != std::string::npos) ++anyDry;
    }
    EXPECT_EQ(dried, 1);
    EXPECT_EQ(anyDry, 1);

    const auto heads = vtest::savedLayers(run.dir + "/dry.hds");
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_NEAR(heads[0][1], 10.0, 1e-4);
    EXPECT_NEAR(heads[1][1], std::sqrt(152.0), 1e-4);
    EXPECT_GT(heads[1][1], 12.0);
    for (const auto& layer : heads) EXPECT_EQ(layer[2], 1.0E30f);

    // The constant-head cell's flow is listed in each step; no cell-by-cell file.
    std::vector<std::string> listed;
    for (const auto& r : run.listing)
        if (r.rfind("0   CONSTANT HEAD   PERIOD", 0) == 0) listed.push_back(r);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1].substr(0, 78),
              "0   CONSTANT HEAD   PERIOD  2   STEP  1   LAYER  1   ROW   1   COL   1   RATE ");
    EXPECT_EQ(listed[1].size(), 78u + 15u);
    EXPECT_NEAR(std::stod(listed[1].substr(78)), -26.0, 1e-3);
    const auto wells = budgetRows(run.listing, "           WELLS");
    ASSERT_EQ(wells.size(), 4u);
    EXPECT_NEAR(wells[2].second, 26.0, 1e-4);
}

TEST(GfdBudget, ConstantHeadBelowItsTopGivesFlowFromTheTop) {
    // Layer 1 type 0 at 20 over a constant head 5 of a type-2 layer, top 10,
    // CV 2: the flow from above is (10 - 20) x 2 = -20, not (5 - 20) x 2.
    GfdGrid g(
        1, 1, {0, 2}, false,
        "CONSTANT 0.0\nCONSTANT 0.0\nCONSTANT 2.0\nCONSTANT 0.0\nCONSTANT 0.0\nCONSTANT 10.0\n",
        {1, -1});
    g.read();
    g.hnew(1, 1, 1) = 20.0;
    g.hnew(2, 1, 1) = 5.0;
    GFD1BD(g.m);
    EXPECT_EQ(g.m.BUDVAL[1][2], 0.0f);
    EXPECT_FLOAT_EQ(g.m.BUDVAL[1][3], 20.0f);
}

TEST(GfdBudget, OneColumnSavesConstantHeadAndFrontFaceOnly) {
    // One column of two rows: constant head 9 over a variable cell at 6, CC 2.
    GfdGrid g(1, 2, {0}, false, "CONSTANT 0.0\nCONSTANT 2.0\n", {-1, 1}, 40);
    g.units.openMemory(40, "cbc", "", Form::Unformatted);
    g.read();
    g.hnew(1, 1, 1) = 9.0;
    g.hnew(1, 2, 1) = 6.0;
    g.m.ICBCFL = 2;  // compact asked for: full arrays all the same
    GFD1BD(g.m);
    // Records: 4-byte length, data, length.
    const std::string bytes = g.units.memoryContents(40);
    std::vector<std::string> recs;
    for (std::size_t p = 0; p + 4 <= bytes.size();) {
        std::uint32_t n = 0;
        std::memcpy(&n, bytes.data() + p, 4);
        recs.push_back(bytes.substr(p + 4, n));
        p += 8 + n;
    }
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[0].substr(8, 16), "   CONSTANT HEAD");
    EXPECT_EQ(recs[2].substr(8, 16), "FLOW FRONT FACE ");
    float v[2];
    std::memcpy(v, recs[1].data(), 8);
    EXPECT_FLOAT_EQ(v[0], 6.0f);
    std::memcpy(v, recs[3].data(), 8);
    EXPECT_FLOAT_EQ(v[0], 6.0f);
    EXPECT_EQ(v[1], 0.0f);
}
