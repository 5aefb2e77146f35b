// Reservoirs. A whole run of tests/models/res_flood against the hand solution
// of its three independent cell pairs, and the package's routines called on a
// hand-built grid: the listing of the allocation, the cell each layer option
// chooses, the leakage regimes, the budget row, the cell-by-cell record and
// the input the package refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "boundaries/res1.h"
#include "framework/model.h"
#include "support/hand_model.h"
#include "support/stops.h"
#include "support/vtest.h"

namespace {

using bndtest::kCbc;

// ------------------------------------------------------- res_flood model ----

// One kept column of the model: land surface, row width (the cell area, the
// bed conductance and the conductance to the constant head alike, since DELR,
// the bed conductivity and thickness and the transmissivity are 1) and the
// constant head beside it.
struct Pair {
    int row;
    double ls, dc, hc;
};
constexpr Pair kPairs[] = {{1, 1.0, 1.0, 2.0}, {3, 3.0, 2.0, 2.0}, {5, 5.0, 3.0, 0.0}};

struct Step {
    double delt, timper, stage;
};
// Period 1: length 15, steps 1, 2, 4, 8, stage 0 -> 7.5; period 2: one step
// of 5 at stage 3.
const std::vector<Step> kSteps = {
    {1, 1, 7.5 * 1 / 15}, {2, 3, 7.5 * 3 / 15}, {4, 7, 7.5 * 7 / 15}, {8, 15, 7.5}, {5, 5, 3.0}};

// Head of the pair's cell and leakage into it at stage s. The bed bottom is
// ls - 1. Flooded with the head above the bed bottom, the cell balances
// dc (hc - h) + dc (s - h) = 0; at or below it the leakage is dc (s - bot).
struct Answer {
    double h, q;
};
Answer solvePair(const Pair& p, double s) {
    if (s <= p.ls) return {p.hc, 0.0};
    const double bot = p.ls - 1.0;
    const double h = (p.hc + s) / 2.0;
    if (h > bot) return {h, p.dc * (s - h)};
    const double q = p.dc * (s - bot);
    return {p.hc + q / p.dc, q};
}

// Flooded area and volume at stage h over the kept columns (land surface
// below h).
void flooded(double h, double& area, double& volume) {
    area = volume = 0.0;
    for (const Pair& p : kPairs)
        if (p.ls < h) {
            area += p.dc;
            volume += (h - p.ls) * p.dc;
        }
}

struct BudgetRow {
    double cumIn, rateIn, cumOut, rateOut;
};
// Every printed row of `label`, one per step (the IN and the OUT record).
std::vector<BudgetRow> budgetRows(const std::vector<std::string>& lst, const std::string& label) {
    std::vector<double> cum, rate;
    const std::string key = "    " + label + " =";
    for (const auto& r : lst)
        if (r.rfind(key, 0) == 0 && r.size() >= 80) {
            cum.push_back(std::stod(r.substr(22, 17)));
            rate.push_back(std::stod(r.substr(63)));
        }
    std::vector<BudgetRow> rows;
    for (std::size_t k = 0; k + 1 < cum.size(); k += 2)
        rows.push_back({cum[k], rate[k], cum[k + 1], rate[k + 1]});
    return rows;
}

std::vector<double> numbers(const std::string& r) {
    std::vector<double> v;
    const char* p = r.c_str();
    char* end = nullptr;
    for (;;) {
        const double x = std::strtod(p, &end);
        if (end == p) break;
        v.push_back(x);
        p = end;
    }
    return v;
}

struct FloodRun {
    int status = -1;
    std::vector<std::string> listing;
    std::vector<std::vector<float>> heads;
    std::vector<std::vector<unsigned char>> cbc;
};

const FloodRun& floodRun() {
    static const FloodRun run = [] {
        FloodRun r;
        const std::string dir = vtest::freshDir("res_flood");
        vtest::copyDir(std::string(VORLANE_TEST_MODELS) + "/res_flood", dir);
        r.status = vtest::runVorlane(dir, "flood.nam\n").status;
        r.listing = vtest::readRecords(dir + "/flood.lst");
        r.heads = vtest::savedLayers(dir + "/flood.hds");
        r.cbc = vtest::readBinaryRecords(dir + "/flood.cbc");
        return r;
    }();
    return run;
}

// ----------------------------------------------------------- hand-built ----

class Grid : public bndtest::Grid {
public:
    using bndtest::Grid::Grid;
    int64 n(int k, int i, int j) const { return m.cell(k, i, j); }
};

bool has(const std::vector<std::string>& lst, const std::string& text) {
    for (const auto& r : lst)
        if (r == text) return true;
    return false;
}

}  // namespace

