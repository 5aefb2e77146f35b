// files_test.cpp: whole runs of the strip model (tests/models/wel_strip) with
// its files put where a careless or hostile name file can put them: outputs
// on a full device, inputs that are devices or never end a record, text files
// that begin with a byte-order mark, a batch list naming a missing name file.
// Every run must end with a message and a non-zero exit (except the
// byte-order mark, after which the model runs as without it), and leave every
// input file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/vtest.h"

namespace {

namespace fs = std::filesystem;

std::string stripCopy(const std::string& tag) {
    return vtest::copyModel("wel_strip", "files_" + tag);
}

// The bytes of every file of the model folder, to show that a run changed none.
std::map<std::string, std::string> inputs(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() != ".lst" && e.path().extension() != ".hds")
            files[e.path().filename().string()] = vtest::readFile(e.path().string());
    return files;
}

void setNameFile(const std::string& dir, const std::string& from, const std::string& to) {
    std::string nam = vtest::readFile(dir + "/strip.nam");
    const auto at = nam.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    nam.replace(at, from.size(), to);
    vtest::writeFile(dir + "/strip.nam", nam);
}

}  // namespace

// An output on a full device: the records lost at a write or at the last
// flush are a run-time error naming the unit and the file, never exit 0.
TEST(Files, OutputOnAFullDeviceIsAnError) {
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        const char* unitText;
    };
    for (const Case& c :
         {Case{"head_file", "DATA(BINARY) 30 strip.hds", "DATA(BINARY) 30 /dev/full",
               "WRITE ERROR ON UNIT 30, FILE /dev/full"},
          Case{"listing", "LIST 6 strip.lst", "LIST 6 /dev/full",
               "WRITE ERROR ON UNIT 6, FILE /dev/full"}}) {
        SCOPED_TRACE(c.name);
        const std::string dir = stripCopy(std::string("full_") + c.name);
        setNameFile(dir, c.from, c.to);
        const auto before = inputs(dir);
        const auto r = vtest::runIn(dir, "strip.nam");
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(r.err.find(std::string("RUN-TIME ERROR: ") + c.unitText), std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("vorlane: stopped by a run-time error (exit 3)"), std::string::npos)
            << r.err;
        EXPECT_EQ(inputs(dir), before);
    }
}

// Inputs that would hand out a record without end are refused with a message
// naming the unit and the file, in bounded memory: a device, and a file of
// NUL bytes longer than the longest record.
TEST(Files, InputsWithoutRecordEndsAreRefused) {
    {
        const std::string dir = stripCopy("device_input");
        setNameFile(dir, "BCF 11 strip.bcf", "BCF 11 /dev/zero");
        const auto r = vtest::runIn(dir, "strip.nam");
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(r.err.find("INPUT IS NOT A REGULAR FILE (UNIT 11, FILE /dev/zero"),
                  std::string::npos)
            << r.err;
    }
    {
        const std::string dir = stripCopy("nul_input");
        vtest::writeFile(dir + "/strip.bcf", std::string((std::size_t{1} << 20) + 10, '\0'));
        const auto before = inputs(dir);
        const auto r = vtest::runIn(dir, "strip.nam");
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(
            r.err.find("RECORD LONGER THAN 1048576 CHARACTERS (UNIT 11, FILE strip.bcf, RECORD 1)"),
            std::string::npos)
            << r.err;
        EXPECT_EQ(inputs(dir), before);
    }
}

