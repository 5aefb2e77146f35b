// driver_test.cpp: whole runs of the program on models with only the basic
// package and output control. Listings and save files are compared whole
// with the expected files kept beside each model; the batch list, the
// console prompt and every refusal of the input are checked by their texts,
// their exit status and the files they leave behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/readers.h"
#include "support/vtest.h"

namespace {

namespace fs = std::filesystem;

using vtest::copyModel;

// Record-by-record comparison, so a failure names the first differing record.
void expectSameRecords(const std::string& actualPath, const std::string& expectedPath) {
    ASSERT_TRUE(vtest::fileExists(actualPath)) << actualPath;
    const auto actual = vtest::readRecords(actualPath);
    const auto expected = vtest::readRecords(expectedPath);
    for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i)
        ASSERT_EQ(actual[i], expected[i]) << actualPath << " record " << i + 1;
    EXPECT_EQ(actual.size(), expected.size()) << actualPath;
    // Records end with CR LF, the last one too.
    EXPECT_EQ(vtest::readFile(actualPath), vtest::readFile(expectedPath)) << actualPath;
}

void expectSameBytes(const std::string& actualPath, const std::string& expectedPath) {
    ASSERT_TRUE(vtest::fileExists(actualPath)) << actualPath;
    EXPECT_EQ(vtest::readBinaryRecords(actualPath), vtest::readBinaryRecords(expectedPath))
        << actualPath;
    EXPECT_EQ(vtest::readFile(actualPath), vtest::readFile(expectedPath)) << actualPath;
}

// ------------------------------------------------------------ model runs ----

struct ModelCase {
    const char* model;
    const char* nameFile;
    int status;
    std::vector<const char*> textFiles;    // compared with <file>.expected
    std::vector<const char*> binaryFiles;  // compared with <file>.expected
};

const ModelCase kModels[] = {
    {"bas_numeric", "numeric.nam", 2, {"numeric.lst"}, {"numeric.hds", "numeric.ddn"}},
    {"bas_word", "word.nam", 2, {"word.lst", "word.hed", "word.ddn"}, {}},
    {"bas_xsect", "xsect.nam", 2, {"xsect.lst"}, {"xsect.hds"}},
};

TEST(DriverModels, ListingsAndSaveFilesMatchTheExpectedFiles) {
    for (const auto& c : kModels) {
        SCOPED_TRACE(c.model);
        const std::string dir = copyModel(c.model, "run");
        const auto run = vtest::runIn(dir, c.nameFile);
        // No solver: the first step is not converged, which ends the run.
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, "  Enter the name of the NAME FILE:\n");
        EXPECT_EQ(run.err,
                  "vorlane: stopped: a time step did not converge (exit 2): " +
                      std::string(c.nameFile).substr(0, std::string(c.nameFile).size() - 4) +
                      ".lst: TIME STEP 1 OF STRESS PERIOD 1 WAS NOT SOLVED: THE MODEL HAS NO "
                      "SOLVER PACKAGE\n");
        for (const char* f : c.textFiles)
            expectSameRecords(dir + "/" + f, dir + "/" + f + ".expected");
        for (const char* f : c.binaryFiles)
            expectSameBytes(dir + "/" + f, dir + "/" + f + ".expected");
    }
}

// ------------------------------------------------------------------ batch ----

TEST(DriverBatch, SecondModelStopsTheBatch) {
    const std::string dir = copyModel("bas_batch", "batch");
    const auto run = vtest::runIn(dir, "");
    EXPECT_EQ(run.status, 2) << run.err;  // the status of the model that stopped
    EXPECT_EQ(run.out, "");               // no prompt in batch mode
    // The console line names the listing of the model that stopped.
    EXPECT_EQ(
        run.err.rfind(
            "vorlane: stopped: a time step did not converge (exit 2): second.lst: TIME STEP 1", 0),
        0u)
        << run.err;
    expectSameRecords(dir + "/vorbatch.rpt", dir + "/vorbatch.rpt.expected");
    expectSameRecords(dir + "/first.lst", dir + "/first.lst.expected");
    expectSameRecords(dir + "/second.lst", dir + "/second.lst.expected");
    EXPECT_FALSE(vtest::fileExists(dir + "/third.lst"));

    // The same model run alone writes the same listing: every model of a batch
    // starts from a clean state.
    const std::string alone = copyModel("bas_batch", "alone");
    fs::remove(alone + "/vorlane.bf");
    EXPECT_EQ(vtest::runIn(alone, "second.nam").status, 2);
    expectSameRecords(alone + "/second.lst", dir + "/second.lst");
}

