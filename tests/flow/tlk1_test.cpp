// Transient leakage through confining units, the package routines on hand-set
// grids: the listing texts and the X layout, the cells that take part in each
// routine, the steady limit of a long step and the budget rows and face
// records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "flow/layers.h"
#include "flow/tlk1.h"
#include "framework/model.h"
#include "framework/stop.h"
#include "framework/units.h"
#include "framework/xarray.h"
#include "support/hand_model.h"
#include "support/readers.h"

namespace {

// ------------------------------------------------------ hand-set grids ----

// A model context with the basic arrays, the layer types and TOP in X, the
// block-centred slot on, and the package's input on in-memory unit 12.
struct Hand : vtest::HandModel {
    Hand(int nl, int nr, int nc, const std::vector<int>& laycon, const std::string& input)
        : HandModel(nl, nr, nc, 40000) {
        for (int k = 1; k <= nl; ++k) m.LAYCON[k] = laycon[static_cast<std::size_t>(k - 1)];
        fillLayerSlots(m);
        reserveX(m, m.LXTOP, static_cast<int64>(nr) * nc * layerSlotCounts(m).k23);
        unitSquaresOneStep();
        m.PKGUNIT[SLOT_BCF] = 11;
        inputText(SLOT_TLK, input, 12);
    }
    std::vector<std::string> listing() const { return records(); }
    Tlk1State& s() { return *m.tlk1; }
    float* X(int64 lx) { return m.R(lx); }
};

std::string fixedInts(std::initializer_list<int> v) {
    std::string s;
    char f[16];
    for (int x : v) {
        std::snprintf(f, sizeof f, "%10d", x);
        s += f;
    }
    return s;
}

TEST(TlkAllocation, ListingAndArraysInTheirStorageOrder) {
    Hand h(3, 2, 3, {0, 2, 3}, fixedInts({2, -1, 0, 31, 32}) + "\n 1 2\n");
    h.units.openMemory(31, "save.rst", "", Form::Unformatted);
    h.units.openMemory(32, "read.rst", "", Form::Unformatted);
    const int64 before = h.m.XNEXT - 1;
    TLK1AL(h.m);
    char total[64];
    std::snprintf(total, sizeof total, " %6lldELEMENTS OF X ARRAY USED OUT OF   40000",
                  static_cast<long long>(before + 202));
    const std::vector<std::string> want = {
        "0TLK1--TRANSIENT LEAKAGE PACKAGE, VERSION 1, 04/07/93",
        "   2 CONFINING UNITS INCLUDE TRANSIENT LEAKAGE",
        " CELL-BY-CELL FLOWS WILL BE PRINTED WHEN ICBCFL NOT 0",
        " DEFAULT OF 3 TERMS WILL BE USED IN M1 SERIES",
        " RESTART RECORDS WILL BE SAVED AT END OF SIMULATION ON UNIT  31",
        " RESTART RECORDS WILL BE READ AT START OF SIMULATION ON UNIT  32",
        "    202ELEMENTS IN X ARRAY ARE USED FOR TRANSIENT LEAKAGE",  // 12 cells x 16 + 6 + 4
        total,
    };
    EXPECT_EQ(h.listing(), want);
    const Tlk1State& s = h.s();
    EXPECT_EQ(s.NTKCEL, 12);
    EXPECT_EQ(s.NTKCM1, 36);
    EXPECT_EQ(s.NTKC2, 24);
    EXPECT_EQ(s.ITKLAY, (std::vector<int>{0, 1, 2}));
    // Storage order TKC, TKD, TKCB, TKCA, TKSA, TKSB, TKA1, TKA2, TKB1, TKB2,
    // TKP1, TKP2, TKQ1, TKQ2.
    const std::pair<int64, int64> order[] = {
        {s.LXTKC, 0},   {s.LXTKD, 12},   {s.LXTKCB, 24},  {s.LXTKCA, 36}, {s.LXTKSA, 48},
        {s.LXTKSB, 60}, {s.LXTKA1, 72},  {s.LXTKA2, 75},  {s.LXTKB1, 77}, {s.LXTKB2, 80},
        {s.LXTKP1, 82}, {s.LXTKP2, 118}, {s.LXTKQ1, 142}, {s.LXTKQ2, 178}};
    for (const auto& [lx, offset] : order) EXPECT_EQ(lx, before + 1 + offset);
}

TEST(TlkAllocation, TermsOfTheFirstSeries) {
    struct Case {
        int given, used;
        const char* line;
        float a1First, b1Last;
    };
    const Case cases[] = {
        {0, 3, " DEFAULT OF 3 TERMS WILL BE USED IN M1 SERIES", 0.2648731f, 49639.1f},
        {1, 3, " DEFAULT OF 3 TERMS WILL BE USED IN M1 SERIES", 0.2648731f, 49639.1f},
        {6, 3, " DEFAULT OF 3 TERMS WILL BE USED IN M1 SERIES", 0.2648731f, 49639.1f},
        {-3, 3, " DEFAULT OF 3 TERMS WILL BE USED IN M1 SERIES", 0.2648731f, 49639.1f},
        {2, 2, " NUMBER OF TERMS IN M1 SERIES IS 2", 0.2868101f, 1702.46f},
        {3, 3, " NUMBER OF TERMS IN M1 SERIES IS 3", 0.2648731f, 49639.1f},
        {4, 4, " NUMBER OF TERMS IN M1 SERIES IS 4", 0.2375983f, 211276.0f},
        {5, 5, " NUMBER OF TERMS IN M1 SERIES IS 5", 0.2243858f, 631121.0f},
    };
    for (const Case& c : cases) {
        Hand h(
            2, 1, 1, {0, 0},
            fixedInts({1, 0, c.given, 0, 0}) + "\n 1\nCONSTANT 1.0\nCONSTANT 1.0\nCONSTANT 1.0\n");
        TLK1AL(h.m);
        TLK1RP(h.m);
        const auto lst = h.listing();
        ASSERT_GE(lst.size(), 4u);
        EXPECT_EQ(lst[3], c.line) << c.given;
        EXPECT_EQ(h.s().NTKM1, c.used) << c.given;
        EXPECT_EQ(h.X(h.s().LXTKA1)[0], c.a1First) << c.given;
        EXPECT_EQ(h.X(h.s().LXTKB1)[c.used - 1], c.b1Last) << c.given;
        EXPECT_EQ(h.X(h.s().LXTKA2)[0], -0.25754f);
        EXPECT_EQ(h.X(h.s().LXTKB2)[1], 19.805f);
    }
}

TEST(TlkAllocation, UpperLayersContinueOnTheNextRecordAfterForty) {
    std::string layers;
    for (int k = 1; k <= 40; ++k) layers += (k < 10 ? " " : "") + std::to_string(k);
    std::vector<int> laycon(42, 0);
    Hand h(42, 1, 1, laycon, fixedInts({41, 0, 3, 0, 0}) + "\n" + layers + "\n41\n");
    TLK1AL(h.m);
    ASSERT_EQ(h.s().ITKLAY.size(), 42u);
    for (int i = 1; i <= 41; ++i) EXPECT_EQ(h.s().ITKLAY[static_cast<std::size_t>(i)], i);
}

TEST(TlkAllocation, SameUpperLayerTwiceStops) {
    Hand h(3, 1, 1, {0, 0, 0}, fixedInts({2, 0, 3, 0, 0}) + "\n 2 2\n");
    EXPECT_THROW(TLK1AL(h.m), OrderlyStop);
    EXPECT_EQ(h.listing().back(),
              " TLK1: CONFINING UNIT 2: UPPER LAYER ITKLAY = 2 IS ALREADY THE UPPER LAYER OF "
              "CONFINING UNIT 1");
}

TEST(TlkPrepare, TableOfUnitsAndCellsLeftOut) {
    // Cells 2 by 3 (area 6); column 2 has no conductivity, 3 no thickness,
    // 4 no specific storage.
    Hand h(2, 1, 4, {0, 0},
           fixedInts({1, 0, 3, 0, 0}) +
               "\n 1\nINTERNAL 1.0 (FREE) -1\n2 0 2 2\nINTERNAL 1.0 (FREE) -1\n4 4 0 4\n"
               "INTERNAL 1.0 (FREE) -1\n0.25 0.25 0.25 0\n");
    for (int j = 0; j < 4; ++j) h.m.R(h.m.LXDELR)[j] = 2.0f;
    h.m.R(h.m.LXDELC)[0] = 3.0f;
    TLK1AL(h.m);
    const std::size_t from = h.listing().size();
    TLK1RP(h.m);
    const auto lst = h.listing();
    const std::vector<std::string> table = {
        "0     The following confining units with transient leakage are active:",
        "                       Model     Model",
        "        Confining      layer     layer",
        "           unit        above     below",
        "      ----------------------------------",
        "            1            1         2",
        "",
    };
    ASSERT_GE(lst.size(), from + table.size());
    EXPECT_EQ(std::vector<std::string>(lst.begin() + static_cast<long>(from),
                                       lst.begin() + static_cast<long>(from + table.size())),
              table);
    const float* TKC = h.X(h.s().LXTKC);
    const float* TKD = h.X(h.s().LXTKD);
    EXPECT_FLOAT_EQ(TKC[0], 6.0f * 2.0f / 4.0f);            // area K / b
    EXPECT_FLOAT_EQ(TKD[0], 2.0f / (4.0f * 4.0f * 0.25f));  // K / (b^2 Ss)
    for (int c = 1; c < 4; ++c) {
        EXPECT_EQ(TKC[c], 0.0f) << c;
        EXPECT_EQ(TKD[c], 0.0f) << c;
    }
}

TEST(TlkSeriesFunction, PolynomialUpToOneTenthThenTheExponential) {
    // The polynomial is the series of 1 - exp(-y) cut after y^4: at 0.1 it
    // lies 8e-8 below the exponential form, about ten float steps.
    const auto taylor = [](double y) { return y - y * y / 2 + y * y * y / 6 - y * y * y * y / 24; };
    struct Case {
        float y;
        bool polynomial;
    };
    for (const Case& c : {Case{0.0f, true}, Case{0.05f, true}, Case{0.1f, true},
                          Case{0.1000001f, false}, Case{2.0f, false}}) {
        const double y = c.y;
        const double want = c.polynomial ? taylor(y) : 1.0 - std::exp(-y);
        EXPECT_NEAR(STLK1E(c.y), want, 1e-7 * want) << c.y;  // within a float step
    }
    EXPECT_GT(
        std::fabs(static_cast<double>(STLK1E(0.1f)) - (1.0 - std::exp(-static_cast<double>(0.1f)))),
        5e-8);
}

// One unit between two layers of six cells, area 6, conductance 3, rate
// constant 0.5. Column 1: both sides variable; 2: constant head above; 3:
// constant head on both sides; 4: no-flow below; 5: left out (no specific
// storage); 6: constant head below. Heads 2, 3, 3, 2, 2, 2 above, 1 below.
struct SixCells : Hand {
    SixCells()
        : Hand(2, 1, 6, {0, 0},
               fixedInts({1, 40, 3, 0, 0}) +
                   "\n 1\nCONSTANT 2.0\nCONSTANT 4.0\nINTERNAL 1.0 (FREE) -1\n0.25 0.25 0.25 0.25 "
                   "0 0.25\n") {
        units.openMemory(40, "hand.cbc", "", Form::Unformatted);
        m.R(m.LXDELC)[0] = 6.0f;
        TLK1AL(m);
        TLK1RP(m);
        const std::int32_t ib[12] = {1, -1, -1, 1, 1, 1, 1, 1, -1, 0, 1, -1};
        const double head[12] = {2, 3, 3, 2, 2, 2, 1, 1, 1, 1, 1, 1};
        for (int n = 0; n < 12; ++n) {
            m.I(m.LXIBOUND)[n] = ib[n];
            m.D(m.LXHNEW)[n] = head[n];
        }
        for (int c = 0; c < 6; ++c) {
            m.R(m.LXCV)[c] = 7.0f;                       // the flow package's own values
            X(s().LXTKSA)[c] = X(s().LXTKSB)[c] = 9.0f;  // terms of an earlier step
        }
    }
};

TEST(TlkStep, CellsTakingPartInAdvanceFormulationAndBudget) {
    SixCells h;
    const Tlk1State& s = h.s();
    ASSERT_FLOAT_EQ(h.X(s.LXTKC)[0], 3.0f);
    TLK1AD(h.m);
    const float* TKCA = h.X(s.LXTKCA);
    const float* TKCB = h.X(s.LXTKCB);
    for (int c : {0, 1, 5}) {
        EXPECT_LT(TKCA[c], -3.0f) << c;
        EXPECT_GT(TKCB[c], 0.0f) << c;
    }
    for (int c = 2; c < 5; ++c) {
        EXPECT_EQ(TKCA[c], 0.0f) << c;
        EXPECT_EQ(TKCB[c], 0.0f) << c;
        EXPECT_EQ(h.X(s.LXTKSA)[c], 0.0f) << c;  // skipped: old terms cleared
        EXPECT_EQ(h.X(s.LXTKSB)[c], 0.0f) << c;
    }

    TLK1FM(h.m);
    const float* CV = h.m.R(h.m.LXCV);
    const float* HCOF = h.m.R(h.m.LXHCOF);
    EXPECT_EQ(CV[0], TKCB[0]);
    EXPECT_EQ(CV[1], TKCB[1]);
    EXPECT_EQ(CV[2], 0.0f);  // both constant head: no coupling this step
    EXPECT_EQ(CV[3], 0.0f);  // no-flow below: no connection
    EXPECT_EQ(CV[4], 7.0f);  // left out: the flow package's own leakance
    EXPECT_EQ(CV[5], TKCB[5]);
    EXPECT_FLOAT_EQ(HCOF[0], TKCA[0] + TKCB[0]);
    EXPECT_FLOAT_EQ(HCOF[5], TKCA[0] + TKCB[0]);
    for (int n : {3, 4, 9, 10}) EXPECT_EQ(HCOF[n], 0.0f) << n;

    // Heads unchanged since the start of the first step: the flows are the
    // steady leakage 3 (hb - ha) and 3 (ha - hb), nothing goes to storage.
    h.m.ICBCFL = 1;
    h.m.NBUD = 1;
    TLK1BD(h.m);
    EXPECT_EQ(h.m.NBUD, 3);
    EXPECT_EQ(h.m.BUDLBL[0], "    C.B. STORAGE");
    EXPECT_EQ(h.m.BUDLBL[1], "    C.H. LEAKAGE");
    EXPECT_NEAR(h.m.BUDVAL[0][2], 0.0, 1e-5);
    EXPECT_NEAR(h.m.BUDVAL[0][3], 0.0, 1e-5);
    EXPECT_NEAR(h.m.BUDVAL[1][2], 6.0, 1e-5);  // column 2 gives 3 x (3 - 1) from its constant head
    EXPECT_NEAR(h.m.BUDVAL[1][3], 3.0, 1e-5);  // column 6 gives 3 x (2 - 1) to its constant head
    for (int c : {0, 1, 2, 3, 5}) EXPECT_EQ(CV[c], 0.0f) << c;
    EXPECT_EQ(CV[4], 7.0f);

    // Three full-array records; face values only at budgeted cells.
    const auto terms = vtest::budgetTermsOf(h.units.memoryContents(40));
    std::vector<std::string> labels;
    for (const auto& t : terms) {
        labels.push_back(t.label);
        EXPECT_FALSE(t.compact) << t.label;
    }
    ASSERT_EQ(labels, (std::vector<std::string>{"    C.B. STORAGE", "     FLOW IN TOP",
                                                "    FLOW IN BASE"}));
    ASSERT_EQ(terms.size(), 3u);
    const float top[6] = {3, 6, 0, 0, 0, 3}, base[6] = {-3, -6, 0, 0, 0, -3};
    for (int c = 0; c < 6; ++c) {
        EXPECT_NEAR(terms[0].values[static_cast<std::size_t>(c)], 0.0, 1e-5) << c;
        EXPECT_NEAR(terms[1].values[static_cast<std::size_t>(c)], top[c], 1e-5) << c;
        EXPECT_NEAR(terms[2].values[static_cast<std::size_t>(c)], base[c], 1e-5) << c;
    }
    for (int n = 6; n < 12; ++n)
        for (const auto& t : terms) EXPECT_EQ(t.values[static_cast<std::size_t>(n)], 0.0) << n;
}

// One confining-unit cell of conductance 1 and rate constant 1 (the step
// length is then the series argument x1), heads 4 above and 1.5 below.
struct UnitCell : Hand {
    UnitCell() : Hand(2, 1, 1, {0, 0}, fixedInts({1, 0, 3, 0, 0}) + "\n 1\n" + kUnitValues) {
        TLK1AL(m);
        TLK1RP(m);
        m.D(m.LXHNEW)[0] = 4.0;
        m.D(m.LXHNEW)[1] = 1.5;
    }
    static constexpr const char* kUnitValues = "CONSTANT 1.0\nCONSTANT 1.0\nCONSTANT 1.0\n";
    // The four state arrays and the step's coefficients, in this order.
    std::vector<float> statesAndTerms() {
        const Tlk1State& st = s();
        std::vector<float> all;
        for (const auto& [lx, n] : {std::pair{st.LXTKP1, st.NTKCM1},
                                    {st.LXTKP2, st.NTKC2},
                                    {st.LXTKQ1, st.NTKCM1},
                                    {st.LXTKQ2, st.NTKC2},
                                    {st.LXTKCA, int64{1}},
                                    {st.LXTKCB, int64{1}},
                                    {st.LXTKSA, int64{1}},
                                    {st.LXTKSB, int64{1}}})
            all.insert(all.end(), X(lx), X(lx) + n);
        return all;
    }
};

TEST(TlkStep, StepFarBeyondTheTimeConstantIsTheSteadyLimit) {
    constexpr double kA1[3] = {0.2648731, 0.0599943, 0.0084659};
    constexpr double kA2[2] = {-0.25754, 0.090873};
    constexpr double ha = 4.0, hb = 1.5;
    struct Case {
        float delt;
        bool series;
    };
    for (const Case& c : {Case{1000.0f, true}, Case{1001.0f, false}, Case{2000.0f, false}}) {
        UnitCell h;
        Tlk1State& s = h.s();
        s.TKTIME = 5.0f;  // a later step: the previous heads enter the states
        s.TKDTOLD = 2.0f;
        // States that an earlier head history left.
        for (int64 n = 0; n < s.NTKCM1; ++n) h.X(s.LXTKP1)[n] = h.X(s.LXTKQ1)[n] = 0.5f;
        for (int64 n = 0; n < s.NTKC2; ++n) h.X(s.LXTKP2)[n] = h.X(s.LXTKQ2)[n] = 0.5f;
        h.m.DELT = c.delt;
        TLK1AD(h.m);
        const float ca = h.X(s.LXTKCA)[0], cb = h.X(s.LXTKCB)[0];
        if (c.series) {
            // s1 = sum A1 / 1000 with every exponential spent.
            EXPECT_NEAR(ca, -(1.0 + 0.3333333 / 1000.0), 1e-6);
            EXPECT_NEAR(cb, 1.0 - 0.1666667 / 1000.0, 1e-6);
        } else {
            EXPECT_EQ(ca, -1.0f) << c.delt;
            EXPECT_EQ(cb, 1.0f) << c.delt;
            EXPECT_EQ(h.X(s.LXTKSA)[0], 0.0f) << c.delt;
            EXPECT_EQ(h.X(s.LXTKSB)[0], 0.0f) << c.delt;
        }
        // Either way the earlier history is spent: each state is the step's
        // weight A / x1 times the head at the start of the step, negated.
        const double x1 = c.delt;
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(h.X(s.LXTKP1)[k], static_cast<float>(-kA1[k] / x1 * ha)) << c.delt;
            EXPECT_FLOAT_EQ(h.X(s.LXTKQ1)[k], static_cast<float>(-kA1[k] / x1 * hb)) << c.delt;
        }
        for (int k = 0; k < 2; ++k) {
            EXPECT_FLOAT_EQ(h.X(s.LXTKP2)[k], static_cast<float>(-kA2[k] / x1 * hb)) << c.delt;
            EXPECT_FLOAT_EQ(h.X(s.LXTKQ2)[k], static_cast<float>(-kA2[k] / x1 * ha)) << c.delt;
        }
        EXPECT_EQ(s.TKDTOLD, c.delt);

        // A short step after it, the heads unchanged: nothing of the time
        // before the long step is left (the next step's weights of the long
        // step cancel its states but for their rounding), so states and terms
        // are those of the first step of a run.
        h.m.DELT = 0.25f;
        TLK1AD(h.m);
        UnitCell fresh;
        fresh.m.DELT = 0.25f;
        TLK1AD(fresh.m);
        const std::vector<float> after = h.statesAndTerms(), first = fresh.statesAndTerms();
        ASSERT_EQ(after.size(), first.size());
        for (std::size_t n = 0; n < after.size(); ++n)
            EXPECT_NEAR(after[n], first[n], 1e-6) << c.delt << " value " << n;
    }
}

