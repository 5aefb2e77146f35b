// Strongly implicit procedure: listing texts, parameters, heads against a
// dense elimination, its stops, and its kernel against a plain transcription.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "heterogeneous.h"
#include "solvers/sip5.h"
#include "solvers/solver_frame.h"
#include "support/hand_model.h"

using namespace gridtest;

namespace {

const std::string kHyphens70(70, '-');
const std::string kHyphens43(43, '-');

}  // namespace

TEST(Sip5Listing, SeedFromModelAndSummaryOfAStep) {
    auto p = threeCells();
    p->solverInput(SLOT_SIP,
                   fixedRecord({"50", "6"}) + fixedRecord({"0.0", "0.0001", "1", "0.5", "0"}));
    SIP5AL(p->m);
    SIP5RP(p->m);
    const std::size_t beforeSolve = p->listing().size();
    EXPECT_EQ(p->solveStep(SIP5AP), 2);
    EXPECT_EQ(p->m.ICONV, 1);
    EXPECT_DOUBLE_EQ(p->hnew()[1], 6.0);

    // HNEW 6, HPREV, IBOUND, CR, CC, HCOF, RHS 3 each, DELR 3, DELC 1, IOFLG 4,
    // BUFF 3: the solver starts at 36 and takes 4 x 3 for its factors, 50 + 150
    // for the history, 6 parameters.
    const std::vector<std::string> expected = {
        " ",
        " SIP5 -- STRONGLY IMPLICIT PROCEDURE SOLUTION PACKAGE",
        "                    VERSION 5, 9/1/93 INPUT READ FROM UNIT 19",
        " MAXIMUM OF  50 ITERATIONS ALLOWED FOR CLOSURE",
        "  6 ITERATION PARAMETERS",
        "        218 ELEMENTS IN X ARRAY ARE USED BY SIP",
        "        253 ELEMENTS OF X ARRAY USED OUT OF    1500000",
        " ",
        "",
        "",
        "          SOLUTION BY THE STRONGLY IMPLICIT PROCEDURE",
        "          " + kHyphens43,
        " MAXIMUM ITERATIONS ALLOWED FOR CLOSURE =       50",
        "                 ACCELERATION PARAMETER =     1.0000    ",
        "      HEAD CHANGE CRITERION FOR CLOSURE =    0.10000E-03",
        "      SIP HEAD CHANGE PRINTOUT INTERVAL =      999",
        " ",
        "     CALCULATE ITERATION PARAMETERS FROM MODEL CALCULATED WSEED",
        // First iteration: the seed of the middle cell is pi^2/(2*3*3).
        " ",
        " AVERAGE SEED = 0.54831135",
        " MINIMUM SEED = 0.54831135",
        " ",
        "     6 ITERATION PARAMETERS CALCULATED FROM AVERAGE SEED:",
        "",
        "  0.000000E+00 0.113241E+00 0.213659E+00 0.302705E+00 0.381668E+00",
        "  0.451689E+00",
        // End of the step.
        " ",
        "     2 ITERATIONS FOR TIME STEP   1 IN STRESS PERIOD  1",
        " ",
        " MAXIMUM HEAD CHANGE FOR EACH ITERATION:",
        " ",
        "    HEAD CHANGE   HEAD CHANGE   HEAD CHANGE   HEAD CHANGE   HEAD CHANGE",
        "  LAYER,ROW,COL LAYER,ROW,COL LAYER,ROW,COL LAYER,ROW,COL LAYER,ROW,COL",
        " " + kHyphens70,
        "      6.000         0.000    ",
        "  (  1,  1,  2) (  0,  0,  0)",
        " ",
    };
    EXPECT_EQ(p->listing(), expected);
    EXPECT_EQ(beforeSolve, 18u);

    // The seed is computed once per run: the next step reuses the parameters.
    p->m.KSTEP = 2;
    p->m.NSTEPS = 3;
    p->hnew()[1] = 0.0;
    EXPECT_EQ(p->solveStep(SIP5AP), 2);
    const std::vector<std::string> secondStep = {
        "     2 ITERATIONS FOR TIME STEP   2 IN STRESS PERIOD  1"};
    const auto all = p->listing();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(expected.size()), all.end()),
              secondStep);
}

