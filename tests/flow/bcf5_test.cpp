// Block-centred flow kernels on hand-set grids: conductances of every
// averaging code, cell preparation, storage and vertical-flow terms, drying
// and wetting of water-table layers, and the budget terms. Expected values are
// worked by hand from the cell data (comments give the arithmetic).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "framework/stop.h"
#include "support/hand_model.h"

using bcftest::Grid;
using bcftest::GridSpec;

namespace {

void expectRel(double got, double want, const std::string& what) {
    EXPECT_NEAR(got, want, std::fabs(want) * 2e-7 + 1e-30) << what;
}

// Two columns by two rows of one layer; cell values (1,1) 100, (2,1) 400,
// (1,2) 25, (2,2) 0. DELR 10, 20; DELC 5, 15; ANISO 2. For code 30 the
// values are conductivities and BUFF holds thicknesses 10, 30 / 20, 0.
struct ConductanceCase {
    int code;
    double cr11;  // between (1,1) and (2,1)
    double cc11;  // between (1,1) and (1,2)
};

// Hand values:
//  harmonic   CR 2*400*100*5/(100*20+400*10) = 66.6667; CC 4*25*100*10/(100*15+25*5) = 61.5385
//  arithmetic CR 500*5/30 = 83.3333;                    CC 125*2*10/20 = 125
//  log        M = 300/ln 4 = 216.404; CR 2*5*M/30;      M' = -75/ln .25 = 54.1011; CC 4*10*M'/20
//  30         CR M*5*(10+30)/30 = 1442.70;              CC 2*10*M'*(10+20)/20 = 1623.03
const ConductanceCase kConductanceCases[] = {
    {0, 66.666666666666667, 61.538461538461538},
    {10, 83.333333333333333, 125.0},
    {20, 72.134752044448160, 108.20212806667226},
    {31, 1442.6950408889634, 1623.0319210000840},
};

}  // namespace

TEST(BcfConductance, EveryAveragingCodeOnAnUnevenGrid) {
    for (const auto& c : kConductanceCases) {
        Grid g(GridSpec{2, 2, {c.code}});
        g.delr(1) = 10;
        g.delr(2) = 20;
        g.delc(1) = 5;
        g.delc(2) = 15;
        g.aniso(1) = 2;
        g.cc(1, 1, 1) = 100;
        g.cc(1, 1, 2) = 400;
        g.cc(1, 2, 1) = 25;
        g.cc(1, 2, 2) = 0;
        g.buff(1, 1, 1) = 10;
        g.buff(1, 1, 2) = 30;
        g.buff(1, 2, 1) = 20;
        for (int i = 1; i <= 2; ++i)
            g.cr(1, i, 2) = -7;  // last column: left alone unless the value is 0
        switch (c.code) {
            case 0: SBCF5C(g.m, 1); break;
            case 10: SBCF5A(g.m, 1); break;
            case 20: SBCF5L(g.m, 1); break;
            default: SBCF5U(g.m, 1); break;
        }
        const std::string name = "code " + std::to_string(c.code);
        expectRel(g.cr(1, 1, 1), c.cr11, name + " CR");
        expectRel(g.cc(1, 1, 1), c.cc11, name + " CC");
        EXPECT_EQ(g.cr(1, 2, 1), 0.0f) << name << ": a neighbour value of 0 gives no conductance";
        EXPECT_EQ(g.cr(1, 2, 2), 0.0f) << name << ": a cell value of 0 clears its CR";
        EXPECT_EQ(g.cr(1, 1, 2), -7.0f) << name << ": CR of the last column is never computed";
        EXPECT_EQ(g.cc(1, 2, 1), 25.0f) << name << ": CC of the last row keeps its value";
        EXPECT_EQ(g.cc(1, 2, 2), 0.0f) << name;
    }
}

TEST(BcfConductance, EqualTransmissivitiesAgreeAcrossCodes) {
    // 2*T*DELC/(DELR1+DELR2) = 2*50*3/(4+6) = 30 for codes 0, 10, 20.
    for (int code : {0, 10, 20}) {
        Grid g(GridSpec{2, 1, {code}});
        g.delr(1) = 4;
        g.delr(2) = 6;
        g.delc(1) = 3;
        g.cc(1, 1, 1) = 50;
        g.cc(1, 1, 2) = 50;
        if (code == 0) SBCF5C(g.m, 1);
        if (code == 10) SBCF5A(g.m, 1);
        if (code == 20) SBCF5L(g.m, 1);
        EXPECT_FLOAT_EQ(g.cr(1, 1, 1), 30.0f) << "code " << code;
    }
}

TEST(BcfConductance, LogarithmicMeanSwitchesToArithmeticWithinHalfAPercent) {
    // Ratios of exactly 1.005 and 0.995 (as 4-byte reals) take the arithmetic
    // mean: CR = 2*1*M/(1+1) = M. Just outside, the logarithmic mean.
    struct Case {
        float v1, v2;
        double mean;
    };
    const Case cases[] = {
        {1000.0f, 1005.0f, 1002.5},
        {1000.0f, 995.0f, 997.5},
        {1000.0f, 1006.0f,
         6.0 / std::log(static_cast<double>(static_cast<float>(1006.0 / 1000.0)))},
    };
    for (const auto& c : cases) {
        Grid g(GridSpec{2, 1, {20}});
        g.cc(1, 1, 1) = c.v1;
        g.cc(1, 1, 2) = c.v2;
        SBCF5L(g.m, 1);
        EXPECT_EQ(g.cr(1, 1, 1), static_cast<float>(c.mean)) << c.v2;
    }
}

