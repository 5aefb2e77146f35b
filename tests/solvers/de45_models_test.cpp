// de45_models_test.cpp: whole runs of the program with the direct solver on
// the models under tests/models (de4_layers3d and the direct-solver name files
// of strip, storage, block2d and wetting).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "framework/stop.h"
#include "model_checks.h"
#include "support/readers.h"
#include "support/vtest.h"

namespace {

TEST(De45Model, StripIsStraightLine) { gridtest::checkStrip("de4"); }

// The step length grows, so with IFREQ 1 every step eliminates anew; reusing
// the first step's factors would miss the recurrence.
TEST(De45Model, StorageCellFollowsImplicitEuler) { gridtest::checkStorageCell("de4"); }

TEST(De45Model, NoFlowBlockMatchesDenseElimination) {
    const std::vector<double> dense = gridtest::blockDenseHeads();
    const std::vector<float> heads = gridtest::blockHeads("de4");
    ASSERT_EQ(heads.size(), 80u);
    for (std::size_t n = 0; n < 80; ++n) {
        const bool block = n / 10 >= 2 && n / 10 <= 4 && n % 10 >= 3 && n % 10 <= 5;
        EXPECT_NEAR(heads[n], block ? 999.99f : dense[n], 1e-5) << n;
    }
}

// Five layers of 6 rows x 4 columns (the column loop outermost in the
// numbering) with constant heads in the top and bottom layers and no-flow
// cells in between: the direct solver, a dense elimination, SIP and SOR.
TEST(De45Model, LayeredModelAgreesWithDenseAndOtherSolvers) {
    gridtest::GridProblem p(5, 6, 4);
    for (int k = 1; k <= 5; ++k)
        for (int i = 1; i <= 6; ++i)
            for (int j = 1; j <= 4; ++j) {
                const int64 n = p.at(k, i, j);
                const bool fixedTop = k == 1 && j == 1, fixedBottom = k == 5 && j == 4;
                const bool noFlow = (k == 3 && (i == 3 || i == 4) && (j == 2 || j == 3)) ||
                                    (k == 2 && i == 6 && j == 4);
                p.ibound()[n] = fixedTop || fixedBottom ? -1 : noFlow ? 0 : 1;
                p.hnew()[n] = fixedTop ? 20.0 : fixedBottom ? 5.0 : 12.0;
            }
    // T = 100 on square cells of 100; leakance 0.001 over 100 x 100.
    p.uniformConductance(100.0f, 100.0f, 10.0f);
    const std::vector<double> dense = p.denseHeads();

    auto heads = [](const std::string& nameFile) {
        const vtest::ModelRun run = vtest::runModel("de4_layers3d", nameFile + ".nam");
        EXPECT_EQ(run.status, 0) << nameFile << ": " << run.err;
        gridtest::expectBudgetsBalance(run.listing);
        std::vector<float> all;
        for (const auto& layer : vtest::savedLayers(run.path(nameFile + ".hds")))
            all.insert(all.end(), layer.begin(), layer.end());
        return std::make_pair(all, run.listing);
    };
    const auto [de4, listing] = heads("layers");
    const auto sip = heads("layers_sip").first;
    const auto sor = heads("layers_sor").first;
    ASSERT_EQ(de4.size(), 120u);
    ASSERT_EQ(sip.size(), 120u);
    ASSERT_EQ(sor.size(), 120u);
    for (std::size_t n = 0; n < 120; ++n) {
        const double want = p.ibound()[n] == 0 ? 999.99f : dense[n];
        EXPECT_NEAR(de4[n], want, 2e-5) << n;
        EXPECT_NEAR(de4[n], sip[n], 1e-4) << n;
        EXPECT_NEAR(de4[n], sor[n], 1e-4) << n;
    }
    auto has = [&](const std::string& r) {
        return std::find(listing.begin(), listing.end(), r) != listing.end();
    };
    EXPECT_TRUE(has("      52 UPPER PART EQS.        51 LOWER PART EQS.    BAND WIDTH + 1 =   19"));
    EXPECT_TRUE(has(" MAXIMUM BAND WIDTH OF [AL] PLUS 1:   21"));
    EXPECT_TRUE(has("     2 EXTERNAL ITERATIONS FOR TIME STEP   1 IN STRESS PERIOD  1"));
}

// Cells dry and wet again: each change of the equation counts is listed once,
// and the heads follow the SIP run of the same model.
TEST(De45Model, WettingAndDryingMatchesSip) {
    const vtest::ModelRun run = vtest::runModel("wetting", "wetting_de4.nam");
    const vtest::ModelRun sipRun = vtest::runModel("wetting", "wetting_sip.nam");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(sipRun.status, 0) << sipRun.err;
    gridtest::expectBudgetsBalance(run.listing);
    const auto de4 = vtest::savedLayers(run.path("wetting.hds"));
    const auto sip = vtest::savedLayers(sipRun.path("wetting.hds"));
    ASSERT_EQ(de4.size(), sip.size());
    ASSERT_FALSE(de4.empty());
    for (std::size_t r = 0; r < de4.size(); ++r) {
        ASSERT_EQ(de4[r].size(), sip[r].size());
        for (std::size_t n = 0; n < de4[r].size(); ++n)
            EXPECT_NEAR(de4[r][n], sip[r][n], 1e-5) << "record " << r << " cell " << n;
    }
    std::vector<std::string> sizes;
    int tables = 0;
    for (const std::string& rec : run.listing) {
        if (rec.find("UPPER PART EQS.") != std::string::npos) sizes.push_back(rec);
        if (rec == " MAXIMUM HEAD CHANGE FOR EACH ITERATION:") ++tables;
    }
    EXPECT_EQ(tables, 0);
    ASSERT_GE(sizes.size(), 3u);
    EXPECT_EQ(sizes[0],
              "       6 UPPER PART EQS.         5 LOWER PART EQS.    BAND WIDTH + 1 =    3");
    for (std::size_t n = 1; n < sizes.size(); ++n) EXPECT_NE(sizes[n], sizes[n - 1]) << n;
}

// Every model of a batch starts from a clean state: the same model run twice
// in one batch writes the same listing (its matrix sizes included) and heads.
TEST(De45Model, BatchModelListsAsWhenRunAlone) {
    const std::string dir = vtest::copyModel("strip", "de4_batch");
    std::string names = vtest::readFile(dir + "/strip_de4.nam");
    for (const std::string ext : {".lst", ".hds"})
        names.replace(names.find("strip" + ext), 5 + ext.size(), "again" + ext);
    vtest::writeFile(dir + "/again.nam", names);
    vtest::writeFile(dir + "/vorlane.bf", "strip_de4.nam\nagain.nam\n");
    const vtest::ModelRun r = vtest::runIn(dir, "");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> first = vtest::readRecords(dir + "/strip.lst");
    std::vector<std::string> second = vtest::readRecords(dir + "/again.lst");
    ASSERT_FALSE(first.empty());
    for (std::string& rec : second)  // the two name files differ in their output names only
        for (std::size_t at; (at = rec.find("again.")) != std::string::npos;)
            rec.replace(at, 5, "strip");
    EXPECT_EQ(first, second);
    EXPECT_EQ(vtest::readFile(dir + "/strip.hds"), vtest::readFile(dir + "/again.hds"));
}

// A band limit below the model's band stops the run at its first solve; an
// external iteration that runs out of iterations leaves the step unconverged
// and prints its table.
TEST(De45Model, BandLimitStopsAndShortIterationFails) {
    const vtest::ModelRun stopped = vtest::runModel("de4_layers3d", "layers_band.nam");
    EXPECT_EQ(stopped.status, kExitErrorStop) << stopped.err;
    const auto& lst = stopped.listing;
    ASSERT_GE(lst.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lst.end() - 3, lst.end()),
              (std::vector<std::string>{
                  "      52 UPPER PART EQS.        51 LOWER PART EQS.    BAND WIDTH + 1 =   19",
                  " INSUFFICIENT MEMORY FOR DE4 SOLVER:", " MXBW MUST BE AT LEAST   19"}));

    const vtest::ModelRun slow = vtest::runModel("de4_layers3d", "layers_slow.nam");
    EXPECT_EQ(slow.status, kExitNotConverged) << slow.err;
    const auto& rec = slow.listing;
    const auto count = std::find(
        rec.begin(), rec.end(), "     2 EXTERNAL ITERATIONS FOR TIME STEP   1 IN STRESS PERIOD  1");
    ASSERT_NE(count, rec.end());
    ASSERT_GE(rec.end() - count, 7);
    EXPECT_EQ(count[2], " MAXIMUM HEAD CHANGE FOR EACH ITERATION:");
}

}  // namespace