TEST(Sip5Listing, SpecifiedSeedInListForm) {
    auto p = threeCells();
    p->m.IFREE = 1;
    p->solverInput(SLOT_SIP, "10,5\r\n-0.5 1e-3\r\n0 0.001 2\r\n");
    SIP5AL(p->m);
    SIP5RP(p->m);
    const auto lst = p->listing();
    const std::vector<std::string> tail = {
        "                 ACCELERATION PARAMETER =   -0.50000    ",
        "      HEAD CHANGE CRITERION FOR CLOSURE =    0.10000E-02",
        "      SIP HEAD CHANGE PRINTOUT INTERVAL =        2",
        " ",
        "     5 ITERATION PARAMETERS CALCULATED FROM SPECIFIED WSEED = 0.00100000 :",
        "",
        "  0.000000E+00 0.822172E+00 0.968377E+00 0.994377E+00 0.999000E+00",
    };
    ASSERT_GE(lst.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(lst.end() - static_cast<long>(tail.size()), lst.end()),
              tail);
    EXPECT_EQ(p->m.MXITER, 10);
    EXPECT_FLOAT_EQ(p->m.ACCFAC, -0.5f);
    // A negative acceleration reverses the step: -0.5 x 6 in the first iteration.
    p->m.ITERNUM = 1;
    SIP5AP(p->m);
    EXPECT_DOUBLE_EQ(p->hnew()[1], -3.0);
    EXPECT_FLOAT_EQ(p->m.R(p->m.LXDHHIST)[0], -3.0f);
}

TEST(Sip5Listing, ModelWithoutVariableHeadCells) {
    // Nothing to average: the seed is reported as 0, no head changes and the
    // step closes at once with one zero entry at location 0, 0, 0.
    GridProblem p(1, 1, 2);
    p.ibound()[0] = -1;
    p.ibound()[1] = -1;
    p.uniformConductance(1.0f, 0.0f, 0.0f);
    p.solverInput(SLOT_SIP, fixedRecord({"5", "2"}) + fixedRecord({"1.0", "0.0", "1", "", "0"}));
    SIP5AL(p.m);
    SIP5RP(p.m);
    EXPECT_EQ(p.solveStep(SIP5AP), 1);
    EXPECT_EQ(p.m.ICONV, 1);
    const auto lst = p.listing();
    EXPECT_NE(std::find(lst.begin(), lst.end(), " AVERAGE SEED = 0.00000000"), lst.end());
    EXPECT_NE(std::find(lst.begin(), lst.end(), " MINIMUM SEED = 1.00000000"), lst.end());
    const std::vector<std::string> tail = {"      0.000    ", "  (  0,  0,  0)", " "};
    EXPECT_EQ(std::vector<std::string>(lst.end() - 3, lst.end()), tail);
}

TEST(Sip5Parameters, CycleRunsFromZeroToOneMinusSeed) {
    float w[5];
    sipParameterCycle(0.001f, 5, w);
    const double expected[5] = {0.0, 1.0 - std::pow(0.001, 0.25), 1.0 - std::pow(0.001, 0.5),
                                1.0 - std::pow(0.001, 0.75), 0.999};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(w[i], expected[i], 1e-6) << i;
}

TEST(Sip5Parameters, IterationsTakeTheCycleInTurnFromTheFirst) {
    // Seed 1 makes every parameter 0; seed 0.001 gives 0 and 0.999. The first
    // parameter is 0 in both, so iteration 1 must agree and iteration 2 not.
    auto run = [](const char* seed, int iterations) {
        auto p = makeCase("block2d");
        p->solverInput(SLOT_SIP,
                       fixedRecord({"20", "2"}) + fixedRecord({"1.0", "1e-9", "0", seed, "1"}));
        SIP5AL(p->m);
        SIP5RP(p->m);
        for (p->m.ITERNUM = 1; p->m.ITERNUM <= iterations; ++p->m.ITERNUM) SIP5AP(p->m);
        return p;
    };
    auto heads = [](GridProblem& p) {
        return std::vector<double>(p.hnew(), p.hnew() + p.m.NCELLS);
    };
    EXPECT_EQ(heads(*run("0.001", 1)), heads(*run("1.0", 1)));
    EXPECT_NE(heads(*run("0.001", 2)), heads(*run("1.0", 2)));

    // Iteration 3 takes parameter 1 and sweeps upwards again: from the heads
    // after iteration 2 it does what iteration 1 does from them.
    auto three = run("0.001", 3);
    auto restart = makeCase("block2d");
    const std::vector<double> afterTwo = heads(*run("0.001", 2));
    std::copy(afterTwo.begin(), afterTwo.end(), restart->hnew());
    restart->solverInput(
        SLOT_SIP, fixedRecord({"20", "2"}) + fixedRecord({"1.0", "1e-9", "0", "0.001", "1"}));
    SIP5AL(restart->m);
    SIP5RP(restart->m);
    restart->m.ITERNUM = 1;
    SIP5AP(restart->m);
    EXPECT_EQ(heads(*three), heads(*restart));
}