// 3 x 3 x 2 block. Layer 1 type 3 with wetting, layer 2 type 0 harmonic.
// DELR 10, 20, 30; DELC 5, 5, 10; leakance 0.01 (0 under column 3 of row 1
// and row 3); transmissivity 100 in layer 2, 0 at (1,1) and (3,3).
TEST(BcfPreparation, BlockOfThreeByThreeByTwo) {
    Grid g(GridSpec{3, 3, {3, 0}, true, true});
    Model& m = g.m;
    const float delr[] = {10, 20, 30}, delc[] = {5, 5, 10};
    for (int j = 1; j <= 3; ++j) g.delr(j) = delr[j - 1];
    for (int i = 1; i <= 3; ++i) g.delc(i) = delc[i - 1];
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            g.cv(1, i, j) = (j == 3 && i != 2) ? 0.0f : 0.01f;
            g.cc(2, i, j) = 100;
            g.hydk(1, i, j) = 1;
            g.wetdry(1, i, j) = 0;
            g.stor1(1, i, j) = 1e-4f;
            g.stor1(2, i, j) = 2e-4f;
            g.stor2(1, i, j) = 0.1f;
        }
    g.cc(2, 1, 1) = 0;      // kept: it has a vertical conductance
    g.cc(2, 3, 3) = 0;      // eliminated: no transmissivity, no leakance above
    g.ibound(1, 2, 2) = 0;  // inactive, wettable: CVWET keeps its link
    g.wetdry(1, 2, 2) = 1;
    g.ibound(1, 1, 3) = 0;  // inactive, wettable, no conductance at all: eliminated
    g.wetdry(1, 1, 3) = 1;
    g.hydk(1, 1, 3) = 0;
    g.ibound(1, 3, 1) = 0;  // inactive, not wettable, no conductance: not reported
    g.hydk(1, 3, 1) = 0;
    g.cv(1, 3, 1) = 0;

    SBCF5N(m);

    EXPECT_FLOAT_EQ(g.cv(1, 1, 2), 0.01f * 20 * 5);
    EXPECT_FLOAT_EQ(g.cv(1, 2, 3), 0.01f * 30 * 5);
    EXPECT_EQ(g.cv(1, 2, 2), 0.0f) << "inactive cell loses its link";
    EXPECT_FLOAT_EQ(g.cvwet(1, 2, 2), 0.01f * 20 * 5) << "copy taken before the cut";
    EXPECT_EQ(g.cc(1, 2, 2), 0.0f);

    const auto lst = g.listing();
    ASSERT_EQ(lst.size(), 2u);
    EXPECT_EQ(
        lst[0],
        " NODE (LAYER,ROW,COL)   1   1   3 ELIMINATED BECAUSE ALL CONDUCTANCES TO NODE ARE 0");
    EXPECT_EQ(
        lst[1],
        " NODE (LAYER,ROW,COL)   2   3   3 ELIMINATED BECAUSE ALL CONDUCTANCES TO NODE ARE 0");
    EXPECT_EQ(g.ibound(2, 3, 3), 0);
    EXPECT_EQ(g.hnew(2, 3, 3), 888.8800048828125);
    EXPECT_EQ(g.wetdry(1, 1, 3), 0.0f) << "an eliminated cell is never wetted";
    EXPECT_EQ(g.wetdry(1, 2, 2), 1.0f);
    EXPECT_EQ(g.ibound(2, 1, 1), 1);

    // Layer 2 conductances (harmonic, T 100): CR(1,2) = 2*100*100*5/(100*20+100*10) = 33.333;
    // next to the zero cell (1,1) it is 0; CC(2,1) = 2*1*100*100*20/(100*5+100*5) = 400.
    EXPECT_EQ(g.cr(2, 1, 1), 0.0f);
    EXPECT_FLOAT_EQ(g.cr(2, 1, 2),
                    static_cast<float>(2.0 * 100 * 100 * 5 / (100 * 30.0 + 100 * 20)));
    EXPECT_FLOAT_EQ(g.cc(2, 1, 2), 400.0f);
    EXPECT_FLOAT_EQ(g.cr(2, 2, 1),
                    static_cast<float>(2.0 * 100 * 100 * 5 / (100 * 20.0 + 100 * 10)));

    // Storage capacities: coefficient times DELR x DELC.
    EXPECT_FLOAT_EQ(g.stor1(1, 3, 3), 1e-4f * 30 * 10);
    EXPECT_FLOAT_EQ(g.stor1(2, 1, 2), 2e-4f * 20 * 5);
    EXPECT_FLOAT_EQ(g.stor2(1, 2, 1), 0.1f * 10 * 5);
}

