// pcg2_test.cpp: the conjugate-gradient solver on grids built directly in a
// model context laid out as the basic package lays it out. Heads are checked
// against a dense elimination of the same equations done here; small cases
// whose every step can be worked by hand check the listing, the damping and
// the rules that change the shared arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/format.h"
#include "framework/model.h"
#include "framework/stop.h"
#include "framework/units.h"
#include "solvers/pcg2.h"
#include "support/hand_model.h"
#include "support/stops.h"

namespace {

constexpr int kPcgUnit = 27;

// One record of 10-column fields, each right-justified.
std::string fields(std::initializer_list<std::string> values) {
    std::string r;
    for (const std::string& v : values)
        r += std::string(v.size() < 10 ? 10 - v.size() : 0, ' ') + v;
    return r;
}

struct Settings {
    int mxiter = 50, ninmax = 30, iprecon = 1;
    std::string dhlim = "1.0E-5", reslim = "1.0E-4", relax = "1.0";
    int ibpoly = 0, nprt = 0, isil = 2;
    std::string updfac = "1.0";
};

// The shared arrays as the basic package lays them out (gridtest::GridProblem),
// with the formulation's HCOF and RHS kept to restore before every call.
struct Grid : gridtest::GridProblem {
    std::vector<float> hcof0, rhs0;  // what the formulation puts in every iteration

    Grid(int nlays, int nrows, int ncols) : GridProblem(nlays, nrows, ncols) {}

    double* h() { return hnew(); }
    std::int32_t* ib() { return ibound(); }

    // Allocate and read the two input records.
    void setUp(const Settings& s) {
        const std::string text =
            fields(
                {std::to_string(s.mxiter), std::to_string(s.ninmax), std::to_string(s.iprecon)}) +
            "\r\n" +
            fields({s.dhlim, s.reslim, s.relax, std::to_string(s.ibpoly), std::to_string(s.nprt),
                    std::to_string(s.isil), s.updfac}) +
            "\r\n";
        units.openMemory(kPcgUnit, "pcg.in", text, Form::Formatted);
        m.PKGUNIT[SLOT_PCG] = kPcgUnit;
        PCG2AL(m);
        PCG2RP(m);
        hcof0.assign(hcof(), hcof() + m.NCELLS);
        rhs0.assign(rhs(), rhs() + m.NCELLS);
    }

    // One time step as the run driver runs it: the formulation restores
    // HCOF and RHS before every call. Returns the number of calls.
    int solveStep() {
        m.ICONV = 0;
        int calls = 0;
        for (m.ITERNUM = 1; m.ITERNUM <= m.MXITER; ++m.ITERNUM) {
            for (int64 n = 0; n < m.NCELLS; ++n) {
                hcof()[n] = ib()[n] > 0 ? hcof0[n] : 0.0f;
                rhs()[n] = ib()[n] > 0 ? rhs0[n] : 0.0f;
            }
            PCG2AP(m);
            calls = m.ITERNUM;
            if (m.ICONV == 1) break;
        }
        return calls;
    }
};

// A heterogeneous aquifer: transmissivities and leakances spread over two
// orders of magnitude, conductances by harmonic mean and none towards no-flow
// cells, storage-like HCOF/RHS, a pumping well, constant heads on the first
// column of the top layer and at one deep cell, a no-flow cell inside. The
// unused last-column CR and last-row CC hold junk, as the flow package may
// leave them.
void fillHeterogeneous(Grid& g) {
    Model& m = g.m;
    std::uint32_t seed = 12345u;
    auto uniform = [&](double lo, double hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo * std::pow(hi / lo, (seed >> 8) / double(1u << 24));
    };
    std::vector<double> T(m.NCELLS), L(m.NCELLS);
    for (int64 n = 0; n < m.NCELLS; ++n) {
        T[n] = uniform(0.1, 20.0);
        L[n] = uniform(0.01, 1.0);
    }
    for (int i = 1; i <= m.NROWS; ++i) g.ib()[g.at(1, i, 1)] = -1;
    g.ib()[g.at(m.NLAYS, m.NROWS, m.NCOLS)] = -1;
    g.ib()[g.at(m.NLAYS, (m.NROWS + 1) / 2, (m.NCOLS + 1) / 2)] = 0;
    auto harmonic = [](double a, double b) { return float(2.0 * a * b / (a + b)); };
    for (int k = 1; k <= m.NLAYS; ++k)
        for (int i = 1; i <= m.NROWS; ++i)
            for (int j = 1; j <= m.NCOLS; ++j) {
                const int64 n = g.at(k, i, j);
                const bool on = g.ib()[n] != 0;
                if (j < m.NCOLS) {
                    const int64 e = g.at(k, i, j + 1);
                    g.cr()[n] = on && g.ib()[e] != 0 ? harmonic(T[n], T[e]) : 0.0f;
                } else {
                    g.cr()[n] = 7.5f;
                }
                if (i < m.NROWS) {
                    const int64 s = g.at(k, i + 1, j);
                    g.cc()[n] = on && g.ib()[s] != 0 ? harmonic(T[n], T[s]) : 0.0f;
                } else {
                    g.cc()[n] = 3.25f;
                }
                if (k < m.NLAYS) {
                    const int64 d = g.at(k + 1, i, j);
                    g.cv()[n] = on && g.ib()[d] != 0 ? harmonic(L[n], L[d]) : 0.0f;
                }
                g.h()[n] = g.ib()[n] < 0 ? 10.0 - 0.5 * i : 4.0;
                if (g.ib()[n] > 0) {
                    const float storage = float(uniform(0.001, 0.05));
                    g.hcof()[n] = -storage;
                    g.rhs()[n] = -storage * 6.0f;
                }
            }
    g.rhs()[g.at(m.NLAYS, m.NROWS, std::max(m.NCOLS - 1, 1))] += 2.0f;  // a pumping well
}

// Largest head difference over the variable-head cells.
double maxDifference(Grid& g, const std::vector<double>& heads) {
    double worst = 0.0;
    for (int64 n = 0; n < g.m.NCELLS; ++n)
        if (g.ib()[n] > 0) worst = std::max(worst, std::fabs(g.h()[n] - heads[n]));
    return worst;
}

using vtest::stopStatus;

// Every preconditioner, in both closure modes, on a 2-D and a 3-D model,
// reaches the dense solution; the scaled (polynomial) and unscaled
// (Cholesky) solves agree with each other within closure.
TEST(Pcg2, HeterogeneousModelsReachTheDenseSolution) {
    struct Case {
        int nlays, nrows, ncols, iprecon, mxiter, ninmax;
    };
    const Case cases[] = {
        {1, 9, 11, 1, 50, 30}, {1, 9, 11, 2, 50, 30}, {1, 9, 11, 3, 50, 30}, {1, 9, 11, 1, 1, 200},
        {3, 6, 7, 1, 50, 30},  {3, 6, 7, 2, 50, 30},  {3, 6, 7, 3, 50, 30},  {3, 6, 7, 2, 1, 200},
        {4, 1, 12, 3, 50, 30},  // a cross-section: one row, several layers
        {2, 7, 1, 1, 50, 30},   // one column
    };
    const double closure = 1.0e-5;
    std::vector<double> cholesky;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nlays << "x" << c.nrows << "x" << c.ncols
                                        << " IPRECON " << c.iprecon << " MXITER " << c.mxiter);
        Grid g(c.nlays, c.nrows, c.ncols);
        fillHeterogeneous(g);
        const std::vector<double> dense = g.denseHeads();
        const std::vector<double> start(g.h(), g.h() + g.m.NCELLS);
        Settings s;
        s.iprecon = c.iprecon;
        s.mxiter = c.mxiter;
        s.ninmax = c.ninmax;
        g.setUp(s);
        const int calls = g.solveStep();
        ASSERT_EQ(g.m.ICONV, 1);
        EXPECT_LE(calls, c.mxiter == 1 ? 1 : 3);
        EXPECT_LT(maxDifference(g, dense), closure);
        for (int64 n = 0; n < g.m.NCELLS; ++n) {
            if (g.ib()[n] <= 0) {
                EXPECT_NEAR(g.h()[n], start[n], 1e-12 * std::fabs(start[n])) << n;
            }
        }
        if (c.iprecon == 1 && c.mxiter > 1) cholesky.assign(g.h(), g.h() + g.m.NCELLS);
        if (c.iprecon == 2 && c.mxiter > 1) {
            EXPECT_LT(maxDifference(g, cholesky), closure);
        }
    }
}