TEST(Sip5Parameters, EvenIterationsSweepRowsAndLayersBackwards) {
    // With every parameter 0 only the sweep direction tells iterations apart:
    // iteration 2 of a model must do what iteration 1 does on the model with
    // its rows and layers reversed.
    auto original = makeCase("layered");
    const int NL = 3, NR = 4, NC = 5;
    auto flipped = std::make_unique<GridProblem>(NL, NR, NC);
    for (int k = 1; k <= NL; ++k)
        for (int i = 1; i <= NR; ++i)
            for (int j = 1; j <= NC; ++j) {
                const int64 from = original->at(k, i, j),
                            to = flipped->at(NL + 1 - k, NR + 1 - i, j);
                flipped->ibound()[to] = original->ibound()[from];
                original->hnew()[from] += 0.1 * i - 0.05 * k;  // an uneven start
                flipped->hnew()[to] = original->hnew()[from];
                flipped->cr()[to] = original->cr()[from];
                flipped->hcof()[to] = original->hcof()[from];
                flipped->rhs()[to] = original->rhs()[from];
                // A face conductance sits at the lower-numbered cell of its pair.
                if (i < NR)
                    flipped->cc()[flipped->at(NL + 1 - k, NR - i, j)] = original->cc()[from];
                if (k < NL)
                    flipped->cv()[flipped->at(NL - k, NR + 1 - i, j)] = original->cv()[from];
            }
    for (GridProblem* p : {original.get(), flipped.get()}) {
        p->solverInput(SLOT_SIP,
                       fixedRecord({"20", "2"}) + fixedRecord({"1.0", "1e-9", "0", "1.0", "1"}));
        SIP5AL(p->m);
        SIP5RP(p->m);
    }
    original->m.ITERNUM = 2;
    SIP5AP(original->m);
    flipped->m.ITERNUM = 1;
    SIP5AP(flipped->m);
    for (int k = 1; k <= NL; ++k)
        for (int i = 1; i <= NR; ++i)
            for (int j = 1; j <= NC; ++j)
                EXPECT_EQ(original->hnew()[original->at(k, i, j)],
                          flipped->hnew()[flipped->at(NL + 1 - k, NR + 1 - i, j)])
                    << k << "," << i << "," << j;
}

TEST(Sip5Solve, MatchesDenseElimination) {
    for (const char* name : kCases) {
        auto p = makeCase(name);
        p->solverInput(SLOT_SIP,
                       fixedRecord({"200", "5"}) + fixedRecord({"1.0", "1e-6", "1", "", "0"}));
        SIP5AL(p->m);
        SIP5RP(p->m);
        const std::vector<double> dense = p->denseHeads();
        const int calls = p->solveStep(SIP5AP);
        EXPECT_EQ(p->m.ICONV, 1) << name;
        EXPECT_LT(calls, 200) << name;
        for (int64 n = 0; n < p->m.NCELLS; ++n)
            EXPECT_NEAR(p->hnew()[n], dense[n], 1e-4) << name << " cell " << n;
    }
    // The strip is the straight line between its constant heads.
    auto strip = makeCase("strip");
    const auto line = strip->denseHeads();
    for (int j = 0; j < 10; ++j) EXPECT_NEAR(line[j], 10.0 - j, 1e-12);
}

