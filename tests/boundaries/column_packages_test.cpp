// Recharge, evapotranspiration and specified heads on a hand-built model: the
// shared arrays reserved as the basic package lays them out, the package input
// on in-memory units, the AL/RP/FM/BD routines called directly. Checks the
// package's own listing lines, the terms, the budget rows and the compact
// cell-by-cell records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boundaries/chd1.h"
#include "boundaries/evt5.h"
#include "boundaries/rch5.h"
#include "framework/model.h"
#include "framework/stop.h"
#include "support/hand_model.h"
#include "support/readers.h"

namespace {

using bndtest::kCbc;
using bndtest::kIn;
using bndtest::kLst;

// nlay x nrow x ncol unit cells, every cell variable-head at head 0.
class Grid : public bndtest::Grid {
public:
    using bndtest::Grid::Grid;

    // Takes layer, row and column counted from 1 and gives the zero-based offset used to index
    // IBOUND, RHS, BUFF and the other per-cell arrays.
    int64 n(int k, int i, int j) const { return m.cell(k, i, j); }
    // Builds the storage line that the RCH and EVT allocations print last. XNEXT is the next free
    // element, so XNEXT - 1 are in use; the count is right-justified in ten columns after one
    // blank, so 60 gets eight blanks of padding. A count of more than ten digits would make the
    // padding length wrap.
    std::string usedOutOf() const {
        const std::string v = std::to_string(m.XNEXT - 1);
        return " " + std::string(10 - v.size(), ' ') + v +
               " ELEMENTS OF X ARRAY USED OUT OF     100000";
    }
};

}  // namespace

// ------------------------------------------------------------- recharge ----

TEST(RechargePackage, ListingOfAllocationAndFirstPeriodReuse) {
    Grid g(2, 2, 3);
    g.units.openMemory(kCbc, "cbc", "", Form::Unformatted);
    // The second record asks to reuse both the rates and the layer indices although no earlier
    // period has read either, which is what the zero checks at the end rely on.
    g.input(SLOT_RCH, {"         2        40", "        -1        -1"});
    RCH5AL(g.m);
    // Option 2 keeps a rate and a layer index for each vertical column: 2 rows x 3 columns x 2
    // arrays = 12 elements. The number of layers does not enter.
    EXPECT_EQ(g.listing(),
              (std::vector<std::string>{
                  " ",
                  " RCH5 -- RECHARGE PACKAGE, VERSION 5, 6/1/95 INPUT READ FROM UNIT 11",
                  " OPTION 2 -- RECHARGE TO ONE SPECIFIED NODE IN EACH VERTICAL COLUMN",
                  " CELL-BY-CELL FLOWS WILL BE SAVED ON UNIT 40",
                  "         12 ELEMENTS IN X ARRAY ARE USED BY RCH",
                  g.usedOutOf(),
              }));
    g.clearListing();
    RCH5RP(g.m);
    EXPECT_EQ(g.listing(),
              (std::vector<std::string>{" ", " REUSING RECH FROM LAST STRESS PERIOD", " ",
                                        " REUSING IRCH FROM LAST STRESS PERIOD"}));
    // Arrays never read: zero rates, no cell addressed.
    RCH5FM(g.m);
    RCH5BD(g.m);
    EXPECT_EQ(g.m.BUDLBL[0], "        RECHARGE");
    // Elements 2 and 3 of a budget row hold the inflow and outflow rates of the step.
    EXPECT_EQ(g.m.BUDVAL[0][2], 0.0f);
    EXPECT_EQ(g.m.BUDVAL[0][3], 0.0f);
    for (int64 c = 0; c < g.m.NCELLS; ++c) EXPECT_EQ(g.m.R(g.m.LXRHS)[c], 0.0f);

    // Option 4 is just past the last valid code; the stop must come from the allocation routine,
    // with its message as the final listing record.
    Grid bad(1, 1, 1);
    bad.input(SLOT_RCH, {"         4         0"});
    EXPECT_THROW(RCH5AL(bad.m), OrderlyStop);
    EXPECT_EQ(bad.listing().back(), " ILLEGAL OPTION CODE. SIMULATION ABORTING");
}

