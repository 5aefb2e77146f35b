// Strongly implicit procedure: whole runs of the program on the strip,
// storage and block2d models and on the example model, against worked
// answers and a dense elimination.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model_checks.h"
#include "support/readers.h"
#include "support/vtest.h"

using namespace gridtest;

TEST(Sip5Model, StripIsTheStraightLine) { checkStrip("sip"); }

TEST(Sip5Model, StorageCellFollowsImplicitEuler) { checkStorageCell("sip"); }

TEST(Sip5Model, NoFlowBlockMatchesDenseElimination) {
    const std::vector<double> dense = blockDenseHeads();
    const std::vector<float> heads = blockHeads("sip");
    ASSERT_EQ(heads.size(), 80u);
    for (std::size_t n = 0; n < 80; ++n) {
        const bool block = n / 10 >= 2 && n / 10 <= 4 && n % 10 >= 3 && n % 10 <= 5;
        EXPECT_NEAR(heads[n], block ? 999.99f : dense[n], 1e-5) << n;
    }
}

TEST(Sip5Model, ExampleRunsBalancedAndReachesTheSteadyState) {
    const std::string dir = vtest::freshDir("example_confined");
    vtest::copyDir(std::string(VORLANE_EXAMPLES) + "/confined_aquifer", dir);
    const vtest::ModelRun r = vtest::runIn(dir, "");  // the name file comes from vorlane.bf
    ASSERT_EQ(r.status, 0) << r.err;
    const auto report = vtest::readRecords(r.path("vorbatch.rpt"));
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.back(), "  Normal termination of simulation.");
    expectBudgetsBalance(vtest::readRecords(r.path("confined.lst")));

    // One layer saved at the end of period 1 and at each of the 5 steps of period 2.
    const auto saved = vtest::readSavedArrays(r.path("confined.hds"));
    ASSERT_EQ(saved.size(), 6u);
    EXPECT_EQ(saved[5].kper, 2);
    EXPECT_EQ(saved[5].kstp, 5);
    EXPECT_NEAR(saved[5].pertim, 10.0f, 1e-5);

    // Period 1 is one step of 100000 days: storage no longer matters and the
    // heads are the steady state between the river and the lake.
    GridProblem p(1, 10, 15);
    for (int i = 1; i <= 10; ++i)
        for (int j = 1; j <= 15; ++j) {
            const int64 n = p.at(1, i, j);
            p.ibound()[n] = (j == 1 || j == 15) ? -1 : (i <= 3 && j >= 6 && j <= 9) ? 0 : 1;
            p.hnew()[n] = j == 1 ? 20.0 : j == 15 ? 15.0 : 18.0;
        }
    p.uniformConductance(250.0f, 250.0f, 0.0f);  // T x DELC / DELR with square cells
    const std::vector<double> steady = p.denseHeads();
    for (int64 n = 0; n < 150; ++n) {
        const double expected = p.ibound()[n] == 0 ? 999.99f : steady[n];
        EXPECT_NEAR(saved[0].values[n], expected, 1e-4) << n;
    }
    // The well at row 7, column 11 draws the head down in period 2.
    const int64 well = p.at(1, 7, 11);
    for (int s = 1; s < 6; ++s) EXPECT_LT(saved[s].values[well], saved[s - 1].values[well]) << s;
}
