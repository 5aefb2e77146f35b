// Whole runs of the block-centred flow models in tests/models/bcf_* and the
// SIP run of tests/models/wetting: a steady water-table layer over a confined
// layer, a transient drainage of two convertible layers (compact budget file),
// and a water-table layer that dries and is wetted again. Each printed budget
// must balance; the saved face, storage and constant-head flows must balance
// cell by cell; the steady heads must satisfy the flow equations with
// conductances worked out here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "framework/bas5.h"
#include "support/readers.h"
#include "support/vtest.h"

namespace {

// The last saved layers of a head file, all layers in order.
std::vector<double> lastHeads(const std::string& path, std::size_t nlays) {
    const auto saved = vtest::readSavedArrays(path);
    std::vector<double> h;
    for (std::size_t r = saved.size() - std::min(nlays, saved.size()); r < saved.size(); ++r)
        h.insert(h.end(), saved[r].values.begin(), saved[r].values.end());
    return h;
}

// The labels of the rows of the first printed budget.
std::vector<std::string> budgetLabels(const std::vector<std::string>& lst) {
    const auto budgets = vtest::printedBudgets(lst);
    return budgets.empty() ? std::vector<std::string>{} : budgets.front().labels();
}

struct Dims {
    int nc, nr, nl;
    int at(int k, int i, int j) const { return ((k - 1) * nr + (i - 1)) * nc + (j - 1); }
};

// Net inflow to every cell from the saved face flows of one time step, plus
// its storage and constant-head terms: for a variable-head cell it is the
// negative of what other packages add (0 without them); for a constant-head
// cell it is 0 as well, since the constant-head term is the flow the cell
// gives to its neighbours.
std::vector<double> cellBalance(const std::vector<vtest::BudgetTerm>& terms, int kper, int kstp,
                                const Dims& d) {
    std::map<std::string, const std::vector<double>*> t;
    for (const auto& term : terms)
        if (term.kper == kper && term.kstp == kstp) t[term.label] = &term.values;
    const auto get = [&](const char* label, int k, int i, int j) -> double {
        auto it = t.find(label);
        if (it == t.end() || k < 1 || i < 1 || j < 1 || k > d.nl || i > d.nr || j > d.nc)
            return 0.0;
        return (*it->second)[static_cast<std::size_t>(d.at(k, i, j))];
    };
    std::vector<double> net(static_cast<std::size_t>(d.nc * d.nr * d.nl));
    for (int k = 1; k <= d.nl; ++k)
        for (int i = 1; i <= d.nr; ++i)
            for (int j = 1; j <= d.nc; ++j)
                net[static_cast<std::size_t>(d.at(k, i, j))] =
                    get("FLOW RIGHT FACE ", k, i, j - 1) - get("FLOW RIGHT FACE ", k, i, j) +
                    get("FLOW FRONT FACE ", k, i - 1, j) - get("FLOW FRONT FACE ", k, i, j) +
                    get("FLOW LOWER FACE ", k - 1, i, j) - get("FLOW LOWER FACE ", k, i, j) +
                    get("         STORAGE", k, i, j) + get("   CONSTANT HEAD", k, i, j);
    return net;
}

double sumAbs(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += std::fabs(x);
    return s;
}

void expectBalanced(const std::vector<std::string>& lst, const std::string& model) {
    const auto d = vtest::budgetDiscrepancies(lst);
    ASSERT_FALSE(d.empty()) << model << ": no budget printed";
    for (double x : d) EXPECT_LT(std::fabs(x), 0.01) << model;
}

}  // namespace