// A UTF-8 byte-order mark at the start of the name file, of a package file or
// of the batch list is skipped: the model writes what it writes without it.
TEST(Files, LeadingByteOrderMarkIsSkipped) {
    const std::string plain = stripCopy("bom_plain");
    ASSERT_EQ(vtest::runIn(plain, "strip.nam").status, 0);
    const std::string bom = "\xEF\xBB\xBF";
    const std::string dir = stripCopy("bom");
    for (const char* f : {"strip.nam", "strip.bas", "strip.wel"})
        vtest::writeFile(dir + "/" + f, bom + vtest::readFile(dir + "/" + f));
    vtest::writeFile(dir + "/vorlane.bf", bom + "strip.nam\n");
    const auto r = vtest::runIn(dir, "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(vtest::readFile(dir + "/strip.lst"), vtest::readFile(plain + "/strip.lst"));
    EXPECT_EQ(vtest::readFile(dir + "/strip.hds"), vtest::readFile(plain + "/strip.hds"));
}

// A batch goes on past a listed name file that does not exist, as the report
// says, but does not end with exit 0: a listed model never ran.
TEST(Files, BatchWithAMissingNameFileEndsNonZero) {
    const std::string dir = stripCopy("batch_missing");
    vtest::writeFile(dir + "/vorlane.bf", "nothere.nam\nstrip.nam\n");
    const auto r = vtest::runIn(dir, "");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err,
              "vorlane: stopped with an input error (exit 1): vorbatch.rpt: THE LISTED NAME FILE "
              "nothere.nam "
              "DOES NOT EXIST\n");
    const auto report = vtest::readRecords(dir + "/vorbatch.rpt");
    ASSERT_EQ(report.size(), 8u);
    EXPECT_EQ(report[3], "  Specified name file does not exist.");
    EXPECT_EQ(report[7], "  Normal termination of simulation.");
    EXPECT_FALSE(vtest::readFile(dir + "/strip.hds").empty());
}

namespace {

// One name-file case of one file in one role: the name file (and the other
// files given) as the case writes them, and where its refusal must appear.
struct RoleCase {
    const char* name;
    std::string nameFile;                                    // the whole name file
    std::vector<std::pair<const char*, const char*>> files;  // other files written before the run
    bool batch;                                              // run through vorlane.bf
    bool console;                                            // refused before the listing is open
    const char* message;                                     // part of the refusal
};

const std::string kRest = "BCF 11 strip.bcf\nWEL 12 strip.wel\nOC 22 strip.oc\nSIP 23 strip.sip\n";

std::vector<RoleCase> roleCases() {
    const std::string list = "LIST 6 strip.lst\nBAS 1 strip.bas\n";
    auto s = [](std::string t) { return t; };
    return {
        {"listing_is_the_basic_input",
         s("LIST 6 strip.bas\nBAS 1 strip.bas\n" + kRest),
         {},
         false,
         true,
         "TWO NAME FILE RECORDS NAME ONE FILE:"},
        {"listing_is_the_name_file",
         s("LIST 6 strip.nam\nBAS 1 strip.bas\n" + kRest),
         {},
         false,
         true,
         "NAME FILE RECORD NAMING THE NAME FILE ITSELF:"},
        {"head_file_is_a_package_input",
         s(list + kRest + "DATA(BINARY) 30 ./strip.wel\n"),
         {},
         false,
         false,
         "TWO NAME FILE RECORDS NAME ONE FILE:"},
        {"head_and_budget_file_one_file",
         s(list + kRest + "DATA(BINARY) 30 out.bin\nDATA(BINARY) 40 ./out.bin\n"),
         {},
         false,
         false,
         "TWO NAME FILE RECORDS NAME ONE FILE:"},
        {"basic_input_spelled_twice",
         s(list + kRest + "DATA 40 ./strip.bas\n"),
         {},
         false,
         false,
         "TWO NAME FILE RECORDS NAME ONE FILE:"},
        {"batch_list_as_model_file",
         s(list + kRest + "DATA 40 vorlane.bf\n"),
         {},
         true,
         false,
         "NAME FILE RECORD NAMING THE BATCH LIST OR THE BATCH REPORT:"},
        {"package_type_twice",
         s(list + kRest + "WEL 13 other.wel\n"),
         {{"other.wel", "         0         0\n"}},
         false,
         false,
         "FILE TYPE WEL IS LISTED TWICE IN THE NAME FILE:"},
        {"basic_input_twice",
         s(list + kRest + "BAS 2 other.bas\n"),
         {{"other.bas", "x\n"}},
         false,
         false,
         "FILE TYPE BAS IS LISTED TWICE IN THE NAME FILE:"},
        {"carriage_returns_only",
         s("LIST 6 strip.lst\rBAS 1 strip.bas\r"),
         {},
         false,
         true,
         "NAME FILE RECORD WITH A CONTROL CHARACTER IN ITS FILE NAME:"},
        {"nul_in_a_file_name",
         s(list + kRest + std::string("DATA(BINARY) 30 out") + '\0' + "put\n"),
         {},
         false,
         false,
         "NAME FILE RECORD WITH A CONTROL CHARACTER IN ITS FILE NAME:"},
        // A save unit that an array was read from, and an array read from a
        // save unit: the starting heads from unit 31, which output control
        // also names for the heads; a conductance array from the head unit.
        {"save_onto_an_array_input",
         s(list + kRest + "DATA(BINARY) 31 start.bin\n"),
         {{"strip.oc", "HEAD SAVE UNIT 31\nPERIOD 1 STEP 1\n    SAVE HEAD\n"}},
         false,
         false,
         "WHICH IS ALSO ARRAY INPUT (INITIAL HEAD)"},
        {"array_from_a_save_unit",
         s(list + kRest + "DATA(BINARY) 30 strip.hds\n"),
         {},
         false,
         false,
         "AN OUTPUT OF THE MODEL CANNOT BE READ AS ARRAY INPUT"},
        {"array_from_the_batch_list",
         s(list + kRest + "DATA(BINARY) 30 strip.hds\n"),
         {},
         true,
         false,
         "IS THE BATCH LIST, NOT A FILE OF THE MODEL"},
    };
}

void PrintTo(const RoleCase& c, std::ostream* os) { *os << c.name; }

class FileRoles : public ::testing::TestWithParam<RoleCase> {};

}  // namespace

