// Streams: the package on a hand-built model (the AL/RP/FM/BD routines called
// directly on in-memory input).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "boundaries/str1.h"
#include "framework/model.h"
#include "str_records.h"
#include "support/hand_model.h"
#include "support/readers.h"
#include "support/stops.h"
#include "support/vtest.h"

namespace {

using bndtest::kCbc;

using strtest::first;
using strtest::fw;
using strtest::iw;
using strtest::reachRecord;
using strtest::sp;

std::string rep(const std::string& s, int n) {
    std::string r;
    for (int k = 0; k < n; ++k) r += s;
    return r;
}

std::string count(int n, int noecst = 0, int noprst = 0) {
    return iw(n, 10) + iw(noecst, 10) + iw(noprst, 10);
}

// A model of 1 layer, 1 row and ncol unit cells with the stream package.
class Grid : public bndtest::Grid {
public:
    explicit Grid(int ncol) : bndtest::Grid(1, 1, ncol) {}

    void load(const std::vector<std::string>& records) {
        input(SLOT_STR, records);
        STR1AL(m);
        STR1RP(m);
    }
    Str1State& s() { return *m.str1; }
    float* reach(int L) { return m.R(s().LXSTRR) + 11 * (L - 1); }
    float STSO(int seg) { return m.R(s().LXSTSO)[seg - 1]; }
    double& head(int j) { return m.D(m.LXHNEW)[j - 1]; }
    std::int32_t& ibound(int j) { return m.I(m.LXIBOUND)[j - 1]; }
    float hcof(int j) { return m.R(m.LXHCOF)[j - 1]; }
    float rhs(int j) { return m.R(m.LXRHS)[j - 1]; }
    void clearTerms() {
        for (int64 n = 0; n < m.NCELLS; ++n) m.R(m.LXHCOF)[n] = m.R(m.LXRHS)[n] = 0.0f;
    }
};

}  // namespace

// ------------------------------------------------------------- allocation ----