// Layer 1 type 3 (arithmetic mean, K 2, bottom 5, top 15, anisotropy 1.5),
// layer 2 type 0 (logarithmic mean, T 100 to 1600 by column), leakance 0.001;
// DELR 100, DELC 50, 100, 50. Constant heads 20 (layer 1, column 1) and 12
// (layer 2, column 5); layer 2 row 2 column 2 inactive.
TEST(BcfModels, SteadyHeadsSatisfyTheFlowEquations) {
    const vtest::ModelRun run = vtest::runModel("bcf_steady", "steady.nam");
    ASSERT_EQ(run.status, 0);
    expectBalanced(run.listing, "bcf_steady");
    EXPECT_EQ(budgetLabels(run.listing), std::vector<std::string>{"   CONSTANT HEAD"})
        << "no storage row";

    const Dims d{5, 3, 2};
    const auto h = lastHeads(run.path("steady.hds"), 2);
    ASSERT_EQ(h.size(), 30u);
    const double delr = 100, delc[] = {0, 50, 100, 50}, tcol[] = {0, 100, 200, 400, 800, 1600};
    const auto ib = [&](int k, int i, int j) {
        if (k == 2 && i == 2 && j == 2) return 0;
        if ((k == 1 && j == 1) || (k == 2 && j == 5)) return -1;
        return 1;
    };
    const auto head = [&](int k, int i, int j) {
        return static_cast<double>(h[static_cast<std::size_t>(d.at(k, i, j))]);
    };
    // Transmissivity of a cell: layer 1 from the saturated thickness, limited by the top.
    const auto trans = [&](int k, int i, int j) {
        if (ib(k, i, j) == 0) return 0.0;
        return k == 1 ? 2.0 * (std::min(head(1, i, j), 15.0) - 5.0) : tcol[j];
    };
    const auto logMean = [](double a, double b) { return a == b ? a : (b - a) / std::log(b / a); };
    // Conductance between two neighbouring cells of one layer.
    const auto cond = [&](int k, int i, int j, int i2, int j2) {
        const double t1 = trans(k, i, j), t2 = trans(k, i2, j2);
        if (t1 == 0 || t2 == 0) return 0.0;
        if (i == i2) {  // along the row
            return k == 1 ? (t1 + t2) * delc[i] / (2 * delr)
                          : 2 * delc[i] * logMean(t1, t2) / (2 * delr);
        }
        const double aniso = k == 1 ? 1.5 : 1.0;
        return k == 1 ? (t1 + t2) * aniso * delr / (delc[i] + delc[i2])
                      : 2 * aniso * delr * logMean(t1, t2) / (delc[i] + delc[i2]);
    };
    int checked = 0;
    for (int k = 1; k <= 2; ++k)
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 5; ++j) {
                if (ib(k, i, j) <= 0) continue;
                double net = 0, gross = 0;
                const auto add = [&](double c, double hm) {
                    net += c * (hm - head(k, i, j));
                    gross += std::fabs(c * (hm - head(k, i, j)));
                };
                if (j > 1) add(cond(k, i, j - 1, i, j), head(k, i, j - 1));
                if (j < 5) add(cond(k, i, j, i, j + 1), head(k, i, j + 1));
                if (i > 1) add(cond(k, i - 1, j, i, j), head(k, i - 1, j));
                if (i < 3) add(cond(k, i, j, i + 1, j), head(k, i + 1, j));
                const int kOther = 3 - k;
                if (ib(kOther, i, j) != 0) add(0.001 * delr * delc[i], head(kOther, i, j));
                EXPECT_LT(std::fabs(net), 1e-4 * gross)
                    << "layer " << k << " row " << i << " column " << j;
                ++checked;
            }
    EXPECT_EQ(checked, 23);
    EXPECT_GT(head(1, 2, 2), 15.0)
        << "the model must have confined and unconfined parts in layer 1";
    EXPECT_LT(head(1, 2, 3), 15.0);

    const auto terms = vtest::readBudgetTerms(run.path("steady.cbc"));
    std::vector<std::string> labels;
    for (const auto& t : terms) labels.push_back(t.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"   CONSTANT HEAD", "FLOW RIGHT FACE ",
                                                "FLOW FRONT FACE ", "FLOW LOWER FACE "}));
    const auto net = cellBalance(terms, 1, 1, d);
    const double scale = sumAbs(terms[1].values);
    for (std::size_t n = 0; n < net.size(); ++n)
        EXPECT_LT(std::fabs(net[n]), 1e-4 * scale) << "cell " << n;
}

// Layer 1 type 3 (stays above its top: confined storage), layer 2 type 2
// (arithmetic) whose head falls below its top 8 near the constant head 6,
// so its storage switches capacity and the flow from above is corrected.
TEST(BcfModels, TransientBudgetBalancesInEveryStep) {
    const vtest::ModelRun run = vtest::runModel("bcf_transient", "transient.nam");
    ASSERT_EQ(run.status, 0);
    expectBalanced(run.listing, "bcf_transient");
    EXPECT_EQ(vtest::budgetDiscrepancies(run.listing).size(), 16u)
        << "a budget in each of the 8 steps";
    EXPECT_EQ(budgetLabels(run.listing),
              (std::vector<std::string>{"         STORAGE", "   CONSTANT HEAD"}));

    const Dims d{6, 2, 2};
    const auto h = lastHeads(run.path("transient.hds"), 2);
    ASSERT_EQ(h.size(), 24u);
    EXPECT_LT(h[static_cast<std::size_t>(d.at(2, 1, 2))], 8.0f) << "lower layer below its top";
    EXPECT_GT(h[static_cast<std::size_t>(d.at(2, 1, 6))], 6.0f);

    const auto terms = vtest::readBudgetTerms(run.path("transient.cbc"));
    ASSERT_EQ(terms.size(), 10u) << "five terms in steps 4 and 8";
    for (const auto& t : terms) {
        EXPECT_TRUE(t.compact) << t.label;
        EXPECT_EQ(t.type, t.label == "   CONSTANT HEAD" ? 2 : 1) << t.label;
    }
    EXPECT_EQ(terms[0].label, "         STORAGE");
    for (int kstp : {4, 8}) {
        const auto net = cellBalance(terms, 1, kstp, d);
        double scale = 0;
        for (const auto& t : terms)
            if (t.kstp == kstp && t.label == "         STORAGE") scale = sumAbs(t.values);
        ASSERT_GT(scale, 0.0);
        for (std::size_t n = 0; n < net.size(); ++n)
            EXPECT_LT(std::fabs(net[n]), 1e-4 * scale) << "step " << kstp << " cell " << n;
    }
}

