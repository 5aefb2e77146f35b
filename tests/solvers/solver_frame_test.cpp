// The rules every solver shares: the kept change, closure, the print
// interval of the history table, and the solver record reader.
#include <gtest/gtest.h>

#include <cmath>

#include "solvers/solver_frame.h"
#include "support/hand_model.h"

using namespace gridtest;

TEST(KeptChange, LargestMagnitudeFirstWinsAndClosureIncludesEquality) {
    KeptChange kept;
    kept.offer(0.0, 1, 1, 1);  // a zero change is never kept
    EXPECT_EQ(kept.layer, 0);
    kept.offer(0.5, 1, 2, 3);
    kept.offer(-0.5, 2, 2, 3);  // equal magnitude: the first stays
    kept.offer(0.25, 3, 1, 1);
    EXPECT_EQ(kept.value, 0.5);
    EXPECT_EQ(kept.layer, 1);
    EXPECT_EQ(kept.col, 3);
    EXPECT_TRUE(kept.closed(0.5f));
    EXPECT_FALSE(kept.closed(0.4f));

    KeptChange none;  // nothing changed: converged with location 0, 0, 0
    EXPECT_TRUE(none.closed(0.0f));

    for (double bad : {NAN, INFINITY, -INFINITY}) {
        KeptChange k;
        k.offer(bad, 1, 1, 2);
        k.offer(100.0, 1, 1, 3);
        EXPECT_FALSE(k.closed(1e30f)) << bad;
        EXPECT_EQ(k.col, 2) << bad;
    }
}

TEST(HistoryTable, PrintIntervalRule) {
    struct Case {
        int nprt, kstep, nsteps, iconv;
        bool due;
    };
    const Case cases[] = {
        {2, 2, 5, 1, true},                            // multiple of the interval
        {2, 3, 5, 1, false},      {2, 3, 5, 0, true},  // not converged
        {2, 5, 5, 1, true},                            // last step of the period
        {0, 998, 1000, 1, false},                      // 0 and below become 999
        {-3, 999, 1000, 1, true}, {-3, 4, 1000, 1, false},
    };
    for (const Case& c : cases) {
        GridProblem p(1, 1, 1);
        p.m.KSTEP = c.kstep;
        p.m.NSTEPS = c.nsteps;
        p.m.ICONV = c.iconv;
        EXPECT_EQ(historyDue(p.m, printInterval(c.nprt)), c.due) << c.nprt << " " << c.kstep;
    }
}

TEST(IterationCount, SeparatorOnlyInTheFirstStep) {
    GridProblem p(1, 1, 1);
    p.m.KPERIOD = 12;
    printIterationCount(p.m, 7, " ITERATIONS FOR TIME STEP");
    p.m.KSTEP = 2;
    printIterationCount(p.m, 17, " EXTERNAL ITERATIONS FOR TIME STEP", "0");
    p.m.KSTEP = 1;
    printIterationCount(p.m, 3, " CALLS TO PCG ROUTINE FOR TIME STEP", "0");
    const std::vector<std::string> expected = {
        " ",
        "     7 ITERATIONS FOR TIME STEP   1 IN STRESS PERIOD 12",
        "    17 EXTERNAL ITERATIONS FOR TIME STEP   2 IN STRESS PERIOD 12",
        "0",
        "     3 CALLS TO PCG ROUTINE FOR TIME STEP   1 IN STRESS PERIOD 12",
    };
    EXPECT_EQ(p.listing(), expected);
}

TEST(SolverRecord, FixedColumnsAndListForm) {
    GridProblem p(1, 1, 1);
    std::int32_t a = -1, b = -1;
    float x = -1, y = -1;
    // A real without a decimal point is a whole number; a blank field is 0.
    p.solverInput(SLOT_SIP, "         7       2.5        12\r\n3,0.25\r\n  4\r\n");
    readSolverRecord(p.m, kSolverUnit, false, {a, y, x, b});
    EXPECT_EQ(a, 7);
    EXPECT_FLOAT_EQ(y, 2.5f);
    EXPECT_FLOAT_EQ(x, 12.0f);
    EXPECT_EQ(b, 0);
    // The list form continues on the next record when values are missing.
    readSolverRecord(p.m, kSolverUnit, true, {a, x, b});
    EXPECT_EQ(a, 3);
    EXPECT_FLOAT_EQ(x, 0.25f);
    EXPECT_EQ(b, 4);
}
