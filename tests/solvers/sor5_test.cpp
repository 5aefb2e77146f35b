// Slice-successive over-relaxation: listing texts, heads against a dense
// elimination, the acceleration factor, its stops, and its kernel against a
// plain transcription.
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
#include "solvers/sor5.h"
#include "support/hand_model.h"

using namespace gridtest;

// The listing is compared as a whole vector, so a missing, extra or reordered record fails as
// surely as a wrong text.
TEST(Sor5Listing, AllocationEchoAndSummaryOfAStep) {
    // Three cells in a row between constant heads 10 and 2: a step of 6, then 0.
    auto p = threeCells();
    // IFREE selects the list form. The second record ends after a comma with two of its three
    // values, so the reader takes the third from the next record. The listing shows what becomes
    // of the zeros: an acceleration of 0.0 is echoed as 1.0000 and a print interval of 0 as 999.
    p->m.IFREE = 1;
    p->solverInput(SLOT_SOR, "50\r\n0.0,1e-4,\r\n0\r\n");
    SOR5AL(p->m);
    SOR5RP(p->m);
    // The slice holds a single unknown, so the first iteration lands on (10 + 2) / 2 = 6 at once.
    // The second finds a change of 0, which is within 1e-4 and closes the step.
    EXPECT_EQ(p->solveStep(SOR5AP), 2);
    EXPECT_DOUBLE_EQ(p->hnew()[1], 6.0);

    // Starts at 36 (after the shared arrays, 35 elements for three cells);
    // band 2 x 3, right-hand side 3, numbers 3, history 50 + 150.
    const std::vector<std::string> expected = {
        " ",
        " SOR5 -- SLICE-SUCCESSIVE OVERRELAXATION SOLUTION PACKAGE",
        "                    VERSION 5, 9/1/93 INPUT READ FROM UNIT 19",
        "    50 ITERATIONS ALLOWED FOR SOR CLOSURE",
        "        212 ELEMENTS IN X ARRAY ARE USED BY SOR",
        "        247 ELEMENTS OF X ARRAY USED OUT OF    1500000",
        " ",
        "",
        "",
        "          SOLUTION BY SLICE-SUCCESSIVE OVERRELAXATION",
        "          " + std::string(43, '-'),
        " MAXIMUM ITERATIONS ALLOWED FOR CLOSURE =       50",
        "                 ACCELERATION PARAMETER =     1.0000    ",
        "      HEAD CHANGE CRITERION FOR CLOSURE =    0.10000E-03",
        "      SOR HEAD CHANGE PRINTOUT INTERVAL =      999",
        " ",
        "     2 ITERATIONS FOR TIME STEP   1 IN STRESS PERIOD  1",
        " ",
        " MAXIMUM HEAD CHANGE FOR EACH ITERATION:",
        " ",
        "    HEAD CHANGE   HEAD CHANGE   HEAD CHANGE   HEAD CHANGE   HEAD CHANGE",
        "  LAYER,ROW,COL LAYER,ROW,COL LAYER,ROW,COL LAYER,ROW,COL LAYER,ROW,COL",
        " " + std::string(70, '-'),
        "      6.000         0.000    ",
        "  (  1,  1,  2) (  0,  0,  0)",
        " ",
    };
    EXPECT_EQ(p->listing(), expected);
}

TEST(Sor5Solve, MatchesDenseElimination) {
    for (const char* name : kCases) {
        auto p = makeCase(name);
        // Closure tests the head change of one iteration, not the distance from the solution, so
        // it is set far below the 1e-4 allowed in the comparison.
        p->solverInput(SLOT_SOR, fixedRecord({"500"}) + fixedRecord({"1.0", "1e-7", "0"}));
        SOR5AL(p->m);
        SOR5RP(p->m);
        const std::vector<double> dense = p->denseHeads();
        p->solveStep(SOR5AP);
        // solveStep also returns when the iterations run out, so convergence is checked on its
        // own.
        EXPECT_EQ(p->m.ICONV, 1) << name;
        for (int64 n = 0; n < p->m.NCELLS; ++n)
            EXPECT_NEAR(p->hnew()[n], dense[n], 1e-4) << name << " cell " << n;
    }
}

