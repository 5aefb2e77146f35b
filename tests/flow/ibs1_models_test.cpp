// Whole runs of the interbed-storage models in tests/models/ibs_*: pumped
// interbed cells that compact and recover, worked out as volume balances;
// elastic interbeds against a combined storage coefficient; the printed and
// saved output; a steady-state model that cancels the package.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/readers.h"
#include "support/vtest.h"

namespace {

// One interbed cell pumped (or recharged) with no flow to its neighbours:
// every step balances the volume withdrawn against the storage released,
//   aquifer Sa (h0 - h), interbeds Se (h0 - hc) + Sv (hc - h) below hc,
// capacities per cell. While the withdrawal W grows the head declines; when
// it shrinks from its largest value Wmax the head recovers elastically from
// the lowest head.
struct InterbedCell {
    double h0, hc, Sa, Se, Sv;
    struct State {
        double head, released, lowest;
    };
    State decline(double W) const {
        const double elastic = (Sa + Se) * (h0 - hc);
        if (W <= elastic) {
            const double h = h0 - W / (Sa + Se);
            return {h, Se * (h0 - h), h};
        }
        const double h = hc - (W - elastic) / (Sa + Sv);
        return {h, Se * (h0 - hc) + Sv * (hc - h), h};
    }
    State at(double W, double Wmax) const {
        const State low = decline(Wmax);
        const double h = low.head + (Wmax - W) / (Sa + Se);
        return {h, low.released - Se * (h - low.head), low.head};
    }
};

}  // namespace

TEST(IbsModels, PumpedInterbedsCompactInelasticallyAndRecoverElastically) {
    // tests/models/ibs_decline: cells of area 1e4, Sa 1e-4, Sske 2e-4,
    // Sskv 5e-3 (capacities 1, 2, 50), starting head 100, starting
    // compaction 0.01; columns 1-2 read a critical head of 98, columns 4-5
    // of 105 (so 100 applies), column 3 is no-flow. Each cell pumps 10 for
    // 4 steps of 2.5 days, then takes in 10 for 2 steps of 0.5 days.
    const vtest::ModelRun run = vtest::runModel("ibs_decline", "decline.nam");
    ASSERT_EQ(run.status, 0);
    const double area = 1.0e4;
    const InterbedCell pairs[2] = {{100, 98, 1, 2, 50}, {100, 100, 1, 2, 50}};
    const int pairOf[5] = {0, 0, -1, 1, 1};
    const double dt[6] = {2.5, 2.5, 2.5, 2.5, 0.5, 0.5};
    double W[7] = {0};
    for (int n = 1; n <= 6; ++n) W[n] = n <= 4 ? 25.0 * n : 100.0 - 5.0 * (n - 4);

    const auto heads = vtest::savedLayers(run.path("decline.hds"));
    const auto sub = vtest::readSavedArrays(run.path("decline.sub"));
    const auto com = vtest::readSavedArrays(run.path("decline.com"));
    const auto crh = vtest::readSavedArrays(run.path("decline.crh"));
    ASSERT_EQ(heads.size(), 6u);
    ASSERT_EQ(sub.size(), 6u);
    ASSERT_EQ(com.size(), 6u);
    ASSERT_EQ(crh.size(), 6u);
    // Cell-by-cell interbed flows: one header and one array per step.
    const auto cbc = vtest::readBudgetTerms(run.path("decline.cbc"));
    ASSERT_EQ(cbc.size(), 6u);

    for (int n = 1; n <= 6; ++n) {
        const std::string step = "step " + std::to_string(n);
        EXPECT_EQ(com[n - 1].label, "      COMPACTION") << step;
        EXPECT_EQ(com[n - 1].layer, 1) << step;
        EXPECT_EQ(crh[n - 1].label, "   CRITICAL HEAD") << step;
        EXPECT_EQ(sub[n - 1].label, "      SUBSIDENCE") << step;
        EXPECT_FALSE(cbc[n - 1].compact) << step;
        for (int j = 0; j < 5; ++j) {
            const std::string cell = step + " column " + std::to_string(j + 1);
            const double flow = cbc[n - 1].values[j];
            if (pairOf[j] < 0) {
                EXPECT_EQ(com[n - 1].values[j], 0.01f) << cell;
                EXPECT_EQ(crh[n - 1].values[j], 98.0f)
                    << cell << ": no-flow cell keeps the value read";
                EXPECT_EQ(flow, 0.0f) << cell;
                continue;
            }
            const InterbedCell& c = pairs[pairOf[j]];
            const auto now = c.at(W[n], std::max(W[n], 100.0 * (n > 4)));
            const auto before = c.at(W[n - 1], std::max(W[n - 1], 100.0 * (n - 1 > 4)));
            EXPECT_NEAR(heads[n - 1][j], now.head, 1e-4) << cell;
            EXPECT_NEAR(com[n - 1].values[j], 0.01 + now.released / area, 1e-6) << cell;
            EXPECT_NEAR(sub[n - 1].values[j], com[n - 1].values[j], 0.0)
                << cell << ": one interbed layer";
            EXPECT_NEAR(crh[n - 1].values[j], std::min(c.hc, now.lowest), 1e-4) << cell;
            EXPECT_NEAR(flow, (now.released - before.released) / dt[n - 1], 1e-3) << cell;
        }
    }

    // After the decline compaction - starting compaction = Se (h0 - hc) +
    // Sv (hc - h), with h the saved head.
    for (int j : {0, 1, 3, 4}) {
        const InterbedCell& c = pairs[pairOf[j]];
        const double h = heads[3][j];
        EXPECT_NEAR(com[3].values[j] - 0.01, (c.Se * (c.h0 - c.hc) + c.Sv * (c.hc - h)) / area,
                    1e-6)
            << j + 1;
    }

    // Cumulative interbed volumes: in, the compaction of the decline times
    // the area; out, the elastic recovery (Se x 10/3 a cell).
    const auto cum = vtest::lastBudgetVolumes(run.listing, "INTERBED STORAGE");
    ASSERT_EQ(cum.size(), 2u);
    const double in = 2 * (pairs[0].decline(100).released + pairs[1].decline(100).released);
    EXPECT_NEAR(cum[0], in, 1e-2);
    EXPECT_NEAR(cum[1], 4 * 2.0 * 10.0 / 3.0, 1e-3);

    // The subsidence is printed at the end of each period only (flags 1 in
    // steps 4 and 6).
    int printed = 0;
    for (const auto& r : run.listing)
        if (r.find("SUBSIDENCE IN LAYER  1 AT END OF TIME STEP") != std::string::npos) ++printed;
    EXPECT_EQ(printed, 2);

    const auto d = vtest::budgetDiscrepancies(run.listing);
    ASSERT_EQ(d.size(), 12u);
    for (double x : d) EXPECT_LT(std::fabs(x), 0.01);
}