// The lower cell's head is limited by the top of its own layer only. Layers
// of types 2, 0, 2 (TOP slot 1 is layer 1's, slot 2 layer 3's), a unit under
// each of the first two, every head 0, unit values 1. In the first step the
// states start at zero, so with ha = 0 the memory terms are TKSA = -cond s2 hb
// and TKSB = cond s1 hb: none below layer 2, which has no top (the top of
// layer 1, 100, must not be taken for it); below layer 3 its top 50 is hb.
TEST(TlkStep, LowerHeadLimitedByTheTopOfItsOwnLayer) {
    std::string input = fixedInts({2, 0, 3, 0, 0}) + "\n 1 2\n";
    for (int a = 0; a < 6; ++a) input += "CONSTANT 1.0\n";
    Hand h(3, 1, 1, {2, 0, 2}, input);
    h.m.R(h.m.LXTOP)[0] = 100.0f;
    h.m.R(h.m.LXTOP)[1] = 50.0f;
    TLK1AL(h.m);
    TLK1RP(h.m);
    TLK1AD(h.m);
    const Tlk1State& s = h.s();
    const float* TKSA = h.X(s.LXTKSA);
    const float* TKSB = h.X(s.LXTKSB);
    EXPECT_EQ(TKSA[0], 0.0f);
    EXPECT_EQ(TKSB[0], 0.0f);
    const double cond = h.X(s.LXTKC)[1];
    const double s1 = -h.X(s.LXTKCA)[1] / cond - 1.0, s2 = h.X(s.LXTKCB)[1] / cond - 1.0;
    EXPECT_NEAR(TKSA[1], -cond * s2 * 50.0, 1e-5);
    EXPECT_NEAR(TKSB[1], cond * s1 * 50.0, 1e-5);
}

}  // namespace
