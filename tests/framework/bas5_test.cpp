// bas5_test.cpp: routines of the basic package on a bare model context: the
// time summary in every unit, the budget value texts and rows, the check of a
// cell-by-cell unit and the layer lists of output control.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/bas5.h"
#include "framework/budget.h"
#include "framework/format.h"
#include "framework/model.h"
#include "framework/stop.h"
#include "framework/units.h"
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

}  // namespace
