// General finite-difference flow: kernels on hand-set grids read through the
// package's own input routines (thickness means, drying, cell preparation,
// storage and vertical terms, budget rows, refusals).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "flow/gfd1.h"
#include "flow/layers.h"
#include "framework/format.h"
#include "framework/model.h"
#include "framework/stop.h"
#include "framework/units.h"
#include "support/hand_model.h"
#include "support/readers.h"

namespace {

// A model context with the basic arrays in X and the package input on an
// in-memory unit: record 1 (steady flag, cell-by-cell option), record 2
// (layer types), DELR and DELC of 1, then `arrays`, the layer arrays.
struct GfdGrid : vtest::HandModel {
    GfdGrid(int ncols, int nrows, const std::vector<int>& types, bool transient,
            const std::string& arrays, const std::vector<int>& ibound = {}, int icb = 0)
        : HandModel(static_cast<int>(types.size()), nrows, ncols, 100000) {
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
        inputText(SLOT_GFD, text);
    }
    void read() {
        GFD1AL(m);
        GFD1RP(m);
    }
    std::vector<std::string> listing() const { return records(); }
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
    const auto terms = vtest::budgetTermsOf(g.units.memoryContents(40));
    ASSERT_EQ(terms.size(), 2u);
    EXPECT_EQ(terms[0].label, "   CONSTANT HEAD");
    EXPECT_EQ(terms[1].label, "FLOW FRONT FACE ");
    EXPECT_FALSE(terms[0].compact);
    EXPECT_FALSE(terms[1].compact);
    EXPECT_FLOAT_EQ(terms[0].values[0], 6.0f);
    EXPECT_FLOAT_EQ(terms[1].values[0], 6.0f);
    EXPECT_EQ(terms[1].values[1], 0.0f);
}