// Storage of a type-2 layer: four columns with previous and current heads on
// either side of the top 10. Area 2 x 3, STOR1 0.01 and STOR2 0.2 give
// capacities 0.06 and 1.2; DELT 2 gives rates S1 0.03 and S2 0.6.
TEST(BcfStorage, FormulationAndBudgetAgreeAcrossTheTop) {
    struct Case {
        float hprev;
        double h;
        double q;
        float hcof;
    };
    const Case cases[] = {
        {12.0f, 11.0, 0.03 * 1, -0.03f},          // both above: S1*(12-11)
        {9.0f, 8.0, 0.6 * 1, -0.6f},              // both below: S2*(9-8)
        {12.0f, 8.0, 0.03 * 2 + 0.6 * 2, -0.6f},  // crossing: S1*(12-10) + S2*(10-8)
        {10.0f, 11.0, -0.03, -0.03f},             // previous head at the top uses S2
        {12.0f, 10.0 + 1e-9, 0.03 * 2, -0.6f},    // rounds to the top as 4 bytes: S2
    };
    const int n = static_cast<int>(std::size(cases));
    Grid g(GridSpec{n, 1, {2}, true});
    Model& m = g.m;
    m.DELT = 2.0f;
    for (int j = 1; j <= n; ++j) {
        g.delr(j) = 2;
        g.stor1(1, 1, j) = 0.01f;
        g.stor2(1, 1, j) = 0.2f;
        g.top(1, 1, j) = 10;
        g.cc(1, 1, j) = 1;
    }
    g.delc(1) = 3;
    SBCF5N(m);
    for (int j = 1; j <= n; ++j) {
        g.hprev(1, 1, j) = cases[j - 1].hprev;
        g.hnew(1, 1, j) = cases[j - 1].h;
    }
    BCF5FM(m);
    double in = 0, out = 0;
    for (int j = 1; j <= n; ++j) {
        const auto& c = cases[j - 1];
        EXPECT_FLOAT_EQ(g.hcof(1, 1, j), c.hcof) << "column " << j;
        // The storage flow is HCOF*h - RHS, the same expression the budget evaluates.
        EXPECT_NEAR(g.hcof(1, 1, j) * c.h - g.rhs(1, 1, j), c.q, 5e-6) << "column " << j;
        (c.q > 0 ? in : out) += std::fabs(c.q);
    }
    m.NBUD = 1;
    SBCF5S(m);
    for (int j = 1; j <= n; ++j)
        EXPECT_NEAR(g.buff(1, 1, j), cases[j - 1].q, 2e-6) << "column " << j;
    ASSERT_EQ(m.NBUD, 2);
    EXPECT_EQ(m.BUDLBL[0], "         STORAGE");
    EXPECT_NEAR(m.BUDVAL[0][2], in, 1e-5);
    EXPECT_NEAR(m.BUDVAL[0][3], out, 1e-6);
    EXPECT_FLOAT_EQ(m.BUDVAL[0][0], m.BUDVAL[0][2] * 2.0f) << "cumulative volume = rate x DELT";
}

TEST(BcfStorage, InactiveAndConstantCellsAndSteadyStateGetNone) {
    Grid g(GridSpec{3, 1, {0}, true});
    for (int j = 1; j <= 3; ++j) {
        g.stor1(1, 1, j) = 0.5f;
        g.cc(1, 1, j) = 1;
    }
    SBCF5N(g.m);
    g.ibound(1, 1, 2) = 0;
    g.ibound(1, 1, 3) = -1;
    for (int j = 1; j <= 3; ++j) {
        g.hprev(1, 1, j) = 4;
        g.hnew(1, 1, j) = 3;
    }
    BCF5FM(g.m);
    EXPECT_FLOAT_EQ(g.hcof(1, 1, 1), -0.5f);
    EXPECT_FLOAT_EQ(g.rhs(1, 1, 1), -2.0f);
    EXPECT_EQ(g.hcof(1, 1, 2), 0.0f);
    EXPECT_EQ(g.hcof(1, 1, 3), 0.0f);

    Grid s(GridSpec{1, 1, {0}, false});
    s.cc(1, 1, 1) = 1;
    SBCF5N(s.m);
    BCF5FM(s.m);
    SBCF5S(s.m);
    EXPECT_EQ(s.hcof(1, 1, 1), 0.0f);
    EXPECT_EQ(s.m.NBUD, 1) << "no storage row in a steady-state model";
}

// Two layers in one column: a confined layer over a type-2 layer whose head
// 3 is below its top 5. Leakance 0.5 on a 2 x 2 cell gives CV 2.
TEST(BcfVerticalFlow, LowerCellBelowItsTopTakesFlowFromTheTop) {
    Grid g(GridSpec{1, 1, {0, 2}});
    Model& m = g.m;
    g.delr(1) = 2;
    g.delc(1) = 2;
    g.cc(1, 1, 1) = 1;
    g.cc(2, 1, 1) = 1;
    g.cv(1, 1, 1) = 0.5f;
    g.top(1, 1, 1) = 5;
    SBCF5N(m);
    ASSERT_FLOAT_EQ(g.cv(1, 1, 1), 2.0f);
    g.hnew(1, 1, 1) = 8;
    g.hnew(2, 1, 1) = 3;
    BCF5FM(m);
    // Upper: RHS -= (5-3)*2; lower: RHS += (5-3)*2. The flow into the upper
    // cell, CV*(h2-h1) - RHS1 = 2*(3-8) + 4 = -6 = CV*(top - h1).
    EXPECT_FLOAT_EQ(g.rhs(1, 1, 1), -4.0f);
    EXPECT_FLOAT_EQ(g.rhs(2, 1, 1), 4.0f);
    EXPECT_EQ(g.hcof(1, 1, 1), 0.0f);

    // The budget sees the same flow: face flow CV*(h1 - top) = 6 out of the
    // upper cell; as a constant-head cell the upper cell puts 6 into the model.
    m.bcf5->ICBBCF = 40;
    g.units.openMemory(40, "cbc", "", Form::Unformatted);
    m.ICBCFL = 1;
    SBCF5B(m, 3);
    EXPECT_FLOAT_EQ(g.buff(1, 1, 1), 6.0f);
    g.ibound(1, 1, 1) = -1;
    m.NBUD = 1;
    SBCF5F(m);
    EXPECT_FLOAT_EQ(g.buff(1, 1, 1), 6.0f);
    EXPECT_EQ(m.BUDLBL[0], "   CONSTANT HEAD");
    EXPECT_FLOAT_EQ(m.BUDVAL[0][2], 6.0f);
    EXPECT_EQ(m.BUDVAL[0][3], 0.0f);

    // With the lower head above its top the plain difference applies: 2*(8-6).
    g.hnew(2, 1, 1) = 6;
    SBCF5B(m, 3);
    EXPECT_FLOAT_EQ(g.buff(1, 1, 1), 4.0f);
}