TEST(Sor5Solve, AgreesWithSipWithinClosure) {
    // The 2-D case with a no-flow block, both solvers closing at 1e-4.
    auto sor = makeCase("block2d");
    sor->solverInput(SLOT_SOR, fixedRecord({"500"}) + fixedRecord({"1.0", "0.0001", "0"}));
    SOR5AL(sor->m);
    SOR5RP(sor->m);
    sor->solveStep(SOR5AP);
    auto sip = makeCase("block2d");
    // The 1 in the third field asks SIP to calculate its seed from the model, so the seed field
    // stays blank.
    sip->solverInput(SLOT_SIP,
                     fixedRecord({"500", "5"}) + fixedRecord({"1.0", "0.0001", "1", "", "0"}));
    SIP5AL(sip->m);
    SIP5RP(sip->m);
    sip->solveStep(SIP5AP);
    // The comparison means something only if both solvers closed; otherwise either could have
    // stopped at its iteration limit.
    ASSERT_EQ(sor->m.ICONV, 1);
    ASSERT_EQ(sip->m.ICONV, 1);
    for (int64 n = 0; n < sor->m.NCELLS; ++n)
        EXPECT_NEAR(sor->hnew()[n], sip->hnew()[n], 1e-4) << n;
}

// With one row the slice contains every unknown, so a single iteration finds the exact change and
// the acceleration factor then overshoots it by half.
TEST(Sor5Solve, OneRowIsADirectSolveScaledByTheAcceleration) {
    auto p = makeCase("strip");
    p->solverInput(SLOT_SOR, fixedRecord({"5"}) + fixedRecord({"1.5", "0.001", "1"}));
    SOR5AL(p->m);
    SOR5RP(p->m);
    p->m.ITERNUM = 1;
    SOR5AP(p->m);
    // From heads 0 the slice solution is the straight line 10 - (j - 1).
    for (int j = 2; j <= 9; ++j) EXPECT_NEAR(p->hnew()[j - 1], 1.5 * (11 - j), 1e-5) << j;
    // The largest change is beside the constant head of 10: 1.5 x 9 = 13.5 at column 2. Locations
    // are stored as layer, row, column, so index 2 is the column.
    EXPECT_NEAR(p->m.R(p->m.LXDHHIST)[0], 13.5f, 1e-5);
    EXPECT_EQ(p->m.I(p->m.LXLOCHIS)[2], 2);
    // A change of 13.5 is far above the criterion of 0.001, so the step stays open although the
    // slice was solved directly.
    EXPECT_EQ(p->m.ICONV, 0);
}

TEST(Sor5Errors, MxiterBelowOneIsRefused) {
    auto p = makeCase("strip");
    p->solverInput(SLOT_SOR, fixedRecord({"-2"}));
    // The stop comes from SOR5AL, so the record with the iteration count is all the input this
    // case needs.
    EXPECT_EQ(stopStatus([&] { SOR5AL(p->m); }), kExitErrorStop);
    EXPECT_EQ(p->listing().back(), " SOR: MXITER = -2 IS NOT ALLOWED; IT MUST BE AT LEAST 1");
}

TEST(Sor5Errors, ZeroPivotStopsNamingTheCell) {
    struct Case {
        int rows, cols;
        const char* where;
    };
    // A variable-head cell without conductances and storage at (1,2,cols):
    // in a slice of three equations (elimination) and of one (a division).
    const Case cases[] = {{2, 3, " DIVIDE BY 0 IN SOR AT LAYER  1,  ROW   2,  COLUMN   3"},
                          {2, 1, " DIVIDE BY 0 IN SOR AT LAYER  1,  ROW   2,  COLUMN   1"}};
    for (const Case& c : cases) {
        auto p = std::make_unique<GridProblem>(1, c.rows, c.cols);
        p->ibound()[p->at(1, 1, 1)] = -1;
        p->uniformConductance(1.0f, 1.0f, 0.0f);
        for (int j = 1; j <= c.cols; ++j) {
            p->cc()[p->at(1, 1, j)] = 0.0f;  // row 2 apart from row 1
            // The storage term keeps the other pivots of row 2 away from 0. With three columns the
            // first two diagonals are -2, elimination turns the second into -1.5, and only the
            // last pivot is 0.
            if (j < c.cols) p->hcof()[p->at(1, 2, j)] = -1.0f;
        }
        // This cuts the last cell from its left neighbour. With one column there is no such face.
        if (c.cols > 1) p->cr()[p->at(1, 2, c.cols - 1)] = 0.0f;
        p->solverInput(SLOT_SOR, fixedRecord({"5"}) + fixedRecord({"1.0", "0.001", "1"}));
        SOR5AL(p->m);
        SOR5RP(p->m);
        p->m.ITERNUM = 1;
        EXPECT_EQ(stopStatus([&] { SOR5AP(p->m); }), kExitErrorStop) << c.where;
        const auto lst = p->listing();
        EXPECT_NE(std::find(lst.begin(), lst.end(), c.where), lst.end()) << c.where;
    }
}