// A 1 x 1 x 3 strip: constant heads 10 and 0 at the ends, conductance 1,
// the middle cell starting at 0. The factor is exact for one unknown, so the
// first inner iteration moves the head by 5 (times the damping factor) and
// leaves the residual -10 + 10 x UPDFAC.
struct Strip : Grid {
    Strip() : Grid(1, 1, 3) {
        ib()[0] = -1;
        ib()[2] = -1;
        cr()[0] = 1.0f;
        cr()[1] = 1.0f;
        cc()[0] = cc()[1] = cc()[2] = 0.0f;
        h()[0] = 10.0;
        h()[1] = 0.0;
        h()[2] = 0.0;
    }
    float pdh(int e) { return m.R(m.pcg2->LXPDHHIS)[e]; }
    float prs(int e) { return m.R(m.pcg2->LXPRSHIS)[e]; }
};

TEST(Pcg2, DampingMovesHeadsButTheKeptChangeShowsTheFullStep) {
    struct Case {
        const char* updfac;
        double head;
        float residual;
    };
    const Case cases[] = {
        {"1.0", 5.0, 0.0f}, {"0.5", 2.5, -5.0f}, {"0", 5.0, 0.0f}, {"-2", 5.0, 0.0f}};
    // The polynomial on the scaled strip is exact for one unknown too; its
    // kept change and residual are reported in unscaled units.
    for (int iprecon : {1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "IPRECON " << iprecon << " UPDFAC " << c.updfac);
            Strip g;
            Settings s;
            s.iprecon = iprecon;
            s.ibpoly = 2;
            s.ninmax = 1;
            s.updfac = c.updfac;
            g.setUp(s);
            g.m.ITERNUM = 1;
            PCG2AP(g.m);
            EXPECT_NEAR(g.h()[1], c.head, 1e-6);
            EXPECT_NEAR(g.pdh(0), 5.0f, 1e-6);
            EXPECT_NEAR(g.prs(0), c.residual, 1e-6);
            if (iprecon == 1) {
                EXPECT_EQ(g.rhs()[1], c.residual);
            }
            EXPECT_EQ(g.m.ICONV, 0);
        }
    }
}

