// Reservoirs: the package's routines called on a hand-built grid: the listing
// of the allocation, the cell each layer option chooses, the leakage regimes,
// the budget row, the cell-by-cell record and the input the package refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "boundaries/res1.h"
#include "framework/model.h"
#include "support/hand_model.h"
#include "support/readers.h"
#include "support/stops.h"
#include "support/vtest.h"

namespace {

using bndtest::kCbc;

class Grid : public bndtest::Grid {
public:
    using bndtest::Grid::Grid;
    int64 n(int k, int i, int j) const { return m.cell(k, i, j); }
};

}  // namespace

TEST(ReservoirPackage, AllocationListing) {
    struct Case {
        std::string record;
        std::vector<std::string> lines;
        int64 used;
    };
    const Case cases[] = {
        {"         2        40         2         1         3",
         {" TOTAL NUMBER OF RESERVOIRS:   2", " CELL-BY-CELL FLOWS WILL BE RECORDED ON UNIT 40",
          " OPTION 2 -- RESERVOIR CONNECTED TO ONE SPECIFIED NODE IN EACH VERTICAL COLUMN",
          " RESERVOIR HEADS, AREAS, AND VOLUMES WILL BE PRINTED EACH TIME STEP",
          "    3 points will be used in constructing table of reservoir areas and volumes."},
         5 * 6 + 3 * 2},
        {"         1         0         3         0         0",
         {" TOTAL NUMBER OF RESERVOIRS:   1",
          " OPTION 3 -- RESERVOIR CONNECTED TO HIGHEST ACTIVE NODE IN EACH VERTICAL COLUMN",
          "  Table of reservoir areas and volumes will not be calculated."},
         4 * 6 + 3},
    };
    for (const Case& c : cases) {
        Grid g(2, 2, 3);
        g.units.openMemory(kCbc, "cbc", "", Form::Unformatted);
        g.input(SLOT_RES, {c.record});
        const int64 xnext0 = g.m.XNEXT;
        RES1AL(g.m);
        std::vector<std::string> want = {
            "0RES1 -- RESERVOIR PACKAGE, VERSION 1, 1/15/95 INPUT READ FROM UNIT 11"};
        want.insert(want.end(), c.lines.begin(), c.lines.end());
        const std::string used = std::to_string(c.used),
                          total = std::to_string(xnext0 - 1 + c.used);
        want.push_back(" " + std::string(8 - used.size(), ' ') + used +
                       " ELEMENTS IN X ARRAY ARE USED FOR RESERVOIRS");
        want.push_back(" " + std::string(8 - total.size(), ' ') + total +
                       " ELEMENTS OF X ARRAY USED OUT OF  100000");
        EXPECT_EQ(g.listing(), want) << c.record;
        const Res1State& s = *g.m.res1;
        if (s.IOPRES != 2) {
            EXPECT_EQ(s.LXRSLY, s.LXRSLS);
        }
        EXPECT_EQ(s.LXRSSE + 2 * s.NRESV, g.m.XNEXT);
    }
}