TEST(Sor5Band, EliminationSolvesASymmetricBand) {
    // Two layers, so a band of 3: equations 1..4 with couplings to i+1 and i+2.
    //  [-4  1  2  0] x = b, symmetric; x = (1, 2, 3, 4).
    //  [ 1 -5  1  1]
    //  [ 2  1 -6  1]
    //  [ 0  1  1 -3]
    float A[12] = {-4, 1, 2, -5, 1, 1, -6, 1, 0, -3, 0, 0};
    const double full[4][4] = {{-4, 1, 2, 0}, {1, -5, 1, 1}, {2, 1, -6, 1}, {0, 1, 1, -3}};
    float b[4];
    for (int i = 0; i < 4; ++i) {
        double s = 0;
        for (int j = 0; j < 4; ++j) s += full[i][j] * (j + 1);
        b[i] = static_cast<float>(s);
    }
    // The solution replaces the right-hand side in b.
    EXPECT_EQ(SSOR5B(A, b, 4, 12, 3), 0);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(b[i], i + 1, 1e-5) << i;
}

// ------------------------------------------ a plain reference of the kernel ----

namespace {

// One iteration written out as the method reads: for each row, the slice
// equations numbered columns outer and layers inner, the band entered cell by
// cell with each neighbour found from its layer, row and column, the band
// eliminated on the matrix indexes A(i, j) and solved backwards. The solver's
// kernel must compute the very same numbers.
struct ReferenceSor {
    int NC = 0, NR = 0, NL = 0, nbw = 0;
    std::vector<double> HNEW;
    std::vector<std::int32_t> IBOUND, IEQNUM;
    std::vector<float> CR, CC, CV, HCOF, RHS, SLBAND, SLRHS;
    double ACCFAC = 1.0;
    KeptChange kept;

    explicit ReferenceSor(GridProblem& p) {
        Model& m = p.m;
        // Neighbouring columns of one layer are at most NL equations apart, so a band row needs NL
        // couplings plus the diagonal.
        NC = m.NCOLS, NR = m.NROWS, NL = m.NLAYS, nbw = NL + 1;
        const int64 n = m.NCELLS;
        HNEW.assign(p.hnew(), p.hnew() + n);
        IBOUND.assign(p.ibound(), p.ibound() + n);
        CR.assign(p.cr(), p.cr() + n);
        CC.assign(p.cc(), p.cc() + n);
        // CV holds the faces between layers, one layer fewer than the grid. With a single layer
        // the copy is empty, and the K tests in iterate keep it from being read.
        CV.assign(p.cv(), p.cv() + n - int64{NC} * NR);
        HCOF.assign(p.hcof(), p.hcof() + n);
        RHS.assign(p.rhs(), p.rhs() + n);
        SLBAND.assign(int64{NC} * NL * nbw, 0.0f);
        SLRHS.assign(int64{NC} * NL, 0.0f);
        IEQNUM.assign(int64{NC} * NL, 0);
        ACCFAC = m.ACCFAC;
    }