// Every file the name file opens is known by what it is on disk, and each
// unit is used in one direction: a second role for a file or a unit is
// refused with a message naming both records (or both uses), before anything
// is written to it, and every input is left as it was.
TEST_P(FileRoles, SecondRoleIsRefusedAndNoInputChanges) {
    const RoleCase& c = GetParam();
    const std::string dir = stripCopy(std::string("role_") + c.name);
    vtest::writeFile(dir + "/strip.nam", c.nameFile);
    for (const auto& [f, text] : c.files) vtest::writeFile(dir + "/" + f, text);
    const std::string name = c.name;
    if (name == "save_onto_an_array_input") {
        // The starting heads of the strip, saved by an earlier run, read from unit 31.
        const std::string plain = stripCopy("role_plain");
        ASSERT_EQ(vtest::runIn(plain, "strip.nam").status, 0);
        vtest::writeFile(dir + "/start.bin", vtest::readFile(plain + "/strip.hds"));
        auto bas = vtest::readRecords(dir + "/strip.bas");
        bas[8] = "EXTERNAL 31 1.0 (BINARY) 3";
        vtest::writeFile(dir + "/strip.bas", vtest::crlf(bas));
    }
    if (name == "array_from_a_save_unit" || name == "array_from_the_batch_list") {
        auto bcf = vtest::readRecords(dir + "/strip.bcf");
        bcf[2] = name == "array_from_a_save_unit" ? "EXTERNAL 30 1.0 (FREE) 3"
                                                  : "EXTERNAL 98 1.0 (FREE) 3";
        vtest::writeFile(dir + "/strip.bcf", vtest::crlf(bcf));
    }
    if (c.batch) vtest::writeFile(dir + "/vorlane.bf", "strip.nam\n");
    const auto before = inputs(dir);
    const auto r = vtest::runIn(dir, c.batch ? "" : "strip.nam");
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string where = c.console ? r.out : vtest::readFile(dir + "/strip.lst");
    EXPECT_NE(where.find(c.message), std::string::npos) << where;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    auto after = inputs(dir);
    // Outputs the run may have created (and the report of a batch) aside,
    // every file is as it was.
    for (const char* out : {"out.bin", "vorbatch.rpt"}) after.erase(out);
    for (const auto& [f, bytes] : before) {
        ASSERT_TRUE(after.count(f)) << f;
        EXPECT_EQ(after[f], bytes) << f;
    }
    // No file of a cut or control-character name was made.
    for (const auto& e : fs::directory_iterator(dir))
        for (char ch : e.path().filename().string())
            EXPECT_GE(static_cast<unsigned char>(ch), 32u) << e.path();
}

INSTANTIATE_TEST_SUITE_P(OneFileOneRole, FileRoles, ::testing::ValuesIn(roleCases()),
                         [](const ::testing::TestParamInfo<RoleCase>& p) {
                             return std::string(p.param.name);
                         });