// The strip solved to the end: outer iteration 1 takes the step of 5, its
// second inner iteration finds the residual exactly 0 and ends; outer
// iteration 2 converges at once. The summary follows ISILPCG.
TEST(Pcg2, SummaryAndHistoryTables) {
    const std::string zero = fmtG(0.0, 12, 4, false);
    const std::vector<std::string> full = {
        "0",
        "     2 CALLS TO PCG ROUTINE FOR TIME STEP   1 IN STRESS PERIOD  1",
        "     3 TOTAL ITERATIONS",
        "0MAXIMUM HEAD CHANGE FOR EACH ITERATION (1 INDICATES THE FIRST INNER ITERATION):",
        "0    HEAD CHANGE  LAYER,ROW,COL    HEAD CHANGE  LAYER,ROW,COL    HEAD CHANGE  "
        "LAYER,ROW,COL"
        "    HEAD CHANGE  LAYER,ROW,COL",
        " " + std::string(120, '-'),
        "   1    5.000     (  1,  1,  2)  0 " + zero + " (  0,  0,  0)  1 " + zero +
            " (  0,  0,  0)",
        "0",
        "0MAXIMUM RESIDUAL FOR EACH ITERATION (1 INDICATES THE FIRST INNER ITERATION):",
        "0     RESIDUAL    LAYER,ROW,COL     RESIDUAL    LAYER,ROW,COL     RESIDUAL    "
        "LAYER,ROW,COL"
        "     RESIDUAL    LAYER,ROW,COL",
        " " + std::string(120, '-'),
        "   1 " + zero + " (  0,  0,  0)  0 " + zero + " (  0,  0,  0)  1 " + zero +
            " (  0,  0,  0)",
        "0",
    };
    // ISILPCG, the step and the print interval decide what is printed: the
    // separator only in step 1, the tables only in a step that is a
    // multiple of the interval, unconverged or the last of the period.
    struct Case {
        int isil, kstep, nsteps, nprt;
        std::size_t first, last;  // the lines of `full` expected
    };
    const Case cases[] = {{0, 1, 1, 0, 0, full.size()},
                          {1, 1, 1, 0, 0, 3},
                          {2, 1, 1, 0, 0, 0},
                          {0, 2, 5, 2, 1, full.size()},
                          {0, 3, 5, 2, 1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ISILPCG " << c.isil << " KSTEP " << c.kstep);
        Strip g;
        Settings s;
        s.isil = c.isil;
        s.nprt = c.nprt;
        g.setUp(s);
        g.m.KSTEP = c.kstep;
        g.m.NSTEPS = c.nsteps;
        const std::size_t before = g.listing().size();
        EXPECT_EQ(g.solveStep(), 2);
        EXPECT_EQ(g.h()[1], 5.0);
        EXPECT_EQ(g.m.NINTIT, 0);
        const std::vector<std::string> lst = g.listing();
        const std::vector<std::string> tail(lst.begin() + before, lst.end());
        std::vector<std::string> want(full.begin() + c.first,
                                      full.begin() + std::max(c.first, c.last));
        for (std::string& w : want) {
            if (w.find(" CALLS TO PCG ROUTINE") != std::string::npos)
                w.replace(41, 4, fmtI(c.kstep, 4));
        }
        EXPECT_EQ(tail, want);
    }
}

// The bound of the polynomial computed from the scaled strip: the middle
// row has 1/sqrt(2) on each side of its unit diagonal.
TEST(Pcg2, PolynomialBoundIsTheLargestScaledRowSum) {
    Strip g;
    Settings s;
    s.iprecon = 2;
    s.ibpoly = 0;
    s.ninmax = 1;
    s.isil = 0;
    g.setUp(s);
    g.m.ITERNUM = g.m.MXITER;  // the last call prints the tables
    PCG2AP(g.m);
    const double side = float(1.0 / std::sqrt(2.0));
    const float B = float(side + 1.0 + side);
    EXPECT_EQ(g.m.pcg2->BPOLY, B);
    const std::vector<std::string> lst = g.listing();
    EXPECT_NE(std::find(lst.begin(), lst.end(),
                        "0B OF THE POLYNOMIAL PRECONDITIONING METHOD:   0.2414E+01"),
              lst.end());
}

TEST(Pcg2, EchoAndAllocation) {
    Grid g(2, 3, 4);
    Settings s;
    s.mxiter = 20;
    s.ninmax = 5;
    s.iprecon = 2;
    s.dhlim = "0.001";
    s.reslim = "5";  // no decimal point: a whole number
    s.relax = "0.97";
    s.ibpoly = 2;
    s.nprt = -3;
    s.isil = 1;
    s.updfac = "0";
    const int64 xnext = g.m.XNEXT;
    g.setUp(s);
    // WORKV, ZRES, SDIR (no DFACT for the polynomial) and 9 history words per entry
    EXPECT_EQ(g.m.XNEXT - xnext, 3 * 24 + 9 * 100);
    EXPECT_EQ(g.m.LXWORKV, xnext);
    EXPECT_EQ(g.m.pcg2->LXDFACT, xnext + 72);
    EXPECT_EQ(g.m.LXLOCHIS, xnext + 72 + 500);
    EXPECT_EQ(g.m.DHLIM, 0.001f);
    EXPECT_EQ(g.m.RESLIM, 5.0f);
    EXPECT_EQ(g.m.pcg2->NPRTPCG, 999);
    EXPECT_EQ(g.m.pcg2->UPDFAC, 1.0f);
    const std::string used = std::to_string(xnext - 1 + 972);
    const std::vector<std::string> expected = {
        "0PCG2 -- CONJUGATE GRADIENT SOLUTION PACKAGE, VERSION 2.1, 6/1/95",
        " MAXIMUM OF  20 CALLS OF SOLUTION ROUTINE",
        " MAXIMUM OF   5 INTERNAL ITERATIONS PER CALL TO SOLUTION ROUTINE",
        " MATRIX PRECONDITIONING TYPE :    2",
        "     972 ELEMENTS IN X ARRAY ARE USED BY PCG",
        " " + std::string(7 - used.size(), ' ') + used + " ELEMENTS OF X ARRAY USED OUT OF1500000",
        "0",
        "",
        "",
        std::string(57, ' ') + "SOLUTION BY THE CONJUGATE-GRADIENT METHOD",
        std::string(57, ' ') + std::string(43, '-'),
        "0" + std::string(38, ' ') + "MAXIMUM NUMBER OF CALLS TO PCG ROUTINE =       20",
        std::string(43, ' ') + "MAXIMUM ITERATIONS PER CALL TO PCG =        5",
        std::string(50, ' ') + "MATRIX PRECONDITIONING TYPE =        2",
        std::string(59, ' ') + "THE MATRIX WILL BE SCALED",
        std::string(27, ' ') +
            "RELAXATION FACTOR (ONLY USED WITH PRECOND. TYPE 1) =    0.97000E+00",
        std::string(20, ' ') +
            "PARAMETER OF POLYMOMIAL PRECOND. = 2 (2) OR IS CALCULATED :        2",
        std::string(44, ' ') + "HEAD CHANGE CRITERION FOR CLOSURE =    0.10000E-02",
        std::string(40, ' ') + "RESIDUAL CHANGE CRITERION FOR CLOSURE =    0.50000E+01",
        std::string(31, ' ') + "PCG HEAD AND RESIDUAL CHANGE PRINTOUT INTERVAL =      999",
        std::string(24, ' ') + "PRINTING FROM SOLVER IS LIMITED(1) OR SUPPRESSED (>1) =        1",
        std::string(60, ' ') + "DAMPING PARAMETER =    0.10000E+01",
    };
    EXPECT_EQ(g.listing(), expected);
}

// No-flow cells lose every conductance pointing at them; a variable-head
// cell left without any conductance becomes a no-flow cell, keeps its head
// and stays out of the equations in later steps.
TEST(Pcg2, NoFlowAndIsolatedCells) {
    Grid g(3, 4, 5);
    fillHeterogeneous(g);
    const int64 dead = g.at(2, 2, 3), flowless = g.at(3, 2, 2);
    // A no-flow cell that the flow package left with conductances.
    g.ib()[flowless] = 0;
    ASSERT_GT(
        g.cr()[flowless - 1] * g.cc()[flowless] * g.cc()[flowless - 5] * g.cv()[flowless - 20],
        0.0f);
    // An isolated variable-head cell.
    g.cr()[dead] = g.cr()[dead - 1] = 0.0f;
    g.cc()[dead] = g.cc()[dead - g.m.NCOLS] = 0.0f;
    g.cv()[dead] = g.cv()[dead - 20] = 0.0f;
    g.h()[dead] = 123.25;
    g.rhs()[dead] = 4.0f;
    g.hcof()[dead] = -1.0f;
    // The expected heads treat both as no-flow cells.
    g.ib()[dead] = 0;
    const std::vector<double> dense = g.denseHeads();
    g.ib()[dead] = 1;
    for (int iprecon : {1, 2}) {
        SCOPED_TRACE(iprecon);
        Grid t(3, 4, 5);
        std::copy_n(g.m.R(1), g.m.XNEXT - 1, t.m.R(1));
        Settings s;
        s.iprecon = iprecon;
        s.isil = 0;
        t.setUp(s);
        for (int step = 1; step <= 2; ++step) {
            t.m.KSTEP = step;
            t.solveStep();
            ASSERT_EQ(t.m.ICONV, 1);
            EXPECT_EQ(t.ib()[dead], 0);
            EXPECT_EQ(t.h()[dead], 123.25);
            EXPECT_EQ(t.hcof()[dead], 0.0f);
            EXPECT_EQ(t.rhs()[dead], 0.0f);
            EXPECT_LT(maxDifference(t, dense), 1e-4);
        }
        EXPECT_EQ(t.cr()[flowless - 1], 0.0f);
        EXPECT_EQ(t.cc()[flowless], 0.0f);
        EXPECT_EQ(t.cc()[flowless - 5], 0.0f);
        EXPECT_EQ(t.cv()[flowless - 20], 0.0f);
        // The last column's CR and the last row's CC end as 0.
        for (int k = 1; k <= 3; ++k)
            for (int i = 1; i <= 4; ++i) EXPECT_EQ(t.cr()[t.at(k, i, 5)], 0.0f);
        for (const std::string& rec : t.listing())
            EXPECT_EQ(rec.find("NODE"), std::string::npos) << rec;
    }
}

// The pivots of a 2 x 2 layer, CR 1, CC 2, HCOF -1, so every diagonal is
// D = -4: p1 = D, p2 = D - 1/D - relax*2/D, p3 = D - 4/D - relax*2/D and
// p4 = D - 1/p3 - 4/p2 (the fill of cells 2 and 3 points past the grid).
// Only type 1 has the modification; every other type runs with CHOLRLX 1.
// The pivots are rebuilt in every call: a cell that has become
// constant-head keeps none.
TEST(Pcg2, IncompleteCholeskyPivots) {
    struct Case {
        int iprecon;
        const char* relax;
        float p2, p3, relaxAfter;
    };
    const Case cases[] = {{1, "0.5", -3.5f, -2.75f, 0.5f},
                          {1, "1.0", -3.25f, -2.5f, 1.0f},
                          {3, "0.97", -3.75f, -3.0f, 1.0f},
                          {0, "0.5", -3.75f, -3.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iprecon);
        Grid g(1, 2, 2);
        g.cr()[0] = g.cr()[2] = 1.0f;
        g.cc()[0] = g.cc()[1] = 2.0f;
        for (int n = 0; n < 4; ++n) g.hcof()[n] = -1.0f;
        g.rhs()[3] = 1.0f;
        Settings s;
        s.iprecon = c.iprecon;
        s.relax = c.relax;
        g.setUp(s);
        g.m.ITERNUM = 1;
        PCG2AP(g.m);
        const float* DFACT = g.m.R(g.m.pcg2->LXDFACT);
        EXPECT_EQ(DFACT[0], -4.0f);
        EXPECT_EQ(DFACT[1], c.p2);
        EXPECT_EQ(DFACT[2], c.p3);
        EXPECT_EQ(DFACT[3], float(-4.0 - 1.0 / c.p3 - 4.0 / c.p2));
        EXPECT_EQ(g.m.pcg2->CHOLRLX, c.relaxAfter);

        g.ib()[0] = -1;
        g.m.ITERNUM = 2;
        PCG2AP(g.m);
        EXPECT_EQ(DFACT[0], 0.0f);
    }
}

// The incomplete factor of a two-cell system whose second pivot turns
// positive: [-1 1; 1 d2] with d2 = HCOF2 - 2 next to a constant head.
// HCOF2 0: no restart, first pivot -1. 1.2: restarts until (1+delta)^2 >
// 1.25, the first pivot -(1+delta). 1.6: no delta up to 0.5 helps; stop.
TEST(Pcg2, LossOfDefinitenessPerturbsTheDiagonal) {
    auto make = [](float hcof2) {
        auto g = std::make_unique<Grid>(1, 1, 3);
        g->ib()[2] = -1;
        g->cr()[0] = 1.0f;
        g->cr()[1] = 1.0f;
        g->hcof()[1] = hcof2;
        g->rhs()[0] = 1.0f;
        g->h()[2] = 1.0;
        return g;
    };
    {
        auto g = make(0.0f);
        Settings s;
        g->setUp(s);
        g->m.ITERNUM = 1;
        PCG2AP(g->m);
        EXPECT_EQ(g->m.R(g->m.pcg2->LXDFACT)[0], -1.0f);
    }
    {
        auto g = make(1.2f);
        Settings s;
        s.iprecon = 3;
        g->setUp(s);
        g->m.ITERNUM = 1;
        PCG2AP(g->m);
        double delta = 0.0;
        int restarts = 0;
        while ((1 + delta) * (1 + delta) <= 1.25) {
            delta = 1.5 * delta + double(0.001f);
            ++restarts;
        }
        EXPECT_EQ(restarts, 11);
        EXPECT_EQ(g->m.R(g->m.pcg2->LXDFACT)[0], float(-(1.0 + delta)));
    }
    {
        auto g = make(1.6f);
        Settings s;
        g->setUp(s);
        g->m.ITERNUM = 1;
        EXPECT_NE(stopStatus([&] { PCG2AP(g->m); }), 0);
        EXPECT_EQ(
            g->listing().back(),
            " MATRIX IS SEVERELY NON-DAGONALLY DOMINANT.  CHECK INPUT FILES.  STOP EXECUTION");
    }
}

// Stops: limits below 1; a zero curvature with a single outer iteration; a
// diagonal that cannot be scaled.
TEST(Pcg2, Stops) {
    struct Case {
        const char* name;
        int mxiter, ninmax, iprecon;
        float hcof1;
        std::vector<std::string> tail;
    };
    const Case cases[] = {
        {"mxiter", 0, 10, 1, 0.0f, {" PCG2: MXITER = 0 IS NOT ALLOWED; IT MUST BE AT LEAST 1"}},
        {"ninmax", 5, -2, 1, 0.0f, {" PCG2: NINMAX = -2 IS NOT ALLOWED; IT MUST BE AT LEAST 1"}},
        // Two cells joined by conductance 1, no other term, RHS 1 in both:
        // the scaled matrix [-1 1; 1 -1] maps the search direction (3.75,
        // 3.75) to zero.
        {"curvature",
         1,
         10,
         2,
         0.0f,
         {"", " CONJUGATE-GRADIENT METHOD FAILED.",
          " SET MXITER GREATER THAN ONE AND TRY AGAIN.  STOP EXECUTION"}},
        {"diagonal",
         5,
         10,
         2,
         1.5f,
         {" PCG2: THE MATRIX CANNOT BE SCALED: DIAGONAL" + fmtG(0.5, 15, 6, false) +
          " OF CELL (LAYER,ROW,COL)   1   1   1 IS NOT NEGATIVE.  STOP EXECUTION"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid g(1, 1, 2);
        g.cr()[0] = 1.0f;
        g.rhs()[0] = g.rhs()[1] = 1.0f;
        g.hcof()[0] = c.hcof1;
        Settings s;
        s.mxiter = c.mxiter;
        s.ninmax = c.ninmax;
        s.iprecon = c.iprecon;
        s.ibpoly = 2;
        EXPECT_NE(stopStatus([&] {
                      g.setUp(s);
                      g.m.ITERNUM = 1;
                      PCG2AP(g.m);
                  }),
                  0);
        const std::vector<std::string> lst = g.listing();
        ASSERT_GE(lst.size(), c.tail.size());
        EXPECT_EQ(std::vector<std::string>(lst.end() - c.tail.size(), lst.end()), c.tail);
    }
}

// With one outer iteration, the strip's second inner iteration meets a
// residual of exactly 0 (so a zero search direction and curvature): the
// step has converged, it is no failure of the method.
TEST(Pcg2, ExactResidualEndsTheInnerLoopAsConverged) {
    Strip g;
    Settings s;
    s.mxiter = 1;
    g.setUp(s);
    EXPECT_EQ(g.solveStep(), 1);
    EXPECT_EQ(g.m.ICONV, 1);
    EXPECT_EQ(g.h()[1], 5.0);
    EXPECT_EQ(g.m.I(g.m.pcg2->LXIFIRST)[1], 0);  // the second entry closed the step
}

// A head change that is not finite never closes the step.
TEST(Pcg2, NonFiniteChangeNeverConverges) {
    Strip g;
    g.h()[0] = std::numeric_limits<double>::infinity();
    Settings s;
    s.mxiter = 3;
    s.ninmax = 2;
    g.setUp(s);
    EXPECT_EQ(g.solveStep(), 3);
    EXPECT_EQ(g.m.ICONV, 0);
}

}  // namespace

// ------------------------------------------ a plain reference of the solver ----

namespace {

// One outer iteration written out cell by cell: natural order, every
// neighbour looked up by its index and tested where the method tests it, no
// carried values, no rows swept together. The solver's kernels must compute
// the very same numbers.
struct ReferencePcg {
    int NCOLS = 0, NROWS = 0, NLAYS = 0;
    int64 NCELLS = 0, NL = 0;
    int MXITER = 0, NINMAX = 0, IPRECON = 0, IBPOLY = 0;
    float DHLIM = 0, RESLIM = 0, CHOLRLX = 0, UPDFAC = 0, B = 0;
    int NINTIT = 0, ICONV = 0, restarts = 0;
    bool stopped = false;
    std::vector<double> HNEW;
    std::vector<std::int32_t> IBOUND;
    std::vector<float> CR, CC, CV, HCOF, RHS, WORKV, ZRES, SDIR, DFACT;
    std::vector<float> PDHHIST, PRSHIST;
    std::vector<std::int32_t> LPDHLOC, LOCHIST, IFIRSTI;

    // The arrays and settings of a grid that has been set up.
    explicit ReferencePcg(Grid& g) {
        Model& m = g.m;
        const Pcg2State& s = *m.pcg2;
        NCOLS = m.NCOLS, NROWS = m.NROWS, NLAYS = m.NLAYS, NCELLS = m.NCELLS;
        NL = int64{NCOLS} * NROWS;
        MXITER = m.MXITER, NINMAX = s.NINMAX, IPRECON = s.IPRECON, IBPOLY = s.IBPOLY;
        DHLIM = m.DHLIM, RESLIM = m.RESLIM, CHOLRLX = s.CHOLRLX, UPDFAC = s.UPDFAC;
        HNEW.assign(g.h(), g.h() + NCELLS);
        IBOUND.assign(g.ib(), g.ib() + NCELLS);
        CR.assign(g.cr(), g.cr() + NCELLS);
        CC.assign(g.cc(), g.cc() + NCELLS);
        CV.assign(NCELLS, 0.0f);
        std::copy_n(g.cv(), NL * (NLAYS - 1), CV.begin());
        HCOF.assign(g.hcof(), g.hcof() + NCELLS);
        RHS.assign(g.rhs(), g.rhs() + NCELLS);
        WORKV = ZRES = SDIR = DFACT = std::vector<float>(NCELLS, 0.0f);
        const int64 nh = int64{MXITER} * NINMAX;
        PDHHIST = PRSHIST = std::vector<float>(nh, 0.0f);
        LPDHLOC = LOCHIST = std::vector<std::int32_t>(3 * nh, 0);
        IFIRSTI.assign(nh, 0);
    }

    int col(int64 n) const { return int(n % NCOLS) + 1; }
    int row(int64 n) const { return int((n % NL) / NCOLS) + 1; }
    int lay(int64 n) const { return int(n / NL) + 1; }
    float b(int64 n) const { return row(n) > 1 ? CC[n - NCOLS] : 0.0f; }
    float h(int64 n) const { return row(n) < NROWS ? CC[n] : 0.0f; }
    float d(int64 n) const { return col(n) > 1 ? CR[n - 1] : 0.0f; }
    float f(int64 n) const { return col(n) < NCOLS ? CR[n] : 0.0f; }
    float z(int64 n) const { return lay(n) > 1 ? CV[n - NL] : 0.0f; }
    float s(int64 n) const { return lay(n) < NLAYS ? CV[n] : 0.0f; }

    void residualPass(bool scaled) {
        for (int64 n = 0; n < NCELLS; ++n) {
            if (IBOUND[n] == 0) {
                CC[n] = CR[n] = 0.0f;
                if (lay(n) < NLAYS) CV[n] = 0.0f;
                if (n > 0) CR[n - 1] = 0.0f;
                if (n >= NCOLS) CC[n - NCOLS] = 0.0f;
                if (lay(n) > 1) CV[n - NL] = 0.0f;
                HCOF[n] = RHS[n] = 0.0f;
                continue;
            }
            const float B_ = b(n), H_ = h(n), D_ = d(n), F_ = f(n), Z_ = z(n), S_ = s(n);
            if (row(n) == NROWS) CC[n] = 0.0f;
            if (col(n) == NCOLS) CR[n] = 0.0f;
            if (double(B_) + H_ + D_ + F_ + Z_ + S_ == 0.0) {
                IBOUND[n] = 0;
                HCOF[n] = RHS[n] = 0.0f;
                continue;
            }
            const double H = HNEW[n];
            auto t = [&](float c, bool present, int64 m) {
                return present ? c * (HNEW[m] - H) : 0.0;
            };
            const double r = double(RHS[n]) - t(Z_, lay(n) > 1, n - NL) -
                             t(B_, row(n) > 1, n - NCOLS) - t(D_, col(n) > 1, n - 1) -
                             double(HCOF[n]) * H - t(F_, col(n) < NCOLS, n + 1) -
                             t(H_, row(n) < NROWS, n + NCOLS) - t(S_, lay(n) < NLAYS, n + NL);
            RHS[n] = float(r);
            if (scaled) HCOF[n] = float((-double(Z_) - B_ - D_ - F_ - H_ - S_) + HCOF[n]);
            if (IBOUND[n] < 0) RHS[n] = 0.0f;
        }
    }

    double root(int64 n) const { return std::sqrt(-double(HCOF[n])); }

    void scalePass(bool undo) {
        for (int64 n = 0; n < NCELLS; ++n) {
            if (IBOUND[n] == 0) continue;
            const double q = root(n);
            auto one = [&](float& c, int64 m) {
                if (m < NCELLS && c > 0.0f)
                    c = undo ? float(root(m) * q * c) : float(c / (root(m) * q));
            };
            one(CC[n], n + NCOLS);
            one(CR[n], n + 1);
            if (lay(n) < NLAYS) one(CV[n], n + NL);
            if (undo) {
                HNEW[n] = HNEW[n] / q;
            } else {
                HNEW[n] = q * HNEW[n];
                RHS[n] = float(RHS[n] / q);
            }
        }
    }

    // out = c*RHS + A*v, a neighbour counted when inside the grid and not
    // constant-head.
    void polyStep(const std::vector<float>& v, std::vector<float>& out, float c) {
        for (int64 n = 0; n < NCELLS; ++n) {
            if (IBOUND[n] <= 0) {
                out[n] = 0.0f;
                continue;
            }
            double u = double(c) * RHS[n];
            auto term = [&](float cond, bool inside, int64 m) {
                if (inside && IBOUND[m] >= 0) u += double(cond) * v[m];
            };
            term(z(n), lay(n) > 1, n - NL);
            term(b(n), row(n) > 1, n - NCOLS);
            term(d(n), col(n) > 1, n - 1);
            u += -double(v[n]);
            term(f(n), col(n) < NCOLS, n + 1);
            term(h(n), row(n) < NROWS, n + NCOLS);
            term(s(n), lay(n) < NLAYS, n + NL);
            out[n] = float(u);
        }
    }

    // Forward pass, with the pivots in the first inner iteration; false when
    // the perturbation went past 0.5.
    bool forward(int j, float& r0) {
        double delta = 0.0;
    restart:
        for (int64 n = 0; n < NCELLS; ++n) {
            if (IBOUND[n] <= 0) continue;
            const bool hasD = col(n) > 1, hasB = row(n) > 1, hasZ = lay(n) > 1;
            const int64 nd = n - 1, nb = n - NCOLS, nz = n - NL;
            const bool useD = hasD && DFACT[nd] != 0.0f, useB = hasB && DFACT[nb] != 0.0f,
                       useZ = hasZ && DFACT[nz] != 0.0f;
            const double fb = useD ? CR[nd] : 0.0, hb = useB ? CC[nb] : 0.0,
                         sb = useZ ? CV[nz] : 0.0;
            const double fv = useD ? fb * WORKV[nd] / DFACT[nd] : 0.0;
            const double hv = useB ? hb * WORKV[nb] / DFACT[nb] : 0.0;
            const double sv = useZ ? sb * WORKV[nz] / DFACT[nz] : 0.0;
            WORKV[n] = float(double(RHS[n]) - fv - hv - sv);
            if (j != 1) continue;
            const double ff = useD ? fb * fb / DFACT[nd] : 0.0;
            const double hh = useB ? hb * hb / DFACT[nb] : 0.0;
            const double ss = useZ ? sb * sb / DFACT[nz] : 0.0;
            double fm = 0.0, hm = 0.0, sm = 0.0;
            if (IPRECON == 1) {
                const bool bottom = lay(n) == NLAYS;
                if (useD) fm = (fb / DFACT[nd]) * ((bottom ? 0.0 : double(CV[nd])) + CC[nd]);
                if (useB) hm = (hb / DFACT[nb]) * ((bottom ? 0.0 : double(CV[nb])) + CR[nb]);
                if (useZ) sm = (sb / DFACT[nz]) * (double(CR[nz]) + CC[nz]);
            }
            const double diag = double(HCOF[n]) - z(n) - b(n) - d(n) - f(n) - h(n) - s(n);
            DFACT[n] = float((delta + 1.0) * diag - ff - hh - ss - (fm + hm + sm) * CHOLRLX);
            if (r0 == 0.0f && DFACT[n] != 0.0f) r0 = DFACT[n];
            if (double(r0) * DFACT[n] <= 0.0) {
                delta = 1.5 * delta + double(0.001f);
                if (delta > 0.5) return false;
                ++restarts;
                goto restart;
            }
        }
        return true;
    }

    void backward() {
        for (int64 n = NCELLS - 1; n >= 0; --n) {
            if (IBOUND[n] <= 0) continue;
            double v = double(WORKV[n]) / DFACT[n];
            if (col(n) < NCOLS) v -= double(CR[n]) * ZRES[n + 1] / DFACT[n];
            if (row(n) < NROWS) v -= double(CC[n]) * ZRES[n + NCOLS] / DFACT[n];
            if (lay(n) < NLAYS) v -= double(CV[n]) * ZRES[n + NL] / DFACT[n];
            ZRES[n] = float(v);
        }
    }

    void record(int j, float dh, int64 dhCell, float res, int64 resCell) {
        const int64 e = NINTIT - 1;
        auto loc = [&](std::vector<std::int32_t>& l, int64 c) {
            l[3 * e] = c < 0 ? 0 : lay(c);
            l[3 * e + 1] = c < 0 ? 0 : row(c);
            l[3 * e + 2] = c < 0 ? 0 : col(c);
        };
        PDHHIST[e] = dh;
        loc(LPDHLOC, dhCell);
        PRSHIST[e] = res;
        loc(LOCHIST, resCell);
        IFIRSTI[e] = j == 1 ? 1 : 0;
    }

    // One outer iteration; returns the inner-iteration count of the step
    // so far (before the summary clears it).
    int outer(int ITERNUM) {
        if (IPRECON != 1) CHOLRLX = 1.0f;
        const bool scaled = IPRECON == 2;
        std::fill(WORKV.begin(), WORKV.end(), 0.0f);
        std::fill(ZRES.begin(), ZRES.end(), 0.0f);
        std::fill(SDIR.begin(), SDIR.end(), 0.0f);
        std::fill(DFACT.begin(), DFACT.end(), 0.0f);
        double rho = 0.0;
        float r0 = 0.0f;
        B = 0.0f;
        residualPass(scaled);
        if (scaled) scalePass(false);
        if (IPRECON == 2) {
            if (IBPOLY == 2) {
                B = 2.0f;
            } else {
                for (int64 n = 0; n < NCELLS; ++n) {
                    if (IBOUND[n] <= 0) continue;
                    const float sum =
                        float(std::fabs(double(h(n))) + std::fabs(double(f(n))) + 1.0 +
                              std::fabs(double(d(n))) + std::fabs(double(z(n))) +
                              std::fabs(double(b(n))) + std::fabs(double(s(n))));
                    if (sum > B) B = sum;
                }
            }
        }
        const float c1 = float(2.25 * B), c2 = float(1.6875 * B * B),
                    c3 = float(0.46875 * B * B * B);
        int j = 0;
        if (ITERNUM == 1) NINTIT = 0;
        ICONV = 0;
        for (;;) {
            ++j;
            ++NINTIT;
            float dh = 0.0f, res = 0.0f;
            int64 dhCell = -1, resCell = -1;
            if (IPRECON == 2) {
                WORKV = RHS;
                polyStep(WORKV, ZRES, c1);
                polyStep(ZRES, WORKV, c2);
                polyStep(WORKV, ZRES, c3);
            } else {
                if (!forward(j, r0)) {
                    stopped = true;
                    return NINTIT;
                }
                backward();
            }
            const double rhoPrev = rho;
            rho = 0.0;
            for (int64 n = 0; n < NCELLS; ++n)
                if (IBOUND[n] > 0) rho += double(ZRES[n]) * RHS[n];
            if (rho == 0.0) {
                if (MXITER == 1 || j == 1) ICONV = 1;
                record(j, dh, dhCell, res, resCell);
                break;
            }
            for (int64 n = 0; n < NCELLS; ++n)
                SDIR[n] = j == 1 ? ZRES[n] : float((rho / rhoPrev) * SDIR[n] + ZRES[n]);
            double pi = 0.0;
            for (int64 n = 0; n < NCELLS; ++n) {
                WORKV[n] = 0.0f;
                if (IBOUND[n] <= 0) continue;
                const double p0 = scaled ? 0.0 : double(SDIR[n]);
                auto t = [&](float cond, bool present, int64 m) {
                    return present ? (double(SDIR[m]) - p0) * cond : 0.0;
                };
                const double own = scaled ? -double(SDIR[n]) : double(HCOF[n]) * SDIR[n];
                const double u = t(z(n), lay(n) > 1, n - NL) + t(b(n), row(n) > 1, n - NCOLS) +
                                 t(d(n), col(n) > 1, n - 1) + own + t(f(n), col(n) < NCOLS, n + 1) +
                                 t(h(n), row(n) < NROWS, n + NCOLS) +
                                 t(s(n), lay(n) < NLAYS, n + NL);
                WORKV[n] = float(u);
                pi = pi + u * SDIR[n];
            }
            double alpha = 1.0;
            if (pi == 0.0 && MXITER == 1) {
                stopped = true;
                return NINTIT;
            }
            if (pi != 0.0) alpha = rho / pi;
            for (int64 n = 0; n < NCELLS; ++n) {
                if (IBOUND[n] <= 0) continue;
                const double step = alpha * SDIR[n];
                if (std::fabs(step) > std::fabs(double(dh))) {
                    dh = float(step);
                    dhCell = n;
                }
                HNEW[n] = HNEW[n] + step * UPDFAC;
                RHS[n] = float(-(alpha * WORKV[n]) * UPDFAC + RHS[n]);
                if (std::fabs(RHS[n]) > std::fabs(res)) {
                    res = RHS[n];
                    resCell = n;
                }
            }
            if (scaled) {
                if (dhCell >= 0) dh = float(dh / root(dhCell));
                if (resCell >= 0) res = float(res * root(resCell));
            }
            const bool closed = std::fabs(dh) <= DHLIM && std::fabs(res) <= RESLIM;
            if (closed && (MXITER == 1 || j == 1)) ICONV = 1;
            record(j, dh, dhCell, res, resCell);
            if (j >= NINMAX || closed) break;
        }
        if (scaled) scalePass(true);
        const int count = NINTIT;
        if (ICONV == 1 || ITERNUM == MXITER) NINTIT = 0;
        return count;
    }
};

// The solver and the reference side by side through the outer iterations of
// one time step: heads bit for bit, and every array the solver leaves.
// Returns the restarts of the reference's factorisations.
int expectSameAsReference(Grid& g, const Settings& settings) {
    g.setUp(settings);
    ReferencePcg ref(g);
    Model& m = g.m;
    const Pcg2State& s = *m.pcg2;
    auto same = [&](const char* what, const float* got, const std::vector<float>& want,
                    int64 count) {
        for (int64 n = 0; n < count; ++n)
            if (!(got[n] == want[n])) {
                ADD_FAILURE() << what << "(" << n << ") " << got[n] << " against " << want[n];
                return;
            }
    };
    m.ICONV = 0;
    for (m.ITERNUM = 1; m.ITERNUM <= m.MXITER; ++m.ITERNUM) {
        SCOPED_TRACE(testing::Message() << "call " << m.ITERNUM);
        for (int64 n = 0; n < m.NCELLS; ++n) {
            g.hcof()[n] = ref.HCOF[n] = g.ib()[n] > 0 ? g.hcof0[n] : 0.0f;
            g.rhs()[n] = ref.RHS[n] = g.ib()[n] > 0 ? g.rhs0[n] : 0.0f;
        }
        PCG2AP(m);
        const int count = ref.outer(m.ITERNUM);
        EXPECT_FALSE(ref.stopped);
        if (ref.stopped) return ref.restarts;
        for (int64 n = 0; n < m.NCELLS; ++n) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(g.h()[n]),
                      std::bit_cast<std::uint64_t>(ref.HNEW[n]))
                << "HNEW(" << n << ") " << g.h()[n] << " against " << ref.HNEW[n];
            EXPECT_EQ(g.ib()[n], ref.IBOUND[n]) << n;
            if (g.h()[n] != ref.HNEW[n] || g.ib()[n] != ref.IBOUND[n]) return ref.restarts;
        }
        same("CR", g.cr(), ref.CR, m.NCELLS);
        same("CC", g.cc(), ref.CC, m.NCELLS);
        same("CV", g.cv(), ref.CV, ref.NL * (m.NLAYS - 1));
        same("HCOF", g.hcof(), ref.HCOF, m.NCELLS);
        same("RHS", g.rhs(), ref.RHS, m.NCELLS);
        same("ZRES", m.R(s.LXZRES), ref.ZRES, m.NCELLS);
        same("SDIR", m.R(s.LXSDIR), ref.SDIR, m.NCELLS);
        if (s.IPRECON != 2) same("DFACT", m.R(s.LXDFACT), ref.DFACT, m.NCELLS);
        same("PDHHIST", m.R(s.LXPDHHIS), ref.PDHHIST, count);
        same("PRSHIST", m.R(s.LXPRSHIS), ref.PRSHIST, count);
        for (int64 e = 0; e < 3 * count; ++e) {
            EXPECT_EQ(m.I(s.LXLPDHLO)[e], ref.LPDHLOC[e]) << e;
            EXPECT_EQ(m.I(m.LXLOCHIS)[e], ref.LOCHIST[e]) << e;
        }
        for (int64 e = 0; e < count; ++e) EXPECT_EQ(m.I(s.LXIFIRST)[e], ref.IFIRSTI[e]) << e;
        EXPECT_EQ(m.NINTIT, ref.NINTIT);
        EXPECT_EQ(m.ICONV, ref.ICONV);
        EXPECT_EQ(s.CHOLRLX, ref.CHOLRLX);
        if (s.IPRECON == 2) {
            EXPECT_EQ(s.BPOLY, ref.B);
        }
        if (m.ICONV == 1) break;
    }
    EXPECT_EQ(m.ICONV, 1);
    return ref.restarts;
}

// Grid shapes with an odd and an even number of rows in all, one row, one
// column, one row and one column; every preconditioner, several outer
// iterations (few inner ones each) and a single outer iteration; damping.
TEST(Pcg2, KernelsComputeWhatAPlainNaturalOrderSweepComputes) {
    const int shapes[][3] = {{1, 7, 9}, {3, 4, 6}, {3, 3, 5}, {2, 5, 1},
                             {4, 1, 6}, {3, 1, 1}, {2, 6, 2}};
    struct Run {
        int iprecon, ibpoly, mxiter, ninmax;
        const char* updfac;
    };
    const Run runs[] = {{1, 0, 50, 3, "1.0"}, {1, 0, 50, 5, "0.7"},  {1, 0, 1, 300, "1.0"},
                        {2, 0, 50, 3, "1.0"}, {2, 2, 1, 300, "1.0"}, {2, 0, 50, 4, "0.8"},
                        {3, 0, 50, 3, "1.0"}, {0, 0, 1, 300, "1.0"}};
    for (const auto& shape : shapes) {
        for (const Run& r : runs) {
            SCOPED_TRACE(testing::Message() << shape[0] << "x" << shape[1] << "x" << shape[2]
                                            << " IPRECON " << r.iprecon << " IBPOLY " << r.ibpoly
                                            << " MXITER " << r.mxiter << " UPDFAC " << r.updfac);
            Grid g(shape[0], shape[1], shape[2]);
            fillHeterogeneous(g);
            Settings s;
            s.iprecon = r.iprecon;
            s.ibpoly = r.ibpoly;
            s.mxiter = r.mxiter;
            s.ninmax = r.ninmax;
            s.relax = "0.97";
            s.updfac = r.updfac;
            s.dhlim = "1.0E-6";
            s.reslim = "1.0E-5";
            expectSameAsReference(g, s);
        }
    }
}

// A grid whose diagonal planes cross many layers, with diagonals longer than
// a vector of cells and rows longer than the pieces in which the matrix
// product's sum is taken; every preconditioner.
TEST(Pcg2, LargeGridKernelsComputeWhatAPlainSweepComputes) {
    const std::pair<int, int> runs[] = {{1, 50}, {1, 1}, {2, 1}, {3, 1}, {0, 1}};
    for (const auto& [iprecon, mxiter] : runs) {
        SCOPED_TRACE(testing::Message() << "IPRECON " << iprecon << " MXITER " << mxiter);
        Grid g(10, 11, 70);
        fillHeterogeneous(g);
        Settings s;
        s.iprecon = iprecon;
        s.mxiter = mxiter;
        s.ninmax = mxiter == 1 ? 500 : 4;
        s.relax = "0.97";
        s.dhlim = "1.0E-4";
        s.reslim = "1.0E-3";
        expectSameAsReference(g, s);
    }
}

// A cell whose HCOF is positive, a share of its conductance sum: its pivot
// changes sign, and the factorisation restarts with a raised diagonal.
TEST(Pcg2, PerturbedFactorComputesWhatAPlainSweepComputes) {
    const std::pair<int, double> cases[] = {{1, 0.6}, {3, 0.9}};
    for (const auto& [iprecon, share] : cases) {
        SCOPED_TRACE(iprecon);
        Grid g(1, 5, 6);
        fillHeterogeneous(g);
        const int64 c = g.at(1, 3, 4);
        g.hcof()[c] =
            float(share * (double(g.cr()[c]) + g.cr()[c - 1] + g.cc()[c] + g.cc()[c - 6]));
        Settings s;
        s.iprecon = iprecon;
        s.relax = "0.97";
        s.ninmax = 5;
        EXPECT_GT(expectSameAsReference(g, s), 0);
    }
}

// A no-flow cell the flow package left with conductances, read by the
// cells before it before it clears them, and a variable-head cell without
// any conductance, which becomes a no-flow cell.
TEST(Pcg2, ClearedConductancesMatchAPlainSweep) {
    for (int iprecon : {1, 2, 3}) {
        SCOPED_TRACE(iprecon);
        Grid g(3, 4, 5);
        fillHeterogeneous(g);
        const int64 flowless = g.at(2, 3, 3), dead = g.at(3, 2, 2);
        g.ib()[flowless] = 0;
        g.cr()[flowless] = g.cr()[flowless - 1] = 1.5f;
        g.cc()[flowless] = g.cc()[flowless - 5] = 2.5f;
        g.cv()[flowless] = g.cv()[flowless - 20] = 0.5f;
        g.cr()[dead] = g.cr()[dead - 1] = 0.0f;
        g.cc()[dead] = g.cc()[dead - 5] = 0.0f;
        g.cv()[dead - 20] = 0.0f;
        Settings s;
        s.iprecon = iprecon;
        s.ninmax = 4;
        expectSameAsReference(g, s);
        EXPECT_EQ(g.ib()[dead], 0);
    }
}

}  // namespace
