// Flows and heads specified at times: the package routines on a hand-built
// model (input echo, the step values, the budget forms).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "boundaries/fhb1.h"
#include "fhb_series.h"
#include "framework/model.h"
#include "framework/stop.h"
#include "support/hand_model.h"
#include "support/readers.h"
#include "support/stops.h"
#include "support/vtest.h"

namespace {

using bndtest::kCbc;
using bndtest::kIn;
using fhbtest::seriesIntegral;

class Grid : public bndtest::Grid {
public:
    using bndtest::Grid::Grid;
    void load(const std::vector<std::string>& records) {
        input(SLOT_FHB, records);
        FHB1AL(m);
        FHB1RP(m);
    }
    Fhb1State& s() { return *m.fhb1; }
    // Step from t1 to t2 and advance the package.
    void step(float t1, float t2) {
        m.TIMTOT = t2;
        m.DELT = t2 - t1;
        FHB1AD(m);
    }
    float flowValue(int L, int e) { return m.R(s().LXFHFV)[(L - 1) * s().NFHDFV + e - 1]; }
    float headAux(int L, int a) { return m.R(s().LXFHHA)[(L - 1) * s().NFHAXH + a - 1]; }
    std::int32_t& ibound(int k, int i, int j) { return m.I(m.LXIBOUND)[m.cell(k, i, j)]; }
    double& head(int k, int i, int j) { return m.D(m.LXHNEW)[m.cell(k, i, j)]; }
    float hprev(int k, int i, int j) { return m.R(m.LXHPREV)[m.cell(k, i, j)]; }
};

// Values of a series as one list-form text.
std::string join(const std::vector<float>& v) {
    std::string s;
    for (float x : v) s += " " + std::to_string(x);
    return s;
}

}  // namespace

// ---------------------------------------------------------- step values ----

// The step flow is the average of the series over the step: the worked
// examples of the trapezoid rule, steps ending on a given time, repeated
// times (a step change), extrapolation past the last time, and equal last
// times (the last value held).
TEST(FhbStepFlow, AverageOfTheSeriesOverTheStep) {
    struct Case {
        const char* what;
        std::vector<float> times, rates;
        float t1, t2, flow;
    };
    const std::vector<Case> cases = {
        {"trapezoids across a time", {0, 10, 20}, {0, 10, 10}, 5, 15, 8.75f},
        {"no time inside the step", {0, 10, 20}, {0, 10, 10}, 2, 8, 5.0f},
        {"ending on a given time", {0, 10, 20}, {0, 10, 10}, 5, 10, 7.5f},
        {"step change at repeated times", {0, 10, 10, 20}, {1, 1, 5, 5}, 5, 15, 3.0f},
        {"beyond the last time: extrapolated", {0, 10}, {0, 10}, 20, 30, 25.0f},
        {"straddling equal last times", {0, 10, 10}, {1, 1, 5}, 5, 15, 3.0f},
        {"wholly beyond equal last times", {0, 10, 10}, {1, 1, 5}, 15, 25, 5.0f},
        {"starting on equal last times", {0, 10, 10}, {1, 1, 5}, 10, 14, 5.0f},
        {"first two times both zero", {0, 0, 10}, {2, 4, 4}, 0, 5, 4.0f},
        {"negative rates", {0, 10}, {-2, -4}, 0, 10, -3.0f},
    };
    for (const Case& c : cases) {
        Grid g(1, 1, 2);
        const int nt = static_cast<int>(c.times.size());
        g.load({std::to_string(nt) + " 1 0 0 0 0 0", "11 1.0 0", join(c.times), "11 1.0 0",
                "1 1 2 0" + join(c.rates)});
        g.step(c.t1, c.t2);
        EXPECT_FLOAT_EQ(g.flowValue(1, 1), c.flow) << c.what;
        EXPECT_NEAR(g.flowValue(1, 1),
                    seriesIntegral({c.times.begin(), c.times.end()},
                                   {c.rates.begin(), c.rates.end()}, c.t1, c.t2) /
                        (c.t2 - c.t1),
                    1e-5)
            << c.what;
    }
}