// A strip of two constant-head cells and a variable-head cell, CR 2 each:
// heads 10, 9, 5, then an inactive cell. Without CHTOCH the constant-head pair exchanges nothing.
TEST(BcfConstantHead, FlowBetweenConstantHeadCellsOnlyWithTheOption) {
    struct Case {
        int ichflow;
        float rate1, rate2, rin, rout, face1, face2;
    };
    const Case cases[] = {
        {0, 0.0f, 8.0f, 8.0f, 0.0f, 0.0f, 8.0f},
        {1, 2.0f, 6.0f, 10.0f, 2.0f, 2.0f, 8.0f},
    };
    for (const auto& c : cases) {
        Grid g(GridSpec{4, 1, {0}});
        Model& m = g.m;
        m.ICHFLOW = c.ichflow;
        g.cr(1, 1, 1) = 2;
        g.cr(1, 1, 2) = 2;  // CR 0 towards the inactive cell 4
        g.ibound(1, 1, 1) = -1;
        g.ibound(1, 1, 2) = -1;
        g.ibound(1, 1, 4) = 0;
        g.hnew(1, 1, 1) = 10;
        g.hnew(1, 1, 2) = 9;
        g.hnew(1, 1, 3) = 5;
        g.hnew(1, 1, 4) = 1;
        SBCF5F(m);
        const std::string name = "ICHFLOW " + std::to_string(c.ichflow);
        EXPECT_FLOAT_EQ(g.buff(1, 1, 1), c.rate1) << name;
        EXPECT_FLOAT_EQ(g.buff(1, 1, 2), c.rate2) << name;
        EXPECT_FLOAT_EQ(m.BUDVAL[0][2], c.rin) << name;
        EXPECT_FLOAT_EQ(m.BUDVAL[0][3], c.rout) << name;

        m.bcf5->ICBBCF = 40;
        g.units.openMemory(40, "cbc", "", Form::Unformatted);
        m.ICBCFL = 1;
        g.buff(1, 1, 3) = 99;  // the routine starts from a cleared BUFF
        SBCF5B(m, 1);
        EXPECT_FLOAT_EQ(g.buff(1, 1, 1), c.face1) << name;
        EXPECT_FLOAT_EQ(g.buff(1, 1, 2), c.face2) << name;
        EXPECT_EQ(g.buff(1, 1, 3), 0.0f) << name << ": CR 0 towards the inactive cell";
        EXPECT_EQ(g.buff(1, 1, 4), 0.0f) << name;
    }
}

TEST(BcfConstantHead, ListedOnTheListingWhenTheOptionIsNegative) {
    // Same strip: every constant-head cell gets a line, also with rate 0;
    // storage and face flows are written nowhere.
    Grid g(GridSpec{3, 1, {0}, true});
    Model& m = g.m;
    m.bcf5->ICBBCF = -1;
    m.KPERIOD = 2;
    m.KSTEP = 7;
    g.cr(1, 1, 1) = 2;
    g.cr(1, 1, 2) = 2;
    g.ibound(1, 1, 1) = -1;
    g.ibound(1, 1, 2) = -1;
    g.hnew(1, 1, 1) = 10;
    g.hnew(1, 1, 2) = 9;
    g.hnew(1, 1, 3) = 5;
    for (int icbcfl : {0, 1}) {
        m.ICBCFL = icbcfl;
        m.NBUD = 1;
        SBCF5S(m);
        SBCF5F(m);
        for (int face = 1; face <= 3; ++face) SBCF5B(m, face);
        const auto lst = g.listing();
        if (icbcfl == 0) {
            EXPECT_TRUE(lst.empty());
            continue;
        }
        const std::vector<std::string> want = {
            " ",
            "    CONSTANT HEAD   PERIOD  2   STEP  7",
            " LAYER  1   ROW   1   COL   1   RATE    0.00000    ",
            " LAYER  1   ROW   1   COL   2   RATE    8.00000    ",
        };
        EXPECT_EQ(lst, want);
        EXPECT_EQ(m.NBUD, 3) << "storage and constant-head rows";
    }
}

TEST(BcfConstantHead, RowWithoutConstantHeadCellsIsZero) {
    // Compact form: the list still has its header records and a count of 0.
    Grid g(GridSpec{2, 1, {0}});
    g.m.bcf5->ICBBCF = 40;
    g.units.openMemory(40, "cbc", "", Form::Unformatted);
    g.m.ICBCFL = 2;
    g.m.NBUD = 1;
    SBCF5F(g.m);
    const std::string file = g.units.memoryContents(40);
    std::vector<std::string> records;
    for (std::size_t p = 0; p + 4 <= file.size();) {
        std::uint32_t n = 0;
        std::memcpy(&n, file.data() + p, 4);
        records.push_back(file.substr(p + 4, n));
        p += n + 8;
    }
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].substr(8, 16), "   CONSTANT HEAD");
    std::int32_t type = 0, count = -1;
    std::memcpy(&type, records[1].data(), 4);
    std::memcpy(&count, records[2].data(), 4);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(g.m.NBUD, 2);
    EXPECT_EQ(g.m.BUDLBL[0], "   CONSTANT HEAD");
    EXPECT_EQ(g.m.BUDVAL[0][2], 0.0f);
    EXPECT_EQ(g.m.BUDVAL[0][3], 0.0f);
}

// ---- water-table layers: drying, wetting, thickness ----

