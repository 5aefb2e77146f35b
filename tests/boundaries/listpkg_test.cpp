// Wells, drains, rivers and general-head boundaries on a hand-built model:
// the shared arrays reserved as the basic package lays them out, the package
// input on in-memory units, then the AL/RP/FM/BD routines called directly.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "boundaries/drn5.h"
#include "boundaries/ghb5.h"
#include "boundaries/riv5.h"
#include "boundaries/wel5.h"
#include "framework/model.h"
#include "framework/stop.h"
#include "support/hand_model.h"
#include "support/readers.h"
#include "support/vtest.h"

namespace {

using bndtest::kCbc;
using bndtest::kIn;
using bndtest::kLst;

// One row per package, so a single test body can drive the four packages through the same
// pointers. The allocate, read, formulate and budget routines share one signature, and a test
// table copies the row by value, which copies nothing but pointers and a number.
struct Pkg {
    const char* name;
    int slot;
    void (*AL)(Model&);
    void (*RP)(Model&);
    void (*FM)(Model&);
    void (*BD)(Model&);
    // A pointer to the member of Model that owns the package's state, not to the state itself, so
    // one constant row works for any Model a test builds.
    std::unique_ptr<ListPackageState> Model::*state;
};
const Pkg kWel{"WEL", SLOT_WEL, WEL5AL, WEL5RP, WEL5FM, WEL5BD, &Model::wel5};
const Pkg kDrn{"DRN", SLOT_DRN, DRN5AL, DRN5RP, DRN5FM, DRN5BD, &Model::drn5};
const Pkg kRiv{"RIV", SLOT_RIV, RIV5AL, RIV5RP, RIV5FM, RIV5BD, &Model::riv5};
const Pkg kGhb{"GHB", SLOT_GHB, GHB5AL, GHB5RP, GHB5FM, GHB5BD, &Model::ghb5};

// A model of nlay x nrow x ncol unit cells (bndtest::Grid) with the list
// package's input and state reached through its Pkg entry.
class Grid : public bndtest::Grid {
public:
    using bndtest::Grid::Grid;

    // Hides the base class overload that takes a slot number, hence the qualified call; an
    // unqualified one would look only at this class.
    void input(const Pkg& p, const std::vector<std::string>& records) {
        bndtest::Grid::input(p.slot, records);
    }
    // Dereferences the owning pointer without a test for null, so call it only after the package's
    // AL routine has run on this model.
    ListPackageState& state(const Pkg& p) { return *(m.*(p.state)); }
    // Allocate and read one stress period.
    void load(const Pkg& p, const std::vector<std::string>& records) {
        // The order is fixed: the records must be on the unit before AL takes the option line from
        // it, and RP then goes on from the count line. For further stress periods, put their
        // records in the same list and call RP again.
        input(p, records);
        p.AL(m);
        p.RP(m);
    }
    // Start of entry L, counted from 1. Entries lie one after another from LX, NV floats apart:
    // with NV 6, entry 2 starts 6 floats after entry 1. Within an entry, offsets 0 to 2 are layer,
    // row and column, then come the package's values, then the auxiliary values and, with the CBC
    // option, the flow in the last place. L is not checked against MXLIST.
    const float* entry(const Pkg& p, int L) {
        const ListPackageState& s = state(p);
        return m.R(s.LX) + static_cast<int64>(L - 1) * s.NV;
    }

    // Heads are 8-byte values while HCOF, RHS and BUFF hold 4-byte ones, so each array needs its
    // own typed view. Layer, row and column count from 1, and the returned reference lets a test
    // set the cell as well as read it.
    double& head(int k, int i, int j) { return m.D(m.LXHNEW)[m.cell(k, i, j)]; }
    std::int32_t& ibound(int k, int i, int j) { return m.I(m.LXIBOUND)[m.cell(k, i, j)]; }
    float& hcof(int k, int i, int j) { return m.R(m.LXHCOF)[m.cell(k, i, j)]; }
    float& rhs(int k, int i, int j) { return m.R(m.LXRHS)[m.cell(k, i, j)]; }
    // Returned by value, so a test can only read it; the budget test that plants an old value
    // writes to the array directly.
    float buff(int k, int i, int j) { return m.R(m.LXBUFF)[m.cell(k, i, j)]; }
};

// A fixed-form field of 10 columns.
std::string f10(const std::string& v) { return std::string(10 - v.size(), ' ') + v; }

}  // namespace

// ------------------------------------------------------------- allocation ----