// Option 3 on a column of three layers; every column is flooded except
// column 4 (stage 4 equal to its land surface). Bed conductivity 2 and
// thickness 0.5 on unit cells: conductance 4, bed bottom land surface - 0.5.
TEST(ReservoirPackage, ChosenCellRegimeAndBudget) {
    Grid g(3, 1, 5);
    const std::string dir = vtest::freshDir("res1_terms");
    const std::string path = dir + "/res.cbc";
    g.units.open(kCbc, path, Form::Unformatted, Access::Sequential, 0, Status::Replace);
    std::int32_t* ib = g.m.I(g.m.LXIBOUND);
    ib[g.n(1, 1, 5)] = 0;  // dropped when the columns are read
    g.input(SLOT_RES, {"         1        40         3         0         0", "CONSTANT 1",
                       "INTERNAL 1.0 (FREE) 0", "1.0 2.0 1.0 4.0 1.0", "CONSTANT 2.0",
                       "CONSTANT 0.5", "       4.0       4.0"});
    g.m.NSTEPS = 1;
    g.m.TSMULT = 1.0f;
    RES1AL(g.m);
    RES1RP(g.m);
    EXPECT_TRUE(vtest::hasRecord(g.listing(), " NUMBER OF CELLS IN RESERVOIR  1:     4"));
    EXPECT_EQ(g.m.PERDUR, 1.0f);
    // After the columns are read: column 2 loses its top cell (the search
    // passes to layer 2), column 3's top becomes constant-head (no leakage, no
    // search below it), column 5's top becomes active (still dropped).
    ib[g.n(1, 1, 2)] = 0;
    ib[g.n(1, 1, 3)] = -1;
    ib[g.n(1, 1, 5)] = 1;
    double* h = g.m.D(g.m.LXHNEW);
    h[g.n(1, 1, 1)] = 5.0;  // above the stage: drains into the reservoir
    h[g.n(2, 1, 2)] = 1.5;  // at the bed bottom: constant leakage
    g.m.TIMPER = 1.0f;
    RES1AD(g.m);
    EXPECT_EQ(g.m.R(g.m.res1->LXRSST)[0], 4.0f);
    RES1FM(g.m);
    const float* hcof = g.m.R(g.m.LXHCOF);
    const float* rhs = g.m.R(g.m.LXRHS);
    for (int64 c = 0; c < g.m.NCELLS; ++c) {
        const bool top1 = c == g.n(1, 1, 1), mid2 = c == g.n(2, 1, 2);
        EXPECT_EQ(hcof[c], top1 ? -4.0f : 0.0f) << c;
        EXPECT_EQ(rhs[c], top1 ? -16.0f : mid2 ? -10.0f : 0.0f) << c;
    }
    // Compact budget form asked: the record is a full array all the same.
    g.m.ICBCFL = 2;
    RES1BD(g.m);
    g.units.close(kCbc);
    EXPECT_EQ(g.m.BUDVAL[0][2], 10.0f);
    EXPECT_EQ(g.m.BUDVAL[0][3], 4.0f);
    EXPECT_EQ(g.m.BUDLBL[0], " RESERV. LEAKAGE");
    EXPECT_EQ(g.m.NBUD, 2);
    const auto terms = vtest::readBudgetTerms(path);
    ASSERT_EQ(terms.size(), 1u);
    EXPECT_EQ(terms[0].label, " RESERV. LEAKAGE");
    EXPECT_FALSE(terms[0].compact);  // layers as given, not the compact -NLAYS
    EXPECT_EQ(terms[0].nlay, 3);
    ASSERT_EQ(terms[0].values.size(), 15u);
    for (int64 c = 0; c < 15; ++c)
        EXPECT_EQ(terms[0].values[c], c == g.n(1, 1, 1)   ? -4.0f
                                      : c == g.n(2, 1, 2) ? 10.0f
                                                          : 0.0f)
            << c;
}

// Option 2: the layer of RSLY, when its cell is variable-head.
TEST(ReservoirPackage, OptionTwoLeaksIntoTheGivenLayer) {
    Grid g(3, 1, 2);
    g.input(SLOT_RES, {"         1         0         2         0         0", "CONSTANT 1",
                       "INTERNAL 1 (FREE) 0", "3 2", "CONSTANT 0.0", "CONSTANT 1.0", "CONSTANT 1.0",
                       "       2.0       2.0"});
    g.m.NSTEPS = 1;
    g.m.TSMULT = 1.0f;
    RES1AL(g.m);
    RES1RP(g.m);
    g.m.I(g.m.LXIBOUND)[g.n(2, 1, 2)] = 0;
    g.m.TIMPER = 1.0f;
    RES1AD(g.m);
    RES1FM(g.m);
    const float* hcof = g.m.R(g.m.LXHCOF);
    for (int64 c = 0; c < g.m.NCELLS; ++c)
        EXPECT_EQ(hcof[c], c == g.n(3, 1, 1) ? -1.0f : 0.0f) << c;
}

