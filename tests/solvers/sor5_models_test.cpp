// Slice-successive over-relaxation: whole runs of the program on the strip,
// storage and block2d models, against worked answers, a dense elimination
// and the strongly implicit procedure, and the stops of a run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/stop.h"
#include "model_checks.h"
#include "support/vtest.h"

using namespace gridtest;

TEST(Sor5Model, StripIsTheStraightLine) { checkStrip("sor"); }

TEST(Sor5Model, StorageCellFollowsImplicitEuler) { checkStorageCell("sor"); }

TEST(Sor5Model, NoFlowBlockAgreesWithSipWithinClosure) {
    // Both models close at a head change of 1e-5.
    const std::vector<double> dense = blockDenseHeads();
    const std::vector<float> sor = blockHeads("sor");
    const std::vector<float> sip = blockHeads("sip");
    ASSERT_EQ(sor.size(), 80u);
    ASSERT_EQ(sip.size(), 80u);
    for (std::size_t n = 0; n < 80; ++n) {
        EXPECT_NEAR(sor[n], sip[n], 1e-5) << n;
        const bool block = n / 10 >= 2 && n / 10 <= 4 && n % 10 >= 3 && n % 10 <= 5;
        if (!block) {
            EXPECT_NEAR(sor[n], dense[n], 1e-5) << n;
        }
    }
}

TEST(Sor5Model, StopsAndUnconvergedStepsEndWithNonZeroStatus) {
    // Each case replaces the solver file of tests/models/block2d and runs the
    // solver's name file.
    struct Case {
        const char* solver;
        const char* file;
        const char* input;
        int status;
        const char* line;
    };
    const Case cases[] = {
        {"sor", "block.sor", "2\n1.5 0.00001 1\n", kExitNotConverged,
         "     2 ITERATIONS FOR TIME STEP   1 IN STRESS PERIOD  1"},
        {"sor", "block.sor", "0\n1.5 0.00001 1\n", kExitErrorStop,
         " SOR: MXITER = 0 IS NOT ALLOWED; IT MUST BE AT LEAST 1"},
        {"sip", "block.sip", "10 1\n1.0 0.00001 1 0.001 1\n", kExitErrorStop,
         " SIP: NITPAR = 1 IS NOT ALLOWED; IT MUST BE AT LEAST 2"},
    };
    for (const Case& c : cases) {
        const std::string dir = vtest::copyModel("block2d", std::string("stop_") + c.solver);
        vtest::writeFile(dir + "/" + c.file, c.input);
        const vtest::ModelRun r = vtest::runIn(dir, std::string("block_") + c.solver + ".nam");
        EXPECT_EQ(r.status, c.status) << c.input;
        EXPECT_TRUE(vtest::hasRecord(r.listing, c.line)) << c.input;
    }
}