TEST(ReservoirModel, HeadsAndLeakageFollowTheRisingStage) {
    const FloodRun& run = floodRun();
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.heads.size(), kSteps.size());
    const auto res = budgetRows(run.listing, " RESERV. LEAKAGE");
    const auto chd = budgetRows(run.listing, "   CONSTANT HEAD");
    ASSERT_EQ(res.size(), kSteps.size());
    ASSERT_EQ(chd.size(), kSteps.size());
    ASSERT_EQ(run.cbc.size(), 2 * kSteps.size());
    double cumIn = 0.0, cumOut = 0.0;
    for (std::size_t k = 0; k < kSteps.size(); ++k) {
        const Step& st = kSteps[k];
        double in = 0.0, out = 0.0;
        const std::vector<unsigned char>& flows = run.cbc[2 * k + 1];
        ASSERT_EQ(flows.size(), 10u * 4u);
        for (const Pair& p : kPairs) {
            const Answer a = solvePair(p, st.stage);
            const std::size_t cell = static_cast<std::size_t>(p.row - 1) * 2 + 1;
            EXPECT_NEAR(run.heads[k][cell], a.h, 1e-4) << "step " << k + 1 << " row " << p.row;
            EXPECT_NEAR(vtest::f32At(flows, 4 * cell), a.q, 1e-4)
                << "step " << k + 1 << " row " << p.row;
            (a.q > 0 ? in : out) += std::fabs(a.q);
        }
        cumIn += in * st.delt;
        cumOut += out * st.delt;
        EXPECT_NEAR(res[k].rateIn, in, 1e-4) << "step " << k + 1;
        EXPECT_NEAR(res[k].rateOut, out, 1e-4) << "step " << k + 1;
        EXPECT_NEAR(res[k].cumIn, cumIn, 1e-3) << "step " << k + 1;
        EXPECT_NEAR(res[k].cumOut, cumOut, 1e-3) << "step " << k + 1;
        // Steady state with no other boundary: what leaks in leaves through
        // the constant heads, and what drains into the reservoir enters there.
        EXPECT_NEAR(chd[k].rateOut, res[k].rateIn, 1e-4) << "step " << k + 1;
        EXPECT_NEAR(chd[k].rateIn, res[k].rateOut, 1e-4) << "step " << k + 1;
    }
    // The steps cover each regime: not flooded (step 1, and row 3 at a stage
    // equal to its land surface in step 5), head above the stage (row 1,
    // step 2), head below the bed bottom (row 5, step 4).
    EXPECT_LT(solvePair(kPairs[0], kSteps[1].stage).q, 0.0);
    EXPECT_LE(solvePair(kPairs[2], kSteps[3].stage).h, kPairs[2].ls - 1.0);
    EXPECT_EQ(solvePair(kPairs[1], kSteps[4].stage).q, 0.0);

    int budgets = 0;
    for (const auto& r : run.listing)
        if (r.rfind(" PERCENT DISCREPANCY =", 0) == 0) {
            ++budgets;
            for (double d : numbers(r.substr(22, 20) + " " + r.substr(63)))
                EXPECT_LT(std::fabs(d), 0.01) << r;
        }
    EXPECT_EQ(budgets, 5);
}

TEST(ReservoirModel, TableAndStepConditionsMatchTheLandSurface) {
    const FloodRun& run = floodRun();
    ASSERT_EQ(run.status, 0);
    const auto& lst = run.listing;
    // The columns over constant-head and no-flow cells are dropped.
    EXPECT_TRUE(has(lst, " NUMBER OF CELLS IN RESERVOIR  1:     3"));

    std::size_t t = 0;
    while (t < lst.size() && lst[t] != " STAGE-VOLUME TABLE FOR RESERVOIR 1") ++t;
    ASSERT_LT(t + 9, lst.size());
    EXPECT_EQ(lst[t + 1], "      STAGE       VOLUME         AREA");
    EXPECT_EQ(lst[t + 2], "   " + std::string(36, '-'));
    // Lowest and highest kept land surfaces 1 and 5, 4 steps of 1.
    EXPECT_EQ(lst[t + 3], " 1.0000               0.0           0.0");
    for (int p = 1; p <= 4; ++p) {
        const double h = 1.0 + p;
        double area, volume;
        flooded(h, area, volume);
        const auto v = numbers(lst[t + 3 + p]);
        ASSERT_EQ(v.size(), 3u) << lst[t + 3 + p];
        EXPECT_DOUBLE_EQ(v[0], h);
        EXPECT_DOUBLE_EQ(v[1], volume) << "stage " << h;
        EXPECT_DOUBLE_EQ(v[2], area) << "stage " << h;
    }
    EXPECT_EQ(lst[t + 8], "  ");

    std::size_t k = 0;
    for (std::size_t r = 0; r + 3 < lst.size(); ++r) {
        if (lst[r].rfind(" RESERVOIR CONDITIONS FOR STRESS PERIOD", 0) != 0) continue;
        ASSERT_LT(k, kSteps.size());
        EXPECT_EQ(lst[r + 1], "  RESERVOIR   HEAD         AREA        VOLUME");
        EXPECT_EQ(lst[r + 2], "  " + std::string(46, '-'));
        const auto v = numbers(lst[r + 3]);
        ASSERT_EQ(v.size(), 4u) << lst[r + 3];
        double area, volume;
        flooded(kSteps[k].stage, area, volume);
        EXPECT_EQ(v[0], 1.0);
        EXPECT_NEAR(v[1], kSteps[k].stage, 1e-5) << "step " << k + 1;
        EXPECT_NEAR(v[2], area, 1e-5) << "step " << k + 1;
        EXPECT_NEAR(v[3], volume, 1e-4) << "step " << k + 1;
        ++k;
    }
    EXPECT_EQ(k, kSteps.size());
    EXPECT_TRUE(
        has(lst, " RESERVOIR CONDITIONS FOR STRESS PERIOD   2, STEP   1 TIME   20.000    "));
}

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
    EXPECT_TRUE(has(g.listing(), " NUMBER OF CELLS IN RESERVOIR  1:     4"));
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
    const auto recs = vtest::readBinaryRecords(path);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(std::string(recs[0].begin() + 8, recs[0].begin() + 24), " RESERV. LEAKAGE");
    EXPECT_EQ(vtest::i32At(recs[0], 32), 3);  // layers as given, not the compact -NLAYS
    ASSERT_EQ(recs[1].size(), 15u * 4u);
    for (int64 c = 0; c < 15; ++c)
        EXPECT_EQ(vtest::f32At(recs[1], 4 * c), c == g.n(1, 1, 1)   ? -4.0f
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
