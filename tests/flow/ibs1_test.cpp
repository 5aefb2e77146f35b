// Interbed storage: the routines on hand-set cells (echo, preparation, the
// elastic and virgin terms of the formulation and the budget, refusals).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flow/ibs1.h"
#include "framework/model.h"
#include "framework/stop.h"
#include "framework/units.h"
#include "framework/xarray.h"
#include "support/hand_model.h"
#include "support/readers.h"
#include "support/stops.h"

namespace {

// The expected banner texts below spell this number out as "UNIT 14", so it cannot change without
// them.
constexpr int kIbs = 14;

// A hand-built transient model context with the interbed input in memory on
// unit 14: unit cells, DELT 1, step 1 of 1, BUFF of its own.
struct Ibs : vtest::HandModel {
    // The default xsize is also part of an expected text, the "OUT OF  100000" of the work-array
    // report. The grid and step are set before the input is attached, and no interbed routine runs
    // here, so each test can still change heads, IBOUND or units before it calls IBS1AL.
    Ibs(int nlays, int nrows, int ncols, const std::string& input, int64 xsize = 100000)
        : HandModel(nlays, nrows, ncols, xsize) {
        unitSquaresOneStep();
        m.NSTEPS = 1;
        inputText(SLOT_IBS, input, kIbs);
    }
    std::vector<std::string> listing() const { return records(); }
    // Reads through m.ibs1, so it is usable only once IBS1AL or handSetInterbeds has set up the
    // state. The same holds for the four accessors below, which turn the offsets in that state
    // into pointers on every call.
    const Ibs1State& s() const { return *m.ibs1; }
    float* hcrit() { return m.R(m.ibs1->LXIBHC); }
    float* stelas() { return m.R(m.ibs1->LXIBSE); }
    float* stvirg() { return m.R(m.ibs1->LXIBSV); }
    float* bedcmp() { return m.R(m.ibs1->LXIBCP); }
};

// The brackets make leading and trailing blanks visible in a failure message, since the expected
// records differ in such details.
std::string lines(const std::vector<std::string>& recs) {
    std::string s;
    for (const auto& r : recs) s += "[" + r + "]\n";
    return s;
}

}  // namespace

// ------------------------------------------------------------ allocation ----

TEST(IbsAllocation, EchoLayerListAndWorkArrayReport) {
    // 85 flagged layers of one cell: flags on three records (40, 40, 5), the
    // layer list wraps after 80 numbers, four arrays of 85 elements.
    std::string flags[3];
    // Integer division picks the record: k = 40 gives 39 / 40 = 0, k = 41 gives 1 and k = 81 gives
    // 2, hence 40, 40 and 5 flags.
    for (int k = 1; k <= 85; ++k) flags[(k - 1) / 40] += " 1";
    Ibs t(85, 1, 1, "        40         1\n" + flags[0] + "\n" + flags[1] + "\n" + flags[2] + "\n");
    // The unit must be open before the interbed routines see it: a cell-by-cell unit that is not
    // an unformatted file is refused, as the refusal cases show.
    t.units.openMemory(40, "cbc", "", Form::Unformatted);
    // Taken before IBS1AL because the basic arrays already occupy the front of the work array. The
    // offsets checked below are relative to it.
    const int64 xnext0 = t.m.XNEXT;
    IBS1AL(t.m);
    std::string first = " INTERBED STORAGE IN LAYER(S) ";
    for (int k = 1; k <= 80; ++k) {
        char b[4];
        // Two characters a number with no blank between them, so 81 to 85 appear as "8182838485"
        // on the continuation line. The buffer of 4 holds two digits and the terminator.
        std::snprintf(b, sizeof b, "%2d", k);
        first += b;
    }
    char total[64];
    // XNEXT is the next free element, so the elements in use are XNEXT - 1. The interbeds add 4 x
    // 85 = 340.
    std::snprintf(total, sizeof total, " %8lld ELEMENTS OF X ARRAY USED OUT OF  100000",
                  static_cast<long long>(xnext0 - 1 + 340));
    const std::vector<std::string> want = {
        "0IBS1 -- INTERBED STORAGE PACKAGE, VERSION 1, 06/07/96 INPUT READ FROM UNIT 14",
        " CELL-BY-CELL FLOW TERMS WILL BE SAVED ON UNIT 40",
        " OUTPUT CONTROL RECORDS FOR IBS1 PACKAGE WILL BE READ EACH TIME STEP.",
        first,
        " INTERBED STORAGE IN LAYER(S) 8182838485",
        "      340 ELEMENTS OF X ARRAY USED FOR INTERBED STORAGE",
        total};
    EXPECT_EQ(t.listing(), want) << lines(t.listing());
    EXPECT_EQ(t.s().nib, 85);
    // The four arrays lie one after another in the order critical head, elastic, virgin,
    // compaction, each 85 elements long (85 layers of one cell).
    EXPECT_EQ(t.s().LXIBHC, xnext0);
    EXPECT_EQ(t.s().LXIBSE, xnext0 + 85);
    EXPECT_EQ(t.s().LXIBSV, xnext0 + 170);
    EXPECT_EQ(t.s().LXIBCP, xnext0 + 255);
    EXPECT_EQ(t.m.PKGUNIT[SLOT_IBS], kIbs);
}