// A solver that remembers its last step length and the matrix sizes it
// listed: the second model of the batch lists them again, as when run alone.
TEST(DriverBatch, SolverMemoryDoesNotCarryOverToTheNextModel) {
    const std::string alone = copyModel("strip", "alone");
    ASSERT_EQ(vtest::runIn(alone, "strip_de4.nam").status, 0);
    const std::string dir = copyModel("strip", "batch");
    vtest::writeFile(dir + "/vorlane.bf", "strip_de4.nam\nstrip_de4.nam\n");
    const auto run = vtest::runIn(dir, "");
    EXPECT_EQ(run.status, 0) << run.err;
    // The listing of the second model replaced that of the first.
    expectSameRecords(dir + "/strip.lst", alone + "/strip.lst");
}

TEST(DriverBatch, EndOfTheListIsANormalEnd) {
    const std::string dir = copyModel("bas_batch", "end");
    vtest::writeFile(dir + "/vorlane.bf", "first.nam\n\n   \nfirst.nam\n");
    vtest::writeFile(dir + "/vorbatch.rpt",
                     std::string(500, 'x'));  // an old, longer report is replaced
    const auto run = vtest::runIn(dir, "");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");  // a normal end in batch mode says nothing at all
    EXPECT_EQ(run.err, "");
    const std::string name = " first.nam" + std::string(71, ' ');
    EXPECT_EQ(vtest::readFile(dir + "/vorbatch.rpt"),
              vtest::crlf({"  VLMI VORLANE MODEL BATCH-MODE REPORT", "", name,
                           "  Normal termination of simulation.", "", name,
                           "  Normal termination of simulation."}));
    // The second run of the model rewrote its listing from the start.
    expectSameRecords(dir + "/first.lst", dir + "/first.lst.expected");
}

// ---------------------------------------------------------------- console ----

TEST(DriverConsole, PromptsAgainWhileTheFileDoesNotExist) {
    const std::string dir = copyModel("bas_batch", "prompt");
    fs::remove(dir + "/vorlane.bf");
    const auto run = vtest::runVorlane(dir, "nothere.nam\n\nfirst.nam\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "  Enter the name of the NAME FILE:\n  File does not exist\n"
              "  Enter the name of the NAME FILE:\n  File does not exist\n"
              "  Enter the name of the NAME FILE:\n");
    expectSameRecords(dir + "/first.lst", dir + "/first.lst.expected");
}

TEST(DriverConsole, EndOfConsoleInputIsARunTimeError) {
    const std::string dir = vtest::freshDir("console_eof");
    const auto run = vtest::runIn(dir, "nothere.nam");
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.err.find("RUN-TIME ERROR"), std::string::npos) << run.err;
}

// ---------------------------------------------------------- error stops ----

// A small valid basic input in fixed form; each case changes what it needs.
struct BasInput {
    std::string dims = "         1         1         2         1         0";
    std::string options = "";
    std::string storage = "         0         0";
    std::string period = "       1.0         1       1.0";
};

std::string basFile(const BasInput& b) {
    return "refusal test\nsecond title\n" + b.dims + "\n" + b.options + "\n" + b.storage + "\n" +
           "         0         1\n"  // boundary array: constant 1
           "       9.0\n"            // no-flow head
           "         0       5.0\n"  // starting heads: constant 5
           + b.period + "\n";
}

struct ErrorCase {
    const char* name;
    std::string nameFile;
    BasInput bas;
    std::string oc;  // written to m.oc when not empty
    int status;
    bool console;                   // the message is on the console, else at the end of m.lst
    std::vector<std::string> tail;  // the last records written there
};