// Free form: a slash ends the flags record, and the flags not given keep the
// values of the last stress period (here the layer flag stays "reuse").
TEST(RechargePackage, FreeFormFlagsNotGivenKeepTheLastPeriods) {
    Grid g(2, 1, 2);
    g.m.IFREE = 1;
    // Period 1 reads rate 0.5 and layer 2, period 2 sets both flags to -1, and period 3 reads rate
    // 1.5 but ends at the slash, so its layer flag is still the -1 of period 2.
    g.input(SLOT_RCH, {"2 0", "0 0", "CONSTANT 0.5", "CONSTANT 2", "-1 -1", "0 /", "CONSTANT 1.5"});
    RCH5AL(g.m);
    RCH5RP(g.m);
    RCH5RP(g.m);
    // Period 2 printed the same reuse line, so the listing is emptied to make sure the line found
    // below comes from period 3.
    g.clearListing();
    RCH5RP(g.m);
    EXPECT_TRUE(vtest::hasRecord(g.listing(), " REUSING IRCH FROM LAST STRESS PERIOD"));
    RCH5FM(g.m);
    // Recharge is subtracted from RHS, so 1.5 over a unit cell gives -1.5. Finding it in layer 2
    // shows that the index read in period 1 survived two reuses.
    EXPECT_EQ(g.m.R(g.m.LXRHS)[g.n(2, 1, 1)], -1.5f);
    EXPECT_EQ(g.m.R(g.m.LXRHS)[g.n(1, 1, 1)], 0.0f);
}

TEST(RechargePackage, ReceivingCellsBudgetAndCompactRecords) {
    const std::string dir = vtest::freshDir("rch_records");
    struct Case {
        int option;
        int type;  // compact record type
    };
    // Option 1 writes compact type 4, values for layer 1 alone; option 3 writes type 3, which also
    // carries a layer number for each column.
    for (const Case c : {Case{1, 4}, Case{3, 3}}) {
        Grid g(2, 1, 3);
        const std::string path = dir + "/rch.cbc";
        // Both cases use the same path, so the file is replaced each time; a record left from the
        // first case would break the check for exactly one term.
        g.units.open(kCbc, path, Form::Unformatted, Access::Sequential, 0, Status::Replace);
        g.input(SLOT_RCH, {"         " + std::to_string(c.option) + "        40", "         0",
                           "INTERNAL 1 (FREE) -1", "2.0 -0.5 3.0"});
        RCH5AL(g.m);
        RCH5RP(g.m);
        // Column 1: top no-flow; column 2: top active; column 3: top constant head.
        std::int32_t* ib = g.m.I(g.m.LXIBOUND);
        ib[g.n(1, 1, 1)] = 0;
        ib[g.n(1, 1, 3)] = -1;
        // ICBCFL 2 selects the compact form of the cell-by-cell record.
        g.m.ICBCFL = 2;
        RCH5BD(g.m);
        // The file is read back by path below, so the unit is closed first to have the record
        // complete on disk.
        g.units.close(kCbc);
        const float* buff = g.m.R(g.m.LXBUFF);
        if (c.option == 1) {
            // Only column 2 receives: its top cell is the only active top cell.
            EXPECT_EQ(buff[g.n(1, 1, 2)], -0.5f);
            EXPECT_EQ(buff[g.n(2, 1, 1)], 0.0f);
            // The 2.0 of column 1 is dropped rather than moved down to layer 2, and the 3.0 of
            // column 3 falls on a constant head, so no inflow is left.
            EXPECT_EQ(g.m.BUDVAL[0][2], 0.0f);
        } else {
            // Column 1 passes through its no-flow top to layer 2.
            EXPECT_EQ(buff[g.n(2, 1, 1)], 2.0f);
            EXPECT_EQ(buff[g.n(1, 1, 2)], -0.5f);
            EXPECT_EQ(g.m.BUDVAL[0][2], 2.0f);
        }
        // Under either option a constant-head top cell ends the search: the 3.0 of column 3 does
        // not reach the active cell below it.
        EXPECT_EQ(buff[g.n(2, 1, 3)], 0.0f);
        EXPECT_EQ(g.m.BUDVAL[0][3], 0.5f);  // a negative rate is an outflow
        const auto terms = vtest::readBudgetTerms(path);
        ASSERT_EQ(terms.size(), 1u) << c.option;
        const vtest::BudgetTerm& t = terms[0];
        EXPECT_EQ(t.label, "        RECHARGE");
        EXPECT_TRUE(t.compact);
        EXPECT_EQ(t.nlay, 2);
        EXPECT_EQ(t.type, c.type);
        if (c.type == 3) {
            // Indicator: the receiving layer, 1 where nothing was received.
            EXPECT_EQ(t.indicator, (std::vector<int>{2, 1, 1}));
            // The reader spreads the one-layer record over the whole grid by its indicator, so the
            // values can be indexed by cell like BUFF.
            EXPECT_EQ(t.values[g.n(2, 1, 1)], 2.0);
            EXPECT_EQ(t.values[g.n(1, 1, 2)], -0.5);
            EXPECT_EQ(t.values[g.n(1, 1, 3)], 0.0);
        } else {
            EXPECT_EQ(t.values[g.n(1, 1, 2)], -0.5);  // layer 1 only
        }
    }
}