TEST(IbsAllocation, NoLayerFlaggedStillAppendsAZeroBudgetRow) {
    // Nothing reserved, nothing read at preparation but the settings record.
    Ibs t(3, 2, 2,
          "         0         1\n 0 0 0\n         0         0         0         0         0        "
          " 0\n");
    // With no layer flagged the next free element must stay where it is. The record after the
    // flags is the settings record, so a preparation that tried to read arrays would take it for
    // array input.
    const int64 xnext0 = t.m.XNEXT;
    IBS1AL(t.m);
    const auto lst = t.listing();
    ASSERT_GE(lst.size(), 4u);
    EXPECT_EQ(lst[2], " INTERBED STORAGE IN LAYER(S) ");
    EXPECT_EQ(lst[3], "        0 ELEMENTS OF X ARRAY USED FOR INTERBED STORAGE");
    EXPECT_EQ(t.m.XNEXT, xnext0);
    IBS1RP(t.m);
    IBS1FM(t.m);
    // Row 0 holds cumulative in, cumulative out, rate in and rate out. The budget adds zero to the
    // 7 already there, while the two rates are those of this step alone and come out as 0.
    t.m.BUDVAL[0][0] = 7.0f;  // a row left from an earlier step keeps accumulating
    IBS1BD(t.m);
    EXPECT_EQ(t.m.NBUD, 2);
    EXPECT_EQ(t.m.BUDLBL[0], "INTERBED STORAGE");
    EXPECT_EQ(t.m.BUDVAL[0][0], 7.0f);
    EXPECT_EQ(t.m.BUDVAL[0][2], 0.0f);
    EXPECT_EQ(t.m.BUDVAL[0][3], 0.0f);
}

TEST(IbsAllocation, OverflowOfTheWorkArrayIsReportedNotStopped) {
    // The basic arrays of 100 cells take 924 elements; the interbeds 400 more.
    Ibs t(1, 10, 10, "         0         0\n 1\n", 1000);
    // 924 + 400 = 1324 elements against a size of 1000. The test ends after the allocation because
    // the offsets now reach beyond the array, and the preparation would write there.
    IBS1AL(t.m);
    const auto lst = t.listing();
    EXPECT_EQ(lst.back(), "    ***X ARRAY MUST BE MADE LARGER***");
    EXPECT_GT(t.m.XNEXT - 1, t.m.XSIZE);
}

TEST(IbsAllocation, SteadyStateWithdrawsAfterTheBanner) {
    Ibs t(1, 1, 1, "");  // nothing may be read
    // Must be set before IBS1AL, which is where the package decides to withdraw. It then clears
    // its unit number and reserves nothing, as the last two checks show.
    t.m.ISTEADY = 1;
    const int64 xnext0 = t.m.XNEXT;
    IBS1AL(t.m);
    const std::vector<std::string> want = {
        "0IBS1 -- INTERBED STORAGE PACKAGE, VERSION 1, 06/07/96 INPUT READ FROM UNIT 14",
        " INTERBED STORAGE INAPPROPRIATE FOR STEADY-STATE PROBLEM.",
        " OPTION CANCELLED, SIMULATION CONTINUING."};
    EXPECT_EQ(t.listing(), want);
    EXPECT_EQ(t.m.PKGUNIT[SLOT_IBS], 0);
    EXPECT_EQ(t.m.XNEXT, xnext0);
}

// ----------------------------------------------------------- preparation ----

