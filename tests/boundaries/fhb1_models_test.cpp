// Flows and heads specified at times: whole runs of the models in
// tests/models/fhb_* against answers worked out here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "fhb_series.h"
#include "support/readers.h"
#include "support/vtest.h"

using fhbtest::seriesIntegral;

// Four flow cells over five steps of three steady periods (0-2, 2-5, 5-15,
// 15-21, 21-27): each saved step flow is the series' average over the step,
// and the cumulative volumes are the integrals of the inflows and outflows.
TEST(FhbModels, FlowSeriesIntegratedOverUnalignedSteps) {
    const vtest::ModelRun r = vtest::runModel("fhb_flow_series", "series.nam");
    ASSERT_EQ(r.status, 0);
    const std::vector<double> times = {0, 10, 10, 20, 20};
    const std::vector<std::vector<double>> rates = {
        {0, 10, 10, 10, 10}, {1, 1, 5, 5, 5}, {-2, -4, -4, -8, -3}, {100, 100, 100, 100, 100}};
    const double steps[][2] = {{0, 2}, {2, 5}, {5, 15}, {15, 21}, {21, 27}};
    const auto terms = vtest::readBudgetTerms(r.path("series.cbc"));
    ASSERT_EQ(terms.size(), 5u);  // per step: two headers, the count, four entries
    double volIn = 0, volOut = 0;
    for (int s = 0; s < 5; ++s) {
        const double t1 = steps[s][0], t2 = steps[s][1];
        const vtest::BudgetTerm& t = terms[static_cast<std::size_t>(s)];
        EXPECT_EQ(t.type, 2) << "step " << s + 1;
        ASSERT_EQ(t.entries.size(), 4u) << "step " << s + 1;
        EXPECT_FLOAT_EQ(t.totim, static_cast<float>(t2)) << "step " << s + 1;
        for (int L = 0; L < 4; ++L) {
            // The fourth cell is constant-head: its entry is 0.
            const double q = L == 3 ? 0.0 : seriesIntegral(times, rates[L], t1, t2) / (t2 - t1);
            EXPECT_NEAR(t.entries[static_cast<std::size_t>(L)].second, q, 1e-5)
                << "step " << s + 1 << " cell " << L + 1;
            (q > 0 ? volIn : volOut) += std::abs(q) * (t2 - t1);
        }
    }
    // The step from 5 to 15 gives the worked values 8.75 and 3.0.
    EXPECT_FLOAT_EQ(terms[2].entries[0].second, 8.75f);
    EXPECT_FLOAT_EQ(terms[2].entries[1].second, 3.0f);
    // Cumulative volumes, printed to four decimals.
    const auto budgets = vtest::printedBudgets(r.listing);
    ASSERT_EQ(budgets.size(), 5u);
    const vtest::BudgetRow* last = budgets.back().row(" SPECIFIED FLOWS");
    ASSERT_NE(last, nullptr);
    EXPECT_NEAR(last->volumeIn, volIn, 1e-3);
    EXPECT_NEAR(last->volumeOut, volOut, 1e-3);
    for (const auto& b : budgets) EXPECT_LT(std::abs(b.rateDiscrepancy), 0.01);
}

