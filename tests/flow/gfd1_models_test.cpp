// Whole runs of the general finite-difference models in tests/models/gfd_*
// against answers worked out here: series resistances, the thickness means
// of water-table strips, flow from the top of a lower layer, an implicit
// transient strip and a cell that dries for good.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/readers.h"
#include "support/vtest.h"

namespace {

// The run ended without a word on the console and every printed budget
// balances: both percent discrepancies below 0.01.
void expectBalanced(const vtest::ModelRun& run, std::size_t budgets) {
    EXPECT_EQ(run.err, "");
    const auto d = vtest::budgetDiscrepancies(run.listing);
    EXPECT_EQ(d.size(), 2 * budgets);
    for (double x : d) EXPECT_LT(std::fabs(x), 0.01);
}

// {cumulative, rate} of every printed row with this label, in listing order:
// the IN row and then the OUT row of each budget.
std::vector<std::pair<double, double>> budgetRows(const std::vector<std::string>& lst,
                                                  const std::string& label) {
    std::vector<std::pair<double, double>> rows;
    for (const auto& b : vtest::printedBudgets(lst))
        if (const vtest::BudgetRow* r = b.row(label)) {
            rows.emplace_back(r->volumeIn, r->rateIn);
            rows.emplace_back(r->volumeOut, r->rateOut);
        }
    return rows;
}

// The terms of a cell-by-cell file, in order; each a full array, whatever
// form output control asks for.
std::vector<vtest::BudgetTerm> fullArrayTerms(const std::string& path) {
    const auto terms = vtest::readBudgetTerms(path);
    for (const auto& t : terms) EXPECT_FALSE(t.compact) << t.label;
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
    const vtest::ModelRun run = vtest::runModel("gfd_confined", "confined.nam");
    ASSERT_EQ(run.status, 0);
    expectBalanced(run, 1);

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
    const auto heads = vtest::savedLayers(run.path("confined.hds"));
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
    const auto terms = fullArrayTerms(run.path("confined.cbc"));
    ASSERT_EQ(terms.size(), 3u);
    EXPECT_EQ(terms[0].label, "   CONSTANT HEAD");
    EXPECT_EQ(terms[1].label, "FLOW RIGHT FACE ");
    EXPECT_EQ(terms[2].label, "FLOW FRONT FACE ");
    EXPECT_NEAR(terms[0].values[0], Q, 1e-3);
    EXPECT_NEAR(terms[0].values[4], -Q, 1e-3);
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(terms[1].values[static_cast<std::size_t>(j)], Q, 1e-3);
    for (std::size_t n = 4; n < 10; ++n) EXPECT_EQ(terms[1].values[n], 0.0f) << n;
    for (double v : terms[2].values) EXPECT_EQ(v, 0.0);
}

// Two water-table strips of one layer (bottom 0): along row 1 the heads fall
// from 10 to 1 (ratios inside the window and one below 0.8), down column 6
// they rise from 1 to 10 (one ratio above 1.25).
TEST(GfdModels, UnconfinedStripsSolveTheThicknessMeans) {
    const vtest::ModelRun run = vtest::runModel("gfd_unconfined", "unconfined.nam");
    ASSERT_EQ(run.status, 0);
    expectBalanced(run, 1);
    const auto heads = vtest::savedLayers(run.path("unconfined.hds"));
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
    const vtest::ModelRun run = vtest::runModel("gfd_layers", "layers.nam");
    ASSERT_EQ(run.status, 0);
    expectBalanced(run, 1);
    const auto heads = vtest::savedLayers(run.path("layers.hds"));
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_NEAR(heads[1][0], 6.5, 1e-4);
    EXPECT_NEAR(heads[1][1], 6.0, 1e-4);
    const auto ch = budgetRows(run.listing, "   CONSTANT HEAD");
    ASSERT_EQ(ch.size(), 2u);
    EXPECT_NEAR(ch[0].second, 10.0, 1e-3);
    EXPECT_NEAR(ch[1].second, 10.0, 1e-3);

    const auto terms = fullArrayTerms(run.path("layers.cbc"));
    ASSERT_EQ(terms.size(), 3u);  // constant head, right face, lower face (one row)
    EXPECT_EQ(terms[1].label, "FLOW RIGHT FACE ");
    EXPECT_EQ(terms[2].label, "FLOW LOWER FACE ");
    const std::vector<float> lower{5, 5, 0, 0, 0, 0};
    for (std::size_t n = 0; n < 6; ++n) EXPECT_NEAR(terms[2].values[n], lower[n], 1e-4) << n;
    EXPECT_NEAR(terms[1].values[3], 5.0, 1e-3);
    EXPECT_NEAR(terms[1].values[4], 10.0, 1e-3);
    EXPECT_EQ(terms[1].values[0], 0.0f) << "constant heads side by side exchange nothing";
}

// Three cells (storage capacity 1.5, conductance 2) drain from 10 to a
// constant head 0 over five steps growing by 1.5: each step is the implicit
// balance 2 (neighbours - h) = 1.5 (h - previous h) / DELT.
TEST(GfdModels, TransientStripDrainsStepByStep) {
    const vtest::ModelRun run = vtest::runModel("gfd_transient", "transient.nam");
    ASSERT_EQ(run.status, 0);
    expectBalanced(run, 5);
    const auto heads = vtest::savedLayers(run.path("transient.hds"));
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
    const vtest::ModelRun run = vtest::runModel("gfd_dry", "dry.nam");
    ASSERT_EQ(run.status, 0);
    expectBalanced(run, 2);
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

    const auto heads = vtest::savedLayers(run.path("dry.hds"));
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
