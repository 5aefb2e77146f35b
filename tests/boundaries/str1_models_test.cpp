// Streams: whole runs of tests/models/str_network and str_reach against
// answers worked out here.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "str_records.h"
#include "support/bad_input.h"
#include "support/readers.h"
#include "support/vtest.h"

namespace {

using strtest::first;
using strtest::fw;
using strtest::iw;
using strtest::reachRecord;
using strtest::sp;

// A run with what the stream models save: the last head layer (unit 30) and
// the leakage and outflow records (units 50, 51: one full array each).
struct StreamRun : vtest::ModelRun {
    std::vector<float> heads;
    std::vector<double> leakage, outflow;
};

// Runs `name`.nam in `dir` and reads back those files.
StreamRun runStreams(const std::string& dir, const std::string& name) {
    StreamRun run;
    static_cast<vtest::ModelRun&>(run) = vtest::runIn(dir, name + ".nam");
    const auto layers = vtest::savedLayers(run.path(name + ".hds"));
    if (!layers.empty()) run.heads = layers.back();
    auto values = [&](const std::string& file) {
        const auto terms = vtest::readBudgetTerms(run.path(file));
        return terms.size() == 1 ? terms[0].values : std::vector<double>{};
    };
    run.leakage = values(name + ".cbc");
    run.outflow = values(name + ".flo");
    return run;
}

}  // namespace

// Segment 1 (inflow 10, columns 2 and 3) gives 3 to diversion segment 2
// (column 4); segment 3 (columns 5 and 6) takes both as tributaries. All
// reaches are head-dependent: the heads solve the row with HCOF -C and RHS
// -C stage at each reach, and the routing follows from them.
TEST(StreamModels, NetworkOfThreeSegmentsConservesItsInflow) {
    const StreamRun run = runStreams(vtest::copyModel("str_network", ""), "str");
    ASSERT_EQ(run.status, 0);

    const std::vector<double> stage = {0, 12, 12, 12, 12, 9.5, 0};  // per column, conductance 1
    std::vector<double> hcof(7, 0.0), rhs(7, 0.0);
    for (int c = 1; c <= 5; ++c) {
        hcof[c] = -1.0;
        rhs[c] = -stage[c];
    }
    const std::vector<double> h =
        vtest::solveUnitRow({-1, 1, 1, 1, 1, 1, -1}, std::vector<double>(7, 10.0), hcof, rhs);
    ASSERT_EQ(run.heads.size(), 7u);
    for (int c = 0; c < 7; ++c) EXPECT_NEAR(run.heads[c], h[c], 1e-4) << "column " << c + 1;

    std::vector<double> leak(7, 0.0);
    for (int c = 1; c <= 5; ++c) leak[c] = stage[c] - h[c];
    const double out2 = 10 - leak[1], out3 = out2 - leak[2];  // segment 1
    const double net1 = out3 - 3;                             // less the diversion
    const double out4 = 3 - leak[3];                          // segment 2
    const double out5 = net1 + out4 - leak[4], out6 = out5 - leak[5];
    for (double q : {out2, out3, out4, out5}) ASSERT_GT(q, 0.0);  // no reach runs dry
    for (int c = 1; c <= 5; ++c) ASSERT_GT(h[c], 8.0);            // all above the bottom
    ASSERT_LT(leak[5], 0.0);                                      // the last reach gains

    const std::vector<double> flows = {0, out2, net1, out4, out5, out6, 0};
    ASSERT_EQ(run.leakage.size(), 7u);
    ASSERT_EQ(run.outflow.size(), 7u);
    double in = 0, out = 0, recorded = 0;
    for (int c = 0; c < 7; ++c) {
        EXPECT_NEAR(run.leakage[c], leak[c], 1e-4) << "column " << c + 1;
        EXPECT_NEAR(run.outflow[c], flows[c], 1e-4) << "column " << c + 1;
        (leak[c] > 0 ? in : out) += std::fabs(leak[c]);
        recorded += run.leakage[c];
    }
    // The inflow leaves by leakage or through segment 3, the only segment
    // that feeds no other.
    EXPECT_NEAR(recorded + run.outflow[5], 10.0, 1e-4);
    const std::vector<double> rates = vtest::lastBudgetRates(run.listing, "  STREAM LEAKAGE");
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_NEAR(rates[0], in, 1e-3);
    EXPECT_NEAR(rates[1], out, 1e-3);
    EXPECT_LE(std::fabs(vtest::lastRateDiscrepancy(run.listing)), 0.01);
}

