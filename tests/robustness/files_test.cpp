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
    const std::string dir = vtest::freshDir("files_" + tag);
    vtest::copyDir(std::string(VORLANE_TEST_MODELS) + "/wel_strip", dir);
    return dir;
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
    for (const Case& c : {Case{"head_file", "DATA(BINARY) 30 strip.hds", "DATA(BINARY) 30 /dev/full",
                               "WRITE ERROR ON UNIT 30, FILE /dev/full"},
                          Case{"listing", "LIST 6 strip.lst", "LIST 6 /dev/full", "WRITE ERROR ON UNIT 6, FILE /dev/full"}}) {
        SCOPED_TRACE(c.name);
        const std::string dir = stripCopy(std::string("full_") + c.name);
        setNameFile(dir, c.from, c.to);
        const auto before = inputs(dir);
        const auto r = vtest::runVorlane(dir, "strip.nam\n");
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(r.err.find(std::string("RUN-TIME ERROR: ") + c.unitText), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("vorlane: stopped by a run-time error (exit 3)"), std::string::npos) << r.err;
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
        const auto r = vtest::runVorlane(dir, "strip.nam\n");
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(r.err.find("INPUT IS NOT A REGULAR FILE (UNIT 11, FILE /dev/zero"), std::string::npos) << r.err;
    }
    {
        const std::string dir = stripCopy("nul_input");
        vtest::writeFile(dir + "/strip.bcf", std::string((std::size_t{1} << 20) + 10, '\0'));
        const auto before = inputs(dir);
        const auto r = vtest::runVorlane(dir, "strip.nam\n");
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(r.err.find("RECORD LONGER THAN 1048576 CHARACTERS (UNIT 11, FILE strip.bcf, RECORD 1)"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(inputs(dir), before);
    }
}

// A UTF-8 byte-order mark at the start of the name file, of a package file or
// of the batch list is skipped: the model writes what it writes without it.
TEST(Files, LeadingByteOrderMarkIsSkipped) {
    const std::string plain = stripCopy("bom_plain");
    ASSERT_EQ(vtest::runVorlane(plain, "strip.nam\n").status, 0);
    const std::string bom = "\xEF\xBB\xBF";
    const std::string dir = stripCopy("bom");
    for (const char* f : {"strip.nam", "strip.bas", "strip.wel"})
        vtest::writeFile(dir + "/" + f, bom + vtest::readFile(dir + "/" + f));
    vtest::writeFile(dir + "/vorlane.bf", bom + "strip.nam\n");
    const auto r = vtest::runVorlane(dir);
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
    const auto r = vtest::runVorlane(dir);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "vorlane: stopped with an input error (exit 1): vorbatch.rpt: THE LISTED NAME FILE nothere.nam "
                     "DOES NOT EXIST\n");
    const auto report = vtest::readRecords(dir + "/vorbatch.rpt");
    ASSERT_EQ(report.size(), 8u);
    EXPECT_EQ(report[3], "  Specified name file does not exist.");
    EXPECT_EQ(report[7], "  Normal termination of simulation.");
    EXPECT_FALSE(vtest::readFile(dir + "/strip.hds").empty());
}