TEST(Sip5Errors, CountsBelowTheirLeastValueAreRefused) {
    struct Case {
        const char* record;
        const char* message;
    };
    const Case cases[] = {
        {"         0         5", " SIP: MXITER = 0 IS NOT ALLOWED; IT MUST BE AT LEAST 1"},
        {"        10         1", " SIP: NITPAR = 1 IS NOT ALLOWED; IT MUST BE AT LEAST 2"},
        {"        10        -3", " SIP: NITPAR = -3 IS NOT ALLOWED; IT MUST BE AT LEAST 2"},
    };
    for (const Case& c : cases) {
        auto p = threeCells();
        p->solverInput(SLOT_SIP, std::string(c.record) + "\r\n");
        EXPECT_EQ(stopStatus([&] { SIP5AL(p->m); }), kExitErrorStop) << c.record;
        EXPECT_EQ(p->listing().back(), c.message);
    }
}

TEST(Sip5Errors, ZeroPivotStopsNamingTheCell) {
    // The cell in the last column of `row` has no conductances and no
    // storage: its pivot is 0. Every other cell of its row and every row in
    // between store water, so no other pivot is 0. Even iterations sweep the
    // rows downwards, and six rows take two bands of the sweep: the message
    // names the grid cell whatever the sweep order.
    struct Case {
        int rows, row, iteration;
        const char* message;
    };
    const Case cases[] = {
        {2, 2, 1, " DIVIDE BY 0 IN SIP AT LAYER  1,  ROW   2,  COLUMN   3"},
        {2, 2, 2, " DIVIDE BY 0 IN SIP AT LAYER  1,  ROW   2,  COLUMN   3"},
        {6, 6, 1, " DIVIDE BY 0 IN SIP AT LAYER  1,  ROW   6,  COLUMN   3"},
        {6, 1, 2, " DIVIDE BY 0 IN SIP AT LAYER  1,  ROW   1,  COLUMN   3"},
    };
    for (const Case& c : cases) {
        auto p = std::make_unique<GridProblem>(1, c.rows, 3);
        p->uniformConductance(1.0f, 0.0f, 0.0f);
        for (int i = 1; i <= c.rows; ++i)
            for (int j = 1; j <= 3; ++j) p->hcof()[p->at(1, i, j)] = -1.0f;
        p->cr()[p->at(1, c.row, 2)] = 0.0f;
        p->hcof()[p->at(1, c.row, 3)] = 0.0f;
        p->solverInput(SLOT_SIP,
                       fixedRecord({"10", "5"}) + fixedRecord({"1.0", "0.01", "0", "0.01", "1"}));
        SIP5AL(p->m);
        SIP5RP(p->m);
        p->m.ITERNUM = c.iteration;
        EXPECT_EQ(stopStatus([&] { SIP5AP(p->m); }), kExitErrorStop) << c.message;
        const auto lst = p->listing();
        const std::vector<std::string> expected = {
            " ",
            c.message,
            " THIS CAN OCCUR WHEN A CELL IS CONNECTED TO THE REST OF",
            " THE MODEL THROUGH A SINGLE CONDUCTANCE BRANCH.  CHECK",
            " FOR THIS SITUATION AT THE INDICATED CELL.",
        };
        EXPECT_EQ(std::vector<std::string>(lst.end() - 5, lst.end()), expected);
    }
}

TEST(Sip5Closure, NonFiniteChangeNeverConverges) {
    auto p = threeCells();
    p->rhs()[1] = INFINITY;
    p->solverInput(SLOT_SIP,
                   fixedRecord({"3", "2"}) + fixedRecord({"1.0", "1e30", "0", "0.1", "5"}));
    SIP5AL(p->m);
    SIP5RP(p->m);
    EXPECT_EQ(p->solveStep(SIP5AP), 3);
    EXPECT_EQ(p->m.ICONV, 0);
    const auto lst = p->listing();
    EXPECT_NE(std::find(lst.begin(), lst.end(),
                        "     3 ITERATIONS FOR TIME STEP   1 IN STRESS PERIOD  1"),
              lst.end());
}

// ------------------------------------------ a plain reference of the kernel ----

namespace {

// One iteration written out cell by cell: every neighbour found from its
// layer, row and column, every face conductance looked up between the two
// cells it joins, one cell at a time in the sweep order. The solver's kernel
// must compute the very same numbers.
struct ReferenceSip {
    int NC = 0, NR = 0, NL = 0;
    std::vector<double> HNEW;
    std::vector<std::int32_t> IBOUND;
    std::vector<float> CR, CC, CV, HCOF, RHS, UFCOL, UFROW, UFLAY, WORKV, WCYCLE;
    double ACCFAC = 1.0;
    KeptChange kept;

