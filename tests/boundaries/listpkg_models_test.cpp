// Whole runs of the models in tests/models/{wel,drn,riv,ghb}_strip and
// wel_theis. Each strip is one row of five unit cells between constant heads;
// the test solves its balance by elimination and compares the saved heads and
// the package's budget row. The Theis model is compared with the closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/readers.h"
#include "support/vtest.h"

namespace {

// A run with the last saved head layer, when it holds `ncells` values.
struct StripRun : vtest::ModelRun {
    std::vector<float> heads;
};

// Copies `base` (when given) and then `model` into a fresh directory and runs
// the name file `name`.nam there.
StripRun runStrip(const std::string& base, const std::string& model, const std::string& name,
                  int ncells) {
    const std::string dir = vtest::copyModel(base.empty() ? model : base, model);
    if (!base.empty()) vtest::copyDir(std::string(VORLANE_TEST_MODELS) + "/" + model, dir);
    StripRun run;
    static_cast<vtest::ModelRun&>(run) = vtest::runIn(dir, name + ".nam");
    const auto layers = vtest::savedLayers(run.path(name + ".hds"));
    if (!layers.empty() && layers.back().size() == static_cast<std::size_t>(ncells))
        run.heads = layers.back();
    return run;
}

// A strip case: the package terms of the branch the heads must take (HCOF
// and RHS per cell), the expected flow of each entry from the solved heads,
// and a check that the solved heads lie on that branch.
struct Strip {
    std::string model, label;
    std::vector<double> hcof, rhs;
    // in and out rates of the package row from the solved heads
    std::vector<double> (*rates)(const std::vector<double>& h);
    bool (*onBranch)(const std::vector<double>& h);
};

}  // namespace

TEST(ListModels, StripsMatchTheirDiscreteBalance) {
    const std::vector<int> ibound = {-1, 1, 1, 1, -1};
    const std::vector<double> h0(5, 10.0);
    const std::vector<Strip> strips = {
        // Wells: rate -4 in column 3, +1 in column 2.
        {"wel_strip",
         "           WELLS",
         {0, 0, 0, 0, 0},
         {0, -1, 4, 0, 0},
         [](const std::vector<double>&) {
             return std::vector<double>{1, 4};
         },
         [](const std::vector<double>&) { return true; }},
        // Drain (E 6, C 2) in column 3 below the head; drain (E 11) in column 2 above it.
        {"drn_strip",
         "          DRAINS",
         {0, 0, -2, 0, 0},
         {0, 0, -12, 0, 0},
         [](const std::vector<double>& h) {
             return std::vector<double>{0, 2 * (h[2] - 6)};
         },
         [](const std::vector<double>& h) { return h[2] > 6 && h[1] <= 11; }},
        // Reach (S 12, C 1, B 8) connected in column 2; reach (S 16, C 0.5, B 15)
        // perched in column 4.
        {"riv_strip",
         "   RIVER LEAKAGE",
         {0, -1, 0, 0, 0},
         {0, -12, 0, -0.5, 0},
         [](const std::vector<double>& h) {
             const double q = 12 - h[1];
             return std::vector<double>{(q > 0 ? q : 0) + 0.5, q < 0 ? -q : 0};
         },
         [](const std::vector<double>& h) { return h[1] > 8 && h[3] <= 15; }},
        // Boundary (H 20, C 2) in column 3; the one in constant-head column 1 adds nothing.
        {"ghb_strip",
         " HEAD DEP BOUNDS",
         {0, 0, -2, 0, 0},
         {0, 0, -40, 0, 0},
         [](const std::vector<double>& h) {
             return std::vector<double>{2 * (20 - h[2]), 0};
         },
         [](const std::vector<double>&) { return true; }},
    };
    for (const auto& s : strips) {
        const std::vector<double> h = vtest::solveUnitRow(ibound, h0, s.hcof, s.rhs);
        ASSERT_TRUE(s.onBranch(h)) << s.model;
        const StripRun run = runStrip("wel_strip", s.model, "strip", 5);
        EXPECT_EQ(run.status, 0) << s.model;
        ASSERT_EQ(run.heads.size(), 5u) << s.model;
        for (std::size_t c = 0; c < 5; ++c)
            EXPECT_NEAR(run.heads[c], h[c], 1e-4) << s.model << " column " << c + 1;
        const std::vector<double> expected = s.rates(h);
        const std::vector<double> got = vtest::lastBudgetRates(run.listing, s.label);
        ASSERT_EQ(got.size(), 2u) << s.model;
        EXPECT_NEAR(got[0], expected[0], 1e-3) << s.model << " rate in";
        EXPECT_NEAR(got[1], expected[1], 1e-3) << s.model << " rate out";
        EXPECT_LE(std::fabs(vtest::lastRateDiscrepancy(run.listing)), 0.01) << s.model;
    }
}