    int64 at(int k, int i, int j) const { return (int64{k - 1} * NR + (i - 1)) * NC + (j - 1); }
    // Rows of nbw elements start at the diagonal. With nbw = 4, A(2, 5) is element 1 x 4 + 3 = 7.
    // The offset j - i must stay below nbw, or the entry falls into the next equation's row.
    float& A(int i, int j) { return SLBAND[int64{i - 1} * nbw + (j - i)]; }  // matrix entry, j >= i
    std::int32_t& eq(int k, int j) { return IEQNUM[int64{j - 1} * NL + (k - 1)]; }

    void iterate() {
        kept.reset();
        for (int I = 1; I <= NR; ++I) {
            // The band is cleared before the test for an empty slice, so a row without unknowns
            // leaves it zero. SLRHS is not cleared and keeps older values beyond neq; both arrays
            // are compared with the solver's afterwards.
            std::fill(SLBAND.begin(), SLBAND.end(), 0.0f);
            int neq = 0;
            // The whole slice is numbered before any equation is entered, because an equation
            // refers to the numbers of cells ahead of it. With two layers and all heads variable,
            // column 1 gets 1 and 2, column 2 gets 3 and 4.
            for (int J = 1; J <= NC; ++J)
                for (int K = 1; K <= NL; ++K) eq(K, J) = IBOUND[at(K, I, J)] > 0 ? ++neq : 0;
            if (neq == 0) continue;
            for (int J = 1; J <= NC; ++J)
                for (int K = 1; K <= NL; ++K) {
                    const int N = eq(K, J);
                    if (N == 0) continue;
                    const int64 n = at(K, I, J);
                    // Sums run in double, in a fixed order of neighbours. Reordering them could
                    // change the last bits and break the exact comparison.
                    double r = RHS[n], g = 0.0, c;
                    if (J > 1) {
                        c = CR[at(K, I, J - 1)];
                        r = r - c * HNEW[at(K, I, J - 1)];
                        g = g - c;
                    }
                    if (J < NC) {
                        c = CR[n];
                        r = r - c * HNEW[at(K, I, J + 1)];
                        g = g - c;
                        // Only couplings ahead are stored, since the matrix is symmetric. A
                        // constant-head neighbour still counts in r and g but gets no entry,
                        // because its head does not change.
                        if (eq(K, J + 1) > 0) A(N, eq(K, J + 1)) = CR[n];
                    }
                    if (I > 1) {
                        c = CC[at(K, I - 1, J)];
                        // Rows are solved in turn, so the head of the row above already includes
                        // this iteration's change, while the row below still has its old one.
                        r = r - c * HNEW[at(K, I - 1, J)];
                        g = g - c;
                    }
                    if (I < NR) {
                        c = CC[n];
                        r = r - c * HNEW[at(K, I + 1, J)];
                        g = g - c;
                    }
                    if (K > 1) {
                        c = CV[at(K - 1, I, J)];
                        r = r - c * HNEW[at(K - 1, I, J)];
                        g = g - c;
                    }
                    if (K < NL) {
                        c = CV[n];
                        r = r - c * HNEW[at(K + 1, I, J)];
                        g = g - c;
                        if (eq(K + 1, J) > 0) A(N, eq(K + 1, J)) = CV[n];
                    }
                    g = g + HCOF[n];
                    A(N, N) = float(g);
                    // The unknown is the change of head, not the head. For a cell at 0 between
                    // heads 10 and 2, with conductances 1 and no other terms, r = -12 and g = -2,
                    // giving a change of 6.
                    SLRHS[N - 1] = float(r - g * HNEW[n]);
                }
            const int mw = nbw - 1;
            auto b = [&](int i) -> float& { return SLRHS[i - 1]; };
            for (int i = 1; i <= neq - 1; ++i) {
                // The factor is formed as a float reciprocal and then multiplied. Dividing
                // directly could round differently.
                const float c1 = 1.0f / A(i, i);
                for (int l = 1; l <= mw && i + l <= neq; ++l) {
                    const float c = c1 * A(i, i + l);
                    // Starting at p = l keeps the update in the upper triangle. Row i itself is
                    // left unchanged, ready for the backward solution.
                    for (int p = l; p <= mw; ++p)
                        A(i + l, i + p) = A(i + l, i + p) - c * A(i, i + p);
                    b(i + l) = b(i + l) - c * b(i);
                }
            }
            // With one equation both loops are skipped and this division is the whole solution.
            b(neq) = b(neq) / A(neq, neq);
            for (int q = neq - 1; q >= 1; --q) {
                float s = 0.0f;
                for (int l = 1; l <= std::min(neq - q, mw); ++l) s = A(q, q + l) * b(q + l) + s;
                b(q) = (b(q) - s) / A(q, q);
            }
            for (int J = 1; J <= NC; ++J)
                for (int K = 1; K <= NL; ++K) {
                    const int N = eq(K, J);
                    if (N == 0) continue;
                    // The accelerated change is rounded to float before it is used, so the head
                    // and the history receive the same number.
                    const float change = float(double(SLRHS[N - 1]) * ACCFAC);
                    HNEW[at(K, I, J)] = HNEW[at(K, I, J)] + double(change);
                    // Of equal magnitudes the first offered stays, so the order of these loops
                    // decides which location is recorded.
                    kept.offer(change, K, I, J);
                }
        }
    }
};

}  // namespace