TEST(IbsModels, ElasticInterbedsActAsExtraAquiferStorage) {
    // tests/models/ibs_elastic: the same strip with interbeds (Sske 2e-4
    // over an aquifer 1e-4, critical head far below) and without them with
    // an aquifer coefficient of 3e-4 gives the same heads.
    const vtest::ModelRun with = vtest::runModel("ibs_elastic", "interbeds.nam");
    const vtest::ModelRun combined = vtest::runModel("ibs_elastic", "combined.nam");
    ASSERT_EQ(with.status, 0);
    ASSERT_EQ(combined.status, 0);
    const auto a = vtest::savedLayers(with.path("interbeds.hds"));
    const auto b = vtest::savedLayers(combined.path("combined.hds"));
    ASSERT_EQ(a.size(), 5u);
    ASSERT_EQ(b.size(), 5u);
    for (std::size_t n = 0; n < a.size(); ++n)
        for (std::size_t j = 0; j < 5; ++j)
            EXPECT_NEAR(a[n][j], b[n][j], 1e-4) << "step " << n + 1 << " column " << j + 1;
    for (const auto& run : {with, combined})
        for (double x : vtest::budgetDiscrepancies(run.listing)) EXPECT_LT(std::fabs(x), 0.01);

    // Without flags records the subsidence is printed once, after the last
    // step, in wrapped rows of print code 0 (general 11.4): elastic
    // compaction Sske (100 - h), h the saved final heads.
    std::vector<std::size_t> titles;
    for (std::size_t r = 0; r < with.listing.size(); ++r)
        if (with.listing[r].find("SUBSIDENCE IN LAYER") != std::string::npos) titles.push_back(r);
    ASSERT_EQ(titles.size(), 1u) << "subsidence printed in other steps too";
    const std::size_t at = titles[0];
    EXPECT_EQ(with.listing[at],
              "        SUBSIDENCE IN LAYER  1 AT END OF TIME STEP  5 IN STRESS PERIOD  1");
    ASSERT_LT(at + 5, with.listing.size());
    EXPECT_EQ(with.listing[at + 3], " " + std::string(11, ' ') + "1" + std::string(11, ' ') + "2" +
                                        std::string(11, ' ') + "3" + std::string(11, ' ') + "4" +
                                        std::string(11, ' ') + "5");
    const std::string row = with.listing[at + 5];
    ASSERT_EQ(row.size(), 5u + 5 * 12);
    EXPECT_EQ(row.substr(0, 5), "   1 ");
    for (int j = 1; j < 5; ++j) {
        const double want = 2.0e-4 * (100.0 - a[4][j]);
        EXPECT_NEAR(std::stod(row.substr(5 + 12 * j, 12)), want, want * 6e-4) << "column " << j + 1;
    }
}