namespace {

// Exponential integral E1(u) by its series (u below about 5).
double expint1(double u) {
    double sum = -0.57721566490153286 - std::log(u);
    double term = 1.0;
    for (int k = 1; k < 200; ++k) {
        term *= -u / k;
        sum -= term / k;
    }
    return sum;
}

}  // namespace

TEST(ListModels, PumpingWellFollowsTheis) {
    constexpr int kHalf = 20, kN = 2 * kHalf + 1;
    constexpr double T = 100.0, S = 0.001, Q = 1000.0, t = 1.0;
    const StripRun run = runStrip("", "wel_theis", "theis", kN * kN);
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.heads.size(), static_cast<std::size_t>(kN * kN));
    // Along the well's row: the k-th cell out is 10 * 1.2^k wide; edge is the
    // distance from the well's centre to the cell's inner face.
    double edge = 5.0;
    for (int k = 1; k <= kHalf; ++k) {
        const double width = 10.0 * std::pow(1.2, k);
        const double r = edge + width / 2;
        edge += width;
        if (r < 35.0 || r > 300.0) continue;
        const double theis = Q / (4 * M_PI * T) * expint1(r * r * S / (4 * T * t));
        const double drawdown = -run.heads[static_cast<std::size_t>(kHalf * kN + kHalf + k)];
        EXPECT_NEAR(drawdown, theis, 0.03 * theis) << "r = " << r;
    }
    EXPECT_LE(std::fabs(vtest::lastRateDiscrepancy(run.listing)), 0.1);
}

// Two wells in one cell (-4, then +1): the full-array cell-by-cell record
// holds their sum, -3, in that cell, and the budget row the two rates apart.
TEST(ListModels, TwoWellsInOneCellAddUpInTheBudgetRecord) {
    const std::string dir = vtest::copyModel("wel_strip", "two_in_one_cell");
    vtest::writeFile(dir + "/strip.wel", vtest::crlf({"         2        40", "         2",
                                                      "         1         1         3      -4.0",
                                                      "         1         1         3       1.0"}));
    vtest::writeFile(dir + "/strip.nam",
                     vtest::readFile(dir + "/strip.nam") + "DATA(BINARY) 40 strip.cbc\r\n");
    vtest::writeFile(dir + "/strip.oc",
                     vtest::crlf({"HEAD SAVE UNIT 30", "PERIOD 1 STEP 1", "    PRINT BUDGET",
                                  "    SAVE HEAD", "    SAVE BUDGET"}));
    const vtest::ModelRun run = vtest::runIn(dir, "strip.nam");
    ASSERT_EQ(run.status, 0);

    const auto terms = vtest::readBudgetTerms(run.path("strip.cbc"));
    ASSERT_EQ(terms.size(), 1u);
    EXPECT_FALSE(terms[0].compact);
    EXPECT_EQ(terms[0].label, "           WELLS");
    const std::vector<double> expected = {0.0, 0.0, -3.0, 0.0, 0.0};
    EXPECT_EQ(terms[0].values, expected);

    const std::vector<double> rates = vtest::lastBudgetRates(run.listing, "           WELLS");
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_EQ(rates[0], 1.0);
    EXPECT_EQ(rates[1], 4.0);
}