TEST(IbsPreparation, CriticalHeadLoweredOnlyWhereCellsTakePartAndCapacitiesTimesArea) {
    // Columns: variable head, constant head, no flow, variable head above.
    Ibs t(1, 1, 4,
          "         0         1\n 1\n"
          "CONSTANT 10.0\nCONSTANT 0.5\nCONSTANT 2.0\nCONSTANT 0.25\n"
          "        -4        12         0        51         0        53\n");
    // The settings record holds three print formats and then three save units, both in the order
    // subsidence, compaction, critical head. Units 51 and 53 are named there and must be open
    // unformatted; compaction has unit 0 and needs no file.
    t.units.openMemory(51, "sub", "", Form::Unformatted);
    t.units.openMemory(53, "crh", "", Form::Unformatted);
    // With DELC 10 the cell areas are 20, 30, 40 and 50. Unequal widths show that each cell uses
    // its own area: column 1 gets 0.5 x 20 = 10 elastic and 2 x 20 = 40 virgin.
    const float delr[4] = {2, 3, 4, 5};
    for (int j = 0; j < 4; ++j) t.m.R(t.m.LXDELR)[j] = delr[j];
    t.m.R(t.m.LXDELC)[0] = 10.0f;
    const int ibound[4] = {1, -1, 0, 1};
    // The first head is not exactly 5, but rounds to 5.0 in 4 bytes, so the exact comparison with
    // the stored critical head holds. The -999 of the no-flow cell would lower its critical head
    // if IBOUND were ignored, and the 20 lies above the 10 read, so nothing is lowered there.
    const double hnew[4] = {5.000000001, 5.0, -999.0, 20.0};
    for (int j = 0; j < 4; ++j) {
        t.m.I(t.m.LXIBOUND)[j] = ibound[j];
        t.m.D(t.m.LXHNEW)[j] = hnew[j];
    }
    // IBS1AL reserves the arrays that IBS1RP fills. Widths, IBOUND and heads have to be in place
    // by then, because the preparation uses them to scale the storage and lower the critical head.
    IBS1AL(t.m);
    IBS1RP(t.m);
    const float hcrit[4] = {5.0f, 5.0f, 10.0f, 10.0f};  // the no-flow cell keeps the value read
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(t.hcrit()[j], hcrit[j]) << "column " << j + 1;
        EXPECT_FLOAT_EQ(t.stelas()[j], 0.5f * delr[j] * 10.0f) << "column " << j + 1;
        EXPECT_FLOAT_EQ(t.stvirg()[j], 2.0f * delr[j] * 10.0f) << "column " << j + 1;
        EXPECT_EQ(t.bedcmp()[j], 0.25f) << "compaction is a length, not multiplied";
    }
    const auto lst = t.listing();
    // Five records and not six: a save unit of 0 prints no line, so compaction is absent from the
    // unit lines.
    const std::vector<std::string> tail(lst.end() - 5, lst.end());
    const std::vector<std::string> want = {
        "0    SUBSIDENCE PRINT FORMAT IS NUMBER  -4", "     COMPACTION PRINT FORMAT IS NUMBER  12",
        "  CRITICAL HEAD PRINT FORMAT IS NUMBER   0", "0    UNIT FOR SAVING SUBSIDENCE IS  51",
        "  UNIT FOR SAVING CRITICAL HEAD IS  53"};
    EXPECT_EQ(tail, want) << lines(lst);
    EXPECT_EQ(t.s().IFMSUB, -4);
    EXPECT_EQ(t.s().IUNCOM, 0);
    EXPECT_EQ(t.s().IUNCRH, 53);
}

// --------------------------------------------- formulation and budget ----

namespace {

// One interbed layer over the whole grid with hand-set capacities.
void handSetInterbeds(Ibs& t, float se, float sv, float hc, float compaction) {
    // Takes the place of IBS1AL and IBS1RP, so nothing is read, checked or scaled: se and sv are
    // capacities already multiplied by the cell area. A new state replaces any earlier one, so
    // fields such as ICBIBS have to be set after this call.
    t.m.ibs1 = std::make_unique<Ibs1State>();
    Ibs1State& s = *t.m.ibs1;
    s.nib = 1;
    // The layer tables are indexed from 1, like the model's layer numbers.
    s.LAYER[1] = 1;
    s.IBSFLG[1] = 1;
    const int64 n = static_cast<int64>(t.m.NCOLS) * t.m.NROWS;
    // The offsets must be reserved before the loop below, since the accessors find the arrays
    // through them.
    reserveX(t.m, s.LXIBHC, n);
    reserveX(t.m, s.LXIBSE, n);
    reserveX(t.m, s.LXIBSV, n);
    reserveX(t.m, s.LXIBCP, n);
    for (int64 c = 0; c < n; ++c) {
        t.hcrit()[c] = hc;
        t.stelas()[c] = se;
        t.stvirg()[c] = sv;
        t.bedcmp()[c] = compaction;
    }
}

}  // namespace