// One reach in the middle of three cells between constant heads H. Either
// the reach is head-dependent, 2 (H - h) + C (hs - h) = 0, or its exchange
// is the constant leak, 2 (H - h) + leak = 0.
TEST(StreamModels, SingleReachRegimesMatchHandSolutions) {
    struct Case {
        const char* name;
        double H, inflow, stage, cond;
        double head, leak, outflow;
    };
    const Case cases[] = {
        {"losing", 10, 5, 12, 2, 11, 2, 3},               // (20 + 24) / 4
        {"gaining", 14, 5, 12, 2, 13, -2, 7},             // (28 + 24) / 4
        {"below_bottom", 5, 20, 12, 1, 7, 4, 16},         // leak 1 (12 - 8), h = 5 + 4/2
        {"limited_by_inflow", 10, 1, 12, 2, 10.5, 1, 0},  // 2 (12 - 10.5) = 3 > 1
        {"dry_below_top", 8.5, 0, 12, 2, 8.5, 0, 0},      // no term at all
        {"dry_above_top", 10, 0, 12, 2, 9.5, -1, 1},      // stage = top 9: (20 + 18) / 4
        {"cond_minus_zero", 10, 5, 12, -0.0, 10, 0, 5},   // taken as 0: no exchange
    };
    for (const Case& c : cases) {
        const std::string dir = vtest::copyModel("str_reach", c.name);
        vtest::applyEdit(dir,
                         {vtest::Edit::Set, "reach.bas", 8, ("CONSTANT " + fw(c.H, 0, 2)).c_str()});
        const std::string rec = reachRecord({1, 1, 2, 1, 1, c.inflow, c.stage, c.cond, 8.0, 9.0});
        vtest::applyEdit(dir, {vtest::Edit::Set, "reach.str", 2, rec.c_str()});
        const StreamRun run = runStreams(dir, "reach");
        ASSERT_EQ(run.status, 0) << c.name;
        ASSERT_EQ(run.heads.size(), 3u) << c.name;
        EXPECT_NEAR(run.heads[1], c.head, 1e-4) << c.name;
        ASSERT_EQ(run.leakage.size(), 3u) << c.name;
        EXPECT_NEAR(run.leakage[1], c.leak, 1e-4) << c.name;
        EXPECT_NEAR(run.outflow[1], c.outflow, 1e-4) << c.name;
        const std::vector<double> rates = vtest::lastBudgetRates(run.listing, "  STREAM LEAKAGE");
        ASSERT_EQ(rates.size(), 2u) << c.name;
        EXPECT_NEAR(rates[0], c.leak > 0 ? c.leak : 0, 1e-4) << c.name;
        EXPECT_NEAR(rates[1], c.leak < 0 ? -c.leak : 0, 1e-4) << c.name;
        EXPECT_LE(std::fabs(vtest::lastRateDiscrepancy(run.listing)), 0.01) << c.name;
    }
}

// The reach of str_reach with its stage computed (inflow 10, conductance 2,
// width 20, slope 0.0001, roughness 0.03, constant 1.486) between constant
// heads 9. At the steady state the stage, the outflow and the head satisfy
//   stage = top + (((Q + out) / 2) n / (1.486 w sqrt(slope)))^0.6,
//   out = Q - C (stage - h),  2 (H - h) + C (stage - h) = 0,
// solved here by fixed-point iteration. The head shows the stage the
// program used; the reach table prints it.
TEST(StreamModels, ComputedStageMatchesManningAtTheSteadyState) {
    const double H = 9, Q = 10, C = 2, top = 9, w = 20, slope = 0.0001, n = 0.03, cman = 1.486;
    double stage = top, out = 0, h = H;
    for (int k = 0; k < 200; ++k) {
        stage = top + std::pow((Q + out) / 2 * n / (cman * w * std::sqrt(slope)), 0.6);
        h = (2 * H + C * stage) / (2 + C);
        out = Q - C * (stage - h);
    }
    ASSERT_GT(h, 8.0);              // above the bottom: head-dependent
    ASSERT_LT(C * (stage - h), Q);  // not limited by the inflow

    const std::string dir = vtest::copyModel("str_reach", "manning");
    vtest::applyEdit(dir, {vtest::Edit::Set, "reach.bas", 8, "CONSTANT 9.0"});
    vtest::applyEdit(
        dir, {vtest::Edit::Set, "reach.str", 0, (first(1, 1, 0, 0, 1, cman, -1, 51)).c_str()});
    vtest::applyEdit(dir, {vtest::Edit::Set, "reach.str", 2,
                           reachRecord({1, 1, 2, 1, 1, Q, 0.0, C, 8.0, top}).c_str()});
    vtest::applyEdit(dir, {vtest::Edit::Insert, "reach.str", 3,
                           (fw(w, 10) + fw(slope, 10) + fw(n, 10)).c_str()});
    const StreamRun run = runStreams(dir, "reach");
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.heads.size(), 3u);
    EXPECT_NEAR(run.heads[1], h, 1e-4);
    EXPECT_NEAR(run.outflow[1], out, 1e-4);
    const std::vector<double> rates = vtest::lastBudgetRates(run.listing, "  STREAM LEAKAGE");
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_NEAR(rates[0], C * (stage - h), 1e-4);
    EXPECT_LE(std::fabs(vtest::lastRateDiscrepancy(run.listing)), 0.01);
    // The reach table's line ends with the stage, fixed 9.2.
    bool found = false;
    for (const std::string& line : run.listing)
        if (line.size() == 6 + 50 + 8 + 9 + 5 + 9 + 7 + 9 + 4 + 9 &&
            line.rfind(sp(6) + iw(1, 10) + iw(1, 10), 0) == 0) {
            EXPECT_EQ(line.substr(line.size() - 9), fw(stage, 9, 2));
            found = true;
        }
    EXPECT_TRUE(found);
}