namespace {

// One row of `ncols` cells in a type-1 layer (code 1, harmonic) over a
// confined layer; bottom 0, conductivity 1, unit widths, CV 1 everywhere.
std::unique_ptr<Grid> waterTableStrip(int ncols, bool wetting) {
    auto p = std::make_unique<Grid>(GridSpec{ncols, 1, {1, 0}, false, wetting});
    Grid& g = *p;
    for (int j = 1; j <= ncols; ++j) {
        g.bottom(1, 1, j) = 0;
        g.hydk(1, 1, j) = 1;
        g.cv(1, 1, j) = 1;
        if (wetting) g.cvwet(1, 1, j) = 1;
        g.cc(2, 1, j) = 1;
        g.hnew(2, 1, j) = 0.5;
    }
    return p;
}

}  // namespace

TEST(BcfWaterTable, CellAtOrBelowItsBottomGoesDry) {
    auto gp = waterTableStrip(5, false);
    Grid& g = *gp;
    const double heads[] = {5, 0, -1, 5, 5};
    for (int j = 1; j <= 5; ++j) g.hnew(1, 1, j) = heads[j - 1];
    SBCF5H(g.m, 1, 1, 0);
    const auto lst = g.listing();
    ASSERT_EQ(lst.size(), 3u);
    EXPECT_EQ(lst[0], " ");
    EXPECT_EQ(lst[1],
              " CELL CONVERSIONS FOR ITER.=  1  LAYER=  1  STEP=  1  PERIOD=  1   (ROW,COL)");
    EXPECT_EQ(lst[2], "    DRY(  1,  2)   DRY(  1,  3)   ");
    for (int j : {2, 3}) {
        EXPECT_EQ(g.ibound(1, 1, j), 0);
        EXPECT_EQ(g.hnew(1, 1, j), -999.0);
        EXPECT_EQ(g.cv(1, 1, j), 0.0f);
        EXPECT_EQ(g.cc(1, 1, j), 0.0f);
    }
    // Transmissivity 5 x 1: harmonic CR between equal cells is 5; next to a dry cell 0.
    EXPECT_EQ(g.cr(1, 1, 1), 0.0f);
    EXPECT_FLOAT_EQ(g.cr(1, 1, 4), 5.0f);
    EXPECT_EQ(g.cv(1, 1, 4), 1.0f);
}

TEST(BcfWaterTable, ConstantHeadCellThatGoesDryStopsTheRun) {
    auto gp = waterTableStrip(2, false);
    Grid& g = *gp;
    g.hnew(1, 1, 1) = 3;
    g.hnew(1, 1, 2) = -0.5;
    g.ibound(1, 1, 2) = -1;
    g.m.ITERNUM = 4;
    g.m.KSTEP = 2;
    g.m.KPERIOD = 3;
    EXPECT_THROW(SBCF5H(g.m, 1, 1, 0), OrderlyStop);
    const auto lst = g.listing();
    ASSERT_EQ(lst.size(), 3u) << "the pending DRY entry is not printed";
    EXPECT_EQ(lst[0], " ");
    EXPECT_EQ(lst[1], " CONSTANT-HEAD CELL WENT DRY -- SIMULATION ABORTED");
    EXPECT_EQ(
        lst[2],
        " LAYER= 1   ROW=  1   COLUMN=  2   ITERATION=  4   TIME STEP=  2   STRESS PERIOD=  3");
}

// Seven cells, WETFAC 1 (a wetted cell takes the neighbour's head), bottom 0:
//  1 active, head 2        2 dry, WETDRY 2: the left neighbour reaches 2 exactly -> wetted
//  3 dry, WETDRY 2: its left neighbour was wetted in this call and does not count
//  4 active, head 1.5      5 dry, WETDRY -1: the right neighbour (10) may not wet it
//  6 active, head 10       7 dry, WETDRY -1: the cell below reaches 1 exactly -> wetted
TEST(BcfWaterTable, WettingByThresholdInSweepOrder) {
    auto gp = waterTableStrip(7, true);
    Grid& g = *gp;
    Model& m = g.m;
    m.bcf5->WETFAC = 1.0f;
    const double heads[] = {2, 0, 0, 1.5, 0, 10, 0};
    const float wetdry[] = {0, 2, 2, 0, -1, 0, -1};
    for (int j = 1; j <= 7; ++j) {
        g.hnew(1, 1, j) = heads[j - 1];
        g.wetdry(1, 1, j) = wetdry[j - 1];
        if (wetdry[j - 1] != 0) {
            g.ibound(1, 1, j) = 0;
            g.cv(1, 1, j) = 0;
        }
    }
    g.hnew(2, 1, 7) = 1.0;
    SBCF5H(m, 1, 1, 0);
    const auto lst = g.listing();
    ASSERT_EQ(lst.size(), 3u);
    EXPECT_EQ(lst[2], "    WET(  1,  2)   WET(  1,  7)   ");
    const int ib[] = {1, 1, 0, 1, 0, 1, 1};
    for (int j = 1; j <= 7; ++j) EXPECT_EQ(g.ibound(1, 1, j), ib[j - 1]) << "column " << j;
    EXPECT_EQ(g.hnew(1, 1, 2), 2.0);
    EXPECT_EQ(g.hnew(1, 1, 7), 1.0);
    EXPECT_EQ(g.cv(1, 1, 2), 1.0f) << "vertical link restored from CVWET";
    EXPECT_EQ(g.cv(1, 1, 3), 0.0f);
    // Wetted cells take part in the conductances at once: T 2 and 2 -> CR 2.
    EXPECT_FLOAT_EQ(g.cr(1, 1, 1), 2.0f);
    EXPECT_EQ(g.cr(1, 1, 2), 0.0f);
}