TEST(ListAllocation, OptionLineSetsMaximumUnitFlowSlotAndNames) {
    // The option line and what AL must make of it: maximum, cell-by-cell unit, flow slot flag and
    // auxiliary names.
    struct Case {
        int ifree;
        std::string record;
        int mx, icb, iqs;
        std::vector<std::string> names;
    };
    // In fixed form the two numbers fill columns 1 to 20 and the words follow. f10 takes at most
    // 10 characters, since a longer one would wrap its unsigned padding length. In the case of the
    // long gap, 20 + 55 columns put AUX in 76 to 78 and ABC in 80 to 82; the name falls past
    // column 79, so AUX is left with a blank one. The free-form case also shows that a comma
    // separates words and that CBCALLOCATE sets the flow slot as CBC does.
    const std::vector<Case> cases = {
        {0, f10("10") + f10("40") + " cbc aux flowid", 10, 40, 1, {"FLOWID"}},
        // A word that merely begins with CBC ends the options.
        {0, f10("5") + f10("0") + " CBCX aux a", 5, 0, 0, {}},
        // The sixth name is consumed; the CBC after it still counts.
        {0,
         f10("2") + f10("0") + " AUX A AUX B AUX C AUX D AUX E AUX F CBC",
         2,
         0,
         1,
         {"A", "B", "C", "D", "E"}},
        // AUX as the last word names a blank parameter.
        {0, f10("3") + f10("-1") + " AUX", 3, -1, 0, {""}},
        // Words beyond column 79 of the first record are not seen.
        {0, f10("1") + f10("0") + std::string(55, ' ') + "AUX ABC", 1, 0, 0, {""}},
        {1, "4 -1 aux depth,cbcallocate junk cbc", 4, -1, 1, {"DEPTH"}},
    };
    for (const auto& c : cases) {
        Grid g(1, 1, 3);
        g.m.IFREE = c.ifree;
        // Some cases name unit 40 for saving flows, and AL accepts such a unit only when it is
        // open as unformatted, so it is opened before the call.
        g.units.openMemory(kCbc, "cbc", "", Form::Unformatted);
        g.input(kWel, {c.record});
        // Taken before AL moves it: the list must begin at the old XNEXT, and the new one must lie
        // exactly the list's size further on.
        const int64 xnext = g.m.XNEXT;
        WEL5AL(g.m);
        const ListPackageState& s = *g.m.wel5;
        EXPECT_EQ(s.MXLIST, c.mx) << c.record;
        EXPECT_EQ(s.ICB, c.icb) << c.record;
        EXPECT_EQ(s.IQS, c.iqs) << c.record;
        EXPECT_EQ(s.NLIST, 0) << c.record;
        // A well has four fixed fields: layer, row, column and rate. The first case adds one name
        // and the flow slot, so NV is 6 and its 10 entries take 60 elements; the six-name case
        // keeps five names and gets 4 + 5 + 1 = 10.
        const int nv = 4 + static_cast<int>(c.names.size()) + c.iqs;
        EXPECT_EQ(s.NV, nv) << c.record;
        EXPECT_EQ(s.LX, xnext) << c.record;
        EXPECT_EQ(g.m.XNEXT, xnext + static_cast<int64>(c.mx) * nv) << c.record;
        // Fatal on a mismatch, because the loop below uses the expected count to index AUXNAME.
        // Names are stored in upper case and padded with blanks to 16 characters.
        ASSERT_EQ(s.NAXNAM, static_cast<int>(c.names.size())) << c.record;
        for (std::size_t a = 0; a < c.names.size(); ++a)
            EXPECT_EQ(s.AUXNAME[a], c.names[a] + std::string(16 - c.names[a].size(), ' '));
    }
}

