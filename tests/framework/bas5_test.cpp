// bas5_test.cpp: routines of the basic package on a bare model context: the
// time summary in every unit, the budget value texts and rows, the check of a
// cell-by-cell unit, the layer lists of output control and the end-of-step
// check of the values a step printed and saved.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "framework/bas5.h"
#include "framework/budget.h"
#include "framework/format.h"
#include "framework/model.h"
#include "framework/stop.h"
#include "framework/units.h"
#include "framework/xarray.h"
#include "support/hand_model.h"
#include "support/stops.h"
#include "support/vtest.h"

namespace {

std::string B(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

TEST(BasTimeSummary, StepLengthInEveryUnit) {
    const std::string dir = vtest::freshDir("time_summary");
    Units units;
    units.open(6, dir + "/t.lst", Form::Formatted, Access::Sequential, 0, Status::Replace);
    Model m(units, 100);
    m.LSTUNIT = 6;
    m.KSTEP = 1;
    m.KPERIOD = 1;
    m.DELT = m.TIMPER = m.TIMTOT = 1.5f;
    struct Case {
        int itunit;
        std::string stepRow;
    };
    const Case cases[] = {
        {4, "   TIME STEP LENGTH 1.29600E+05  2160.0      36.000      1.5000     4.10678E-03"},
        {1, "   TIME STEP LENGTH  1.5000     2.50000E-02 4.16667E-04 1.73611E-05 4.75321E-08"},
        {5, "   TIME STEP LENGTH 4.73364E+07 7.88940E+05  13149.      547.88      1.5000    "},
        {0, B(21) + "     TIME STEP LENGTH =    1.50000    "},
    };
    for (const auto& c : cases) {
        m.ITUNIT = c.itunit;
        SBAS5T(m);
    }
    units.flush(6);
    const auto recs = vtest::readRecords(dir + "/t.lst");
    // Four header records, then three rows (two more in a defined unit).
    ASSERT_EQ(recs.size(), 3u * 9u + 7u);
    const std::size_t stepRow[] = {6, 15, 24, 31};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(recs[stepRow[i]], cases[i].stepRow) << cases[i].itunit;
}

TEST(BasBudget, ValueTexts) {
    struct Case {
        float v;
        bool difference;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, false, "           0.0000"},
        {123.456f, false, "         123.4560"},
        {0.1f, false, "           0.1000"},
        {0.05f, false, "       5.0000E-02"},
        {2.5E12f, false, "       2.5000E+12"},
        {9.99999E11f, false, "       1.0000E+12"},  // at the bound: exponent form
        {9.99998E11f, false, "999998029824.0000"},
        {-0.03f, true, "      -3.0000E-02"},
        {-2.0f, true, "          -2.0000"},
        {9.99999E10f, true, "       1.0000E+11"},
    };
    for (const auto& c : cases) {
        const float upper = c.difference ? 9.99999E10f : 9.99999E11f;
        EXPECT_EQ(budgetValueText(c.v, upper, c.difference), c.text) << c.v;
    }
}

TEST(BasBudget, RowsAccumulateAndStopPastTheTable) {
    const std::string dir = vtest::freshDir("budget_rows");
    Units units;
    units.open(6, dir + "/b.lst", Form::Formatted, Access::Sequential, 0, Status::Replace);
    Model m(units, 100);
    m.LSTUNIT = 6;
    m.DELT = 0.5f;
    for (int step = 0; step < 2; ++step) {
        m.NBUD = 1;
        budgetRow(m, 3.0f, 1.0f, "WELLS");
    }
    EXPECT_EQ(m.NBUD, 2);
    EXPECT_EQ(m.BUDVAL[0][0], 3.0f);  // cumulative in: two steps of 3 x 0.5
    EXPECT_EQ(m.BUDVAL[0][1], 1.0f);
    EXPECT_EQ(m.BUDLBL[0], "WELLS           ");

    m.NBUD = 1;
    for (int n = 1; n <= 40; ++n) budgetRow(m, 0.0f, 0.0f, "         STORAGE");
    EXPECT_THROW(budgetRow(m, 0.0f, 0.0f, "           WELLS"), OrderlyStop);
    EXPECT_EQ(m.NBUD, 41);
    units.flush(6);
    const auto recs = vtest::readRecords(dir + "/b.lst");
    ASSERT_FALSE(recs.empty());
    EXPECT_EQ(recs.back(), " MORE THAN 40 BUDGET TERMS: NO ROW LEFT FOR WELLS");
}

// A cell-by-cell unit must take sequential unformatted records.
TEST(BasBudget, CellByCellUnitMustBeSequentialUnformatted) {
    const std::string dir = vtest::freshDir("budget_unit");
    Units units;
    units.open(6, dir + "/b.lst", Form::Formatted, Access::Sequential, 0, Status::Replace);
    units.open(50, dir + "/seq.cbc", Form::Unformatted);
    units.open(51, dir + "/dir.cbc", Form::Unformatted, Access::Direct, 10);
    units.open(52, dir + "/text.cbc", Form::Formatted);
    Model m(units, 100);
    m.LSTUNIT = 6;
    EXPECT_NO_THROW(checkBudgetUnit(m, "WEL5", 0));
    EXPECT_NO_THROW(checkBudgetUnit(m, "WEL5", -1));
    EXPECT_NO_THROW(checkBudgetUnit(m, "WEL5", 50));
    const struct {
        int unit;
        const char* message;
    } refused[] = {
        {51,
         " WEL5: CELL-BY-CELL UNIT 51 IS A DIRECT-ACCESS FILE; CELL-BY-CELL FLOWS NEED A "
         "SEQUENTIAL FILE"},
        {52, " WEL5: CELL-BY-CELL UNIT 52 IS NOT A FILE OPENED UNFORMATTED IN THE NAME FILE"},
        {53, " WEL5: CELL-BY-CELL UNIT 53 IS NOT A FILE OPENED UNFORMATTED IN THE NAME FILE"},
    };
    for (const auto& c : refused) {
        EXPECT_THROW(checkBudgetUnit(m, "WEL5", c.unit), OrderlyStop) << c.unit;
        units.flush(6);
        EXPECT_EQ(vtest::readRecords(dir + "/b.lst").back(), c.message);
    }
}

TEST(BasOutputControl, LayerListsWrapAfterFifteenLayers) {
    const std::string dir = vtest::freshDir("layer_list");
    Units units;
    units.open(6, dir + "/l.lst", Form::Formatted, Access::Sequential, 0, Status::Replace);
    Model m(units, 100);
    m.LSTUNIT = 6;
    m.NLAYS = 17;
    m.LXIOFLG = 1;
    std::string line = fixedText("SAVE HEAD 17 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 18 4", 80);
    int icol = 11;
    SBAS5L(m, 3, line, icol, "SAVE HEAD");
    units.flush(6);
    EXPECT_EQ(
        vtest::readRecords(dir + "/l.lst"),
        (std::vector<std::string>{
            "    SAVE HEAD FOR LAYERS:  17  1  2  3  4  5  6  7  8  9 10 11 12 13 14", "  15 16"}));
    // 18 is beyond the grid and ends the list, so layer 4 is set only as listed.
    for (int k = 1; k <= 17; ++k) EXPECT_EQ(m.I(1)[2 * 17 + k - 1], 1) << k;
    EXPECT_EQ(m.I(1)[0], 0);  // print-head flags untouched
}

// The end of a step: a head, a drawdown where one is formed, a budget value,
// total or discrepancy, a time (also in seconds) or a value a package noted
// that is not finite in 4 bytes ends the run with a run-time error naming it,
// also written as the last listing record. Each case spoils one value of a
// clean step; a no-flow cell whose starting head is no number forms no
// drawdown and ends nothing.
TEST(BasStepEnd, ValueThatIsNotFiniteEndsTheRun) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Step : vtest::HandModel {
        Step() : HandModel(2, 2, 3) {
            unitSquaresOneStep();
            m.ITUNIT = 4;  // days
            m.TIMPER = m.TIMTOT = 1.0f;
            m.ISTRT = 1;
            reserveX(m, m.LXSTRT, m.NCELLS);
            for (int64 n = 0; n < m.NCELLS; ++n) {
                m.D(m.LXHNEW)[n] = 5.0;
                m.R(m.LXSTRT)[n] = 6.0f;
            }
            m.NBUD = 3;
            m.BUDLBL[0] = "   CONSTANT HEAD";
            m.BUDLBL[1] = "           WELLS";
            for (auto& row : m.BUDVAL)
                for (float& v : row) v = 1.0f;
        }
        float& strt(int k, int i, int j) { return m.R(m.LXSTRT)[at(k, i, j)]; }
    };
    struct Case {
        const char* name;
        std::function<void(Step&)> spoil;
        std::string what;  // "" when the step ends normally
    };
    const Case cases[] = {
        {"head beyond 4 bytes", [](Step& s) { s.hnew(1, 2, 3) = 1.0e39; },
         "HEAD AT LAYER 1, ROW 2, COLUMN 3 IS 1.000000E+39"},
        {"head no number", [](Step& s) { s.hnew(2, 1, 2) = kNaN; },
         "HEAD AT LAYER 2, ROW 1, COLUMN 2 IS NaN"},
        {"drawdown beyond 4 bytes",
         [](Step& s) {
             s.strt(2, 2, 1) = 3.0e38f;
             s.hnew(2, 2, 1) = -3.0e38;
         },
         "DRAWDOWN AT LAYER 2, ROW 2, COLUMN 1 IS 6.000000E+38 (STARTING HEAD 3.000000E+38, HEAD "
         "-3.000000E+38)"},
        {"no drawdown at a no-flow cell",
         [](Step& s) {
             s.ibound(1, 1, 1) = 0;
             s.strt(1, 1, 1) = static_cast<float>(kNaN);
         },
         ""},
        {"budget rate", [](Step& s) { s.m.BUDVAL[1][3] = kInf; },
         "RATE OUT OF BUDGET TERM \"WELLS\" IS Infinity"},
        {"budget total",
         [](Step& s) {
             s.m.BUDVAL[0][0] = 2.0e38f;
             s.m.BUDVAL[1][0] = 2.0e38f;
         },
         "TOTAL CUMULATIVE VOLUME IN OF THE BUDGET IS Infinity"},
        {"rows past the table's end are not looked at", [](Step& s) { s.m.BUDVAL[2][0] = kInf; },
         ""},
        {"total time", [](Step& s) { s.m.TIMTOT = kInf; }, "TOTAL TIME IS Infinity"},
        {"time in seconds",
         [](Step& s) {
             s.m.ITUNIT = 5;  // years
             s.m.TIMTOT = 2.0e31f;
         },
         "TOTAL TIME OF 2.000000E+31 TIME UNITS IS Infinity IN SECONDS"},
        {"a package's note",
         [](Step& s) { s.m.noteNonFinite("RES1: STAGE OF RESERVOIR 1 IS NaN"); },
         "RES1: STAGE OF RESERVOIR 1 IS NaN"},
    };
    for (const Case& c : cases) {
        Step s;
        c.spoil(s);
        if (c.what.empty()) {
            EXPECT_NO_THROW(checkStepEnd(s.m)) << c.name;
            EXPECT_TRUE(s.records().empty()) << c.name;
            continue;
        }
        const std::string message = vtest::runTimeMessage([&] { checkStepEnd(s.m); });
        EXPECT_EQ(message,
                  "TIME STEP 1 OF STRESS PERIOD 1 ENDED WITH A VALUE THAT IS NOT FINITE: " + c.what)
            << c.name;
        const auto lst = s.records();
        ASSERT_FALSE(lst.empty()) << c.name;
        EXPECT_EQ(lst.back(), " " + message) << c.name;
    }
}

}  // namespace