// ------------------------------------------------------ evapotranspiration ----

TEST(EvapotranspirationPackage, ListingTermsBudgetAndRecords) {
    Grid g(1, 1, 4);
    g.units.openMemory(kCbc, "cbc", "", Form::Unformatted);
    // The first flags record reuses all three arrays and the second reads them: surface 10,
    // maximum rates 2, 2, 2 and -2, extinction depth 4.
    g.input(SLOT_EVT, {"         1        40", "        -1        -1        -1",
                       "         0         0         0", "CONSTANT 10.0", "INTERNAL 1 (FREE) -1",
                       "2.0 2.0 2.0 -2.0", "CONSTANT 4.0"});
    EVT5AL(g.m);
    // Option 1 needs no layer indices, so the 12 elements are surface, rate and depth for each of
    // 4 columns.
    EXPECT_EQ(g.listing(),
              (std::vector<std::string>{
                  " ",
                  " EVT5 -- EVAPOTRANSPIRATION PACKAGE, VERSION 5, 9/1/93 INPUT READ FROM UNIT 11",
                  " OPTION 1 -- EVAPOTRANSPIRATION FROM TOP LAYER",
                  " CELL-BY-CELL FLOWS WILL BE SAVED ON UNIT 40",
                  "         12 ELEMENTS OF X ARRAY ARE USED BY EVT",
                  g.usedOutOf(),
              }));
    g.clearListing();
    EVT5RP(g.m);
    EXPECT_EQ(g.listing(),
              (std::vector<std::string>{" ", " REUSING SURF FROM LAST STRESS PERIOD", " ",
                                        " REUSING EVTR FROM LAST STRESS PERIOD", " ",
                                        " REUSING EXDP FROM LAST STRESS PERIOD"}));
    // The second call stands for the next stress period and loads the values that the terms below
    // are worked from.
    EVT5RP(g.m);
    // Heads: at the surface, half-way down, at the extinction depth, half-way
    // with a negative rate.
    double* h = g.m.D(g.m.LXHNEW);
    h[0] = 10.0;
    h[1] = 8.0;
    h[2] = 6.0;
    h[3] = 8.0;
    EVT5FM(g.m);
    const float* hcof = g.m.R(g.m.LXHCOF);
    const float* rhs = g.m.R(g.m.LXRHS);
    // A head equal to the surface counts as above it: the full rate 2 goes to RHS and nothing
    // depends on head.
    EXPECT_EQ(hcof[0], 0.0f);
    EXPECT_EQ(rhs[0], 2.0f);
    // Between the limits, ET = R - R (S - h) / X is split into a part that varies with head, HCOF
    // = -R/X = -2/4, and a constant, RHS = R - R S/X = 2 - 5 = -3. At h = 8 the cell's flow is
    // HCOF h - RHS = -4 + 3 = -1, the value BUFF must show after the budget.
    EXPECT_EQ(hcof[1], -0.5f);
    EXPECT_EQ(rhs[1], 2.0f - 2.0f * 10.0f / 4.0f);
    EXPECT_EQ(hcof[2], 0.0f);
    EXPECT_EQ(rhs[2], 0.0f);
    g.m.ICBCFL = 2;
    EVT5BD(g.m);
    const float* buff = g.m.R(g.m.LXBUFF);
    // BUFF holds flow into the cell, so water lost to ET is negative and the negative rate of the
    // last cell gives +1.
    EXPECT_EQ(buff[0], -2.0f);
    EXPECT_EQ(buff[1], -1.0f);
    EXPECT_EQ(buff[2], 0.0f);
    EXPECT_EQ(buff[3], 1.0f);
    EXPECT_EQ(g.m.BUDLBL[0], "              ET");
    // The gain in the last cell is not booked as inflow; it is netted against the losses in the
    // outflow.
    EXPECT_EQ(g.m.BUDVAL[0][2], 0.0f);
    EXPECT_EQ(g.m.BUDVAL[0][3], 2.0f);  // 2 + 1 - 1
    EXPECT_TRUE(vtest::hasRecord(
        g.listing(),
        " UBDSV3 SAVING \"              ET\" ON UNIT  40 AT TIME STEP  1, STRESS PERIOD  1"));

    Grid bad(1, 1, 1);
    bad.input(SLOT_EVT, {"         3         0"});
    EXPECT_THROW(EVT5AL(bad.m), OrderlyStop);
    EXPECT_EQ(bad.listing().back(), " ILLEGAL ET OPTION CODE. SIMULATION ABORTING");
}