    explicit ReferenceSip(GridProblem& p) {
        Model& m = p.m;
        NC = m.NCOLS, NR = m.NROWS, NL = m.NLAYS;
        const int64 n = m.NCELLS;
        HNEW.assign(p.hnew(), p.hnew() + n);
        IBOUND.assign(p.ibound(), p.ibound() + n);
        CR.assign(p.cr(), p.cr() + n);
        CC.assign(p.cc(), p.cc() + n);
        CV.assign(p.cv(), p.cv() + n - int64{NC} * NR);
        HCOF.assign(p.hcof(), p.hcof() + n);
        RHS.assign(p.rhs(), p.rhs() + n);
        WCYCLE.assign(m.R(m.sip5->LXWCYCLE), m.R(m.sip5->LXWCYCLE) + m.sip5->NITPAR);
        ACCFAC = m.ACCFAC;
    }

    int64 at(int k, int i, int j) const { return (int64{k - 1} * NR + (i - 1)) * NC + (j - 1); }
    bool inside(int k, int i, int j) const {
        return k >= 1 && k <= NL && i >= 1 && i <= NR && j >= 1 && j <= NC;
    }
    // The conductance of the face between two neighbouring cells, 0 when
    // either is outside the grid; it is stored at the lower-numbered cell.
    double face(int k1, int i1, int j1, int k2, int i2, int j2) const {
        if (!inside(k1, i1, j1) || !inside(k2, i2, j2)) return 0.0;
        const int k = std::min(k1, k2), i = std::min(i1, i2), j = std::min(j1, j2);
        if (k1 != k2) return CV[at(k, i, j)];
        if (i1 != i2) return CC[at(k, i, j)];
        return CR[at(k, i, j)];
    }

    void iterate(int iteration) {
        const double w = WCYCLE[(iteration - 1) % WCYCLE.size()];
        for (auto* a : {&UFCOL, &UFROW, &UFLAY, &WORKV}) a->assign(HNEW.size(), 0.0f);
        kept.reset();
        const bool up = iteration % 2 != 0;
        const int s = up ? 1 : -1;  // a step from a cell to its neighbour ahead, in rows and layers
        auto value = [&](const std::vector<float>& a, int k, int i, int j) {
            return inside(k, i, j) ? double(a[at(k, i, j)]) : 0.0;
        };
        auto head = [&](int k, int i, int j) { return inside(k, i, j) ? HNEW[at(k, i, j)] : 0.0; };
        std::vector<std::array<int, 3>> order;
        for (int o = 1; o <= NL; ++o)
            for (int r = 1; r <= NR; ++r)
                for (int c = 1; c <= NC; ++c)
                    order.push_back({up ? o : NL + 1 - o, up ? r : NR + 1 - r, c});
        for (const auto& [k, i, j] : order) {
            const int64 n = at(k, i, j);
            if (IBOUND[n] <= 0) continue;
            const double z = face(k - s, i, j, k, i, j), b = face(k, i - s, j, k, i, j),
                         d = face(k, i, j - 1, k, i, j);
            const double f = face(k, i, j, k, i, j + 1), h = face(k, i, j, k, i + s, j),
                         sA = face(k, i, j, k + s, i, j);
            const double eL = value(UFCOL, k - s, i, j), fL = value(UFROW, k - s, i, j),
                         gL = value(UFLAY, k - s, i, j);
            const double eR = value(UFCOL, k, i - s, j), fR = value(UFROW, k, i - s, j),
                         gR = value(UFLAY, k, i - s, j);
            const double eC = value(UFCOL, k, i, j - 1), fC = value(UFROW, k, i, j - 1),
                         gC = value(UFLAY, k, i, j - 1);
            const double e = -z - b - d - f - h - sA;
            const double alpha = z / ((eL + fL) * w + 1.0);
            const double beta = b / ((eR + gR) * w + 1.0);
            const double gamma = d / ((fC + gC) * w + 1.0);
            const double hcof = HCOF[n];
            const double a =
                e + hcof +
                (alpha * eL + alpha * fL + beta * eR + gamma * fC + beta * gR + gamma * gC) * w -
                alpha * gL - beta * fR - gamma * eC;
            UFCOL[n] = float((f - (alpha * eL + beta * eR) * w) / a);
            UFROW[n] = float((h - (alpha * fL + gamma * fC) * w) / a);
            UFLAY[n] = float((sA - (gamma * gC + beta * gR) * w) / a);
            const double hn = HNEW[n];
            const double res = RHS[n] - z * head(k - s, i, j) - b * head(k, i - s, j) -
                               d * head(k, i, j - 1) - e * hn - hcof * hn - f * head(k, i, j + 1) -
                               h * head(k, i + s, j) - sA * head(k + s, i, j);
            WORKV[n] =
                float((ACCFAC * res - alpha * value(WORKV, k - s, i, j) -
                       beta * value(WORKV, k, i - s, j) - gamma * value(WORKV, k, i, j - 1)) /
                      a);
        }
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            const auto& [k, i, j] = *it;
            const int64 n = at(k, i, j);
            if (IBOUND[n] <= 0) continue;
            double v = WORKV[n];
            if (j < NC) v = v - double(UFCOL[n]) * WORKV[at(k, i, j + 1)];
            if (inside(k, i + s, j)) v = v - double(UFROW[n]) * WORKV[at(k, i + s, j)];
            if (inside(k + s, i, j)) v = v - double(UFLAY[n]) * WORKV[at(k + s, i, j)];
            const float change = float(v);
            WORKV[n] = change;
            kept.offer(change, k, i, j);
            HNEW[n] = HNEW[n] + double(change);
        }
    }
};

}  // namespace