// The stage at the end of each step of a period of 3 steps growing by 2
// (lengths 1, 2, 4): start + (end - start) x elapsed / 7.
TEST(ReservoirPackage, StageIsInterpolatedAtTheEndOfEachStep) {
    Grid g(1, 1, 1);
    g.input(SLOT_RES, {"         1         0         1         0         0", "CONSTANT 1",
                       "CONSTANT 0.0", "CONSTANT 1.0", "CONSTANT 1.0", "      10.0      24.0"});
    g.m.NSTEPS = 3;
    g.m.TSMULT = 2.0f;
    RES1AL(g.m);
    RES1RP(g.m);
    EXPECT_EQ(g.m.PERDUR, 7.0f);
    for (const float elapsed : {1.0f, 3.0f, 7.0f}) {
        g.m.TIMPER = elapsed;
        RES1AD(g.m);
        EXPECT_FLOAT_EQ(g.m.R(g.m.res1->LXRSST)[0], 10.0f + 14.0f * elapsed / 7.0f) << elapsed;
    }
}

// Input the package refuses, each with its message as the last listing record.
TEST(ReservoirPackage, RefusedInput) {
    struct Case {
        const char* name;
        std::vector<std::string> input;
        std::string message;
    };
    const std::string option2 = "         1         0         2         0         0";
    const Case cases[] = {
        {"no reservoirs",
         {"         0         0         1         0         0"},
         " ABORTING, NUMBER OF RESERVOIRS LESS THAN 1..."},
        {"option 4",
         {"         1         0         4         0         0"},
         " ILLEGAL OPTION CODE. SIMULATION ABORTING"},
        {"budget unit formatted",
         {"         1        11         1         0         0"},
         " RES1: CELL-BY-CELL UNIT 11 IS NOT A FILE OPENED UNFORMATTED IN THE NAME FILE"},
        {"reservoir without a column",
         {"         2         0         1         0         0", "CONSTANT 1"},
         " NO ACTIVE CELLS FOUND FOR RESERVOIR  2.  ABORTING..."},
        {"layer outside",
         {option2, "CONSTANT 1", "INTERNAL 1 (FREE) 0", "1 4"},
         " RES1: RESERVOIR LAYER INDEX RSLY AT ROW 1, COLUMN 2 IS LAYER 4, OUTSIDE LAYERS 1 TO 3"},
        {"thickness zero",
         {option2, "CONSTANT 1", "CONSTANT 1", "CONSTANT 0.0", "CONSTANT 1.0",
          "INTERNAL 1.0 (FREE) 0", "1.0 0.0"},
         " RES1: RESERVOIR BED THICKNESS AT ROW 1, COLUMN 2 IS 0.00000; IT MUST BE GREATER THAN 0"},
        {"conductivity negative",
         {option2, "CONSTANT 1", "CONSTANT 1", "CONSTANT 0.0", "INTERNAL 1.0 (FREE) 0", "-2.5 1.0",
          "CONSTANT 1.0"},
         " RES1: RESERVOIR BED VERTICAL HYDRAULIC CONDUCTIVITY AT ROW 1, COLUMN 1 IS -2.50000; IT "
         "MUST NOT BE NEGATIVE"},
    };
    for (const Case& c : cases) {
        Grid g(3, 1, 2);
        g.input(SLOT_RES, c.input);
        EXPECT_EQ(vtest::stopStatus([&] {
                      RES1AL(g.m);
                      RES1RP(g.m);
                  }),
                  1)
            << c.name;
        const auto lst = g.listing();
        ASSERT_FALSE(lst.empty()) << c.name;
        EXPECT_EQ(lst.back(), c.message) << c.name;
    }
}