std::string B31(const std::string& s) { return std::string(31, ' ') + s; }

const std::string kList = "LIST 6 m.lst\n";
const std::string kListBas = "LIST 6 m.lst\nBAS 1 m.bas\n";
const std::string kBasEcho = " FILE TYPE:BAS   UNIT   1";

std::vector<ErrorCase> errorCases() {
    BasInput noRows;
    noRows.dims = "         1         0         2         1         0";
    BasInput xsectTwoRows;
    xsectTwoRows.dims = "         1         2         2         1         0";
    xsectTwoRows.options = "XSECTION";
    BasInput overX;
    overX.dims = "        10      1000      1000         1         0";
    BasInput huge;
    huge.dims = "    100000    100000    100000         1         0";
    BasInput beyond;
    beyond.dims =
        "2000000000"
        "2000000000"
        "2000000000"
        "         1"
        "         0";
    BasInput full, oneOver;  // BAS alone reserves exactly 1,500,000 and 1,500,001 elements
    full.dims = "         1         6     24590         1         0";
    full.storage = "         1         1";
    oneOver.dims = "         1         2     88235         1         0";
    BasInput noSteps, noLength, noMultiplier, keepHeads;
    noSteps.period = "       0.0         0       1.0";
    noLength.period = "       0.0         1       1.0";
    noMultiplier.period = "       1.0         1       0.0";
    keepHeads.storage = "         0         1";
    return {
        {"FirstRecordNotList",
         "BAS 1 m.bas\nLIST 6 m.lst\n",
         {},
         "",
         1,
         true,
         {"  FIRST ENTRY IN NAME FILE MUST BE \"LIST\"."}},
        {"EmptyNameFile", "# comment only\n\n", {}, "", 1, true, {"  NAME FILE IS EMPTY."}},
        {"NoBasRecord",
         kList + "DATA 5 m.dat\n",
         {},
         "",
         1,
         false,
         {" OPENING m.dat", " FILE TYPE:DATA   UNIT   5",
          "  BAS PACKAGE FILE HAS NOT BEEN OPENED."}},
        {"IllegalType",
         kListBas + "LIST 7 other.lst\n",
         {},
         "",
         1,
         false,
         {kBasEcho, " ILLEGAL FILE TYPE IN NAME FILE: LIST"}},
        {"ReservedUnitForTheListing",
         "LIST 99 m.lst\n",
         {},
         "",
         1,
         true,
         {"  NAME FILE RECORD WITH UNIT 99: UNITS 97, 98 AND 99 ARE RESERVED FOR THE BATCH REPORT, "
          "BATCH "
          "LIST AND NAME FILE:",
          "  LIST 99 m.lst"}},
        {"ReservedUnit",
         kList + "BAS 97 m.bas\n",
         {},
         "",
         1,
         false,
         {" NAME FILE RECORD WITH UNIT 97: UNITS 97, 98 AND 99 ARE RESERVED FOR THE BATCH REPORT, "
          "BATCH "
          "LIST AND NAME FILE:",
          " BAS 97 m.bas"}},
        {"UnitUsedTwice",
         kListBas + "DATA 6 m.dat\n",
         {},
         "",
         1,
         false,
         {kBasEcho, " NAME FILE RECORD WITH UNIT 6: THE UNIT IS ALREADY USED BY AN EARLIER RECORD:",
          " DATA 6 m.dat"}},
        {"UnitZero",
         kList + "BAS 0 m.bas\n",
         {},
         "",
         1,
         false,
         {" NAME FILE RECORD WITH UNIT 0: A UNIT MUST BE GREATER THAN 0:", " BAS 0 m.bas"}},
        {"BlankType",
         kList + "'' 5 m.dat\n",
         {},
         "",
         1,
         false,
         {" NAME FILE RECORD WITHOUT A FILE TYPE:", " '' 5 m.dat"}},
        {"NoUnit",
         kList + "BAS\n",
         {},
         "",
         1,
         false,
         {" NAME FILE RECORD WITHOUT A UNIT NUMBER:", " BAS"}},
        {"NoFileName",
         kList + "BAS 1\n",
         {},
         "",
         1,
         false,
         {" NAME FILE RECORD WITHOUT A FILE NAME:", " BAS 1"}},
        {"DirectLengthZero",
         kListBas + "DATA 5 m.dat DIRECT 0\n",
         {},
         "",
         1,
         false,
         {kBasEcho,
          " NAME FILE RECORD WITH DIRECT-ACCESS RECORD LENGTH 0: THE LENGTH MUST BE GREATER THAN "
          "0:",
          " DATA 5 m.dat DIRECT 0"}},
        {"TransientLeakageWithGfd",
         kListBas + "TLK 15 m.tlk\nGFD 16 m.gfd\n",
         {},
         "",
         1,
         false,
         {" FILE TYPE:GFD   UNIT  16", "",
          " THE NAME FILE LISTS BOTH TLK AND GFD: TRANSIENT LEAKAGE WORKS ONLY WITH THE BCF "
          "PACKAGE"}},
        {"TwoSolvers",
         kListBas + "SIP 11 m.sip\nPCG 12 m.pcg\n",
         {},
         "",
         1,
         false,
         {" FILE TYPE:PCG   UNIT  12", "",
          " THE NAME FILE LISTS MORE THAN ONE SOLVER PACKAGE: SIP PCG",
          " ONLY ONE SOLVER PACKAGE MAY BE USED IN A MODEL"}},
        {"DimensionBelowOne",
         kListBas,
         noRows,
         "",
         1,
         false,
         {" MODEL TIME UNITS ARE UNDEFINED", "",
          " BAS: GRID DIMENSION NROWS = 0 IS BELOW 1; THE GRID NEEDS AT LEAST ONE LAYER, ROW AND "
          "COLUMN"}},
        {"CrossSectionWithTwoRows",
         kListBas,
         xsectTwoRows,
         "",
         1,
         false,
         {" CROSS SECTION OPTION IS SPECIFIED", "",
          " BAS: THE CROSS SECTION OPTION NEEDS NROWS = 1, BUT NROWS = 2"}},
        {"WorkArrayTooSmall",
         kListBas,
         overX,
         "",
         1,
         false,
         {"   89002040 ELEMENTS IN X ARRAY ARE USED BY BAS",
          "   89002040 ELEMENTS OF X ARRAY USED OUT OF    1500000",
          "    ***X ARRAY MUST BE DIMENSIONED LARGER***"}},
        // Using every element is allowed: the run reaches its first time step.
        {"WorkArrayExactlyFull",
         kListBas + "OC 22 m.oc\n",
         full,
         "0 0 0 0\n-1 0 0 0\n",
         2,
         false,
         {"1"}},
        {"WorkArrayOneElementOver",
         kListBas,
         oneOver,
         "",
         1,
         false,
         {"    1500001 ELEMENTS IN X ARRAY ARE USED BY BAS",
          "    1500001 ELEMENTS OF X ARRAY USED OUT OF    1500000",
          "    ***X ARRAY MUST BE DIMENSIONED LARGER***"}},
        {"HugeGridReachesTheOverflowReport",
         kListBas,
         huge,
         "",
         1,
         false,
         {" ********** ELEMENTS IN X ARRAY ARE USED BY BAS",
          " ********** ELEMENTS OF X ARRAY USED OUT OF    1500000",
          "    ***X ARRAY MUST BE DIMENSIONED LARGER***"}},
        {"GridBeyondAnyCount",
         kListBas,
         beyond,
         "",
         1,
         false,
         {"",
          " BAS: A GRID OF 2000000000 LAYERS, 2000000000 ROWS AND 2000000000 COLUMNS HAS TOO MANY "
          "CELLS"}},
        {"NoTimeStep",
         kListBas,
         noSteps,
         "",
         1,
         false,
         {B31("MULTIPLIER FOR DELT =     1.000"), "", " THERE MUST BE AT LEAST ONE TIME STEP"}},
        {"NoPeriodLength",
         kListBas,
         noLength,
         "",
         1,
         false,
         {"", " PERLEN MUST BE GREATER THAN 0.0"}},
        {"NoMultiplier",
         kListBas,
         noMultiplier,
         "",
         1,
         false,
         {B31("MULTIPLIER FOR DELT =     0.000"), "", " TSMULT MUST BE GREATER THAN 0.0"}},
        {"SaveUnitNotOpened",
         kListBas + "OC 22 m.oc\n",
         {},
         "         0         0        30         0\n",
         1,
         false,
         {"",
          " OUTPUT CONTROL: HEADS ARE TO BE SAVED ON UNIT 30, WHICH IS NOT A FILE OPENED "
          "UNFORMATTED AND "
          "SEQUENTIAL BY THE NAME FILE"}},
        {"BinarySaveOnAFormattedUnit",
         kListBas + "OC 22 m.oc\nDATA 30 m.hds\n",
         {},
         "DRAWDOWN SAVE UNIT 30\nPERIOD 1 STEP 1\n",
         1,
         false,
         {"",
          " OUTPUT CONTROL: DRAWDOWNS ARE TO BE SAVED ON UNIT 30, WHICH IS NOT A FILE OPENED "
          "UNFORMATTED AND "
          "SEQUENTIAL BY THE NAME FILE"}},
        {"FormattedSaveOnABinaryUnit",
         kListBas + "OC 22 m.oc\nDATA(BINARY) 30 m.hds\n",
         {},
         "HEAD SAVE UNIT 30\nHEAD SAVE FORMAT (10F8.2)\n",
         1,
         false,
         {"",
          " OUTPUT CONTROL: HEADS ARE TO BE SAVED ON UNIT 30, WHICH IS NOT A FILE OPENED FORMATTED "
          "AND "
          "SEQUENTIAL BY THE NAME FILE"}},
        {"SaveOntoAnInputFile",
         kListBas + "OC 22 m.oc\n",
         {},
         "HEAD SAVE FORMAT (10F8.2)\nHEAD SAVE UNIT 1\n",
         1,
         false,
         {"",
          " OUTPUT CONTROL: HEADS ARE TO BE SAVED ON UNIT 1, WHICH IS AN INPUT FILE OF THE MODEL"}},
        {"WordFormError",
         kListBas + "OC 22 m.oc\n",
         {},
         "HEAD PRINT 5\n",
         1,
         false,
         {"", " ERROR READING OUTPUT CONTROL INPUT DATA:", " HEAD PRINT 5" + std::string(68, ' ')}},
        {"PeriodWithoutStep",
         kListBas + "OC 22 m.oc\n",
         {},
         "PERIOD 1 STEX 1\n",
         1,
         false,
         {"",
          " ERROR READING OUTPUT CONTROL INPUT DATA:", " PERIOD 1 STEX 1" + std::string(65, ' ')}},
        {"DrawdownWithoutStartingHeads",
         kListBas + "OC 22 m.oc\n",
         {},
         "         0         0         0         0\n         0         1         0         0\n"
         "         0         1         0         0\n",
         1,
         false,
         {"", " CANNOT CALCULATE DRAWDOWN BECAUSE INITIAL HEAD WAS NOT KEPT AFTER THE",
          " SIMULATION STARTED.  SEE \"ISTRT\" PARAMETER IN BAS INPUT."}},
        {"NotConverged", kListBas, keepHeads, "", 2, false, {"1"}},
    };
}