TEST(IbsFormulation, ElasticAtAndAboveTheCriticalHeadVirginBelowIt) {
    // DELT 2: rd 0.5, elastic 4 -> s1 2, virgin 40 -> s2 20; hc 10, HPREV 12,
    // HCOF and RHS 1 on entry.
    //   elastic: HCOF 1 - 2 = -1,   RHS 1 - 2 x 12 = -23
    //   virgin:  HCOF 1 - 20 = -19, RHS (1 - 18 x 10) - 2 x 12 = -203
    struct Case {
        const char* name;
        double hnew;
        int ibound;
        float hcof, rhs;
    };
    // At h = hc both branches give the same flow, HCOF h - RHS: -2 x 10 + 24 = 4 elastic and -20 x
    // 10 + 204 = 4 virgin. Only the coefficients tell which was taken, and "equal" requires the
    // elastic ones. The 1e-9 case would round to 10 in 4 bytes, so it requires the comparison to
    // be made on the 8-byte head.
    const Case cases[] = {
        {"above", 11.0, 1, -1.0f, -23.0f},
        {"equal", 10.0, 1, -1.0f, -23.0f},
        {"below in 8 bytes only", 10.0 - 1e-9, 1, -19.0f, -203.0f},
        {"below", 8.0, 1, -19.0f, -203.0f},
        {"constant head", 8.0, -1, 1.0f, 1.0f},
        {"no flow", 8.0, 0, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        // A new model for each case, because the formulation adds to HCOF and RHS and a second
        // call would build on the first.
        Ibs t(1, 1, 1, "");
        handSetInterbeds(t, 4.0f, 40.0f, 10.0f, 0.0f);
        t.m.DELT = 2.0f;
        t.m.I(t.m.LXIBOUND)[0] = c.ibound;
        t.m.D(t.m.LXHNEW)[0] = c.hnew;
        t.m.R(t.m.LXHPREV)[0] = 12.0f;
        // Starting from 1 instead of 0 shows that the terms are added to what other packages left,
        // and that constant-head and no-flow cells are not touched.
        t.m.R(t.m.LXHCOF)[0] = 1.0f;
        t.m.R(t.m.LXRHS)[0] = 1.0f;
        IBS1FM(t.m);
        EXPECT_EQ(t.m.R(t.m.LXHCOF)[0], c.hcof) << c.name;
        EXPECT_EQ(t.m.R(t.m.LXRHS)[0], c.rhs) << c.name;
    }
}

// The virgin volume is se (HPREV - hc) + sv (hc - h), which for cell 2 is 4 x 2 + 40 x 2 = 88.
// Compaction grows by v over the area, so cell 2 ends at 0.5 + 8.8 = 9.3. Unlike the formulation,
// the budget compares the head with hc in 4 bytes, which is why cell 3 is elastic here.
TEST(IbsBudget, VolumesCompactionCriticalHeadAndCellByCellRecord) {
    // Cells of area 10, capacities se 4 and sv 40, hc 10, HPREV 12, DELT 3,
    // starting compaction 0.5:
    //   1 h 11: elastic, v = 4 x 1 = 4
    //   2 h 8: virgin, v = 36 x 10 + 48 - 320 = 88, hc -> 8
    //   3 h 10 - 1e-9: 10 in 4 bytes, elastic, v = 8, hc stays
    //   4 h 14: elastic, v = -8 (the interbeds take water)
    //   5 no flow: nothing
    Ibs t(1, 1, 5, "");
    handSetInterbeds(t, 4.0f, 40.0f, 10.0f, 0.5f);
    for (int j = 0; j < 5; ++j) t.m.R(t.m.LXDELR)[j] = 2.0f;
    t.m.R(t.m.LXDELC)[0] = 5.0f;
    t.m.DELT = 3.0f;
    // The head of 0 in cell 5 lies below hc and would release a large virgin volume if its IBOUND
    // of 0, set below, were ignored.
    const double h[5] = {11.0, 8.0, 10.0 - 1e-9, 14.0, 0.0};
    for (int j = 0; j < 5; ++j) {
        t.m.D(t.m.LXHNEW)[j] = h[j];
        t.m.R(t.m.LXHPREV)[j] = 12.0f;
    }
    t.m.I(t.m.LXIBOUND)[4] = 0;
    t.m.ibs1->ICBIBS = 40;
    t.units.openMemory(40, "cbc", "", Form::Unformatted);
    t.m.ICBCFL = 2;  // the compact form asked for: the interbeds write the full array anyway
    IBS1BD(t.m);

    // Rounded to 4 bytes first, as the exact comparisons of the rates depend on the same sequence
    // of roundings: the reciprocal in float, the product in double, the result in float.
    const float rd = static_cast<float>(1.0 / 3.0);
    const float compaction[5] = {0.9f, 9.3f, 1.3f, -0.3f, 0.5f};
    const float hcrit[5] = {10.0f, 8.0f, 10.0f, 10.0f, 10.0f};
    const float v[5] = {4.0f, 88.0f, 8.0f, -8.0f, 0.0f};
    for (int j = 0; j < 5; ++j) {
        EXPECT_FLOAT_EQ(t.bedcmp()[j], compaction[j]) << "column " << j + 1;
        EXPECT_EQ(t.hcrit()[j], hcrit[j]) << "column " << j + 1;
    }
    EXPECT_EQ(t.m.NBUD, 2);
    EXPECT_EQ(t.m.BUDLBL[0], "INTERBED STORAGE");
    // In: 4 + 88 + 8 = 100; out: the 8 of cell 4. Inflow and outflow are summed separately and not
    // netted.
    EXPECT_EQ(t.m.BUDVAL[0][0], 100.0f) << "cumulative in is the volume itself";
    EXPECT_EQ(t.m.BUDVAL[0][1], 8.0f);
    EXPECT_EQ(t.m.BUDVAL[0][2], static_cast<float>(100.0 * rd));
    EXPECT_EQ(t.m.BUDVAL[0][3], static_cast<float>(8.0 * rd));

    const auto terms = vtest::budgetTermsOf(t.units.memoryContents(40));
    ASSERT_EQ(terms.size(), 1u);
    EXPECT_EQ(terms[0].label, "INTERBED STORAGE");
    EXPECT_FALSE(terms[0].compact) << "full-array form: a positive layer count";
    EXPECT_EQ(terms[0].nlay, 1);
    ASSERT_EQ(terms[0].values.size(), 5u);
    for (int j = 0; j < 5; ++j)
        EXPECT_EQ(terms[0].values[j], static_cast<float>(static_cast<double>(v[j]) * rd)) << j + 1;
    EXPECT_EQ(t.listing().back(),
              " UBUDSV SAVING \"INTERBED STORAGE\" ON UNIT 40 AT TIME STEP  1, STRESS PERIOD  1");

    // A second step on the same heads: cell 2 is now at its critical head
    // (elastic, 16), so the cumulative volume in grows by 4 + 16 + 8.
    t.m.NBUD = 1;
    t.m.ICBCFL = 0;
    IBS1BD(t.m);
    EXPECT_EQ(t.m.BUDVAL[0][0], 128.0f);
    EXPECT_EQ(t.m.BUDVAL[0][1], 16.0f);
    // HPREV is still 12 and hc is now 8, so v = 4 x (12 - 8) = 16 and compaction grows from 9.3 by
    // 1.6.
    EXPECT_FLOAT_EQ(t.bedcmp()[1], 10.9f);
    // Still the size of the first step's output: two records with 8 bytes of length markers each,
    // a header of 36 bytes and 5 values of 4 bytes.
    EXPECT_EQ(t.units.memoryContents(40).size(), 2u * 8u + 36u + 20u) << "no record without ICBCFL";
}

// -------------------------------------------------------------- refusals ----

TEST(IbsRefusals, StopWithAMessageNamingTheEntryAndValue) {
    // Valid arrays in reading order: critical head, elastic storage, virgin storage, starting
    // compaction. Cases that test something else use them to get past the array checks.
    const std::string good = "CONSTANT 5.0\nCONSTANT 1.0E-4\nCONSTANT 1.0E-3\nCONSTANT 0.0\n";
    struct Case {
        const char* name;
        std::string input;
        std::function<void(Ibs&)> setup;
        // Only the start of the expected message, so a case may leave out the tail, as the virgin
        // storage case does after the value.
        const char* message;
    };
    const auto noSetup = [](Ibs&) {};
    const Case cases[] = {
        {"negative elastic storage",
         "         0         0\n 1\nCONSTANT 5.0\nINTERNAL 1.0 (FREE) -1\n1.0E-4 -0.05\nCONSTANT "
         "1.0E-3\nCONSTANT 0.0\n",
         noSetup,
         " IBS1: ELASTIC INTERBED STORAGE OF LAYER 1 ROW 1 COLUMN 2 IS -5.000000E-02; ONLY VALUES "
         "OF 0 OR MORE ARE ALLOWED"},
        {"negative virgin storage",
         "         0         0\n 1\nCONSTANT 5.0\nCONSTANT 1.0E-4\nINTERNAL 1.0 (FREE) -1\n-1.0 "
         "1.0\nCONSTANT 0.0\n",
         noSetup, " IBS1: VIRGIN INTERBED STORAGE OF LAYER 1 ROW 1 COLUMN 1 IS -1.00000"},
        {"budget unit not opened", "        40         0\n 1\n" + good, noSetup,
         " IBS1: CELL-BY-CELL UNIT 40 IS NOT A FILE OPENED UNFORMATTED IN THE NAME FILE"},
        {"save unit formatted",
         "         0         1\n 1\n" + good +
             "         0         0         0         0         0        53\n",
         [](Ibs& t) { t.units.openMemory(53, "crh", "", Form::Formatted); },
         " IBS1: CRITICAL HEAD IS TO BE SAVED ON UNIT 53, WHICH IS NOT A FILE OPENED UNFORMATTED "
         "AND SEQUENTIAL BY THE NAME FILE"},
        {"save unit direct access",
         "         0         1\n 1\n" + good +
             "         0         0         0        51         0         0\n",
         [](Ibs& t) { t.units.openMemory(51, "sub", "", Form::Unformatted, Access::Direct, 4); },
         " IBS1: SUBSIDENCE IS TO BE SAVED ON UNIT 51, WHICH IS NOT A FILE OPENED UNFORMATTED AND "
         "SEQUENTIAL BY THE NAME FILE"},
        {"save asked without a unit",
         "         0         1\n 1\n" + good +
             "         0         0         0         0         0         0\n"
             "         0         1         0         0         1         0\n",
         noSetup,
         " IBS1: COMPACTION IS TO BE SAVED IN TIME STEP 1 OF STRESS PERIOD 1, BUT IUNCOM = 0 NAMES "
         "NO SAVE UNIT"},
    };
    for (const Case& c : cases) {
        Ibs t(1, 1, 2, c.input);
        c.setup(t);
        // The routines run in the order of a time step, so one loop serves refusals raised at
        // different stages. The last case has valid arrays and settings, and fails only because
        // its flags ask for compaction while the save unit is 0.
        const int status = vtest::stopStatus([&] {
            IBS1AL(t.m);
            IBS1RP(t.m);
            IBS1BD(t.m);
            IBS1OT(t.m);
        });
        EXPECT_EQ(status, kExitErrorStop) << c.name;
        // rfind with position 0 can match only at the start of the record, so a result of 0 means
        // the last listing line begins with the message.
        EXPECT_EQ(t.listing().back().rfind(c.message, 0), 0u)
            << c.name << ": " << t.listing().back();
    }
}

TEST(IbsRefusals, NegativeStorageWhereInterbedsNeverTakePartIsAccepted) {
    // A no-flow cell (no wetting) and a constant-head cell.
    Ibs t(1, 1, 3,
          "         0         0\n 1\nCONSTANT 5.0\nINTERNAL 1.0 (FREE) -1\n1.0E-4 -0.05 -1\n"
          "INTERNAL 1.0 (FREE) -1\n1.0E-3 -1 -0.05\nCONSTANT 0.0\n");
    // Must precede IBS1RP, whose check on negative storage depends on IBOUND. Columns 2 and 3 each
    // hold a negative elastic and a negative virgin value; column 1, which does take part, has
    // valid ones.
    t.m.I(t.m.LXIBOUND)[1] = 0;
    t.m.I(t.m.LXIBOUND)[2] = -1;
    IBS1AL(t.m);
    EXPECT_NO_THROW(IBS1RP(t.m));
}