// A list whose network the routing cannot follow is refused when it is read:
// the run stops with the message naming the segment, the tributary or
// source and the stress period, before any time step of that period is
// solved; the periods before it run to their end.
TEST(StreamModels, UnroutableNetworkStopsBeforeItsPeriodIsSolved) {
    struct Case {
        const char* name;
        const char* model;
        const char* nameFile;  // without ".nam"
        std::vector<vtest::Edit> edits;
        int period;  // the stress period refused
        const char* message;
    };
    const Case cases[] = {
        {"source_without_reaches",
         "str_unroutable",
         "source",
         {},
         1,
         " STR1: SEGMENT 3: UPSTREAM SEGMENT 2, THE SOURCE OF ITS DIVERSION, HAS NO REACHES IN "
         "STRESS PERIOD 1"},
        {"tributary_left_out",
         "str_unroutable",
         "tributary",
         {},
         2,
         " STR1: SEGMENT 3: TRIBUTARY SEGMENT 2 (PLACE 2) HAS NO REACHES IN STRESS PERIOD 2"},
        // Segment 3's tributaries "2 2": segment 2's outflow would be
        // counted twice.
        {"tributary_twice_in_one_segment",
         "str_network",
         "str",
         {{vtest::Edit::Set, "str.str", 9, "    2    2"}},
         1,
         " STR1: SEGMENT 3: TRIBUTARY SEGMENT 2 (PLACE 2) IS ALREADY A TRIBUTARY OF SEGMENT 3 "
         "(PLACE 1) IN STRESS PERIOD 1; ITS OUTFLOW CAN FEED ONE PLACE ONLY"},
    };
    for (const Case& c : cases) {
        const std::string dir = vtest::copyModel(c.model, c.name);
        for (const vtest::Edit& e : c.edits) vtest::applyEdit(dir, e);
        const vtest::ModelRun run = vtest::runIn(dir, std::string(c.nameFile) + ".nam");
        EXPECT_EQ(run.status, 1) << c.name;
        ASSERT_FALSE(run.listing.empty()) << c.name;
        EXPECT_EQ(run.listing.back(), c.message) << c.name;
        // Each period has one time step; its iteration line shows it solved.
        for (int p = 1; p <= c.period; ++p) {
            const std::string solved =
                "ITERATIONS FOR TIME STEP   1 IN STRESS PERIOD  " + std::to_string(p);
            bool found = false;
            for (const std::string& line : run.listing)
                found = found || line.find(solved) != std::string::npos;
            EXPECT_EQ(found, p < c.period) << c.name << ": period " << p;
        }
        // Heads are saved at the end of every period's step: only the
        // periods before the refused one have theirs.
        const auto saved = vtest::readSavedArrays(run.path(std::string(c.nameFile) + ".hds"));
        EXPECT_EQ(saved.size(), static_cast<std::size_t>(c.period - 1)) << c.name;
        for (const vtest::SavedArray& a : saved) EXPECT_LT(a.kper, c.period) << c.name;
    }
}