TEST(DriverErrors, EveryStopExitsNonZeroWithItsMessageFlushed) {
    for (const auto& c : errorCases()) {
        SCOPED_TRACE(c.name);
        const std::string dir = vtest::freshDir(std::string("err_") + c.name);
        vtest::writeFile(dir + "/m.nam", c.nameFile);
        vtest::writeFile(dir + "/m.bas", basFile(c.bas));
        if (!c.oc.empty()) vtest::writeFile(dir + "/m.oc", c.oc);
        // Package files these cases list but never read exist (empty).
        for (const char* f : {"m.sip", "m.pcg", "m.bcf", "m.gfd", "m.tlk"})
            vtest::writeFile(dir + "/" + f, "");
        const auto run = vtest::runIn(dir, "m.nam");
        EXPECT_EQ(run.status, c.status) << run.err;
        // One console line: how the run ended and the file to look in (the
        // name file while the listing is not open).
        const std::string file = c.console ? "m.nam" : "m.lst";
        EXPECT_EQ(run.err.rfind("vorlane: stopped", 0), 0u) << run.err;
        EXPECT_NE(run.err.find("(exit " + std::to_string(c.status) + "): " + file),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        std::vector<std::string> where;
        if (c.console) {
            std::string out = run.out;
            for (std::size_t p; (p = out.find('\n')) != std::string::npos; out.erase(0, p + 1))
                where.push_back(out.substr(0, p));
        } else {
            where = vtest::readRecords(dir + "/m.lst");
        }
        ASSERT_GE(where.size(), c.tail.size());
        const std::vector<std::string> tail(where.end() - static_cast<long>(c.tail.size()),
                                            where.end());
        EXPECT_EQ(tail, c.tail);
    }
}

// An input file that the name file names but that does not exist is refused
// when the name file is read, with a message naming the record and the
// working directory, and no file is created; a missing DATA file may be an
// output and is still created.
TEST(DriverErrors, MissingInputFileIsRefusedAndNotCreated) {
    const std::string dir = vtest::freshDir("err_missing_input");
    vtest::writeFile(dir + "/m.nam", "LIST 6 m.lst\nDATA(BINARY) 30 new.hds\nBAS 1 nothere.bas\n");
    const auto run = vtest::runIn(dir, "m.nam");
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(vtest::fileExists(dir + "/nothere.bas"));
    EXPECT_TRUE(vtest::fileExists(dir + "/new.hds"));
    const auto lst = vtest::readRecords(dir + "/m.lst");
    ASSERT_GE(lst.size(), 2u);
    EXPECT_EQ(lst[lst.size() - 2],
              " NAME FILE RECORD OF AN INPUT FILE THAT DOES NOT EXIST (WORKING DIRECTORY " +
                  fs::canonical(dir).string() + "):");
    EXPECT_EQ(lst.back(), "  BAS 1 nothere.bas");
    EXPECT_NE(run.err.find("m.lst: NAME FILE RECORD OF AN INPUT FILE THAT DOES NOT EXIST"),
              std::string::npos)
        << run.err;
}

}  // namespace