TEST(ListAllocation, ListingOfTheFirstRecord) {
    Grid g(1, 1, 3);
    g.units.openMemory(kCbc, "cbc", "", Form::Unformatted);
    g.input(kWel, {f10("10") + f10("40") + " cbc aux flowid"});
    // XNEXT is the next free element counted from 1, so one less is the number already in use.
    // Deriving the total from it keeps the expected line right whatever the hand-built model
    // reserves first.
    const int64 before = g.m.XNEXT - 1;
    WEL5AL(g.m);
    // The 60 elements are 10 wells of 6 values: four fixed ones, FLOWID and the flow slot. The
    // running total is right-aligned in 10 columns.
    const std::vector<std::string> expected = {
        "",
        " WEL5 -- WELL PACKAGE, VERSION 5, 9/1/93 INPUT READ FROM UNIT 11",
        " MAXIMUM OF   10 WELLS",
        " CELL-BY-CELL FLOWS WILL BE SAVED ON UNIT 40",
        " MEMORY IS ALLOCATED FOR CELL-BY-CELL BUDGET TERMS",
        " AUXILIARY WELL PARAMETER: FLOWID          ",
        "         60 ELEMENTS IN X ARRAY ARE USED BY WEL",
        " " + std::string(10 - std::to_string(before + 60).size(), ' ') +
            std::to_string(before + 60) + " ELEMENTS OF X ARRAY USED OUT OF     100000",
    };
    EXPECT_EQ(g.listing(), expected);

    Grid p(1, 1, 3);
    // A unit of -1 asks for printed flows instead of saved ones. A reach has six fields and this
    // line has no options, so 7 reaches take 42 elements.
    p.input(kRiv, {f10("7") + f10("-1")});
    RIV5AL(p.m);
    const auto lst = p.listing();
    ASSERT_GE(lst.size(), 5u);
    EXPECT_EQ(lst[1], " RIV5 -- RIVER PACKAGE, VERSION 5, 9/1/93 INPUT READ FROM UNIT 11");
    EXPECT_EQ(lst[2], " MAXIMUM OF    7 RIVER REACHES");
    EXPECT_EQ(lst[3], " CELL-BY-CELL FLOWS WILL BE PRINTED WHEN ICBCFL NOT 0");
    EXPECT_EQ(lst[4], "         42 ELEMENTS IN X ARRAY ARE USED BY RIV");
}

// ------------------------------------------------------------ entry lists ----

TEST(ListInput, EachPackageEchoesAndStoresItsFields) {
    // One entry with the heading, rule and echo it must print and the floats it must store.
    struct Case {
        Pkg pkg;
        std::string entry;  // fixed form, one auxiliary value
        std::string heading, rule, echo;
        std::vector<float> fields;  // layer, row, column, values, auxiliary value
    };
    // The rule under the heading grows with the auxiliary names: the 18 added to each base width
    // is two blanks and a 16-character name, so the well's rule is 42 + 18 = 60 dashes.
    const std::vector<Case> cases = {
        {kWel,
         f10("1") + f10("2") + f10("3") + f10("-100") + " 7.5",
         " LAYER   ROW   COL   STRESS RATE   WELL NO.  ID              ",
         " " + std::string(42 + 18, '-'),
         "    1      2     3    -100.00          1        7.5000    ",
         {1, 2, 3, -100, 7.5f}},
        {kDrn,
         f10("2") + f10("1") + f10("4") + f10("5.0") + f10("2.5") + " 0.5",
         " LAYER   ROW   COL   ELEVATION   CONDUCTANCE   DRAIN NO.  ID              ",
         " " + std::string(55 + 18, '-'),
         "    2      1     4    5.000         2.500           1       0.50000    ",
         {2, 1, 4, 5, 2.5f, 0.5f}},
        {kRiv,
         f10("1") + f10("1") + f10("1") + f10("12.5") + f10("300.") + f10("10") + " -2",
         " LAYER   ROW   COL     STAGE   CONDUCTANCE   BOT. ELEV.  REACH NO.  ID              ",
         " " + std::string(65 + 18, '-'),
         "    1      1     1    12.50       300.0       10.00           1       -2.0000    ",
         {1, 1, 1, 12.5f, 300, 10, -2}},
        // The entry ends before the auxiliary value: it reads as 0 (the echo
        // is compared up to the entry number).
        {kGhb,
         f10("2") + f10("1") + f10("1") + f10("0.25") + f10("1000"),
         " LAYER   ROW   COL   ELEVATION   CONDUCTANCE   BOUND NO.  ID              ",
         " " + std::string(55 + 18, '-'),
         "    2      1     1   0.2500         1000.           1",
         {2, 1, 1, 0.25f, 1000, 0}},
    };
    for (const auto& c : cases) {
        Grid g(2, 2, 4);
        g.input(c.pkg, {f10("3") + f10("0") + " AUX id", f10("1"), c.entry});
        c.pkg.AL(g.m);
        // Drops the lines AL printed, so the indexes below count from the first line RP writes:
        // the entry count is at 2, the heading at 4, the rule at 5 and the echo at 6.
        g.clearListing();
        c.pkg.RP(g.m);
        const auto lst = g.listing();
        ASSERT_EQ(lst.size(), 7u) << c.pkg.name;
        EXPECT_EQ(lst[2].substr(0, 6), "     1") << c.pkg.name;
        EXPECT_EQ(lst[4], c.heading) << c.pkg.name;
        EXPECT_EQ(lst[5], c.rule) << c.pkg.name;
        EXPECT_EQ(lst[6].substr(0, c.echo.size()), c.echo) << c.pkg.name;
        EXPECT_EQ(g.state(c.pkg).NLIST, 1);
        const float* e = g.entry(c.pkg, 1);
        // Layer, row and column are kept as floats beside the values, so one exact comparison
        // covers the whole entry.
        for (std::size_t f = 0; f < c.fields.size(); ++f)
            EXPECT_EQ(e[f], c.fields[f]) << c.pkg.name << " field " << f + 1;
    }
}