TEST(StreamAllocation, ListingAndLayoutOfTheFirstRecord) {
    struct Case {
        std::string record;
        std::vector<std::string> lines;  // after the banner, before the usage lines
        int64 used;
    };
    const std::vector<Case> cases = {
        {first(5, 3, 2, 1, 1, 1.486, 40, 41),
         {" MAXIMUM OF    5 STREAM NODES", "", " NUMBER OF STREAM SEGMENTS IS     3", "",
          " NUMBER OF STREAM TRIBUTARIES IS     2", "", "",
          " DIVERSIONS FROM STREAMS HAVE BEEN SPECIFIED",
          " STREAM STAGES WILL BE CALCULATED USING A CONSTANT OF    1.4860",
          " CELL BUDGETS WILL BE SAVED ON UNITS 40AND 41"},
         11 * 5 + 5 * 5 + 2 * 3 + 3 + 3 + 3},
        // Negative maximum and segment count become 0; an outflow unit alone
        // writes no unit line.
        {first(-5, -2, 0, 0, 0, 0.0, 0, 40),
         {" MAXIMUM OF    0 STREAM NODES", "", " NUMBER OF STREAM SEGMENTS IS     0", "",
          " NUMBER OF STREAM TRIBUTARIES IS     0", "", ""},
         0},
    };
    for (const Case& c : cases) {
        Grid g(3);
        g.units.openMemory(40, "cbc40", "", Form::Unformatted);
        g.units.openMemory(41, "cbc41", "", Form::Unformatted);
        g.input(SLOT_STR, {c.record});
        const int64 xnext = g.m.XNEXT;
        STR1AL(g.m);
        std::vector<std::string> expected = {
            "0STRM -- STREAM PACKAGE, VERSION 2, 12/18/90 INPUT READ FROM UNIT 11"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        expected.push_back(" " + iw(c.used, 8) + " ELEMENTS IN X ARRAY ARE USED FOR STREAMS");
        expected.push_back(" " + iw(xnext - 1 + c.used, 8) +
                           " ELEMENTS OF X ARRAY USED OUT OF 100000");
        EXPECT_EQ(g.listing(), expected) << c.record;

        const Str1State& s = g.s();
        EXPECT_EQ(s.NSTREM, 0);
        EXPECT_EQ(s.LXSTRR, xnext);
        EXPECT_EQ(s.LXSTRI, s.LXSTRR + 11 * s.MXSTRM);
        EXPECT_EQ(s.LXSTTR, s.LXSTRI + 5 * s.MXSTRM);
        EXPECT_EQ(s.LXSTSO, s.LXSTTR + s.NTRBST * s.NSEGST);
        EXPECT_EQ(s.LXSTDV, s.LXSTSO + s.NSEGST);
        EXPECT_EQ(s.LXSTSF, s.LXSTDV + s.NSEGST);
        EXPECT_EQ(g.m.XNEXT, xnext + c.used);
    }
}

// ------------------------------------------------------------------ input ----

TEST(StreamInput, EchoOfReachesChannelsTributariesAndDiversions) {
    Grid g(3);
    // Twelve tributary places: each segment's record takes two lines.
    g.input(SLOT_STR,
            {first(3, 3, 12, 1, 1, 1.0, 0, 0), count(3),
             reachRecord({1, 1, 1, 1, 1, 10.0, 12.5, 2.0, 8.0, 9.0}),
             reachRecord({1, 1, 2, 2, 1, 3.0, 12.5, 2.0, 8.0, 9.0}),
             reachRecord({1, 1, 3, 3, 1, -1.0, 12.5, 2.0, 8.0, 9.0}),
             fw(20, 10) + fw(0.0001, 10) + fw(0.03, 10), fw(20, 10) + fw(0.0001, 10) + fw(0.03, 10),
             fw(5, 10) + fw(0.002, 10) + fw(0.035, 10), rep("    0", 10), rep("    0", 2),
             rep("    0", 10), rep("    0", 2), "    1" + rep("    0", 9), "    0    2", iw(0, 10),
             iw(1, 10), iw(0, 10)});
    STR1AL(g.m);
    g.clearListing();
    STR1RP(g.m);
    const std::string ids = "   1      1";  // layer 1, row 1
    const std::string hyphens = sp(3) + std::string(110, '-');
    const std::vector<std::string> expected = {
        "0",
        "",
        "     3 STREAM NODES",
        "    LAYER   ROW    COL    SEGMENT   REACH   STREAMFLOW     STREAM    STREAMBED     "
        "STREAMBED BOT  STREAMBED TOP",
        "                           NUMBER   NUMBER                   STAGE   CONDUCTANCE      "
        "ELEVATION      ELEVATION",
        hyphens,
        // flow G11.4, stage G12.4, conductance G11.4, 4 blanks, bottom and top G13.4
        sp(4) + ids + "      1        1        1" + sp(7) + "  10.00    " + "   12.50    " +
            "  2.000    " + sp(4) + "    8.000    " + "    9.000    ",
        sp(4) + ids + "      2        2        1" + sp(7) + "  3.000    " + "   12.50    " +
            "  2.000    " + sp(4) + "    8.000    " + "    9.000    ",
        sp(4) + ids + "      3        3        1" + sp(7) + " -1.000    " + "   12.50    " +
            "  2.000    " + sp(4) + "    8.000    " + "    9.000    ",
        "0   LAYER   ROW    COL    SEGMENT   REACH        STREAM             STREAM          ROUGH",
        "                           NUMBER   NUMBER        WIDTH              SLOPE          COEF.",
        hyphens,
        // width G12.4, 4 blanks, slope G13.4, 4 blanks, roughness G12.4
        sp(4) + ids + "      1        1        1" + sp(7) + "   20.00    " + sp(4) +
            "   0.1000E-03" + sp(4) + "  0.3000E-01",
        sp(4) + ids + "      2        2        1" + sp(7) + "   20.00    " + sp(4) +
            "   0.1000E-03" + sp(4) + "  0.3000E-01",
        sp(4) + ids + "      3        3        1" + sp(7) + "   5.000    " + sp(4) +
            "   0.2000E-02" + sp(4) + "  0.3500E-01",
        "0" + sp(30) + "MAXIMUM NUMBER OF TRIBUTARY STREAMS IS    12",
        "",
        " " + sp(20) + "STREAM SEGMENT" + sp(15) + "TRIBUTARY STREAM SEGMENT NUMBERS",
        // segment, then ten places; places 11 and 12 start the pattern again
        sp(20) + "    1" + sp(20) + rep("    0", 10),
        sp(20) + "    0" + sp(20) + "    0",
        sp(20) + "    2" + sp(20) + rep("    0", 10),
        sp(20) + "    0" + sp(20) + "    0",
        sp(20) + "    3" + sp(20) + "    1" + rep("    0", 9),
        sp(20) + "    0" + sp(20) + "    2",
        "0          DIVERSION SEGMENT NUMBER          UPSTREAM SEGMENT NUMBER",
        sp(20) + "    1" + sp(28) + "    0",
        sp(20) + "    2" + sp(28) + "    1",
        sp(20) + "    3" + sp(28) + "    0",
    };
    EXPECT_EQ(g.listing(), expected);

    // Stored: the reach fields, tributary (3, 1) and (3, 12), the diversion.
    const Str1State& s = g.s();
    const float* r = g.reach(3);
    EXPECT_EQ(std::vector<float>(r, r + 11),
              (std::vector<float>{-1.0f, 12.5f, 2.0f, 8.0f, 9.0f, 5.0f, 0.002f, 0.035f, 0, 0, 0}));
    const std::int32_t* STTR = g.m.I(s.LXSTTR);
    EXPECT_EQ(STTR[0 * 3 + 2], 1);
    EXPECT_EQ(STTR[11 * 3 + 2], 2);
    EXPECT_EQ(g.m.I(s.LXSTDV)[1], 1);
}

TEST(StreamInput, ReuseSilenceCountZeroAndTooMany) {
    Grid g(2);
    g.input(SLOT_STR, {first(2, 1, 0, 0, 0, 0.0, 0, 0), count(2, 1, 0),  // period 1: echo off
                       reachRecord({1, 1, 1, 1, 1, 4.0, 12.0, 1.0, 8.0, 9.0}),
                       reachRecord({1, 1, 2, 1, 2, 0.0, 11.0, 1.0, 8.0, 9.0}),
                       count(-1, 1, 1),   // period 2: reuse, table suppressed
                       count(0, 0, 0),    // period 3: no reaches
                       count(3, 0, 0)});  // period 4: one more than the maximum
    STR1AL(g.m);
    g.clearListing();
    STR1RP(g.m);
    EXPECT_EQ(g.listing(), std::vector<std::string>{});
    EXPECT_EQ(g.s().NSTREM, 2);

    // The values of the last pass stay with a reused list.
    STR1FM(g.m);
    const std::vector<float> computed(g.reach(2), g.reach(2) + 11);
    STR1RP(g.m);
    EXPECT_EQ(g.listing(),
              std::vector<std::string>{"0REUSING STREAM NODES FROM LAST STRESS PERIOD"});
    EXPECT_EQ(g.s().NOPRST, 1);
    EXPECT_EQ(g.s().NSTREM, 2);
    EXPECT_EQ(std::vector<float>(g.reach(2), g.reach(2) + 11), computed);

    g.clearListing();
    STR1RP(g.m);
    EXPECT_EQ(g.listing(), (std::vector<std::string>{"0", "", "     0 STREAM NODES"}));
    EXPECT_EQ(g.s().NSTREM, 0);
    EXPECT_EQ(g.s().NOPRST, 0);

    g.clearListing();
    EXPECT_EQ(vtest::stopStatus([&] { STR1RP(g.m); }), 1);
    EXPECT_EQ(g.listing(), std::vector<std::string>{"0NSTREM(   3) IS GREATER THAN MXSTRM(   2)"});
}

// Only the rows of segments that have reaches in the list are checked:
// segments 3 and 4 have none, and segment 4 names segment 3 (no reaches) as
// a tributary and as its source, and names segment 1, which segment 2 names
// too. The list is taken and routed: segment 2 takes segment 1's outflow.
TEST(StreamInput, RowsOfSegmentsWithoutReachesAreNotChecked) {
    Grid g(2);
    g.load({first(2, 4, 2, 1, 0, 0.0, 0, 0), count(2, 1),
            reachRecord({1, 1, 1, 1, 1, 10.0, 12.0, 1.0, 8.0, 9.0}),
            reachRecord({1, 1, 2, 2, 1, -1.0, 12.0, 1.0, 8.0, 9.0}), "    0    0", "    1    0",
            "    0    0", "    3    1", iw(0, 10), iw(0, 10), iw(0, 10), iw(3, 10)});
    EXPECT_EQ(g.s().NSTREM, 2);
    g.ibound(1) = g.ibound(2) = -1;  // no leakage
    STR1FM(g.m);
    EXPECT_EQ(g.reach(2)[9], 10.0f);
}

// --------------------------------------------------------------- leakage ----

// One reach (stage 12, conductance 2, bottom 8, top 9) in the middle cell
// of three, at a given head and inflow: the exchange, the outflow, the terms
// added to HCOF and RHS and the budget row, each worked out by hand.
TEST(StreamLeakage, SingleReachRegimes) {
    struct Case {
        const char* name;
        double head;
        int ibound;
        double inflow;
        float leak, outflow, hcof, rhs, rateIn, rateOut;
    };
    const Case cases[] = {
        // leak = C (stage - h), head-dependent: HCOF -C, RHS -C stage
        {"losing", 11.0, 1, 5.0, 2.0f, 3.0f, -2.0f, -24.0f, 2.0f, 0.0f},
        {"gaining", 13.0, 1, 5.0, -2.0f, 7.0f, -2.0f, -24.0f, 0.0f, 2.0f},
        // at or below the bottom: leak = C (stage - bottom), through RHS alone
        {"head_at_bottom", 8.0, 1, 20.0, 8.0f, 12.0f, 0.0f, -8.0f, 8.0f, 0.0f},
        {"head_below_bottom", 3.0, 1, 20.0, 8.0f, 12.0f, 0.0f, -8.0f, 8.0f, 0.0f},
        // C (stage - h) = 4 exceeds the inflow 1: the reach loses all it carries
        {"limited_by_inflow", 10.0, 1, 1.0, 1.0f, 0.0f, 0.0f, -1.0f, 1.0f, 0.0f},
        // no inflow: the stage is the top; below it nothing is lost, no term
        {"dry_head_below_top", 8.5, 1, 0.0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {"dry_head_below_bottom", 5.0, 1, 0.0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        // above the top it gains C (top - h) = -2 and passes it on
        {"dry_head_above_top", 10.0, 1, 0.0, -2.0f, 2.0f, -2.0f, -18.0f, 0.0f, 2.0f},
        // inactive and constant-head cells: no exchange, no term
        {"inactive_cell", 11.0, 0, 5.0, 0.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {"constant_head_cell", 11.0, -1, 5.0, 0.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        Grid g(3);
        g.load({first(2, 2, 0, 0, 0, 0.0, 0, 0), count(2, 1),
                reachRecord({1, 1, 2, 1, 1, c.inflow, 12.0, 2.0, 8.0, 9.0}),
                // a second reach in a no-flow cell takes what the first passes on
                reachRecord({1, 1, 3, 1, 2, 0.0, 12.0, 2.0, 8.0, 9.0})});
        g.head(2) = c.head;
        g.ibound(2) = c.ibound;
        g.ibound(3) = 0;
        g.clearTerms();
        STR1FM(g.m);
        const float* r = g.reach(1);
        EXPECT_EQ(r[9], static_cast<float>(c.inflow)) << c.name;
        EXPECT_EQ(r[10], c.leak) << c.name;
        EXPECT_EQ(r[8], c.outflow) << c.name;
        EXPECT_EQ(g.reach(2)[9], c.outflow) << c.name;
        EXPECT_EQ(g.hcof(2), c.hcof) << c.name;
        EXPECT_EQ(g.rhs(2), c.rhs) << c.name;
        EXPECT_EQ(g.hcof(3), 0.0f) << c.name;

        STR1BD(g.m);
        EXPECT_EQ(g.m.NBUD, 2) << c.name;
        EXPECT_EQ(g.m.BUDLBL[0], "  STREAM LEAKAGE") << c.name;
        EXPECT_EQ(g.m.BUDVAL[0][2], c.rateIn) << c.name;
        EXPECT_EQ(g.m.BUDVAL[0][3], c.rateOut) << c.name;
    }
}

// Manning's depth from the mean of this pass's inflow and the last pass's
// outflow: ((Q + Qout) / 2 * n / (CMANST w sqrt(slope)))^0.6 above the top.
// The first case is the worked example with flows 10 and 6.
TEST(StreamStage, ManningDepthMatchesClosedForm) {
    struct Case {
        double inflow, lastOutflow, cman, width, slope, rough;
    };
    const Case cases[] = {
        {10.0, 6.0, 1.486, 20.0, 0.0001, 0.03},
        {10.0, 10.0, 1.486, 20.0, 0.0001, 0.03},
        {250.0, 0.0, 1.0, 3.0, 0.002, 0.045},
        {0.0, 0.0, 1.486, 20.0, 0.0001, 0.03},  // no flow: the stage is the top
    };
    for (const Case& c : cases) {
        Grid g(1);
        g.load({first(1, 1, 0, 0, 1, c.cman, 0, 0), count(1, 1),
                reachRecord({1, 1, 1, 1, 1, c.inflow, 0.0, 1.0, 8.0, 9.0}),
                fw(c.width, 10) + fw(c.slope, 10) + fw(c.rough, 10)});
        g.ibound(1) = -1;  // no leakage: the outflow is the inflow
        g.reach(1)[8] = static_cast<float>(c.lastOutflow);
        STR1FM(g.m);
        const double qa = (c.inflow + c.lastOutflow) / 2.0 * c.rough;
        const double qc = c.cman * c.width * std::sqrt(c.slope);
        const double stage = 9.0 + std::pow(qa / qc, 0.6);
        EXPECT_NEAR(g.reach(1)[1], stage, 2e-6 * stage) << c.inflow << " " << c.lastOutflow;
        EXPECT_EQ(g.reach(1)[8], static_cast<float>(c.inflow));
    }
    // The worked example's intermediate values.
    EXPECT_NEAR((10.0 + 6.0) / 2.0 * 0.03, 0.24, 1e-12);
    EXPECT_NEAR(1.486 * 20.0 * std::sqrt(0.0001), 0.2972, 1e-12);
}

// --------------------------------------------------------------- routing ----

// Segment 1 (inflow 10, in a constant-head cell, so it keeps it all) feeds
// diversions 2 and 3; segment 4 takes tributaries 1 and 2 and loses 2 into a
// cell at head 10 (stage 12, conductance 1); diversion 3 ends the network
// too. Either both diversions are met, or one falls short and neither
// receives anything.
TEST(StreamRouting, DiversionsAreAllOrNothingAndConserveWater) {
    struct Case {
        double demand2, demand3;
        float q2, q3, sourceOut;  // inflows of 2 and 3; segment 1's outflow net of diversions
    };
    const Case cases[] = {
        {2.0, 3.0, 2.0f, 3.0f, 5.0f},
        {4.0, 8.0, 0.0f, 0.0f, 10.0f},   // 4 is met, then 8 > 6 falls short
        {12.0, 2.0, 0.0f, 0.0f, 10.0f},  // the first falls short, the second is met
        {4.0, 6.0, 4.0f, 6.0f, 0.0f},    // exactly all the water
    };
    for (const Case& c : cases) {
        Grid g(4);
        g.load({first(4, 4, 3, 1, 0, 0.0, 0, 0), count(4, 1),
                reachRecord({1, 1, 1, 1, 1, 10.0, 12.0, 1.0, 8.0, 9.0}),
                reachRecord({1, 1, 2, 2, 1, c.demand2, 12.0, 1.0, 8.0, 9.0}),
                reachRecord({1, 1, 3, 3, 1, c.demand3, 12.0, 1.0, 8.0, 9.0}),
                reachRecord({1, 1, 4, 4, 1, -1.0, 12.0, 1.0, 8.0, 9.0}), "    0    0    0",
                "    0    0    0", "    0    0    0", "    1    0    2", iw(0, 10), iw(1, 10),
                iw(1, 10), iw(0, 10)});
        for (int j = 1; j <= 3; ++j) g.ibound(j) = -1;
        g.head(4) = 10.0;
        for (int pass = 0; pass < 2; ++pass) {  // FM, then BD, route alike
            if (pass == 0)
                STR1FM(g.m);
            else
                STR1BD(g.m);
            const std::string where = std::to_string(c.demand2) + "/" + std::to_string(c.demand3);
            EXPECT_EQ(g.reach(1)[8], c.sourceOut) << where;
            EXPECT_EQ(g.STSO(1), c.sourceOut) << where;
            EXPECT_EQ(g.reach(2)[9], c.q2) << where;
            EXPECT_EQ(g.reach(3)[9], c.q3) << where;
            const float* last = g.reach(4);
            EXPECT_EQ(last[9], c.sourceOut + c.q2) << where;
            EXPECT_EQ(last[10], 2.0f) << where;
            // Headwater inflow = leakage of every reach + outflows of
            // segments 3 and 4, which feed no other.
            float leak = 0.0f;
            for (int L = 1; L <= 4; ++L) leak += g.reach(L)[10];
            EXPECT_EQ(leak + last[8] + g.reach(3)[8], 10.0f) << where;
        }
    }
}

// ---------------------------------------------------------------- budget ----

TEST(StreamBudget, CellByCellRecordsAndReachTable) {
    // Reaches 1 and 2 share cell 2 (head 10); reach 3 lies in the no-flow
    // cell 3. Compact output asked (ICBCFL 2): the records are full arrays.
    Grid g(3);
    g.units.openMemory(kCbc, "leak", "", Form::Unformatted);
    g.units.openMemory(kCbc + 1, "flow", "", Form::Unformatted);
    g.load({first(3, 1, 0, 0, 0, 0.0, kCbc, kCbc + 1), count(3, 1),
            reachRecord({1, 1, 2, 1, 1, 10.0, 12.0, 1.0, 8.0, 9.0}),
            reachRecord({1, 1, 2, 1, 2, 0.0, 11.0, 0.5, 8.0, 9.0}),
            reachRecord({1, 1, 3, 1, 3, 0.0, 12.0, 1.0, 8.0, 9.0})});
    g.head(2) = 10.0;
    g.ibound(3) = 0;
    g.m.ICBCFL = 2;
    STR1BD(g.m);
    // leaks 2 and 0.5 into cell 2; outflows 8, 7.5, 7.5
    const auto leak = vtest::budgetTermsOf(g.units.memoryContents(kCbc));
    ASSERT_EQ(leak.size(), 1u);
    EXPECT_EQ(leak[0].label, "  STREAM LEAKAGE");
    EXPECT_FALSE(leak[0].compact);
    ASSERT_EQ(leak[0].values.size(), 3u);
    EXPECT_EQ(leak[0].values[1], 2.5f);
    const auto flow = vtest::budgetTermsOf(g.units.memoryContents(kCbc + 1));
    ASSERT_EQ(flow.size(), 1u);
    EXPECT_EQ(flow[0].label, "STREAM FLOW OUT ");
    EXPECT_FALSE(flow[0].compact);
    ASSERT_EQ(flow[0].values.size(), 3u);
    EXPECT_EQ(flow[0].values[0], 0.0f);
    EXPECT_EQ(flow[0].values[1], 15.5f);  // 8 + 7.5: both reaches of cell 2
    EXPECT_EQ(flow[0].values[2], 0.0f);   // no-flow cell: not saved
    EXPECT_EQ(g.m.BUDVAL[0][2], 2.5f);

    // The reach table (ICBSTR < 0), with and without the stage columns.
    // Without stage computation the stage is 12: leak 2, outflow 8. With it,
    // a roughness of 0 gives depth 0, so the stage is the top, 11: leak 1.
    struct Table {
        int ical, noprst;
        double top;
        std::vector<std::string> lines;
    };
    const std::string head1 =
        "0            LAYER      ROW     COLUMN     STREAM    REACH      FLOW INTO    FLOW INTO    "
        "  FLOW OUT OF";
    const std::string head2 =
        sp(43) + "NUMBER   NUMBER    STREAM REACH    AQUIFER      STREAM REACH";
    const std::string ids =
        sp(6) + iw(1, 10) + iw(1, 10) + iw(1, 10) + iw(1, 10) + iw(1, 10) + sp(8);
    const std::vector<Table> tables = {
        {0,
         0,
         9.0,
         {head1, head2, "", "", ids + " 10.0    " + sp(5) + " 2.00    " + sp(8) + " 8.00    "}},
        {1,
         0,
         11.0,
         {head1 + "     HEAD IN", head2 + "     STREAM", "", "",
          ids + " 10.0    " + sp(5) + " 1.00    " + sp(7) + " 9.00    " + sp(4) + "    11.00"}},
        {0, 1, 9.0, {}},
    };
    for (const Table& t : tables) {
        Grid p(1);
        std::vector<std::string> in = {first(1, 1, 0, 0, t.ical, 1.0, -1, 0), count(1, 1, t.noprst),
                                       reachRecord({1, 1, 1, 1, 1, 10.0, 12.0, 1.0, 8.0, t.top})};
        if (t.ical > 0) in.push_back(fw(1, 10) + fw(1, 10) + fw(0, 10));  // roughness 0: depth 0
        p.load(in);
        p.head(1) = 10.0;
        p.m.ICBCFL = 1;
        p.clearListing();
        STR1BD(p.m);
        EXPECT_EQ(p.listing(), t.lines) << t.ical << " " << t.noprst;
    }
}

TEST(StreamBudget, NoReachesStillAppendsTheRowAndAZeroOutflowRecord) {
    Grid g(2);
    g.units.openMemory(kCbc, "flow", "", Form::Unformatted);
    g.load({first(0, 0, 0, 0, 0, 0.0, 0, kCbc)});  // MXSTRM 0: no period record is read
    g.m.ICBCFL = 1;
    g.m.BUDVAL[0][2] = 7.0f;
    STR1BD(g.m);
    EXPECT_EQ(g.m.NBUD, 2);
    EXPECT_EQ(g.m.BUDVAL[0][2], 0.0f);
    EXPECT_EQ(g.m.BUDLBL[0], "  STREAM LEAKAGE");
    const auto flow = vtest::memoryBinaryRecords(g.units, kCbc);
    ASSERT_EQ(flow.size(), 2u);
    EXPECT_EQ(flow[1], std::vector<unsigned char>(8, 0));
}