TEST(IbsModels, PrintedAndSavedOutputOfTwoInterbedLayers) {
    // tests/models/ibs_output: heads at rest at 10 in three layers of 2 x 3
    // cells; interbeds in layers 2 and 3. Step 1 has six zero flags, step 2
    // asks for everything: subsidence in wrapped rows of code 6, compaction in
    // strips of code 4 (-4), critical head in wrapped rows of code 0.
    const vtest::ModelRun run = vtest::runModel("ibs_output", "output.nam");
    ASSERT_EQ(run.status, 0);
    const auto& lst = run.listing;
    const auto find = [&](const std::vector<std::string>& block) {
        for (std::size_t r = 0; r + block.size() <= lst.size(); ++r)
            if (std::equal(block.begin(), block.end(), lst.begin() + static_cast<long>(r)))
                return static_cast<long>(r);
        return -1L;
    };
    const std::string flagsHead =
        "0FLAGS FOR PRINTING AND STORING SUBSIDENCE, COMPACTION, AND CRITICAL HEAD:";
    const std::string flagsNames = "   ISUBPR    ICOMPR    IHCPR     ISUBSV    ICOMSV    IHCSV   ";
    const std::string rule = " " + std::string(60, '-');
    // Only the flags heading and line in step 1: the solver's lines of step
    // 2 follow at once.
    EXPECT_GE(find({flagsHead, flagsNames, rule,
                    "     0         0         0         0         0         0",
                    "     1 CALLS TO PCG ROUTINE FOR TIME STEP   2 IN STRESS PERIOD  1"}),
              0);
    const std::string dashes = "  " + std::string(71, '-');
    const auto title = [&](const std::string& text, int layer) {
        return "  " + text + " IN LAYER  " + std::to_string(layer) +
               " AT END OF TIME STEP  2 IN STRESS PERIOD  1";
    };
    const std::string narrow = "           1       2       3",
                      narrowDots = " " + std::string(27, '.');
    const std::string wide = "            1           2           3",
                      wideDots = " " + std::string(36, '.');
    const std::vector<std::string> step2 = {
        flagsHead,
        flagsNames,
        rule,
        "     1         1         1         1         1         1",
        "1",
        title("      SUBSIDENCE", 1),
        dashes,
        " ",
        narrow,
        narrowDots,
        "   1   0.6250  0.3750  0.2500",
        "   2   1.1250  2.1250  0.8750",
        "1",
        title("      COMPACTION", 2),
        dashes,
        " ",
        narrow,
        narrowDots,
        "   1     0.50    0.25    0.13",
        "   2     1.00    2.00    0.75",
        "1",
        title("      COMPACTION", 3),
        dashes,
        " ",
        narrow,
        narrowDots,
        "   1     0.13    0.13    0.13",
        "   2     0.13    0.13    0.13",
        "1",
        title("   CRITICAL HEAD", 2),
        dashes,
        " ",
        wide,
        wideDots,
        "   1    5.000       10.00       7.500    ",
        "   2    9.250       3.000       10.00    ",
        "1",
        title("   CRITICAL HEAD", 3),
        dashes,
        " ",
        wide,
        wideDots,
        "   1    10.00       10.00       10.00    ",
        "   2    10.00       10.00       10.00    ",
    };
    EXPECT_GE(find(step2), 0) << "step 2 output not found as one block";

    // Saved in step 2 only, as layer record pairs.
    const auto sub = vtest::readSavedArrays(run.path("output.sub"));
    const auto com = vtest::readSavedArrays(run.path("output.com"));
    const auto crh = vtest::readSavedArrays(run.path("output.crh"));
    ASSERT_EQ(sub.size(), 1u);
    ASSERT_EQ(com.size(), 2u);
    ASSERT_EQ(crh.size(), 2u);
    struct Want {
        const vtest::SavedArray& saved;
        const char* label;
        int layer;
        std::vector<float> values;
        float tolerance;
    };
    const Want wants[] = {
        {sub[0], "      SUBSIDENCE", 1, {0.625f, 0.375f, 0.25f, 1.125f, 2.125f, 0.875f}, 1e-6f},
        {com[0], "      COMPACTION", 2, {0.5f, 0.25f, 0.125f, 1.0f, 2.0f, 0.75f}, 1e-6f},
        {com[1], "      COMPACTION", 3, std::vector<float>(6, 0.125f), 1e-6f},
        {crh[0], "   CRITICAL HEAD", 2, {5.0f, 10.0f, 7.5f, 9.25f, 3.0f, 10.0f}, 1e-5f},
        {crh[1], "   CRITICAL HEAD", 3, std::vector<float>(6, 10.0f), 1e-5f},
    };
    for (const Want& w : wants) {
        EXPECT_EQ(w.saved.label, w.label);
        EXPECT_EQ(w.saved.layer, w.layer) << w.label;
        EXPECT_EQ(w.saved.kstp, 2) << w.label;
        EXPECT_EQ(w.saved.kper, 1) << w.label;
        EXPECT_EQ(w.saved.pertim, 2.0f) << w.label;
        EXPECT_EQ(w.saved.totim, 2.0f) << w.label;
        EXPECT_EQ(w.saved.ncol, 3) << w.label;
        EXPECT_EQ(w.saved.nrow, 2) << w.label;
        ASSERT_EQ(w.saved.values.size(), 6u) << w.label;
        for (int c = 0; c < 6; ++c)
            EXPECT_NEAR(w.saved.values[c], w.values[c], w.tolerance) << w.label << " " << c;
    }
    for (double x : vtest::budgetDiscrepancies(lst)) EXPECT_LT(std::fabs(x), 0.01);
}