TEST(BcfWaterTable, WettedHeadFromNeighbourOrThreshold) {
    // Bottom 1, WETDRY 3 (threshold 4), neighbour head 5.
    struct Case {
        int iweteq;
        float wetfac;
        double head;
        int ibound;
        const char* line;
    };
    const Case cases[] = {
        {0, 0.5f, 1 + 0.5 * (5 - 1), 1, "    WET(  1,  2)   "},      // from the neighbour
        {1, 0.5f, 1 + 0.5 * 3, 1, "    WET(  1,  2)   "},            // from the threshold
        {0, 0.0f, -999.0, 0, "    WET(  1,  2)   DRY(  1,  2)   "},  // wets and dries again
    };
    for (const auto& c : cases) {
        auto gp = waterTableStrip(2, true);
        Grid& g = *gp;
        Model& m = g.m;
        m.bcf5->IWETEQ = c.iweteq;
        m.bcf5->WETFAC = c.wetfac;
        for (int j = 1; j <= 2; ++j) g.bottom(1, 1, j) = 1;
        g.hnew(1, 1, 1) = 5;
        g.ibound(1, 1, 2) = 0;
        g.cv(1, 1, 2) = 0;
        g.wetdry(1, 1, 2) = 3;
        SBCF5H(m, 1, 1, 0);
        const std::string name =
            "IWETEQ " + std::to_string(c.iweteq) + " WETFAC " + std::to_string(c.wetfac);
        EXPECT_EQ(g.hnew(1, 1, 2), c.head) << name;
        EXPECT_EQ(g.ibound(1, 1, 2), c.ibound) << name;
        EXPECT_EQ(g.cv(1, 1, 2), c.ibound ? 1.0f : 0.0f) << name;
        EXPECT_EQ(g.listing().back(), c.line) << name;
    }
}

TEST(BcfWaterTable, WettingOnlyAtMultiplesOfTheInterval) {
    auto gp = waterTableStrip(2, true);
    Grid& g = *gp;
    Model& m = g.m;
    m.bcf5->IWETINT = 3;
    m.bcf5->WETFAC = 1.0f;
    g.hnew(1, 1, 1) = 5;
    g.ibound(1, 1, 2) = 0;
    g.wetdry(1, 1, 2) = 1;
    for (int iter = 1; iter <= 3; ++iter) {
        m.ITERNUM = iter;
        SBCF5H(m, 1, 1, 0);
        EXPECT_EQ(g.ibound(1, 1, 2), iter == 3 ? 1 : 0) << "iteration " << iter;
    }
}

TEST(BcfWaterTable, SixConversionsPrintFiveThenOne) {
    auto gp = waterTableStrip(6, false);
    Grid& g = *gp;
    for (int j = 1; j <= 6; ++j) g.hnew(1, 1, j) = -1;
    SBCF5H(g.m, 1, 1, 0);
    const auto lst = g.listing();
    ASSERT_EQ(lst.size(), 4u);
    EXPECT_EQ(lst[2],
              "    DRY(  1,  1)   DRY(  1,  2)   DRY(  1,  3)   DRY(  1,  4)   DRY(  1,  5)   ");
    EXPECT_EQ(lst[3], "    DRY(  1,  6)   ");
}

TEST(BcfWaterTable, ThicknessOfTypeThreeIsLimitedByTheTop) {
    // Type 3, K 2, bottom 0, top 10: heads 12 and 5 give T 20 and 10;
    // harmonic CR 2*10*20/(20+10) = 13.333 on unit widths.
    Grid g(GridSpec{2, 1, {3}});
    for (int j = 1; j <= 2; ++j) {
        g.hydk(1, 1, j) = 2;
        g.bottom(1, 1, j) = 0;
        g.top(1, 1, j) = 10;
    }
    g.hnew(1, 1, 1) = 12;
    g.hnew(1, 1, 2) = 5;
    SBCF5H(g.m, 1, 1, 1);
    EXPECT_FLOAT_EQ(g.cr(1, 1, 1), static_cast<float>(2.0 * 10 * 20 / 30));
    EXPECT_EQ(g.hnew(1, 1, 1), 12.0) << "the head itself is not changed";
}

TEST(BcfWaterTable, UnconfinedMeanUsesThicknessesInBuff) {
    // Code 31: conductivities 2 and 8, thicknesses 4 and 6 (heads over bottom 0);
    // M = 6/ln 4; CR = M*1*(4+6)/(1+1).
    Grid g(GridSpec{2, 1, {31}});
    g.hydk(1, 1, 1) = 2;
    g.hydk(1, 1, 2) = 8;
    g.hnew(1, 1, 1) = 4;
    g.hnew(1, 1, 2) = 6;
    SBCF5H(g.m, 1, 1, 0);
    EXPECT_EQ(g.buff(1, 1, 1), 4.0f);
    EXPECT_EQ(g.buff(1, 1, 2), 6.0f);
    EXPECT_NEAR(g.cr(1, 1, 1), 6.0 / std::log(4.0) * 10 / 2, 1e-5);
}

TEST(BcfAdvance, WettableDryCellsStartTheStepAtTheirBottom) {
    Grid g(GridSpec{3, 1, {1}, true, true});
    for (int j = 1; j <= 3; ++j) {
        g.bottom(1, 1, j) = static_cast<float>(j);
        g.hprev(1, 1, j) = 9;
    }
    g.ibound(1, 1, 1) = 0;
    g.wetdry(1, 1, 1) = 1;  // dry, wettable: bottom
    g.ibound(1, 1, 2) = 0;  // dry, WETDRY 0: unchanged
    g.wetdry(1, 1, 3) = 1;  // active: unchanged
    BCF5AD(g.m);
    EXPECT_EQ(g.hprev(1, 1, 1), 1.0f);
    EXPECT_EQ(g.hprev(1, 1, 2), 9.0f);
    EXPECT_EQ(g.hprev(1, 1, 3), 9.0f);
}