// A flow q at the end of a steady strip whose other end is held at H: the
// head rises by q / C from cell to cell. With IFHSTDY 0 the rate at time 0
// (3) applies; with IFHSTDY 1 the average over the step from 0 to 1 (3.3).
TEST(FhbModels, SteadyStripRisesLinearlyFromTheConstantHead) {
    const std::string model = std::string(VORLANE_TEST_MODELS) + "/fhb_steady_strip";
    std::string fhb = vtest::readFile(model + "/strip.fhb");
    const std::string interpolated = "3 1 0 1" + fhb.substr(fhb.find(" -1 2 0"));
    for (const auto& [q, edit] : {std::pair{3.0, std::string()}, std::pair{3.3, interpolated}}) {
        const std::string dir = vtest::copyModel("fhb_steady_strip", edit.empty() ? "" : "edited");
        if (!edit.empty()) vtest::writeFile(dir + "/strip.fhb", edit);
        const vtest::ModelRun r = vtest::runIn(dir, "strip.nam");
        ASSERT_EQ(r.status, 0) << q;
        const auto layers = vtest::savedLayers(r.path("strip.hds"));
        ASSERT_EQ(layers.size(), 1u);
        const double H = 10.0, C = 2.0;
        for (int j = 1; j <= 5; ++j)
            EXPECT_NEAR(layers[0][j - 1], H + q * (j - 1) / C, 1e-4) << q << " column " << j;
        const auto rates = vtest::lastBudgetRates(r.listing, " SPECIFIED FLOWS");
        ASSERT_EQ(rates.size(), 2u);
        EXPECT_NEAR(rates[0], q, 1e-4);
        EXPECT_EQ(rates[1], 0.0);
        EXPECT_LT(std::abs(vtest::lastRateDiscrepancy(r.listing)), 0.01);
        // The budget listing form, one line for the one cell.
        const std::string line =
            "0 SPECIFIED FLOWS   PERIOD  1   STEP  1 SEQ NO   1   LAYER  1   ROW    1   COL   5   "
            "RATE";
        EXPECT_EQ(std::count_if(r.listing.begin(), r.listing.end(),
                                [&](const std::string& s) { return s.rfind(line, 0) == 0; }),
                  1);
    }
}

// Column 1 follows the head series (0, 10, 4 at times 0, 10, 30, then
// extrapolated); columns 2 and 3 store water (capacity 10 each, conductance 5
// between neighbours, column 4 inactive). Every step must match implicit
// Euler with the interpolated head at the step's end.
TEST(FhbModels, TransientStripFollowsTheInterpolatedHead) {
    const vtest::ModelRun r = vtest::runModel("fhb_transient_head", "head.nam");
    ASSERT_EQ(r.status, 0);
    const auto saved = vtest::readSavedArrays(r.path("head.hds"));
    ASSERT_EQ(saved.size(), 6u);
    auto given = [](double t) {
        if (t <= 10) return t;
        return 10.0 + (4.0 - 10.0) * (t - 10.0) / 20.0;  // also past 30
    };
    const double S = 10.0, C = 5.0;
    double h2 = 0, h3 = 0, told = 0;
    for (int s = 0; s < 6; ++s) {
        const double t = saved[static_cast<std::size_t>(s)].totim;
        const double dt = t - told, a = S / dt;
        const double h1 = given(t);
        // (a + 2C) h2 - C h3 = a h2old + C h1;  -C h2 + (a + C) h3 = a h3old
        const double b2 = a * h2 + C * h1, b3 = a * h3;
        const double det = (a + 2 * C) * (a + C) - C * C;
        h2 = (b2 * (a + C) + C * b3) / det;
        h3 = ((a + 2 * C) * b3 + C * b2) / det;
        told = t;
        const auto& v = saved[static_cast<std::size_t>(s)].values;
        ASSERT_EQ(v.size(), 4u) << "step " << s + 1;
        EXPECT_NEAR(v[0], h1, 1e-5) << "step " << s + 1;
        EXPECT_NEAR(v[1], h2, 1e-4) << "step " << s + 1;
        EXPECT_NEAR(v[2], h3, 1e-4) << "step " << s + 1;
        EXPECT_EQ(v[3], 999.99f) << "step " << s + 1;  // inactive, though listed
    }
    EXPECT_FLOAT_EQ(static_cast<float>(told), 40.0f);
    const auto budgets = vtest::printedBudgets(r.listing);
    ASSERT_EQ(budgets.size(), 6u);
    for (const auto& b : budgets) EXPECT_LT(std::abs(b.rateDiscrepancy), 0.01);
    EXPECT_NE(std::find(r.listing.begin(), r.listing.end(),
                        " SPECIFIED-HEAD VALUE IGNORED AT ROW    1, COLUMN    4, AND LAYER    1."),
              r.listing.end());
}