TEST(IbsModels, SteadyStateModelCancelsThePackageAndRunsAsWithoutIt) {
    const vtest::ModelRun with = vtest::runModel("ibs_steady", "with_ibs.nam");
    const vtest::ModelRun without = vtest::runModel("ibs_steady", "without_ibs.nam");
    ASSERT_EQ(with.status, 0);
    ASSERT_EQ(without.status, 0);
    const auto& lst = with.listing;
    const auto banner =
        std::find(lst.begin(), lst.end(),
                  "0IBS1 -- INTERBED STORAGE PACKAGE, VERSION 1, 06/07/96 INPUT READ FROM UNIT 14");
    ASSERT_NE(banner, lst.end()) << "no banner";
    ASSERT_GE(std::distance(banner, lst.end()), 3);
    EXPECT_EQ(banner[1], " INTERBED STORAGE INAPPROPRIATE FOR STEADY-STATE PROBLEM.");
    EXPECT_EQ(banner[2], " OPTION CANCELLED, SIMULATION CONTINUING.");
    for (const auto& r : lst) EXPECT_EQ(r.find("    INTERBED STORAGE ="), std::string::npos) << r;
    EXPECT_EQ(vtest::readFile(with.path("with_ibs.hds")),
              vtest::readFile(without.path("without_ibs.hds")));
    EXPECT_FALSE(vtest::readFile(with.path("with_ibs.hds")).empty());
    for (double x : vtest::budgetDiscrepancies(lst)) EXPECT_LT(std::fabs(x), 0.01);
}