// Units 1 to 96 are closed between the models of a batch, so a later model
// can read what an earlier one saved: the second model here opens the first
// one's head file on another unit and starts from its heads. It writes what
// it writes when run alone after the first model.
TEST(DriverBatch, LaterModelReadsTheHeadsAnEarlierOneSaved) {
    auto second = [](const std::string& dir) {
        auto bas = vtest::readRecords(dir + "/strip.bas");
        bas[8] = "EXTERNAL 31 1.0 (BINARY) 3";  // starting heads from the first model's save file
        vtest::writeFile(dir + "/second.bas", vtest::crlf(bas));
        vtest::writeFile(dir + "/second.nam",
                         "LIST 6 second.lst\r\nBAS 1 second.bas\r\nBCF 11 strip.bcf\r\n"
                         "SIP 23 strip.sip\r\nDATA(BINARY) 31 strip.hds\r\n");
    };
    const std::string alone = copyModel("wel_strip", "share_alone");
    second(alone);
    ASSERT_EQ(vtest::runIn(alone, "strip.nam").status, 0);
    const auto aloneRun = vtest::runIn(alone, "second.nam");
    ASSERT_EQ(aloneRun.status, 0) << aloneRun.err;
    const auto listing = vtest::readFile(alone + "/second.lst");
    // The starting heads echoed are the first model's (8.75 in column 2).
    ASSERT_NE(listing.find("   1     10.0     8.8     6.5     8.3    10.0"), std::string::npos);

    const std::string dir = copyModel("wel_strip", "share_batch");
    second(dir);
    vtest::writeFile(dir + "/vorlane.bf", "strip.nam\nsecond.nam\n");
    const auto run = vtest::runIn(dir, "");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    expectSameRecords(dir + "/second.lst", alone + "/second.lst");
    expectSameBytes(dir + "/strip.hds", alone + "/strip.hds");
}