TEST(ListInput, CountLineReuseAndTooMany) {
    Grid g(1, 2, 2);
    // The records form one stream and each RP call takes one period's share, so the calls below
    // must keep this order. A negative count keeps the list, 0 empties it, a positive one replaces
    // it, and one above the maximum of 2 stops the run.
    g.input(kWel, {f10("2") + f10("0"),
                   f10("-1"),  // period 1: nothing to reuse
                   f10("2"), f10("1") + f10("1") + f10("1") + f10("-5"),
                   f10("1") + f10("2") + f10("2") + f10("3.5"),  // period 2: full list
                   f10("-3"),                                    // period 3: reused
                   f10("0"),                                     // period 4: emptied
                   f10("3")});                                   // period 5: too many
    WEL5AL(g.m);
    const ListPackageState& s = *g.m.wel5;

    // With no earlier list, reuse is not an error: the count simply stays at the 0 that AL set.
    g.clearListing();
    WEL5RP(g.m);
    EXPECT_EQ(g.listing(),
              (std::vector<std::string>{"", " REUSING WELLS FROM LAST STRESS PERIOD"}));
    EXPECT_EQ(s.NLIST, 0);

    g.clearListing();
    WEL5RP(g.m);
    ASSERT_GE(g.listing().size(), 3u);
    EXPECT_EQ(g.listing()[2], "     2 WELLS");
    EXPECT_EQ(s.NLIST, 2);

    WEL5RP(g.m);
    EXPECT_EQ(s.NLIST, 2);
    // The second well's rate from period 2 is still in place, so reuse leaves the stored entries
    // alone as well as the count.
    EXPECT_EQ(g.entry(kWel, 2)[3], 3.5f);

    g.clearListing();
    WEL5RP(g.m);
    // An emptied list prints its count but no heading or rule.
    EXPECT_EQ(g.listing(), (std::vector<std::string>{"", "", "     0 WELLS"}));
    EXPECT_EQ(s.NLIST, 0);

    g.clearListing();
    // The message is in the listing although the routine leaves by an exception, so it is written
    // before the throw.
    EXPECT_THROW(WEL5RP(g.m), OrderlyStop);
    EXPECT_EQ(g.listing(),
              (std::vector<std::string>{"", " NWELLS(   3) IS GREATER THAN MXWELL(   2)"}));
}

TEST(ListInput, FreeFormWordsAndListFormCount) {
    Grid g(1, 2, 3);
    g.m.IFREE = 1;
    // The count may end in a comma, and entries may be split by blanks or commas. The second drain
    // gives no auxiliary value, which is stored as 0 and not left over from the drain before it.
    g.input(kDrn, {"2 0 aux id", "2,", "1 1 2 5.0 2.5 7", "1,2,3, 4.5e0, 1"});
    DRN5AL(g.m);
    DRN5RP(g.m);
    ASSERT_EQ(g.m.drn5->NLIST, 2);
    const std::vector<std::vector<float>> expected = {{1, 1, 2, 5, 2.5f, 7}, {1, 2, 3, 4.5f, 1, 0}};
    for (int L = 1; L <= 2; ++L)
        for (std::size_t f = 0; f < 6; ++f)
            EXPECT_EQ(g.entry(kDrn, L)[f], expected[L - 1][f])
                << "entry " << L << " field " << f + 1;
}

// ------------------------------------------------------------- refusals ----