// Grid shapes with one row, one column, one layer and many, a row without
// variable-head cells; several iterations; an over-relaxation factor.
TEST(Sor5Kernel, ComputesWhatAPlainSliceBySliceSweepComputes) {
    // Each shape is layers, rows, columns; 16 layers give a band of 17.
    const int shapes[][3] = {{1, 7, 9},  {3, 4, 6}, {7, 3, 5}, {2, 5, 1}, {4, 1, 6},
                             {3, 1, 1},  {2, 6, 2}, {9, 3, 4}, {1, 1, 1}, {5, 2, 11},
                             {16, 2, 3}, {6, 3, 4}, {8, 2, 5}};
    const char* const accfacs[] = {"1.0", "1.6"};
    for (const auto& shape : shapes)
        for (const char* accfac : accfacs) {
            SCOPED_TRACE(testing::Message()
                         << shape[0] << "x" << shape[1] << "x" << shape[2] << " ACCFAC " << accfac);
            GridProblem p(shape[0], shape[1], shape[2]);
            fillHeterogeneous(p);
            // At least three rows are required, so that a solved row follows the skipped one.
            // IBOUND must be changed before the reference copies it.
            if (shape[1] > 2)  // the second row without variable-head cells
                for (int k = 1; k <= shape[0]; ++k)
                    for (int j = 1; j <= shape[2]; ++j) p.ibound()[p.at(k, 2, j)] = -1;
            p.solverInput(SLOT_SOR, fixedRecord({"6"}) + fixedRecord({accfac, "0.0", "1"}));
            SOR5AL(p.m);
            SOR5RP(p.m);
            // The copy is taken after SOR5RP, which has set the acceleration factor, and before
            // the first iteration changes the heads.
            ReferenceSor ref(p);
            const Sor5State& s = *p.m.sor5;
            for (int k = 1; k <= 6; ++k) {
                SCOPED_TRACE(k);
                p.m.ITERNUM = k;
                SOR5AP(p.m);
                ref.iterate();
                expectSameBits("HNEW", p.hnew(), ref.HNEW);
                // The work arrays hold what the last row with unknowns, or the clearing after it,
                // left behind. Comparing them shows whether a difference arose in numbering,
                // elimination or the heads.
                expectSameBits("SLBAND", p.m.R(s.LXSLBAND), ref.SLBAND);
                expectSameBits("SLRHS", p.m.R(s.LXSLRHS), ref.SLRHS);
                expectSameBits("IEQNUM", p.m.I(p.m.LXIEQNUM), ref.IEQNUM);
                EXPECT_EQ(std::bit_cast<std::uint32_t>(p.m.R(p.m.LXDHHIST)[k - 1]),
                          std::bit_cast<std::uint32_t>(float(ref.kept.value)));
                // The location history holds three integers per iteration, so iteration k starts
                // at 3 x (k - 1).
                const std::int32_t* loc = p.m.I(p.m.LXLOCHIS) + 3 * (k - 1);
                EXPECT_EQ((std::array<int, 3>{loc[0], loc[1], loc[2]}),
                          (std::array<int, 3>{ref.kept.layer, ref.kept.row, ref.kept.col}));
            }
        }
}