// ---- widths and expression order ----

namespace {

float f4(double v) { return static_cast<float>(v); }

// The logarithmic mean as the formulation defines it: ratio and difference
// rounded to 4 bytes, the mean itself rounded to 4 bytes.
float logMeanOf(float v1, float v2) {
    const float r = f4(static_cast<double>(v2) / v1);
    if (r > 1.005f || r < 0.995f)
        return f4(static_cast<double>(f4(static_cast<double>(v2) - v1)) /
                  std::log(static_cast<double>(r)));
    return f4((static_cast<double>(v1) + v2) * 0.5);
}

}  // namespace

TEST(BcfArithmetic, ConductancesInDoubleInTheWrittenOrderRoundedOnce) {
    // Uneven values on a 2 x 2 layer, 50 sets from a fixed sequence; the
    // expected values are the written formulas evaluated in double precision
    // left to right and rounded once. A sum or product taken in 4 bytes, or in
    // another order, changes the last bit of some of them.
    std::uint32_t seed = 12345;
    const auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int set = 0; set < 50; ++set) {
        float v[2][2], b[2][2], dr[2], dc[2];  // v, b: [row][col]
        for (auto& row : v)
            for (float& x : row) x = next(0.1f, 50.0f);
        for (auto& row : b)
            for (float& x : row) x = next(0.5f, 20.0f);
        for (float& x : dr) x = next(1.0f, 300.0f);
        for (float& x : dc) x = next(1.0f, 300.0f);
        const float an = next(0.2f, 3.0f);
        const float a2 = f4(2.0 * an);
        struct Want {
            double cr11, cr21, cc11, cc12;
        };
        const auto harmonicRow = [&](int i) {
            const double v1 = v[i][0], v2 = v[i][1];
            return f4(2.0 * v2 * v1 * dc[i] / (v1 * dr[1] + v2 * dr[0]));
        };
        const auto harmonicCol = [&](int j) {
            const double v1 = v[0][j], v2 = v[1][j];
            return f4(static_cast<double>(a2) * v2 * v1 * dr[j] / (v1 * dc[1] + v2 * dc[0]));
        };
        const auto arithRow = [&](int i) {
            return f4((static_cast<double>(v[i][0]) + v[i][1]) * dc[i] /
                      (static_cast<double>(dr[1]) + dr[0]));
        };
        const auto arithCol = [&](int j) {
            return f4((static_cast<double>(v[0][j]) + v[1][j]) * an * dr[j] /
                      (static_cast<double>(dc[1]) + dc[0]));
        };
        const auto logRow = [&](int i) {
            return f4(2.0 * dc[i] * logMeanOf(v[i][0], v[i][1]) /
                      (static_cast<double>(dr[1]) + dr[0]));
        };
        const auto logCol = [&](int j) {
            return f4(static_cast<double>(a2) * dr[j] * logMeanOf(v[0][j], v[1][j]) /
                      (static_cast<double>(dc[1]) + dc[0]));
        };
        const auto unconfRow = [&](int i) {
            return f4(static_cast<double>(logMeanOf(v[i][0], v[i][1])) * dc[i] *
                      (static_cast<double>(b[i][0]) + b[i][1]) /
                      (static_cast<double>(dr[1]) + dr[0]));
        };
        const auto unconfCol = [&](int j) {
            return f4(static_cast<double>(an) * dr[j] * logMeanOf(v[0][j], v[1][j]) *
                      (static_cast<double>(b[0][j]) + b[1][j]) /
                      (static_cast<double>(dc[1]) + dc[0]));
        };
        const std::pair<int, Want> cases[] = {
            {0, {harmonicRow(0), harmonicRow(1), harmonicCol(0), harmonicCol(1)}},
            {10, {arithRow(0), arithRow(1), arithCol(0), arithCol(1)}},
            {20, {logRow(0), logRow(1), logCol(0), logCol(1)}},
            {31, {unconfRow(0), unconfRow(1), unconfCol(0), unconfCol(1)}},
        };
        for (const auto& [code, want] : cases) {
            Grid g(GridSpec{2, 2, {code}});
            for (int j = 1; j <= 2; ++j) g.delr(j) = dr[j - 1];
            for (int i = 1; i <= 2; ++i) g.delc(i) = dc[i - 1];
            g.aniso(1) = an;
            for (int i = 1; i <= 2; ++i)
                for (int j = 1; j <= 2; ++j) {
                    g.cc(1, i, j) = v[i - 1][j - 1];
                    g.buff(1, i, j) = b[i - 1][j - 1];
                }
            switch (code) {
                case 0: SBCF5C(g.m, 1); break;
                case 10: SBCF5A(g.m, 1); break;
                case 20: SBCF5L(g.m, 1); break;
                default: SBCF5U(g.m, 1); break;
            }
            const std::string name = "set " + std::to_string(set) + " code " + std::to_string(code);
            EXPECT_EQ(g.cr(1, 1, 1), static_cast<float>(want.cr11)) << name;
            EXPECT_EQ(g.cr(1, 2, 1), static_cast<float>(want.cr21)) << name;
            EXPECT_EQ(g.cc(1, 1, 1), static_cast<float>(want.cc11)) << name;
            EXPECT_EQ(g.cc(1, 1, 2), static_cast<float>(want.cc12)) << name;
        }
    }
}

