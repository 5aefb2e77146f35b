// Reservoirs: a whole run of tests/models/res_flood against the hand solution
// of its three independent cell pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/readers.h"
#include "support/vtest.h"

namespace {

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
    vtest::ModelRun run;
    std::vector<std::vector<float>> heads;
    std::vector<vtest::BudgetTerm> cbc;
};

const FloodRun& floodRun() {
    static const FloodRun flood = [] {
        FloodRun r;
        r.run = vtest::runModel("res_flood", "flood.nam");
        r.heads = vtest::savedLayers(r.run.path("flood.hds"));
        r.cbc = vtest::readBudgetTerms(r.run.path("flood.cbc"));
        return r;
    }();
    return flood;
}
}  // namespace

TEST(ReservoirModel, HeadsAndLeakageFollowTheRisingStage) {
    const FloodRun& flood = floodRun();
    ASSERT_EQ(flood.run.status, 0);
    ASSERT_EQ(flood.heads.size(), kSteps.size());
    const auto budgets = vtest::printedBudgets(flood.run.listing);
    ASSERT_EQ(budgets.size(), kSteps.size());
    ASSERT_EQ(flood.cbc.size(), kSteps.size());
    double cumIn = 0.0, cumOut = 0.0;
    for (std::size_t k = 0; k < kSteps.size(); ++k) {
        const Step& st = kSteps[k];
        double in = 0.0, out = 0.0;
        const vtest::BudgetRow* res = budgets[k].row(" RESERV. LEAKAGE");
        const vtest::BudgetRow* chd = budgets[k].row("   CONSTANT HEAD");
        ASSERT_TRUE(res && chd) << "step " << k + 1;
        EXPECT_FALSE(flood.cbc[k].compact);
        const std::vector<double>& flows = flood.cbc[k].values;
        ASSERT_EQ(flows.size(), 10u);
        for (const Pair& p : kPairs) {
            const Answer a = solvePair(p, st.stage);
            const std::size_t cell = static_cast<std::size_t>(p.row - 1) * 2 + 1;
            EXPECT_NEAR(flood.heads[k][cell], a.h, 1e-4) << "step " << k + 1 << " row " << p.row;
            EXPECT_NEAR(flows[cell], a.q, 1e-4) << "step " << k + 1 << " row " << p.row;
            (a.q > 0 ? in : out) += std::fabs(a.q);
        }
        cumIn += in * st.delt;
        cumOut += out * st.delt;
        EXPECT_NEAR(res->rateIn, in, 1e-4) << "step " << k + 1;
        EXPECT_NEAR(res->rateOut, out, 1e-4) << "step " << k + 1;
        EXPECT_NEAR(res->volumeIn, cumIn, 1e-3) << "step " << k + 1;
        EXPECT_NEAR(res->volumeOut, cumOut, 1e-3) << "step " << k + 1;
        // Steady state with no other boundary: what leaks in leaves through
        // the constant heads, and what drains into the reservoir enters there.
        EXPECT_NEAR(chd->rateOut, res->rateIn, 1e-4) << "step " << k + 1;
        EXPECT_NEAR(chd->rateIn, res->rateOut, 1e-4) << "step " << k + 1;
    }
    // The steps cover each regime: not flooded (step 1, and row 3 at a stage
    // equal to its land surface in step 5), head above the stage (row 1,
    // step 2), head below the bed bottom (row 5, step 4).
    EXPECT_LT(solvePair(kPairs[0], kSteps[1].stage).q, 0.0);
    EXPECT_LE(solvePair(kPairs[2], kSteps[3].stage).h, kPairs[2].ls - 1.0);
    EXPECT_EQ(solvePair(kPairs[1], kSteps[4].stage).q, 0.0);

    const auto d = vtest::budgetDiscrepancies(flood.run.listing);
    EXPECT_EQ(d.size(), 2u * 5u);
    for (double x : d) EXPECT_LT(std::fabs(x), 0.01);
}

TEST(ReservoirModel, TableAndStepConditionsMatchTheLandSurface) {
    const FloodRun& flood = floodRun();
    ASSERT_EQ(flood.run.status, 0);
    const auto& lst = flood.run.listing;
    // The columns over constant-head and no-flow cells are dropped.
    EXPECT_TRUE(vtest::hasRecord(lst, " NUMBER OF CELLS IN RESERVOIR  1:     3"));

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
    EXPECT_TRUE(vtest::hasRecord(
        lst, " RESERVOIR CONDITIONS FOR STRESS PERIOD   2, STEP   1 TIME   20.000    "));
}