TEST(EvapotranspirationPackage, LayerIndexOutsideTheGridIsRefused) {
    Grid g(2, 1, 2);
    // Option 2 takes a fourth flag, for the layer indices. Column 1 gets the valid layer 1 and
    // column 2 gets 0, so allocation succeeds and the refusal comes when the arrays are read.
    g.input(SLOT_EVT, {"         2         0", "         0         0         0         0",
                       "CONSTANT 1", "CONSTANT 1", "CONSTANT 1", "INTERNAL 1 (FREE) -1", "1 0"});
    EVT5AL(g.m);
    EXPECT_THROW(EVT5RP(g.m), OrderlyStop);
    EXPECT_EQ(g.listing().back(),
              " EVT5: ET LAYER INDEX IEVT AT ROW 1, COLUMN 2 IS LAYER 0, OUTSIDE LAYERS 1 TO 2");
}

// -------------------------------------------------------- specified heads ----

TEST(SpecifiedHeadPackage, ListingAndCellsMadeConstantHead) {
    Grid g(1, 1, 4);
    g.input(SLOT_CHD,
            {"         4", "         3", "         1         1         1      10.0      20.0",
             "         1         1         2       1.5    -0.125",
             "         1         1         3        5.        5.", "         0", "        -1"});
    CHD1AL(g.m);
    const std::vector<std::string> al = g.listing();
    ASSERT_EQ(al.size(), 4u);
    EXPECT_EQ(al[0], "0CHD1 -- CHD PACKAGE, VERSION 1, 09/23/87 INPUT READ FROM UNIT 11");
    EXPECT_EQ(al[1], " A TOTAL OF    4 CONSTANT-HEAD CELLS MAY BE SPECIFIED EACH STRESS PERIOD.");
    // Each of the 4 cells allowed takes five values (layer, row, column, starting head and ending
    // head), hence 20. Room follows the declared maximum, not the 3 cells listed later.
    EXPECT_EQ(al[2], "     20 ELEMENTS IN X ARRAY ARE USED FOR CONSTANT-HEAD CELLS");
    const std::string used = std::to_string(g.m.XNEXT - 1);
    // This package prints the count in a narrower field than RCH and EVT, so usedOutOf() does not
    // match it.
    EXPECT_EQ(al[3], " " + std::string(6 - used.size(), ' ') + used +
                         " ELEMENTS OF X ARRAY USED OUT OF 100000");
    std::int32_t* ib = g.m.I(g.m.LXIBOUND);
    // Together with cell 1, still variable-head, these cover the cases for IBOUND: a positive
    // value is negated with its magnitude kept (5 becomes -5), a no-flow 0 stays 0, and the
    // unlisted -2 is untouched.
    ib[1] = 5;
    ib[2] = 0;
    ib[3] = -2;
    // Reading the list also works out the period length from NSTEPS, TSMULT and DELT, so these
    // must be set before the call.
    g.m.NSTEPS = 3;
    g.m.TSMULT = 2.0f;
    g.clearListing();
    CHD1RP(g.m);
    // Heads are printed to four significant digits, so the number of decimals changes with size:
    // 10.00, 1.500, -0.1250.
    EXPECT_EQ(g.listing(), (std::vector<std::string>{
                               "0",
                               "",
                               "     3 SPECIFIED-HEAD CELLS",
                               "0               LAYER     ROW     COL   STRT HEAD   ENDING HEAD",
                               std::string(16, ' ') + std::string(48, '-'),
                               "                   1        1       1    10.00         20.00    ",
                               "                   1        1       2    1.500       -0.1250    ",
                               "                   1        1       3    5.000         5.000    ",
                           }));
    EXPECT_EQ(ib[0], -1);
    EXPECT_EQ(ib[1], -5);
    EXPECT_EQ(ib[2], 0);
    EXPECT_EQ(ib[3], -2);
    EXPECT_EQ(g.m.PERDUR, 7.0f);  // steps 1, 2, 4

    // Half-way through the period: every listed cell, the no-flow one too.
    g.m.TIMPER = 3.5f;
    // The fraction is TIMPER / PERDUR = 3.5 / 7 = 0.5, so cell 1 gets 10 + (20 - 10) x 0.5 = 15,
    // written to both HNEW and HPREV.
    CHD1FM(g.m);
    EXPECT_EQ(g.m.D(g.m.LXHNEW)[0], 15.0);
    EXPECT_EQ(g.m.R(g.m.LXHPREV)[0], 15.0f);
    EXPECT_EQ(g.m.D(g.m.LXHNEW)[2], 5.0);

    g.clearListing();
    // With a multiplier of 1 the period length is simply 4 x 2.5 = 10; the geometric-series
    // formula would divide zero by zero here.
    g.m.NSTEPS = 4;
    g.m.TSMULT = 1.0f;
    g.m.DELT = 2.5f;
    CHD1RP(g.m);
    EXPECT_EQ(g.listing(), (std::vector<std::string>{"0", "", "     0 SPECIFIED-HEAD CELLS"}));
    EXPECT_EQ(g.m.PERDUR, 10.0f);
    EXPECT_EQ(ib[0], -1);  // stays constant head
    g.clearListing();
    // The -1 record reuses the list of the period before, which was empty; the count must stay 0
    // and not take the -1 itself.
    CHD1RP(g.m);
    EXPECT_EQ(g.listing(),
              (std::vector<std::string>{"0REUSING CONSTANT-HEAD CELLS FROM LAST STRESS PERIOD"}));
    EXPECT_EQ(g.m.chd1->NCHDC, 0);
}