TEST(BcfArithmetic, HeadTermsInTheirWidths) {
    // Two type-2 layers of six columns, transient, DELT 3 (RD 1/3 as 4
    // bytes), unit cell area; column 2 of layer 1 is a constant-head cell.
    // Heads carry more digits than 4 bytes hold; the expected values follow
    // the written expressions: HS (4 bytes) against TOP, 8-byte intermediates
    // rounded once, head differences of the budget rounded to 4 bytes before
    // they meet a conductance. Heads 9.99999993 and 10.00000003 round to the
    // top 10 as 4 bytes, so they count as neither below nor above it.
    constexpr int NC = 6;
    Grid g(GridSpec{NC, 1, {2, 2}, true});
    Model& m = g.m;
    m.DELT = 3.0f;
    const double h[2][NC] = {
        {15.123456789012, 10.5, 12.718281828459, 11.414213562373, 9.3183098861837, 13.333333333333},
        {9.876543210987, 9.99999993, 10.7320508075689, 8.2360679774998, 10.00000003,
         4.567890123456}};
    const float hp[2][NC] = {{12.3456f, 8.7654f, 13.1f, 9.2f, 10.05f, 13.0f},
                             {10.4321f, 9.1234f, 10.9f, 7.7f, 9.95f, 5.5f}};
    const float top = 10.0f, s1 = 0.000123f, s2 = 0.0789f, leak = 0.0123f;
    for (int k = 1; k <= 2; ++k)
        for (int j = 1; j <= NC; ++j) {
            g.cc(k, 1, j) = 50.0f + 7.3f * static_cast<float>(j * k);
            g.stor1(k, 1, j) = s1;
            g.stor2(k, 1, j) = s2;
            g.top(k, 1, j) = top;
            if (k == 1) g.cv(1, 1, j) = leak;
        }
    g.ibound(1, 1, 2) = -1;
    SBCF5N(m);
    for (int k = 1; k <= 2; ++k)
        for (int j = 1; j <= NC; ++j) {
            g.hnew(k, 1, j) = h[k - 1][j - 1];
            g.hprev(k, 1, j) = hp[k - 1][j - 1];
        }
    BCF5FM(m);
    m.NBUD = 1;
    SBCF5S(m);

    const float rd = f4(1.0 / 3.0f);
    const float S1 = f4(static_cast<double>(s1) * rd), S2 = f4(static_cast<double>(s2) * rd);
    const float cv = g.cv(1, 1, 1);
    ASSERT_EQ(cv, leak);
    // The lower head as the budget and the formulation see it: the top while
    // the head (4 bytes) is below it.
    const auto lowerHead = [&](int j) {
        return f4(h[1][j - 1]) < top ? static_cast<double>(top) : h[1][j - 1];
    };
    for (int k = 1; k <= 2; ++k)
        for (int j = 1; j <= NC; ++j) {
            if (g.ibound(k, 1, j) <= 0) continue;
            const float prev = hp[k - 1][j - 1], hs = f4(h[k - 1][j - 1]);
            const float sp = prev > top ? S1 : S2, sc = hs > top ? S1 : S2;
            float rhs = f4(0.0 - static_cast<double>(sp) * (static_cast<double>(prev) - top) -
                           static_cast<double>(sc) * top);
            if (k == 2 && hs < top) rhs = f4(rhs + (static_cast<double>(top) - hs) * cv);
            const float hsBelow = f4(h[1][j - 1]);
            if (k == 1 && hsBelow < top) rhs = f4(rhs - (static_cast<double>(top) - hsBelow) * cv);
            const std::string name = "layer " + std::to_string(k) + " column " + std::to_string(j);
            EXPECT_EQ(g.hcof(k, 1, j), -sc) << name;
            EXPECT_EQ(g.rhs(k, 1, j), rhs) << name;
            const float q = f4(static_cast<double>(sp) * (static_cast<double>(prev) - top) +
                               static_cast<double>(sc) * top - static_cast<double>(sc) * hs);
            EXPECT_EQ(g.buff(k, 1, j), q) << name << " storage";
        }

    // The constant-head cell: left, right and lower faces.
    m.NBUD = 1;
    SBCF5F(m);
    const float qLeft = f4(static_cast<double>(f4(h[0][1] - h[0][0])) * g.cr(1, 1, 1));
    const float qRight = f4(static_cast<double>(f4(h[0][1] - h[0][2])) * g.cr(1, 1, 2));
    const float qDown = f4(static_cast<double>(f4(h[0][1] - lowerHead(2))) * cv);
    EXPECT_EQ(g.buff(1, 1, 2), f4(static_cast<double>(qLeft) + qRight + qDown));
    ASSERT_GT(qDown, 0.0f);  // the only inflow
    EXPECT_EQ(m.BUDVAL[0][2], qDown);
    EXPECT_EQ(m.BUDVAL[0][3], f4(-static_cast<double>(qLeft) - qRight));

    // Face flows of the same heads.
    m.bcf5->ICBBCF = 40;
    g.units.openMemory(40, "cbc", "", Form::Unformatted);
    m.ICBCFL = 1;
    for (int k = 1; k <= 2; ++k) {
        SBCF5B(m, 1);
        for (int j = 1; j < NC; ++j)
            EXPECT_EQ(g.buff(k, 1, j),
                      f4(static_cast<double>(f4(h[k - 1][j - 1] - h[k - 1][j])) * g.cr(k, 1, j)))
                << "right face, layer " << k << " column " << j;
    }
    SBCF5B(m, 3);
    for (int j = 1; j <= NC; ++j)
        EXPECT_EQ(g.buff(1, 1, j), f4(static_cast<double>(f4(h[0][j - 1] - lowerHead(j))) * cv))
            << "lower face, column " << j;
}