// Layer 1 type 1 over a confined layer drained by a constant head: its cells
// dry in the first period; injection into layer 2 in the second period wets
// them again from below (WETDRY -1, threshold 1 above the bottom 10).
TEST(BcfModels, WaterTableLayerDriesAndIsWettedAgain) {
    const vtest::ModelRun run = vtest::runModel("wetting", "wetting_sip.nam");
    ASSERT_EQ(run.status, 0);
    expectBalanced(run.listing, "wetting");

    int dried = 0, wetted = 0;
    std::string period;
    for (const auto& r : run.listing) {
        if (r.rfind(" CELL CONVERSIONS FOR ITER.=", 0) == 0)
            period = r.substr(r.find("PERIOD=") + 7, 3);
        if (r.rfind("    ", 0) == 0 &&
            (r.find("DRY(") != std::string::npos || r.find("WET(") != std::string::npos)) {
            for (std::size_t p = r.find("DRY("); p != std::string::npos; p = r.find("DRY(", p + 1))
                dried += period == "  1";
            for (std::size_t p = r.find("WET("); p != std::string::npos; p = r.find("WET(", p + 1))
                wetted += period == "  2";
        }
    }
    EXPECT_EQ(dried, 6) << "every cell of layer 1 dries in the first period";
    EXPECT_GE(wetted, 4) << "cells are wetted again in the second period";

    const Dims d{6, 1, 2};
    const auto h = lastHeads(run.path("wetting.hds"), 2);
    ASSERT_EQ(h.size(), 12u);
    EXPECT_EQ(h[0], -555.0f) << "the cell over the constant head stays dry";
    for (int j = 4; j <= 6; ++j)
        EXPECT_GT(h[static_cast<std::size_t>(j - 1)], 10.0f) << "column " << j;

    // Cell balance at the end of the second period: the well adds 2000 to
    // layer 2, column 6.
    const auto terms = vtest::readBudgetTerms(run.path("wetting.cbc"));
    std::vector<std::string> labels;
    for (const auto& t : terms)
        if (t.kper == 2) labels.push_back(t.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"         STORAGE", "   CONSTANT HEAD",
                                                "FLOW RIGHT FACE ", "FLOW LOWER FACE "}))
        << "one row: no front-face record";
    auto net = cellBalance(terms, 2, 6, d);
    net[static_cast<std::size_t>(d.at(2, 1, 6))] += 2000.0;
    for (std::size_t n = 0; n < net.size(); ++n) EXPECT_LT(std::fabs(net[n]), 0.05) << "cell " << n;
}

// The storage row of the budget is the sum of the cells' storage flows in 8
// bytes, rounded once to 4: in every step whose budget is both printed and
// saved, the printed storage rates in and out are exactly the 8-byte sums of
// the positive and negative values of the saved storage record, in the
// budget table's value text.
TEST(BcfModels, StorageRatesAreTheEightByteSumsOfTheSavedCellFlows) {
    const vtest::ModelRun run = vtest::runModel("system_valley", "valley_sip.nam");
    ASSERT_EQ(run.status, 0);
    const auto budgets = vtest::printedBudgets(run.listing);
    int checked = 0;
    for (const auto& t : vtest::readBudgetTerms(run.path("valley_sip.cbc"))) {
        if (t.label != "         STORAGE") continue;
        const vtest::BudgetRow* printed = nullptr;
        for (const auto& b : budgets)
            if (b.kper == t.kper && b.kstp == t.kstp) printed = b.row(t.label);
        if (!printed) continue;
        EXPECT_EQ(printed->rateInText,
                  budgetValueText(static_cast<float>(t.in), 9.99999E11f, false))
            << "period " << t.kper << " step " << t.kstp;
        EXPECT_EQ(printed->rateOutText,
                  budgetValueText(static_cast<float>(t.out), 9.99999E11f, false))
            << "period " << t.kper << " step " << t.kstp;
        ++checked;
    }
    EXPECT_GE(checked, 3);
}