// Grid shapes with one row, one column, fewer and more rows than the kernel
// may take together, and layers; several iterations, so both sweep
// directions and the whole parameter cycle run; an acceleration factor.
TEST(Sip5Kernel, ComputesWhatAPlainCellByCellSweepComputes) {
    const int shapes[][3] = {{1, 7, 9}, {3, 4, 6},  {3, 3, 5},  {2, 5, 1},  {4, 1, 6}, {3, 1, 1},
                             {2, 6, 2}, {1, 11, 3}, {3, 13, 7}, {2, 9, 17}, {1, 1, 1}, {5, 2, 4}};
    const char* const accfacs[] = {"1.0", "0.8"};
    for (const auto& shape : shapes)
        for (const char* accfac : accfacs) {
            SCOPED_TRACE(testing::Message()
                         << shape[0] << "x" << shape[1] << "x" << shape[2] << " ACCFAC " << accfac);
            GridProblem p(shape[0], shape[1], shape[2]);
            fillHeterogeneous(p);
            p.solverInput(SLOT_SIP, fixedRecord({"9", "4"}) +
                                        fixedRecord({accfac, "0.0", "0", "0.002", "1"}));
            SIP5AL(p.m);
            SIP5RP(p.m);
            ReferenceSip ref(p);
            const Sip5State& s = *p.m.sip5;
            for (int k = 1; k <= 9; ++k) {
                SCOPED_TRACE(k);
                p.m.ITERNUM = k;
                SIP5AP(p.m);
                ref.iterate(k);
                expectSameBits("HNEW", p.hnew(), ref.HNEW);
                expectSameBits("UFCOL", p.m.R(s.LXUFCOL), ref.UFCOL);
                expectSameBits("UFROW", p.m.R(s.LXUFROW), ref.UFROW);
                expectSameBits("UFLAY", p.m.R(s.LXUFLAY), ref.UFLAY);
                expectSameBits("WORKV", p.m.R(p.m.LXWORKV), ref.WORKV);
                EXPECT_EQ(std::bit_cast<std::uint32_t>(p.m.R(p.m.LXDHHIST)[k - 1]),
                          std::bit_cast<std::uint32_t>(float(ref.kept.value)));
                const std::int32_t* loc = p.m.I(p.m.LXLOCHIS) + 3 * (k - 1);
                EXPECT_EQ((std::array<int, 3>{loc[0], loc[1], loc[2]}),
                          (std::array<int, 3>{ref.kept.layer, ref.kept.row, ref.kept.col}));
            }
        }
}
