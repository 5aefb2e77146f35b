// Horizontal flow barriers in whole runs with the block-centred flow package
// (and the general finite-difference one), whose heads and flows are worked
// out here from series resistances (confined strip) or by solving the strip's
// flow equations (water-table strips).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/readers.h"
#include "support/vtest.h"

namespace {

// C in series with a barrier conductance G.
double series(double C, double G) { return 1.0 / (1.0 / C + 1.0 / G); }

// The last layer a run saved in <name>.hds.
std::vector<float> lastLayer(const vtest::ModelRun& r, const std::string& name) {
    const auto layers = vtest::savedLayers(r.path(name + ".hds"));
    return layers.empty() ? std::vector<float>{} : layers.back();
}

}  // namespace

// Confined strip of five cells (DELR 10, DELC 5, T 20: each face conductance
// 10, resistance 0.1) between constant heads 12 and 0, a barrier of H = 0.1
// on the face between columns 2 and 3 (resistance 1/(H x DELC) = 2). The flow
// is Q = 12 / (4 x 0.1 + 2) = 5; two barriers on that face (given in both
// cell orders) add their resistances: Q = 12 / (0.4 + 4).
TEST(HfbModels, ConfinedStripFollowsSeriesResistances) {
    struct Case {
        const char* name;
        double barrierResistance;
    };
    // strip_gfd: the same strip given to the general finite-difference
    // package by its face conductances (10), with the same barrier.
    for (const Case c : {Case{"strip", 2.0}, Case{"strip_two", 4.0}, Case{"strip_gfd", 2.0}}) {
        const vtest::ModelRun r = vtest::runModel("hfb_strip", std::string(c.name) + ".nam");
        const std::vector<float> heads = lastLayer(r, c.name);
        ASSERT_EQ(r.status, 0) << c.name;
        const std::vector<double> R = {0.1, 0.1 + c.barrierResistance, 0.1, 0.1};
        double total = 0;
        for (double x : R) total += x;
        const double Q = 12.0 / total;
        std::vector<double> h = {12.0};
        for (double x : R) h.push_back(h.back() - Q * x);
        ASSERT_EQ(heads.size(), 5u) << c.name;
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(heads[j], h[j], 1e-5) << c.name << " column " << j + 1;

        const auto terms = vtest::readBudgetTerms(r.path(std::string(c.name) + ".cbc"));
        const vtest::BudgetTerm* right = vtest::findTerm(terms, "FLOW RIGHT FACE ");
        ASSERT_NE(right, nullptr) << c.name;
        ASSERT_EQ(right->values.size(), 5u) << c.name;
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(right->values[j], Q, 1e-5) << c.name << " face " << j + 1;
        const auto ch = vtest::lastBudgetRates(r.listing, "   CONSTANT HEAD");
        ASSERT_EQ(ch.size(), 2u) << c.name;
        EXPECT_NEAR(ch[0], Q, 1e-4) << c.name;
        EXPECT_NEAR(ch[1], Q, 1e-4) << c.name;
        EXPECT_LT(std::fabs(vtest::lastRateDiscrepancy(r.listing)), 0.01) << c.name;
    }
}

// Water-table strip of six cells (DELR 10, DELC 5, K 2, bottom 0, harmonic
// mean) between constant heads 10 and 4, starting at 10, a barrier of H =
// 0.01 between columns 2 and 3. The strip's equations (face conductance
// 2 T1 T2 DELC / (DELR (T1 + T2)) with T = K x thickness, the barrier face in
// series with b x H x DELC, b the mean thickness of its two cells) are solved
// here by fixed-point iteration. In type 3 (TOP 8) the thickness of a cell
// whose head is above its top is TOP - BOTTOM. A barrier evaluated only with
// the starting heads (b = 10) would give a different answer.
TEST(HfbModels, WaterTableStripFollowsTheSaturatedThickness) {
    struct Case {
        const char* name;
        double top;
    };
    for (const Case c : {Case{"wt1", 1e30}, Case{"wt3", 8.0}}) {
        const vtest::ModelRun r = vtest::runModel("hfb_watertable", std::string(c.name) + ".nam");
        const std::vector<float> heads = lastLayer(r, c.name);
        ASSERT_EQ(r.status, 0) << c.name;
        const int n = 6;
        const double K = 2, delr = 10, delc = 5, H = 0.01;
        std::vector<double> h = {10, 10, 10, 10, 10, 4};
        const auto conductances = [&](const std::vector<double>& hh) {
            std::vector<double> C(n - 1);
            for (int j = 0; j + 1 < n; ++j) {
                const double b1 = std::min(hh[j], c.top), b2 = std::min(hh[j + 1], c.top);
                const double T1 = K * b1, T2 = K * b2;
                C[j] = 2 * T1 * T2 * delc / (delr * (T1 + T2));
                if (j == 1) C[j] = series(C[j], (b1 + b2) / 2 * H * delc);
            }
            return C;
        };
        for (int it = 0; it < 500; ++it) {
            const auto C = conductances(h);
            // Tridiagonal solve for columns 2..5 with fixed ends.
            std::vector<double> a(n), d(n), rhs(n), x(h);
            for (int j = 1; j + 1 < n; ++j) {
                d[j] = C[j - 1] + C[j];
                rhs[j] = (j == 1 ? C[0] * h[0] : 0) + (j == n - 2 ? C[n - 2] * h[n - 1] : 0);
            }
            for (int j = 2; j + 1 < n; ++j) {  // forward elimination
                const double f = -C[j - 1] / d[j - 1];
                d[j] -= f * -C[j - 1];
                rhs[j] -= f * rhs[j - 1];
            }
            for (int j = n - 2; j >= 1; --j)
                x[j] = (rhs[j] + (j + 1 < n - 1 ? C[j] * x[j + 1] : 0)) / d[j];
            h = x;
        }
        const double Q = conductances(h)[0] * (h[0] - h[1]);
        ASSERT_EQ(heads.size(), 6u) << c.name;
        for (int j = 0; j < n; ++j)
            EXPECT_NEAR(heads[j], h[j], 1e-4) << c.name << " column " << j + 1;
        const auto ch = vtest::lastBudgetRates(r.listing, "   CONSTANT HEAD");
        ASSERT_EQ(ch.size(), 2u) << c.name;
        EXPECT_NEAR(ch[0], Q, 1e-4) << c.name;
        EXPECT_LT(std::fabs(vtest::lastRateDiscrepancy(r.listing)), 0.01) << c.name;
    }
}