// Heads at the end of the step go to HNEW and HPREV of cells made
// constant-head; auxiliary quantities are taken at their weighted point of
// the step; a steady-state model with IFHSTDY 0 uses the first values.
TEST(FhbStepValues, HeadsAndAuxiliariesAtTheirTimes) {
    struct Case {
        int isteady, ifhstdy;
        float head, flowAux1, flowAux2, headAux;
    };
    // Series over times 0 and 40: head 0 -> 40, flow auxiliaries 100 -> 140
    // and 0 -> -40, head auxiliary 1 -> 5. Step from 10 to 20; weights 0.0,
    // 1.0 and 0.25.
    const Case cases[] = {
        {0, 0, 20.0f, 110.0f, -20.0f, 2.25f},
        {1, 1, 20.0f, 110.0f, -20.0f, 2.25f},
        {1, 0, 0.0f, 100.0f, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        Grid g(1, 1, 3);
        g.m.ISTEADY = c.isteady;
        g.head(1, 1, 3) = 7.0;
        g.ibound(1, 1, 3) = 0;
        g.load({"2 1 2 " + std::to_string(c.ifhstdy) + " 0 2 1", "start 0.0", "end 1.0", "aux 0.25",
                "11 1.0 0", "0 40", "11 1.0 0", "1 1 1 0 3 3", "11 1.0 0", "100 140", "11 1.0 0",
                "0 -40", "11 1.0 0", "1 1 2 0 0 40", "1 1 3 0 0 40", "11 1.0 0", "1 5", "1 5"});
        g.step(10, 20);
        const std::string why =
            "ISTEADY " + std::to_string(c.isteady) + " IFHSTDY " + std::to_string(c.ifhstdy);
        EXPECT_FLOAT_EQ(g.flowValue(1, 1), 3.0f) << why;
        EXPECT_FLOAT_EQ(g.flowValue(1, 3), c.flowAux1) << why;
        EXPECT_FLOAT_EQ(g.flowValue(1, 4), c.flowAux2) << why;
        EXPECT_EQ(g.head(1, 1, 2), static_cast<double>(c.head)) << why;
        EXPECT_EQ(g.hprev(1, 1, 2), c.head) << why;
        EXPECT_FLOAT_EQ(g.headAux(1, 1), c.headAux) << why;
        EXPECT_FLOAT_EQ(g.headAux(2, 1), c.headAux) << why;
        // The listed head cell that was inactive keeps its head and stays inactive.
        EXPECT_EQ(g.head(1, 1, 3), 7.0) << why;
        EXPECT_EQ(g.ibound(1, 1, 3), 0) << why;
        EXPECT_EQ(g.ibound(1, 1, 2), -1) << why;
    }
}

// ---------------------------------------------------------------- input ----

TEST(FhbInput, EchoRecordsAsWritten) {
    Grid g(2, 1, 3);
    g.ibound(1, 1, 2) = -3;  // already constant-head
    g.ibound(2, 1, 3) = 0;
    g.m.ISTEADY = 1;
    g.load({"6 1 3 0 -1 1 0", "concentration_of_salt 0.25", "11 2.0 1", "0 1 2", "3 4 5",
            "11 1.0 1", "2 1 3 9 1 2 3 4 5 6", "11 0.5 1", "8 8 8 8 8 8", "11 1.0 1",
            "1 1 2 0 6*1.5", "2 1 3 0 6*2", "1 1 1 0 6*3"});
    const std::vector<std::string> want = {
        "0FHB1 -- SPECIFIED FLOW PACKAGE, VERSION 1,12/3/96 INPUT READ FROM 11",
        " TOTAL OF    6 TIMES WILL BE USED TO DEFINE VARIATIONS IN FLOW AND HEAD.",
        " FLOW WILL BE SPECIFIED AT A TOTAL OF    1 CELLS.",
        " HEAD WILL BE SPECIFIED AT A TOTAL OF    3 CELLS.",
        " FLOW, HEAD, AND AUX VARIABLES AT TIME=0 WILL BE ",
        " USED IN STEADY-STATE SIMULATIONS.",
        " CELL-BY-CELL FLOWS WILL BE PRINTED WHEN ICBCFL NOT 0",
        "  1 AUXILIARY VARIABLES FOR SPECIFIED-FLOW CELLS WILL",
        "  BE DEFINED BY FHB FOR USE BY OTHER PACKAGES.",
        "       NAME      WEIGHTING FACTOR",
        " --------------------------------",
        " CONCENTRATION_OF       0.25",
        "  0 AUXILIARY VARIABLES FOR SPECIFIED-HEAD CELLS WILL",
        "  BE DEFINED BY FHB FOR USE BY OTHER PACKAGES.",
        // times 6, flow cell 4, its series 6 x 2, its values 3, head cells
        // 3 x 4, their series 3 x 6; after the basic arrays' 69 elements
        "       55 ELEMENTS IN X ARRAY ARE USED BY FHB1",
        "      124 ELEMENTS OF X ARRAY USED OUT OF  100000",
        " TIMES FOR SPECIFIED-FLOW AND HEAD VALUES WILL BE READ ON UNIT  11 AND",
        " MULTIPLIED BY   2.000    .",
        "     6 TIMES FOR SPECIFYING FLOWS AND HEADS:",
        "                       1           2           3           4           5",
        "                       6",
        "                 ------------------------------------------------------------",
        "                    0.000       2.000       4.000       6.000       8.000    ",
        "                    10.00    ",
        "",
        " CELL INDICIES AND SPECIFIED-FLOW RATES WILL BE READ ON UNIT  11. RATES WILL",
        " BE MULTIPLIED BY   1.000    .",
        " LAYER  ROW  COL IAUX              FLOW RATES",
        " -------------------------------------------------------------------------------",
        "    2    1    3    9   1.000       2.000       3.000       4.000       5.000    ",
        "                       6.000    ",
        "",
        " CONCENTRATION_OFFOR SPECIFIED-FLOW CELLS WILL BE READ ON UNIT  11.",
        " VALUES WILL BE MULTIPLIED BY  0.5000    .",
        " LAYER  ROW  COL IAUX  CONCENTRATION_OF",
        " -------------------------------------------------------------------------------",
        "    2    1    3    9   4.000       4.000       4.000       4.000       4.000    ",
        "                       4.000    ",
        "",
        " CELL INDICIES AND SPECIFIED-HEAD VALUES WILL BE READ ON UNIT  11. HEAD VALUES",
        " WILL BE MULTIPLIED BY   1.000    .",
        " LAYER  ROW  COL IAUX             HEAD VALUES",
        " -------------------------------------------------------------------------------",
        "    1    1    2    0   1.500       1.500       1.500       1.500       1.500    ",
        "                       1.500    ",
        " SPECIFIED-HEAD VALUE IGNORED AT ROW    1, COLUMN    3, AND LAYER    2.",
        "    1    1    1    0   3.000       3.000       3.000       3.000       3.000    ",
        "                       3.000    ",
    };
    EXPECT_EQ(g.listing(), want);
    EXPECT_EQ(g.ibound(1, 1, 2), -3);  // stays constant-head
    EXPECT_EQ(g.ibound(1, 1, 1), -1);
    EXPECT_EQ(g.ibound(2, 1, 3), 0);
    // The flow block's auxiliary series follows its rates in FHFS.
    const float* fs = g.m.R(g.s().LXFHFS);
    EXPECT_EQ(std::vector<float>(fs, fs + 12),
              (std::vector<float>{1, 2, 3, 4, 5, 6, 4, 4, 4, 4, 4, 4}));
}

// No cells: the package withdraws, reserves nothing and reads no times. A
// negative count with no cells of the other kind also withdraws.
TEST(FhbInput, WithdrawsWithoutCells) {
    for (const char* first : {"2 0 0 0 0 0 0", "0 -3 0 1 5 9 9"}) {
        Grid g(1, 1, 2);
        const int64 xnext = g.m.XNEXT;
        g.input(SLOT_FHB, {first});
        FHB1AL(g.m);
        EXPECT_EQ(g.m.PKGUNIT[SLOT_FHB], 0) << first;
        EXPECT_EQ(g.m.XNEXT, xnext) << first;
        const auto lst = g.listing();
        ASSERT_EQ(lst.size(), 3u) << first;
        EXPECT_EQ(lst[1], " SPECIFIED FLOW AND HEAD BOUNDARY OPTION CANCELLED.");
        EXPECT_EQ(lst[2], " NO BOUNDARY CELLS WERE SPECIFIED.");
    }
}

// Refusals: each ends the run with its records last on the listing and,
// where it matters, before IBOUND is changed or anything is reserved.
TEST(FhbInput, RefusalsStopWithTheirMessages) {
    struct Case {
        const char* what;
        std::vector<std::string> input;
        std::vector<std::string> last;  // the last records of the listing
    };
    const std::vector<Case> cases = {
        {"first time not zero, then decreasing",
         {"2 0 1 0 0 0 0", "11 1.0 0", "1 0"},
         {" STARTING TIME FOR SPECIFIED FLOWS AND HEADS MUST BE ZERO. ABORTING.",
          " TIMES FOR SPECIFIED FLOWS MUST INCREASE.  ABORTING."}},
        {"decreasing once",
         {"4 0 1 0 0 0 0", "11 1.0 0", "0 10 5 2"},
         {" MULTIPLIED BY   1.000    .", " TIMES FOR SPECIFIED FLOWS MUST INCREASE.  ABORTING."}},
        {"no times",
         {"0 0 1 0 0 0 0"},
         {" SIMULATION ABORTING.  NOT ENOUGH TIMES SPECIFIED FOR FHB1 PACKAGE."}},
        {"negative head count",
         {"2 1 -1 0 0 0 0"},
         {"", " FHB1: NUMBER OF SPECIFIED-HEAD CELLS NFHHED = -1 IS NEGATIVE"}},
        {"negative auxiliary count",
         {"2 1 0 0 0 -2 0"},
         {"", " FHB1: NUMBER OF FLOW AUXILIARY VARIABLES NFHAXF = -2 IS NEGATIVE"}},
        {"six head auxiliaries",
         {"2 1 0 0 0 0 6"},
         {"  ABORTING. A MAXIMUM OF 5 AUXILIARY VARIABLES CAN BE DEFINED BY FHB.",
          " FHB1: NFHAXH = 6 IS MORE THAN 5"}},
        {"weight above one",
         {"2 1 0 0 0 1 0", "c 1.5"},
         {" C                      1.50", "  Aborting. Weights for Auxiliary variables cannot",
          "  be less than 0.0 or greater than 1.0."}},
        {"head cell outside the grid",
         {"1 0 2 0 0 0 0", "11 1.0 0", "0", "11 1.0 0", "1 1 2 0 5", "1 1 3 0 5"},
         {"",
          " FHB1: HEAD CELL 2 (LAYER 1, ROW 1, COLUMN 3): COLUMN 3 IS OUTSIDE THE GRID (1 TO 2)"}},
        {"data unit not open",
         {"1 0 1 0 0 0 0", "77 1.0 0"},
         {"",
          " FHB1: TIMES BLOCK: DATA UNIT 77 IS NOT A FILE OPENED FOR FORMATTED SEQUENTIAL READING "
          "BY THE NAME FILE"}},
        {"budget unit formatted",
         {"1 0 1 0 6 0 0"},
         {" FHB1: CELL-BY-CELL UNIT 6 IS NOT A FILE OPENED UNFORMATTED IN THE NAME FILE"}},
    };
    for (const Case& c : cases) {
        Grid g(1, 1, 2);
        const int64 xnext = g.m.XNEXT;
        g.input(SLOT_FHB, c.input);
        EXPECT_EQ(vtest::stopStatus([&] {
                      FHB1AL(g.m);
                      FHB1RP(g.m);
                  }),
                  kExitErrorStop)
            << c.what;
        const auto lst = g.listing();
        ASSERT_GE(lst.size(), c.last.size()) << c.what;
        EXPECT_EQ(std::vector<std::string>(lst.end() - static_cast<long>(c.last.size()), lst.end()),
                  c.last)
            << c.what;
        if (std::string(c.what).find("negative") != std::string::npos) {
            EXPECT_EQ(g.m.XNEXT, xnext) << c.what;
        }
        // Head cell 1 was made constant-head; the refused cell 2 stored nothing.
        if (std::string(c.what) == "head cell outside the grid") {
            EXPECT_EQ(g.ibound(1, 1, 2), -1);
            EXPECT_EQ(g.m.I(g.s().LXFHHC)[4], 0);
        }
    }
}

// --------------------------------------------------------- terms, budget ----

// Flows enter RHS of variable-head cells only; the budget counts inflow and
// outflow apart, stores the applied flow, and writes each of the three
// cell-by-cell forms.
TEST(FhbBudget, TermsRowAndTheThreeSaveForms) {
    for (int icbcfl : {1, 2}) {
        for (int icb : {kCbc, -1}) {
            Grid g(1, 1, 3);
            g.units.openMemory(kCbc, "fhb.cbc", "", Form::Unformatted);
            g.ibound(1, 1, 1) = -1;
            g.load({"1 3 0 0 " + std::to_string(icb) + " 0 0", "11 1.0 0", "0", "11 1.0 0",
                    "1 1 1 0 9", "1 1 2 0 2.5", "1 1 3 0 -4"});
            g.step(0, 1);
            float* rhs = g.m.R(g.m.LXRHS);
            std::fill(rhs, rhs + 3, 1.0f);
            FHB1FM(g.m);
            EXPECT_EQ(std::vector<float>(rhs, rhs + 3), (std::vector<float>{1.0f, -1.5f, 5.0f}));
            g.clearListing();
            g.m.ICBCFL = icbcfl;
            FHB1BD(g.m);
            EXPECT_EQ(g.m.NBUD, 2);
            EXPECT_EQ(g.m.BUDLBL[0], " SPECIFIED FLOWS");
            EXPECT_EQ(g.m.BUDVAL[0][2], 2.5f);
            EXPECT_EQ(g.m.BUDVAL[0][3], 4.0f);
            EXPECT_EQ(g.flowValue(1, 2), 0.0f);  // on a constant-head cell
            EXPECT_EQ(g.flowValue(3, 2), -4.0f);
            const auto terms = vtest::budgetTermsOf(g.units.memoryContents(kCbc));
            const auto lst = g.listing();
            if (icb < 0) {
                EXPECT_TRUE(terms.empty());
                ASSERT_EQ(lst.size(), 2u);
                EXPECT_EQ(
                    lst[0],
                    "0 SPECIFIED FLOWS   PERIOD  1   STEP  1 SEQ NO   2   LAYER  1   ROW    1   "
                    "COL   2   RATE   2.500000    ");
                EXPECT_EQ(
                    lst[1],
                    "0 SPECIFIED FLOWS   PERIOD  1   STEP  1 SEQ NO   3   LAYER  1   ROW    1   "
                    "COL   3   RATE  -4.000000    ");
            } else if (icbcfl == 1) {
                ASSERT_EQ(terms.size(), 1u);
                EXPECT_FALSE(terms[0].compact);
                EXPECT_EQ(terms[0].values, (std::vector<double>{0.0, 2.5, -4.0}));
            } else {
                ASSERT_EQ(terms.size(), 1u);  // two headers, the count, three entries
                EXPECT_EQ(terms[0].type, 2);
                ASSERT_EQ(terms[0].entries.size(), 3u);
                EXPECT_EQ(terms[0].entries[0].first, 1);
                EXPECT_EQ(terms[0].entries[0].second, 0.0f);  // the constant-head cell's entry
                EXPECT_EQ(terms[0].entries[2].first, 3);
                EXPECT_EQ(terms[0].entries[2].second, -4.0f);
            }
        }
    }
}

// Heads only: no flow block is read (not even for a flow auxiliary name),
// the flow arrays take no room, the compact form is a header with no
// entries, the full form writes nothing, and the row is still appended.
TEST(FhbBudget, HeadsOnlyStillAppendTheRow) {
    for (int icbcfl : {1, 2}) {
        Grid g(1, 1, 2);
        g.units.openMemory(kCbc, "fhb.cbc", "", Form::Unformatted);
        g.load({"1 0 1 0 40 1 0", "q 0.5", "11 1.0 0", "0", "11 1.0 0", "1 1 1 0 5"});
        EXPECT_EQ(g.s().LXFHFC, g.s().LXFHHC);
        EXPECT_EQ(g.head(1, 1, 1), 0.0);
        g.step(0, 1);
        EXPECT_EQ(g.head(1, 1, 1), 5.0);
        g.m.ICBCFL = icbcfl;
        FHB1BD(g.m);
        EXPECT_EQ(g.m.NBUD, 2);
        EXPECT_EQ(g.m.BUDVAL[0][2], 0.0f);
        const auto terms = vtest::budgetTermsOf(g.units.memoryContents(kCbc));
        if (icbcfl == 1) {
            EXPECT_TRUE(terms.empty());
        } else {
            ASSERT_EQ(terms.size(), 1u);  // two headers and a count of 0
            EXPECT_EQ(terms[0].type, 2);
            EXPECT_TRUE(terms[0].entries.empty());
        }
    }
}