TEST(ListInput, RefusesCellsOutsideTheGridAndNegativeConductances) {
    // Input that RP must refuse, with the number of the offending entry and the exact message.
    struct Case {
        Pkg pkg;
        int ifree;
        std::vector<std::string> records;
        int refused;  // the entry refused; the ones before it are stored
        std::string message;
    };
    // The six fields are enough for any of the packages, and the cell lies inside the grid, so
    // this entry is accepted.
    const std::string ok = f10("1") + f10("1") + f10("1") + f10("1") + f10("1") + f10("0");
    const std::string cell = f10("1") + f10("1") + f10("3");
    const std::vector<Case> cases = {
        {kWel,
         0,
         {f10("2") + f10("0"), f10("2"), ok, f10("0") + f10("1") + f10("1") + f10("9")},
         2,
         " WEL5: WELL 2: LAYER 0 IS OUTSIDE THE GRID (1 TO 2)"},
        {kDrn,
         0,
         {f10("2") + f10("0"), f10("1"), f10("3") + f10("1") + f10("1")},
         1,
         " DRN5: DRAIN 1: LAYER 3 IS OUTSIDE THE GRID (1 TO 2)"},
        {kRiv,
         0,
         {f10("2") + f10("0"), f10("1"), f10("1") + f10("4") + f10("1")},
         1,
         " RIV5: REACH 1: ROW 4 IS OUTSIDE THE GRID (1 TO 3)"},
        {kGhb,
         0,
         {f10("2") + f10("0"), f10("1"), f10("1") + f10("1") + f10("-1")},
         1,
         " GHB5: BOUNDARY 1: COLUMN -1 IS OUTSIDE THE GRID (1 TO 4)"},
        // Conductances of 0 and -0 make entries that do nothing; -1 would
        // drain water into the aquifer with the head above the elevation.
        {kDrn,
         0,
         {f10("3") + f10("0"), f10("3"), cell + f10("5") + f10("0"), cell + f10("5") + f10("-0"),
          cell + f10("5") + f10("-1")},
         3,
         " DRN5: DRAIN 3: CONDUCTANCE OF LAYER 1 ROW 1 COLUMN 3 IS -1.00000; ONLY VALUES OF 0 "
         "OR MORE ARE ALLOWED"},
        {kRiv,
         1,
         {"1 0", "1", "2 3 4 12.5 -0.5 10"},
         1,
         " RIV5: REACH 1: CONDUCTANCE OF LAYER 2 ROW 3 COLUMN 4 IS -0.500000; ONLY VALUES OF 0 OR "
         "MORE ARE ALLOWED"},
        // However small, and in a cell that takes no part (IBOUND 0 below).
        {kGhb,
         1,
         {"2 0", "2", "1 1 1 4 0", "2 2 2 10 -1e-30"},
         2,
         " GHB5: BOUNDARY 2: CONDUCTANCE OF LAYER 2 ROW 2 COLUMN 2 IS -1.000000E-30; ONLY VALUES "
         "OF 0 OR MORE ARE ALLOWED"},
    };
    for (const auto& c : cases) {
        // Two layers, three rows and four columns give the upper limits quoted in the messages;
        // the sizes differ so that a mixed-up dimension would show.
        Grid g(2, 3, 4);
        g.m.IFREE = c.ifree;
        g.ibound(2, 2, 2) = 0;
        g.input(c.pkg, c.records);
        c.pkg.AL(g.m);
        const ListPackageState& s = g.state(c.pkg);
        EXPECT_THROW(c.pkg.RP(g.m), OrderlyStop) << c.message;
        const auto lst = g.listing();
        ASSERT_GE(lst.size(), 2u);
        EXPECT_EQ(lst.back(), c.message);
        EXPECT_EQ(lst[lst.size() - 2], "") << c.message;
        // The accepted entries before the refused one are in layer 1, so a first field of 1 shows
        // that they were stored.
        for (int L = 1; L < c.refused; ++L)
            EXPECT_EQ(g.entry(c.pkg, L)[0], 1.0f) << c.message << " entry " << L;
        // The refused entry was not stored.
        const float* bad = g.entry(c.pkg, c.refused);
        // The list's space still holds its initial zeros here, so the check runs before any field
        // of the entry is written.
        for (int f = 0; f < s.NV; ++f) EXPECT_EQ(bad[f], 0.0f) << c.message;
    }

    Grid neg(1, 1, 1);
    neg.input(kGhb, {f10("-5") + f10("0")});
    const int64 xnext = neg.m.XNEXT;
    // The refusal must come before the space is reserved: with five fields to a boundary, a
    // maximum of -5 would move XNEXT back by 25 and over arrays already laid out.
    EXPECT_THROW(GHB5AL(neg.m), OrderlyStop);
    EXPECT_EQ(neg.listing().back(), " GHB5: MAXIMUM MXBND -5 IS NEGATIVE");
    EXPECT_EQ(neg.m.XNEXT, xnext);

    Grid unit(1, 1, 1);
    // The same unit number as in the allocation tests, but opened as formatted, which AL does not
    // accept for cell-by-cell flows.
    unit.units.openMemory(kCbc, "cbc.txt", "", Form::Formatted);
    unit.input(kWel, {f10("1") + f10("40")});
    EXPECT_THROW(WEL5AL(unit.m), OrderlyStop);
    EXPECT_NE(unit.listing().back().find("UNIT 40"), std::string::npos) << unit.listing().back();
}

