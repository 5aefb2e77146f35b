// bas5_models_test.cpp: models of the basic package and output control. On
// real files, routine by routine as the driver calls them, for what whole
// runs without a solver cannot reach: converged time steps (the word-form
// blocks over several steps and periods, the budget table, drawdowns that
// differ from zero) and the time-step lengths; and a whole run whose step
// does not converge.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/bas5.h"
#include "framework/budget.h"
#include "framework/format.h"
#include "framework/model.h"
#include "framework/stop.h"
#include "framework/units.h"
#include "support/readers.h"
#include "support/vtest.h"

namespace {

namespace fs = std::filesystem;

std::string B(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// A model of the given basic input and output control in a fresh directory
// (also the working directory, for the relative names of the name file),
// defined, allocated and read by the basic package as the driver does.
class BasModel : public ::testing::Test {
protected:
    void SetUp() override {
        dir = vtest::freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        cwd = fs::current_path();
        fs::current_path(dir);
    }
    void TearDown() override {
        model.reset();
        units.closeAll();
        fs::current_path(cwd);
    }
    void build(const std::string& nameFile, const std::string& bas, const std::string& oc = "") {
        vtest::writeFile("m.nam", nameFile);
        vtest::writeFile("m.bas", bas);
        if (!oc.empty()) vtest::writeFile("m.oc", oc);
        units.open(99, "m.nam", Form::Formatted, Access::Sequential, 0, Status::Old);
        model = std::make_unique<Model>(units);
        BAS5DF(*model);
        BAS5AL(*model);
        BAS5RP(*model);
        newRecords();
    }
    // One converged time step up to the end of output control (a solver
    // would have run between BAS5AD and BAS5OC).
    void stepToOutputControl(int kper, int kstp) {
        Model& m = *model;
        m.KPERIOD = kper;
        if (kstp == 1) BAS5ST(m);
        m.KSTEP = kstp;
        BAS5AD(m);
        m.ICONV = 1;
        BAS5OC(m);
        m.NBUD = 1;
    }
    // The listing records written since the last call.
    std::vector<std::string> newRecords() {
        units.flush(model->LSTUNIT);
        auto all = vtest::readRecords("m.lst");
        std::vector<std::string> fresh(all.begin() + static_cast<long>(seen), all.end());
        seen = all.size();
        return fresh;
    }
    std::string dir;
    fs::path cwd;
    Units units;
    std::unique_ptr<Model> model;
    std::size_t seen = 0;
};

const std::string kNames = "LIST 6 m.lst\nBAS 1 m.bas\nOC 22 m.oc\n";

// One layer of one row and two columns; `periods` holds the period records.
std::string basInput(const std::string& periods, int nper, const std::string& storage = "0 1") {
    return "title\ntitle\n1 1 2 " + std::to_string(nper) + " 4\nFREE\n" + storage +
           "\nCONSTANT 1\n0.\nCONSTANT 10.\n" + periods;
}

TEST_F(BasModel, WordFormBlocksOverStepsAndPeriods) {
    // The block for step 3 comes before the block for step 2: step 2 passes
    // without output, and that block is applied, with a warning, at the first
    // step of period 2.
    build(kNames, basInput("3. 3 1.\n3. 3 1.\n", 2),
          "PERIOD 1 STEP 3\n  PRINT BUDGET\nPERIOD 1 STEP 2\n\n  PRINT HEAD\n");
    Model& m = *model;
    struct Expected {
        int kper, kstp, ihdout, ibudprt;
        std::vector<std::string> lines;  // written by output control
    };
    const std::string none = " NO OUTPUT CONTROL FOR STRESS PERIOD";
    const Expected steps[] = {
        {1, 1, 0, 0, {"", none + "  1   TIME STEP  1"}},
        {1, 2, 0, 0, {"", none + "  1   TIME STEP  2"}},
        {1,
         3,
         0,
         1,
         {"", " OUTPUT CONTROL FOR STRESS PERIOD  1   TIME STEP  3", "    PRINT BUDGET"}},
        {2,
         1,
         1,
         0,
         {"", " OUTPUT CONTROL WAS SPECIFIED FOR A NONEXISTENT TIME STEP",
          " OR OUTPUT CONTROL DATA ARE NOT ENTERED IN ASCENDING ORDER",
          " OUTPUT CONTROL STRESS PERIOD  1   TIME STEP  2",
          " MODEL STRESS PERIOD  2   TIME STEP  1",
          " APPLYING THE SPECIFIED OUTPUT CONTROL TO THE CURRENT TIME STEP", "",
          " OUTPUT CONTROL FOR STRESS PERIOD  2   TIME STEP  1", "    PRINT HEAD FOR ALL LAYERS"}},
        {2, 2, 0, 0, {"", none + "  2   TIME STEP  2"}},
        // The end of a period prints the budget whatever the input says.
        {2, 3, 0, 1, {"", none + "  2   TIME STEP  3"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE("period " + std::to_string(s.kper) + " step " + std::to_string(s.kstp));
        stepToOutputControl(s.kper, s.kstp);
        auto lines = newRecords();
        if (s.kstp == 1) lines.erase(lines.begin(), lines.begin() + 9);  // the period header
        EXPECT_EQ(lines, s.lines);
        EXPECT_EQ(m.IHDOUT, s.ihdout);
        EXPECT_EQ(m.IBUDPRT, s.ibudprt);
        EXPECT_EQ(m.I(m.LXIOFLG)[0], s.ihdout);  // print-head flag of layer 1
        BAS5OT(m);
        newRecords();
    }
}

TEST_F(BasModel, OptionWordsAndTimeUnit) {
    struct Case {
        const char* options;
        int itunit;
        int ifree, ixsect, ichflow, itunitKept;
        std::vector<std::string> lines;  // from the options to the time unit and option lines
    };
    const std::string freeLine = " THE FREE FORMAT OPTION HAS BEEN SELECTED";
    const std::string dims = "    1 LAYERS         1 ROWS         2 COLUMNS";
    const std::string periods = "   1 STRESS PERIOD(S) IN SIMULATION";
    const std::string xsect = " CROSS SECTION OPTION IS SPECIFIED";
    const Case cases[] = {
        {"free,xsection",
         4,
         1,
         1,
         0,
         4,
         {freeLine, dims, periods, " MODEL TIME UNIT IS DAYS", xsect}},
        {"  XSECTION , , free",
         5,
         1,
         1,
         0,
         5,
         {freeLine, dims, periods, " MODEL TIME UNIT IS YEARS", xsect}},
        // A word that merely begins with FREE is no option; each FREE is listed.
        {"FREEDOM chtoch",
         9,
         0,
         0,
         1,
         0,
         {dims, periods, " MODEL TIME UNITS ARE UNDEFINED",
          " CALCULATE FLOW BETWEEN ADJACENT CONSTANT-HEAD CELLS"}},
        {"FREE FREE",
         -1,
         1,
         0,
         0,
         0,
         {freeLine, freeLine, dims, periods, " MODEL TIME UNITS ARE UNDEFINED"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        units.closeAll();
        seen = 0;
        const bool free = c.ifree != 0;  // the options decide the form of records 3 and 5
        const std::string record3 =
            free ? "1 1 2 1 " + std::to_string(c.itunit)
                 : "         1         1         2         1" + fmtI(c.itunit, 10);
        const std::string record5 = free ? "0 0" : "         0         0";
        build("LIST 6 m.lst\nBAS 1 m.bas\n", "title\ntitle\n" + record3 + "\n" + c.options + "\n" +
                                                 record5 + "\nCONSTANT 1\n0.\nCONSTANT 10.\n");
        const Model& m = *model;
        EXPECT_EQ(m.IFREE, c.ifree);
        EXPECT_EQ(m.IXSECT, c.ixsect);
        EXPECT_EQ(m.ICHFLOW, c.ichflow);
        EXPECT_EQ(m.ITUNIT, c.itunitKept);
        const auto all = vtest::readRecords("m.lst");
        // Name-file echo (5), banner (2), an empty record and the two titles.
        ASSERT_GT(all.size(), 10u + c.lines.size());
        EXPECT_EQ(std::vector<std::string>(all.begin() + 10,
                                           all.begin() + 10 + static_cast<long>(c.lines.size())),
                  c.lines);
        EXPECT_EQ(all[10 + c.lines.size()], "");  // the basic package's allocation lines follow
    }
}

TEST_F(BasModel, NumericFormFlagCodes) {
    // Two layers; step 1 gives one flags record for all layers, step 2 reuses
    // them, step 3 gives one record per layer.
    build(kNames,
          "title\ntitle\n2 1 2 1 4\nFREE\n0 1\nCONSTANT 1\nCONSTANT 1\n0.\nCONSTANT 10.\nCONSTANT "
          "10.\n3. 3 1.\n",
          "0 0 0 0\n0 1 0 1\n1 0 1 0\n-1 1 1 0\n1 0 0 0\n1 1 0 0\n0 0 1 1\n");
    Model& m = *model;
    const std::string flagsHead = "   HEAD    DRAWDOWN  HEAD  DRAWDOWN";
    struct Expected {
        int ihdout, ibudprt, icbcfl;
        std::vector<int>
            flags;  // IOFLG: print head, print drawdown, save head, save drawdown; layer fastest
        std::vector<std::string> lines;
    };
    const Expected steps[] = {
        {1,
         0,
         1,
         {1, 1, 0, 0, 1, 1, 0, 0},
         {"", " HEAD/DRAWDOWN PRINTOUT FLAG = 1     TOTAL BUDGET PRINTOUT FLAG = 0",
          " CELL-BY-CELL FLOW TERM FLAG = 1", "", " OUTPUT FLAGS FOR ALL LAYERS ARE THE SAME:",
          flagsHead, " PRINTOUT  PRINTOUT  SAVE    SAVE", " " + std::string(34, '-'),
          "     1         0       1       0"}},
        {1,
         1,
         0,
         {1, 1, 0, 0, 1, 1, 0, 0},
         {"", " HEAD/DRAWDOWN PRINTOUT FLAG = 1     TOTAL BUDGET PRINTOUT FLAG = 1",
          " CELL-BY-CELL FLOW TERM FLAG = 0", " REUSING PREVIOUS VALUES OF IOFLG"}},
        // The last step of the period prints the budget whatever the record says.
        {0,
         1,
         0,
         {1, 0, 1, 0, 0, 1, 0, 1},
         {"", " HEAD/DRAWDOWN PRINTOUT FLAG = 0     TOTAL BUDGET PRINTOUT FLAG = 0",
          " CELL-BY-CELL FLOW TERM FLAG = 0", "",
          " OUTPUT FLAGS FOR EACH LAYER:", B(10) + "HEAD    DRAWDOWN  HEAD  DRAWDOWN",
          " LAYER  PRINTOUT  PRINTOUT  SAVE    SAVE", " " + std::string(41, '-'),
          "    1       1         1       0       0", "    2       0         0       1       1"}},
    };
    for (int kstp = 1; kstp <= 3; ++kstp) {
        SCOPED_TRACE("step " + std::to_string(kstp));
        const Expected& s = steps[kstp - 1];
        stepToOutputControl(1, kstp);
        auto lines = newRecords();
        if (kstp == 1) lines.erase(lines.begin(), lines.begin() + 9);  // the period header
        EXPECT_EQ(lines, s.lines);
        EXPECT_EQ(m.IHDOUT, s.ihdout);
        EXPECT_EQ(m.IBUDPRT, s.ibudprt);
        EXPECT_EQ(m.ICBCFL, s.icbcfl);
        EXPECT_EQ(std::vector<int>(m.I(m.LXIOFLG), m.I(m.LXIOFLG) + 8), s.flags);
    }
}

TEST_F(BasModel, BudgetTableAndTimeSummaryOfAConvergedStep) {
    build(kNames, basInput("4. 2 1.\n", 1), "0 0 0 0\n-1 0 0 1\n-1 0 0 0\n");
    Model& m = *model;
    int icbcfl[2] = {};
    for (int kstp = 1; kstp <= 2; ++kstp) {
        stepToOutputControl(1, kstp);
        icbcfl[kstp - 1] = m.ICBCFL;
        budgetRow(m, 100.0f, 0.0f, "         STORAGE");
        budgetRow(m, 0.0f, 98.0f, "           WELLS");
        newRecords();
        BAS5OT(m);
    }
    // The step record -1 0 0 1 keeps the layer flags and asks for cell-by-cell
    // flows in the full-array form; the budget is printed only at the end of
    // the period.
    EXPECT_EQ(icbcfl[0], 1);
    EXPECT_EQ(icbcfl[1], 0);
    EXPECT_EQ(m.IBUDPRT, 1);
    const std::string v400 = "         400.0000", v0 = "           0.0000";
    const std::vector<std::string> expected = {
        "1",
        "  VOLUMETRIC BUDGET FOR ENTIRE MODEL AT END OF TIME STEP  2 IN STRESS PERIOD  1",
        "  " + std::string(77, '-'),
        "",
        B(5) + "CUMULATIVE VOLUMES" + B(6) + "L**3" + B(7) + "RATES FOR THIS TIME STEP" + B(6) +
            "L**3/T",
        B(5) + std::string(18, '-') + B(17) + std::string(24, '-'),
        "",
        B(11) + "IN:" + B(38) + "IN:",
        B(11) + "---" + B(38) + "---",
        B(4) + "         STORAGE =" + v400 + B(6) + "         STORAGE =" + "         100.0000",
        B(4) + "           WELLS =" + v0 + B(6) + "           WELLS =" + v0,
        "",
        B(12) + "TOTAL IN =" + v400 + B(14) + "TOTAL IN =" + "         100.0000",
        "",
        B(10) + "OUT:" + B(37) + "OUT:",
        B(10) + "----" + B(37) + "----",
        B(4) + "         STORAGE =" + v0 + B(6) + "         STORAGE =" + v0,
        B(4) + "           WELLS =" + "         392.0000" + B(6) +
            "           WELLS =" + "          98.0000",
        "",
        B(11) + "TOTAL OUT =" + "         392.0000" + B(13) + "TOTAL OUT =" + "          98.0000",
        "",
        B(12) + "IN - OUT =" + "           8.0000" + B(14) + "IN - OUT =" + "           2.0000",
        "",
        " PERCENT DISCREPANCY =" + B(11) + "2.02" + B(5) + "PERCENT DISCREPANCY =" + B(11) + "2.02",
        "",
        "",
        "",
        "",
        "",
        "",
        B(10) + "TIME SUMMARY AT END OF TIME STEP  2 IN STRESS PERIOD  1",
        B(19) + " SECONDS     MINUTES      HOURS" + B(7) + "DAYS        YEARS",
        B(20) + std::string(59, '-'),
        "   TIME STEP LENGTH 1.72800E+05  2880.0      48.000      2.0000    " +
            std::string(" 5.47570E-03"),
        " STRESS PERIOD TIME 3.45600E+05  5760.0      96.000      4.0000    " +
            std::string(" 1.09514E-02"),
        "         TOTAL TIME 3.45600E+05  5760.0      96.000      4.0000    " +
            std::string(" 1.09514E-02"),
        "1",
    };
    const auto lines = newRecords();
    // The reused-flags line and the output-control lines of step 2 come first.
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(
        std::vector<std::string>(lines.end() - static_cast<long>(expected.size()), lines.end()),
        expected);
}

TEST_F(BasModel, DrawdownIsStartingHeadMinusHeadExceptAtNoFlowCells) {
    build("LIST 6 m.lst\nBAS 1 m.bas\nOC 22 m.oc\nDATA(BINARY) 31 m.ddn\n",
          "title\ntitle\n1 1 3 1 1\nFREE\n1 1\nINTERNAL 1 (FREE) -1\n-1 1 0\n999.\nCONSTANT "
          "10.\n2. 1 1.\n",
          "0 0 0 31\n0 1 0 0\n0 0 0 1\n");
    Model& m = *model;
    stepToOutputControl(1, 1);
    m.D(m.LXHNEW)[1] = 7.25;       // the solver lowered the head of the active cell
    m.D(m.LXHNEW)[0] = 10.000001;  // the difference is made in 8 bytes, then rounded
    BAS5OT(m);
    units.close(31);
    const auto saved = vtest::readSavedArrays("m.ddn");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].label, "        DRAWDOWN");
    EXPECT_FLOAT_EQ(saved[0].pertim, 2.0f);  // time in the period
    ASSERT_EQ(saved[0].values.size(), 3u);
    EXPECT_EQ(saved[0].values[0], static_cast<float>(10.0 - 10.000001));
    EXPECT_EQ(saved[0].values[1], 2.75f);
    EXPECT_EQ(saved[0].values[2], 999.0f);  // a no-flow cell shows its head
}

TEST_F(BasModel, TimeStepLengths) {
    struct Case {
        const char* period;
        std::vector<float> delt, timper;
    };
    const Case cases[] = {
        {"100. 4 1.", {25.0f, 25.0f, 25.0f, 25.0f}, {25.0f, 50.0f, 75.0f, 100.0f}},
        // 10 (1 - 2) / (1 - 2**3), then each step twice the previous one.
        {"10. 3 2.", {1.42857146f, 2.8571429f, 5.7142859f}, {1.42857146f, 4.2857141f, 10.0f}},
        // A multiplier only just above 1 still takes the geometric series.
        {"1. 2 1.0000001", {0.49999997f, 0.5f}, {0.49999997f, 1.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.period);
        units.closeAll();
        seen = 0;
        build("LIST 6 m.lst\nBAS 1 m.bas\n", basInput(std::string(c.period) + "\n", 1));
        Model& m = *model;
        m.KPERIOD = 1;
        BAS5ST(m);
        ASSERT_EQ(m.NSTEPS, static_cast<int>(c.delt.size()));
        for (int k = 1; k <= m.NSTEPS; ++k) {
            m.KSTEP = k;
            BAS5AD(m);
            EXPECT_EQ(m.DELT, c.delt[static_cast<std::size_t>(k - 1)]) << "step " << k;
            EXPECT_EQ(m.TIMPER, c.timper[static_cast<std::size_t>(k - 1)]) << "step " << k;
            EXPECT_EQ(m.TIMTOT, m.TIMPER);
        }
    }
}

}  // namespace

// A step that does not converge still gets its output before the run stops:
// with the default output control its heads and its budget, with an
// output-control file that asks for nothing in that step its budget. The
// strip's solver is given one iteration, so step 1 of 2 fails.
TEST(BasFailedStep, OutputOfTheFailedStepIsWrittenBeforeTheStop) {
    struct Case {
        const char* name;
        bool withOc;
        bool headsPrinted;
    };
    for (const Case& c : {Case{"default_oc", false, true}, Case{"oc_file", true, false}}) {
        const std::string dir = vtest::copyModel("wel_strip", std::string("failed_step_") + c.name);
        auto bas = vtest::readRecords(dir + "/strip.bas");
        bas.back() = "       1.0         2       1.0";  // two steps in the period
        vtest::writeFile(dir + "/strip.bas", vtest::crlf(bas));
        vtest::writeFile(dir + "/strip.sip",
                         vtest::crlf({"         1         5",
                                      "       1.0    1.0E-6         1       0.0       999"}));
        std::string nam =
            "LIST 6 strip.lst\r\nBAS 1 strip.bas\r\nBCF 11 strip.bcf\r\nWEL 12 strip.wel\r\n"
            "SIP 23 strip.sip\r\nDATA(BINARY) 30 strip.hds\r\n";
        if (c.withOc) nam += "OC 22 strip.oc\r\n";
        vtest::writeFile(dir + "/strip.nam", nam);
        vtest::writeFile(dir + "/strip.oc",
                         vtest::crlf({"HEAD SAVE UNIT 30", "PERIOD 1 STEP 2", "    PRINT BUDGET"}));

        const vtest::ModelRun r = vtest::runIn(dir, "strip.nam");
        EXPECT_EQ(r.status, 2) << c.name;
        const std::string listing = vtest::readFile(dir + "/strip.lst");
        const auto failed =
            listing.find("****FAILED TO CONVERGE IN TIME STEP  1 OF STRESS PERIOD  1****");
        ASSERT_NE(failed, std::string::npos) << c.name;
        const std::string after = listing.substr(failed);
        EXPECT_EQ(after.find("HEAD IN LAYER  1 AT END OF TIME STEP  1 IN STRESS PERIOD  1") !=
                      std::string::npos,
                  c.headsPrinted)
            << c.name;
        EXPECT_NE(
            after.find(
                "VOLUMETRIC BUDGET FOR ENTIRE MODEL AT END OF TIME STEP  1 IN STRESS PERIOD  1"),
            std::string::npos)
            << c.name;
        EXPECT_EQ(listing.find("TIME STEP  2"), std::string::npos) << c.name;
        // The console line names the step and its largest head change (10 to 6.5 in column 3).
        EXPECT_EQ(r.err,
                  "vorlane: stopped: a time step did not converge (exit 2): strip.lst: TIME STEP 1 "
                  "OF STRESS "
                  "PERIOD 1 DID NOT CONVERGE IN 1 ITERATION; LARGEST HEAD CHANGE -3.5000 AT LAYER "
                  "1, ROW 1, "
                  "COLUMN 3\n")
            << c.name;
    }
}