// ------------------------------------------------------------------ terms ----

TEST(ListTerms, EachPackageAddsItsTermOnlyInVariableHeadCells) {
    struct Case {
        Pkg pkg;
        std::string values;  // fixed-form fields after layer, row, column
        double head;
        int ibound;
        float dhcof, drhs;  // expected change of HCOF and RHS
    };
    const std::string e5 = f10("5"), c2 = f10("2");
    // With the flow into a cell written as P * h + q, HCOF gains P and RHS loses q. A well of -100
    // therefore adds 100 to RHS. A drain or connected reach with level 5 and conductance 2 gives 2
    // * (5 - h), so -2 and -10. A perched reach no longer depends on the head: 2 * (5 - 3) = 4
    // flows in and RHS drops by 4.
    const std::vector<Case> cases = {
        {kWel, f10("-100"), 0.0, 1, 0.0f, 100.0f},
        {kWel, f10("-100"), 0.0, -1, 0.0f, 0.0f},
        {kDrn, e5 + c2, 5.5, 1, -2.0f, -10.0f},  // above the elevation
        {kDrn, e5 + c2, 5.0, 1, 0.0f, 0.0f},     // at it: nothing
        {kDrn, e5 + c2, 4.0, 1, 0.0f, 0.0f},
        {kRiv, e5 + c2 + f10("3"), 4.0, 1, -2.0f, -10.0f},  // connected
        {kRiv, e5 + c2 + f10("3"), 3.0, 1, 0.0f, -4.0f},    // at the bottom: perched
        {kRiv, e5 + c2 + f10("3"), -50.0, 1, 0.0f, -4.0f},
        {kGhb, e5 + c2, 100.0, 1, -2.0f, -10.0f},
        {kGhb, e5 + c2, 100.0, -1, 0.0f, 0.0f},  // constant head
        {kGhb, e5 + c2, 100.0, 0, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        Grid g(1, 1, 2);
        g.load(c.pkg, {f10("1") + f10("0"), f10("1"), f10("1") + f10("1") + f10("2") + c.values});
        g.head(1, 1, 2) = c.head;
        g.ibound(1, 1, 2) = c.ibound;
        // Starting from values other than 0 shows that FM adds to what other packages left there
        // instead of replacing it.
        g.hcof(1, 1, 2) = -1.0f;
        g.rhs(1, 1, 2) = -3.0f;
        c.pkg.FM(g.m);
        EXPECT_EQ(g.hcof(1, 1, 2), -1.0f + c.dhcof) << c.pkg.name << " h=" << c.head;
        EXPECT_EQ(g.rhs(1, 1, 2), -3.0f + c.drhs) << c.pkg.name << " h=" << c.head;
        // Column 1 has no entry, so a term placed in the wrong cell would show here.
        EXPECT_EQ(g.hcof(1, 1, 1), 0.0f);
        EXPECT_EQ(g.rhs(1, 1, 1), 0.0f);
    }

    // Entries sharing a cell add one after the other.
    Grid g(1, 1, 1);
    g.load(kWel, {f10("2") + f10("0"), f10("2"), f10("1") + f10("1") + f10("1") + f10("-100"),
                  f10("1") + f10("1") + f10("1") + f10("-25")});
    WEL5FM(g.m);
    WEL5FM(g.m);  // a second iteration adds again: BAS clears between them
    // Both wells over two calls: (100 + 25) * 2 = 250.
    EXPECT_EQ(g.rhs(1, 1, 1), 250.0f);
}

// ---------------------------------------------------------------- budgets ----

TEST(ListBudget, RowsBuffAndFlowSlots) {
    struct Case {
        Pkg pkg;
        std::vector<std::string> entries;  // fixed-form values after the cell, one per column 1..3
        std::vector<double> heads;         // heads of columns 1..3
        std::vector<float> q;              // expected flow of each entry
        float rin, rout;
    };
    // Above 16777216, which is 2 to the power 24, neighbouring 4-byte values are 2 apart, so
    // adding 1 twice in 4 bytes would never move the sum, while 8 bytes reach 16777218. The river
    // case gives 2 * (5 - 6) = -2, 2 * (5 - 4) = 2 and, perched, 2 * (5 - 3) = 4, hence 6 in and 2
    // out.
    const std::vector<Case> cases = {
        // The sums run in 8 bytes: a 4-byte sum would lose both small rates.
        {kWel, {f10("16777216"), f10("1"), f10("1")}, {0, 0, 0}, {16777216, 1, 1}, 16777218.0f, 0},
        {kWel, {f10("-100"), f10("40"), f10("0")}, {0, 0, 0}, {-100, 40, 0}, 40, 100},
        // Above, at and below the elevation.
        {kDrn,
         {f10("5") + f10("2"), f10("5") + f10("2"), f10("5") + f10("2")},
         {6.5, 5.0, 4.0},
         {-3, 0, 0},
         0,
         3},
        // Connected above the stage, connected below it, perched.
        {kRiv,
         {f10("5") + f10("2") + f10("3"), f10("5") + f10("2") + f10("3"),
          f10("5") + f10("2") + f10("3")},
         {6.0, 4.0, 1.0},
         {-2, 2, 4},
         6,
         2},
        {kGhb,
         {f10("10") + f10("0.5"), f10("10") + f10("0.5"), f10("10") + f10("0.5")},
         {12.0, 10.0, 8.0},
         {-1, 0, 1},
         1,
         1},
    };
    for (const auto& c : cases) {
        Grid g(1, 1, 4);
        // The CBC option reserves the flow slot that is read back below; without it the last value
        // of an entry would be one of its input fields.
        std::vector<std::string> records = {f10("3") + f10("0") + " CBC", f10("3")};
        for (std::size_t e = 0; e < c.entries.size(); ++e)
            records.push_back(f10("1") + f10("1") + f10(std::to_string(e + 1)) + c.entries[e]);
        g.load(c.pkg, records);
        for (int j = 1; j <= 3; ++j) g.head(1, 1, j) = c.heads[static_cast<std::size_t>(j - 1)];
        g.ibound(1, 1, 4) = -1;
        // Index 3 counts from 0 and is column 4, which has no entry. BUFF is shared work space, so
        // a value left by an earlier user must not survive into this package's flows.
        g.m.R(g.m.LXBUFF)[3] = 99.0f;  // cleared by the budget
        g.m.DELT = 2.0f;
        c.pkg.BD(g.m);
        // NBUD is the next free budget row, counted from 1, so 2 means that exactly one row was
        // added.
        ASSERT_EQ(g.m.NBUD, 2) << c.pkg.name;
        // In a row, places 2 and 3 hold the rates in and out, and places 0 and 1 the volumes. The
        // volumes start from 0 here, so after one step of length 2 they are twice the rates.
        EXPECT_EQ(g.m.BUDVAL[0][2], c.rin) << c.pkg.name;
        EXPECT_EQ(g.m.BUDVAL[0][3], c.rout) << c.pkg.name;
        EXPECT_EQ(g.m.BUDVAL[0][0], c.rin * 2.0f) << c.pkg.name;
        EXPECT_EQ(g.m.BUDVAL[0][1], c.rout * 2.0f) << c.pkg.name;
        const int nv = g.state(c.pkg).NV;
        for (int j = 1; j <= 3; ++j) {
            const float q = c.q[static_cast<std::size_t>(j - 1)];
            EXPECT_EQ(g.buff(1, 1, j), q) << c.pkg.name << " column " << j;
            EXPECT_EQ(g.entry(c.pkg, j)[nv - 1], q) << c.pkg.name << " flow slot " << j;
        }
        EXPECT_EQ(g.buff(1, 1, 4), 0.0f);
    }

    Grid g(1, 1, 1);
    g.load(kGhb, {f10("1") + f10("0"), f10("0")});
    GHB5BD(g.m);
    EXPECT_EQ(g.m.BUDLBL[0], " HEAD DEP BOUNDS");
    EXPECT_EQ(g.m.NBUD, 2);  // a row also without entries
    EXPECT_EQ(g.m.BUDVAL[0][2], 0.0f);
}

TEST(ListBudget, ListingFormOfTheFlows) {
    Grid g(2, 3, 4);
    // The -1 selects printing. Boundary 1 sees a head of 0 and gives 0.001 * (1.5 - 0) = 0.0015;
    // boundary 2 gives 100 * (1 - 2) = -100. Boundary 3 lies in a cell made inactive below, so it
    // gets no line, yet the others keep their own numbers.
    g.load(kGhb, {f10("3") + f10("-1"), f10("3"),
                  f10("2") + f10("3") + f10("4") + f10("1.5") + f10("0.001"),
                  f10("1") + f10("1") + f10("1") + f10("1") + f10("100"),
                  f10("1") + f10("2") + f10("1") + f10("1") + f10("100")});
    g.ibound(1, 2, 1) = 0;
    g.head(1, 1, 1) = 2.0;
    g.m.KPERIOD = 3;
    g.m.KSTEP = 12;
    g.m.ICBCFL = 1;
    g.clearListing();
    GHB5BD(g.m);
    const std::vector<std::string> expected = {
        "",
        "  HEAD DEP BOUNDS   PERIOD  3   STEP 12",
        " BOUNDARY   1   LAYER  2   ROW   3   COL   4   RATE   1.500000E-03",
        " BOUNDARY   2   LAYER  1   ROW   1   COL   1   RATE   -100.000    ",
    };
    EXPECT_EQ(g.listing(), expected);

    // Not asked for this step, or no entry active: no lines at all.
    for (int icbcfl : {0, 1}) {
        g.m.ICBCFL = icbcfl;
        // Changed only in the second pass: the first shows that ICBCFL 0 silences active entries,
        // the second that the title is left out too when no entry has a flow to print.
        if (icbcfl == 1) g.ibound(2, 3, 4) = g.ibound(1, 1, 1) = -1;
        g.clearListing();
        GHB5BD(g.m);
        EXPECT_TRUE(g.listing().empty()) << icbcfl;
    }
}

TEST(ListBudget, CellByCellRecordsInBothForms) {
    const std::string dir = vtest::freshDir("listpkg_cbc");
    struct Case {
        int icbcfl;
        int count;
        std::size_t records;  // records written for the term
    };
    // ICBCFL 1 writes the full array as a header and the values, 2 records, and nothing when the
    // list is empty. ICBCFL 2 writes the compact list as 3 leading records and one for each entry:
    // 5 with two wells, 3 with none.
    for (const Case c : {Case{1, 2, 2}, Case{2, 2, 5}, Case{1, 0, 0}, Case{2, 0, 3}}) {
        Grid g(2, 1, 3);
        const std::string path = dir + "/wel.cbc";
        // The path is the same in each pass, so Replace is needed to discard the records of the
        // pass before.
        g.units.open(kCbc, path, Form::Unformatted, Access::Sequential, 0, Status::Replace);
        std::vector<std::string> records = {f10("2") + f10("40"), f10(std::to_string(c.count))};
        if (c.count > 0) {
            records.push_back(f10("2") + f10("1") + f10("3") + f10("-7.5"));
            records.push_back(f10("1") + f10("1") + f10("2") + f10("4"));
        }
        g.load(kWel, records);
        g.ibound(1, 1, 2) = 0;  // the second well is inactive: flow 0
        g.m.ICBCFL = c.icbcfl;
        g.m.DELT = 0.5f;
        g.m.TIMPER = 1.5f;
        g.m.TIMTOT = 4.5f;
        WEL5BD(g.m);
        // Closed before the file is read back by name, so that buffered output has reached it.
        g.units.close(kCbc);
        ASSERT_EQ(vtest::readBinaryRecords(path).size(), c.records) << c.icbcfl << " " << c.count;
        const auto terms = vtest::readBudgetTerms(path);
        if (c.records == 0) continue;
        ASSERT_EQ(terms.size(), 1u);
        const vtest::BudgetTerm& t = terms[0];
        EXPECT_EQ(t.label, "           WELLS");
        EXPECT_EQ(t.compact, c.icbcfl != 1);
        EXPECT_EQ(t.nlay, 2);
        if (c.icbcfl == 1) {
            ASSERT_EQ(t.values.size(), 6u);
            // Values run by column, then row, then layer: (2 - 1) * 3 + (3 - 1) = 5, counted from
            // 0.
            EXPECT_EQ(t.values[5], -7.5f);  // layer 2, column 3
            EXPECT_EQ(t.values[1], 0.0f);
        } else {
            EXPECT_EQ(t.type, 2);
            EXPECT_EQ(t.delt, 0.5f);
            ASSERT_EQ(t.entries.size(), static_cast<std::size_t>(c.count));
            if (c.count == 0) continue;
            // The compact form numbers cells from 1, so the same cell is 6 here. Entries keep the
            // order of the input list, and the inactive well is still written, with flow 0, so the
            // number of entries matches the list.
            EXPECT_EQ(t.entries[0], std::make_pair(6, -7.5f));
            EXPECT_EQ(t.entries[1], std::make_pair(2, 0.0f));
        }
    }
}
