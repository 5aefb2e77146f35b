// array_input_test.cpp: the array readers behind their control records.
// Every form of the record (fixed and word form: CONSTANT, INTERNAL,
// EXTERNAL, OPEN/CLOSE, (FREE), (BINARY), multiplier, print code) is read
// from real files through the unit table, and the listing is compared byte
// for byte; refusals and run-time errors are checked by their listing text.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/format.h"
#include "framework/stop.h"
#include "framework/units.h"
#include "framework/utl5.h"
#include "support/vtest.h"

namespace {

// The twelve leading blanks count. The listing shows the name with them in titles, constant echoes
// and control record errors, while the other refusals print it without them as INITIAL HEAD.
const std::string kName = "            INITIAL HEAD";  // 24 characters
// Unit 5 holds the control records and the data of INTERNAL arrays; unit 6 receives the listing
// that the tests compare.
constexpr int kIn = 5, kLst = 6;

// A listing on unit 6 and an input file on unit 5 in a fresh directory,
// which is also the working directory (OPEN/CLOSE names are relative).
class ArrayInput : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory takes the name of the running test, so the fixed file names out.lst and
        // in.dat do not collide between tests.
        dir = vtest::freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Saved before the change below, because TearDown has to put the process back where it
        // was; the working directory is shared by the whole test program.
        cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        units.open(kLst, dir + "/out.lst", Form::Formatted, Access::Sequential, 0, Status::Replace);
    }
    void TearDown() override { std::filesystem::current_path(cwd); }
    // Puts the text on unit 5 as a real file. The file is written first because Status::Old
    // expects it to exist, and the text goes in as given, so the caller supplies the line ends.
    void input(const std::string& text) {
        vtest::writeFile(dir + "/in.dat", text);
        units.open(kIn, dir + "/in.dat", Form::Formatted, Access::Sequential, 0, Status::Old);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    std::vector<std::string> listing() {
        // The listing is read back by name while unit 6 is still open, so records the unit may
        // still hold must reach the file first.
        units.flush(kLst);
        return vtest::readRecords(dir + "/out.lst");
    }
    std::string dir;
    std::filesystem::path cwd;
    // Lives as long as the test, so successive reader calls go on through unit 5 from the record
    // where the preceding call stopped.
    Units units;
};

// Text right-justified in w columns.
std::string rj(const std::string& s, int w) {
    // Text longer than w comes back whole, not cut. The comparison is made in int because a
    // difference of unsigned sizes would wrap to a huge blank count. For example, "-4" in 15
    // columns gets 13 blanks in front.
    return std::string(static_cast<std::size_t>(
                           w > static_cast<int>(s.size()) ? w - static_cast<int>(s.size()) : 0),
                       ' ') +
           s;
}

// A fixed-form control record: location, multiplier, format, print code.
std::string fixedRecord(const std::string& loc, const std::string& mult,
                        const std::string& fmt = "", const std::string& iprn = "") {
    // Fills columns 1-10, 11-20, 21-40 and 41-50. The format is left-justified in its 20 columns,
    // so (FREE) starts exactly in column 21; a refusal case below moves it to column 22 by a
    // leading blank.
    return rj(loc, 10) + rj(mult, 10) + fixedText(fmt, 20) + rj(iprn, 10);
}

// One printed row: the row number, then each field after one blank.
std::string row(int i, const std::vector<std::string>& fields) {
    // The prefix is 5 characters wide and a field of width w takes w + 1 columns, which is why the
    // width given to header() is one more than that of the fields.
    std::string s = " " + rj(std::to_string(i), 3) + " ";
    for (const auto& f : fields) s += " " + f;
    return s;
}

// A general-form field of width w printed in fixed form: w-4 columns, 4 blanks.
std::string gf(const std::string& text, int w) { return rj(text, w - 4) + "    "; }

// The column header and dots of a few-column print, labels right-justified.
std::vector<std::string> header(int ncol, int lead, int width) {
    // Builds three records: a blank one, the column numbers and the dots. With ncol 3, lead 3 and
    // width 8 the numbers end in column 28, and 27 dots follow the leading blank.
    std::string digits = " " + blanks(lead);
    for (int j = 1; j <= ncol; ++j) digits += fmtI(j, width);
    return {" ", digits, " " + std::string(static_cast<std::size_t>(lead + ncol * width), '.')};
}

// The first list is taken by value, so appending leaves the caller's list unchanged; this is what
// lets the constant kHead be used as a starting piece.
std::vector<std::string> cat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The three records ahead of the title of an array that is read from a file. A constant array has
// a single blank record instead.
const std::vector<std::string> kHead = {" ", "", ""};

// One control record with the reader to call and the result expected. The value is kept as float
// for integer arrays too and cast back for the comparison; layer has no effect for kind '1', whose
// reader takes no layer.
struct ConstantCase {
    const char* record;
    char kind;  // 'R' U2DREL, 'I' U2DINT, '1' U1DREL
    int layer;
    float value;
    std::string echo;
};

// All records stand in one input file and the readers run through it in turn. A reader that took
// more or less than its one record would put the following cases out of step.
TEST_F(ArrayInput, ConstantFormsFillTheArrayAndEcho) {
    // Both texts are 15 columns wide, the same width as the right-justified integers below.
    const std::string g7 = "   7.000000    ", g0 = "   0.000000    ";
    // Layers 0 and -1 add nothing to the echo of a constant; only a positive layer is named. Words
    // after the value, such as (BINARY) 3, have no effect, and a location of -30 gives a constant
    // in the 1-D reader because it has no binary form.
    const std::vector<ConstantCase> cases = {
        {"CONSTANT 2.5", 'R', 0, 2.5f, " " + kName + " =   2.500000    "},
        {"         0       7.0", 'R', 3, 7.0f, " " + kName + " =" + g7 + " FOR LAYER   3"},
        {"", 'R', -1, 0.0f, " " + kName + " =" + g0},  // blank record: fixed zeros
        {"constant", 'R', 2, 0.0f, " " + kName + " =" + g0 + " FOR LAYER   2"},  // no multiplier
        {"Constant -4 (BINARY) 3", 'I', 1, -4.0f,
         " " + kName + " =" + rj("-4", 15) + " FOR LAYER   1"},
        {"         0        12", 'I', 0, 12.0f, " " + kName + " =" + rj("12", 15)},
        {"       -30       1.5", '1', 0, 1.5f,
         " " + kName + " =   1.500000    "},  // no binary in 1-D
        {"CONSTANT 1.5E3", '1', 0, 1500.0f, " " + kName + " =   1500.000    "},
    };
    std::string text;
    // The records end in carriage return and line feed, so the readers must not take the carriage
    // return as part of a field; in the blank record it would be the only character.
    for (const auto& c : cases) text += std::string(c.record) + "\r\n";
    input(text);
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        // Filled with -9, which no case expects, so an element the reader leaves alone shows up,
        // also where the constant is zero.
        std::vector<float> a(6, -9.0f);
        std::vector<std::int32_t> ia(6, -9);
        if (c.kind == 'R') U2DREL(units, a.data(), kName, 2, 3, c.layer, kIn, kLst);
        if (c.kind == 'I') U2DINT(units, ia.data(), kName, 2, 3, c.layer, kIn, kLst);
        if (c.kind == '1') U1DREL(units, a.data(), kName, 6, kIn, kLst);
        for (int k = 0; k < 6; ++k) {
            if (c.kind == 'I')
                EXPECT_EQ(ia[k], static_cast<int>(c.value)) << c.record;
            else
                EXPECT_EQ(a[k], c.value) << c.record;
        }
        // A constant gives two listing records, a blank one and the echo, and no table of values.
        expected.push_back(" ");
        expected.push_back(c.echo);
    }
    // Compared once after all cases, so extra records and a wrong order are found as well as wrong
    // text.
    EXPECT_EQ(listing(), expected);
}

TEST_F(ArrayInput, FixedRecordFreeFormFromAnotherUnit) {
    // Unit 15 in columns 1-10, blank multiplier, (FREE) from column 21, print code 3.
    input(fixedRecord("15", "", "(FREE)", "3") + "\r\nNEXT\r\n");
    // Row 1 takes 1.5 and 2 from the first record and one -1 from 3*-1. The two repeats left over
    // are dropped, since row 2 starts on a new record; row 3 likewise starts after the record with
    // the slash.
    vtest::writeFile(path("rows.dat"), "1.5 2,\n3*-1\n4e1,, / ignored\n7 8 9\n");
    units.open(15, path("rows.dat"), Form::Formatted, Access::Sequential, 0, Status::Old);
    // The fill of 5 is part of the expected result: the empty field and the values after the slash
    // in row 2 keep it.
    std::vector<float> a(9, 5.0f);
    // The blank multiplier leaves the values as read, so 4e1 arrives as 40 and not as zero.
    U2DREL(units, a.data(), kName, 3, 3, 1, kIn, kLst);
    // Row 1 continues over two records; row 2's empty field and slash keep
    // what was there before.
    EXPECT_EQ(a, (std::vector<float>{1.5f, 2.0f, -1.0f, 40.0f, 5.0f, 5.0f, 7.0f, 8.0f, 9.0f}));
    std::vector<std::string> expected =
        cat(kHead, {blanks(11) + kName + " FOR LAYER   1",
                    " READING ON UNIT  15 WITH FORMAT: (FREE)              "});
    // Print code 3 gives fields of 7 columns with one decimal; with the blank before each field
    // that makes 8 columns per value.
    expected = cat(expected, header(3, 3, 8));
    expected = cat(expected, {row(1, {"    1.5", "    2.0", "   -1.0"}),
                              row(2, {"   40.0", "    5.0", "    5.0"}),
                              row(3, {"    7.0", "    8.0", "    9.0"})});
    EXPECT_EQ(listing(), expected);
    EXPECT_EQ(units.read(kIn), "NEXT");  // the control record was the only record taken
}

TEST_F(ArrayInput, InternalFormattedWithMultiplierAndCrossSection) {
    // Implied decimals in F4.1, a format that takes a row over two records.
    input("INTERNAL -1.0 (2F4.1) 1\r\n  10  20\r\n 3.5\r\n  40 -50\r\n 6.0\r\nNEXT\r\n");
    // With F4.1 a field without a point gets one decimal place: "  10" is 1.0 and, times -1, gives
    // -1. The field " 3.5" keeps its own point and gives -3.5.
    std::vector<float> a(6, 0.0f);
    // Layer -1 makes the title say FOR CROSS SECTION in place of a layer number.
    U2DREL(units, a.data(), kName, 2, 3, -1, kIn, kLst);
    EXPECT_EQ(a, (std::vector<float>{-1.0f, -2.0f, -3.5f, -4.0f, 5.0f, -6.0f}));
    std::vector<std::string> expected =
        cat(kHead, {blanks(11) + kName + " FOR CROSS SECTION",
                    " READING ON UNIT   5 WITH FORMAT: (2F4.1)             "});
    // Print code 1 prints three significant digits in 10 columns, so a value takes 11 columns with
    // its leading blank.
    expected = cat(expected, header(3, 0, 11));
    expected = cat(expected, {row(1, {gf("-1.00", 10), gf("-2.00", 10), gf("-3.50", 10)}),
                              row(2, {gf("-4.00", 10), gf("5.00", 10), gf("-6.00", 10)})});
    EXPECT_EQ(listing(), expected);
    EXPECT_EQ(units.read(kIn), "NEXT");
}

// A layer file as the head save writes it: header record, then the values.
void writeLayer(Units& units, const std::string& file, const std::vector<float>& v, int ncol,
                int nrow) {
    // Unit 40 is used only for writing here; the tests read the file back through unit 30 or
    // through OPEN/CLOSE on unit 99.
    units.open(40, file, Form::Unformatted, Access::Sequential, 0, Status::Replace);
    ULASAV(units, v.data(), "            HEAD", 1, 1, 1.0f, 1.0f, ncol, nrow, 1, 40);
    // Closed so that the layer is complete on disk before another unit opens the same file.
    units.close(40);
}

// The three control records choose binary input in three ways: by word, by the negative unit of
// the fixed form, and by lower-case words. Print code -1 suppresses the values, so the listing
// holds titles only.
TEST_F(ArrayInput, BinaryRecordsForRealAndIntegerArrays) {
    const std::vector<float> v = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    writeLayer(units, path("layer.bin"), v, 3, 2);
    // 70000 does not fit in two bytes, so the result of 210000 after the multiplier 3 shows that
    // full 4-byte integers are read.
    const std::int32_t iv[6] = {1, -2, 3, 0, 5, 70000};
    units.open(41, path("int.bin"), Form::Unformatted, Access::Sequential, 0, Status::Replace);
    units.writeRecord(41, "skipped", 7);  // the integer reader skips any header
    units.writeRecord(41, iv, sizeof iv);
    units.close(41);

    input(std::string("EXTERNAL 30 1.0 (BINARY) -1\r\n") + fixedRecord("-30", "2.0", "", "-1") +
          "\r\n" + "external 31 3 (binary) -1\r\n");
    units.open(30, path("layer.bin"), Form::Unformatted, Access::Sequential, 0, Status::Old);
    units.open(31, path("int.bin"), Form::Unformatted, Access::Sequential, 0, Status::Old);
    std::vector<float> a(6), b(6);
    std::vector<std::int32_t> ia(6);
    U2DREL(units, a.data(), kName, 2, 3, 0, kIn, kLst);
    // The file holds a single layer, which the first call has used up. Opening it again puts unit
    // 30 back at the header record for the second call.
    units.open(30, path("layer.bin"), Form::Unformatted, Access::Sequential, 0, Status::Old);
    U2DREL(units, b.data(), kName, 2, 3, 4, kIn, kLst);
    U2DINT(units, ia.data(), kName, 2, 3, -1, kIn, kLst);
    EXPECT_EQ(a, v);
    // The fixed record carries the multiplier 2.0, so the same layer comes back doubled.
    EXPECT_EQ(b, (std::vector<float>{2, 4, 6, 8, 10, 12}));
    EXPECT_EQ(ia, (std::vector<std::int32_t>{3, -6, 9, 0, 15, 210000}));
    // For a binary array without a layer number the title starts after one blank; with a layer or
    // cross section it starts after eleven, as the next two titles show.
    std::vector<std::string> expected = cat(kHead, {" " + kName, " READING BINARY ON UNIT  30"});
    expected = cat(expected, kHead);
    expected =
        cat(expected, {blanks(11) + kName + " FOR LAYER   4", " READING BINARY ON UNIT  30"});
    expected = cat(expected, kHead);
    expected =
        cat(expected, {blanks(11) + kName + " FOR CROSS SECTION", " READING BINARY ON UNIT  31"});
    EXPECT_EQ(listing(), expected);
}

TEST_F(ArrayInput, OpenCloseBinaryPrintsWithDefaultCode) {
    writeLayer(units, path("Layer One.bin"), {1.5f, -2.25f, 300.0f, 4.0f, 0.5f, 6.0f}, 3, 2);
    // The name is quoted because it contains a blank; without the quotes it would end at the blank
    // and the rest would be taken for the next field.
    input("OPEN/CLOSE 'Layer One.bin' 1.0 (BINARY) 0\r\n");
    std::vector<float> a(6);
    U2DREL(units, a.data(), kName, 2, 3, 0, kIn, kLst);
    // The reader closes unit 99 itself once the array is in, which leaves the unit free for the
    // next OPEN/CLOSE record.
    EXPECT_FALSE(units.isOpen(99));
    EXPECT_EQ(a, (std::vector<float>{1.5f, -2.25f, 300.0f, 4.0f, 0.5f, 6.0f}));
    // The notice of the opened file comes before the title and shows the name as given in the
    // record, padded to 80 columns, not the full path.
    std::vector<std::string> expected = {
        " ", " OPENING FILE ON UNIT  99:", " " + fixedText("Layer One.bin", 80)};
    expected = cat(expected, kHead);
    expected = cat(expected, {" " + kName, " READING BINARY ON UNIT  99"});
    expected = cat(expected, header(3, 0, 12));  // print code 0 prints as 12
    // Print code 12 shows four significant digits, so the number of decimals changes with the size
    // of the value: 1.500 but 300.0.
    expected = cat(expected, {row(1, {gf("1.500", 11), gf("-2.250", 11), gf("300.0", 11)}),
                              row(2, {gf("4.000", 11), gf("0.5000", 11), gf("6.000", 11)})});
    EXPECT_EQ(listing(), expected);
}

TEST_F(ArrayInput, IntegerArrayFormatsAndDefaultPrintCode) {
    // The record ends after the format: print code 0, printed with code 6.
    vtest::writeFile(path("ints.txt"), "1 2 3\n-4 5 60\n");
    // Three control records for three calls: a constant of 3, an array in the same file with
    // multiplier 2, and a file opened by name. The data of the second must be used up exactly for
    // the third to be found.
    input(fixedRecord("0", "3") +
          "\r\n"
          "INTERNAL 2 (3I3)\r\n  1  2  3\r\n -4  5 60\r\n"
          "open/close ints.txt 0 (FREE) 3\r\n");
    // One array serves all three calls, so the values of an earlier call would show if a later one
    // failed to replace them.
    std::vector<std::int32_t> ia(6);
    U2DINT(units, ia.data(), kName, 2, 3, 0, kIn, kLst);
    EXPECT_EQ(ia, std::vector<std::int32_t>(6, 3));
    U2DINT(units, ia.data(), kName, 2, 3, 0, kIn, kLst);
    EXPECT_EQ(ia, (std::vector<std::int32_t>{2, 4, 6, -8, 10, 120}));
    U2DINT(units, ia.data(), kName, 2, 3, 7, kIn, kLst);  // multiplier 0 keeps the values
    EXPECT_EQ(ia, (std::vector<std::int32_t>{1, 2, 3, -4, 5, 60}));
    EXPECT_FALSE(units.isOpen(99));
    std::vector<std::string> expected = {" ", " " + kName + " =" + rj("3", 15)};
    expected = cat(expected, kHead);
    expected = cat(expected, {blanks(11) + kName,
                              " READING ON UNIT   5 WITH FORMAT: " + fixedText("(3I3)", 20)});
    // Print code 6 prints integers in 11 columns, 12 with the leading blank; code 3 further down
    // prints them in 3 columns, 4 with the blank.
    expected = cat(expected, header(3, 4, 12));
    expected = cat(expected, {row(1, {rj("2", 11), rj("4", 11), rj("6", 11)}),
                              row(2, {rj("-8", 11), rj("10", 11), rj("120", 11)})});
    expected = cat(expected, {" ", " OPENING FILE ON UNIT  99:", " " + fixedText("ints.txt", 80)});
    expected = cat(expected, kHead);
    expected = cat(expected, {blanks(11) + kName + " FOR LAYER   7",
                              " READING ON UNIT  99 WITH FORMAT: (FREE)              "});
    expected = cat(expected, header(3, 4, 4));
    expected = cat(expected, {row(1, {"  1", "  2", "  3"}), row(2, {" -4", "  5", " 60"})});
    EXPECT_EQ(listing(), expected);
}

TEST_F(ArrayInput, OneDimensionalReadsAndPrintsFiveOrTenALine) {
    // A single item with a repeat count fills the whole array of 12.
    vtest::writeFile(path("delr.txt"), "12*100.\n");
    input(
        "INTERNAL 2.0 (FREE) 0\r\n1 2 3 4 5\r\n6 7 8 9 10 11 12\r\n"
        "OPEN/CLOSE delr.txt 1.0 (FREE) 1\r\n");
    std::vector<float> a(12);
    U1DREL(units, a.data(), kName, 12, kIn, kLst);
    // The twelve values stand on records of 5 and 7 items, so the list goes on over the record
    // end; the multiplier then gives 2, 4, up to 24.
    for (int k = 0; k < 12; ++k) EXPECT_EQ(a[k], 2.0f * (k + 1));
    U1DREL(units, a.data(), kName, 12, kIn, kLst);
    EXPECT_EQ(a, std::vector<float>(12, 100.0f));
    EXPECT_FALSE(units.isOpen(99));
    // The value text is 8 characters wide and 4 blanks follow, which makes the 12 columns; the
    // extra blank in front separates the values. There is no row number in a 1-D print.
    auto g = [](const char* t) { return std::string(" ") + t + "    "; };  // one G12.5 value
    std::string ten, five, rest;
    const char* doubles[] = {"  2.0000", "  4.0000", "  6.0000", "  8.0000",
                             "  10.000", "  12.000", "  14.000", "  16.000",
                             "  18.000", "  20.000", "  22.000", "  24.000"};
    // Print code 0 puts ten values on a line, which leaves two for the second line; code 1 puts
    // five, so twelve values take lines of five, five and two.
    for (int k = 0; k < 10; ++k) ten += g(doubles[k]);
    for (int k = 0; k < 5; ++k) five += g("  100.00");
    std::vector<std::string> expected =
        cat(kHead, {blanks(11) + kName, " READING ON UNIT   5 WITH FORMAT: (FREE)              ",
                    ten, g(doubles[10]) + g(doubles[11])});
    expected = cat(expected, {" ", " OPENING FILE ON UNIT  99:", " " + fixedText("delr.txt", 80)});
    expected = cat(expected, kHead);
    expected =
        cat(expected, {blanks(11) + kName, " READING ON UNIT  99 WITH FORMAT: (FREE)              ",
                       five, five, g("  100.00") + g("  100.00")});
    EXPECT_EQ(listing(), expected);
}

// ---------------------------------------------------------------- refusals ----

struct RefusalCase {
    const char* name;
    std::string record;
    char kind;
    std::vector<std::string> tail;  // last records of the listing
    bool runTime;                   // run-time error (else an orderly stop)
};

TEST_F(ArrayInput, RefusalsAndErrorsNameTheArray) {
    // The error text repeats the control record padded to 80 columns, so the expected text is
    // padded in the same way.
    const std::string padded = fixedText("ABC       1.0", 80);
    // Two outcomes are kept apart: a bad field of a fixed-form record and a failing read of the
    // data are run-time errors, whereas a bad word in the word form and an unsuitable unit, file
    // or format are orderly stops with a message.
    const std::vector<RefusalCase> cases = {
        {"unreadable fixed field, layer",
         "abc       1.0",
         'R',
         {" ",
          " ERROR READING ARRAY CONTROL RECORD FOR " + kName + " FOR LAYER   2:", " " + padded},
         true},
        {"unreadable fixed field, 1-D",
         "abc       1.0",
         '1',
         {" ", " ERROR READING ARRAY CONTROL RECORD FOR " + kName + ":", " " + padded},
         true},
        {"integer multiplier with a point",
         fixedRecord("30", "1.5"),
         'I',
         {" ", " ERROR READING ARRAY CONTROL RECORD FOR " + kName + " FOR LAYER   2:",
          " " + fixedText(fixedRecord("30", "1.5"), 80)},
         true},
        {"multiplier beyond the range of 4 bytes",
         fixedRecord("0", "1E39"),
         'R',
         {" ", " ERROR READING ARRAY CONTROL RECORD FOR " + kName + " FOR LAYER   2:",
          " " + fixedText(fixedRecord("0", "1E39"), 80)},
         true},
        {"word that is no integer",
         "EXTERNAL x30 1.0",
         'R',
         {" ", " FILE UNIT   5 : ERROR CONVERTING \"x30\" TO AN INTEGER IN LINE:",
          " " + fixedText("EXTERNAL x30 1.0", 80)},
         false},
        {"unit not open",
         "EXTERNAL 33 1.0 (10F8.0) 1",
         'R',
         {" ", " ERROR READING INITIAL HEAD: UNIT 33 IS NOT OPEN"},
         false},
        {"negative fixed location on a formatted unit",
         fixedRecord("-15", ""),
         'I',
         {" ", " ERROR READING INITIAL HEAD: UNIT 15 IS NOT OPEN AS AN UNFORMATTED FILE"},
         false},
        {"formatted read of an unformatted unit",
         "EXTERNAL 30 1.0 (FREE) 1",
         '1',
         {" ", " ERROR READING INITIAL HEAD: UNIT 30 IS NOT OPEN AS A FORMATTED SEQUENTIAL FILE"},
         false},
        {"open/close of a missing file",
         "OPEN/CLOSE nothere.dat 1.0 (FREE) 1",
         'R',
         {" ", " ERROR READING INITIAL HEAD: FILE nothere.dat DOES NOT EXIST"},
         false},
        {"open/close of a missing file, 1-D",
         "OPEN/CLOSE nothere.dat 1.0 (FREE) 1",
         '1',
         {" ", " ERROR READING INITIAL HEAD: FILE nothere.dat DOES NOT EXIST"},
         false},
        {"binary 1-D array",
         "INTERNAL 1.0 (BINARY) 1",
         '1',
         {" ",
          " ERROR READING INITIAL HEAD: A ONE-DIMENSIONAL ARRAY CANNOT BE READ WITH FORMAT "
          "(BINARY)"},
         false},
        {"binary 1-D array, fixed form",
         fixedRecord("15", "1.0", "(BINARY)", "1"),
         '1',
         {" ",
          " ERROR READING INITIAL HEAD: A ONE-DIMENSIONAL ARRAY CANNOT BE READ WITH FORMAT "
          "(BINARY)"},
         false},
        {"binary 1-D array from open/close",
         "OPEN/CLOSE rows.dat 1.0 (BINARY) 1",
         '1',
         {" ",
          " ERROR READING INITIAL HEAD: A ONE-DIMENSIONAL ARRAY CANNOT BE READ WITH FORMAT "
          "(BINARY)"},
         false},
        {"lower-case (free) is a format text", fixedRecord("15", "", "(free)", "1"), 'R', {}, true},
        {"(FREE) from column 22 is a format text",
         fixedRecord("15", "", " (FREE)", "1"),
         'R',
         {},
         true},
        {"missing values", "INTERNAL 1.0 (FREE) 1", 'R', {}, true},
        {"missing unformatted records", "EXTERNAL 30 1 (BINARY) 1", 'I', {}, true},
    };
    // Unit 15 gets readable rows, so a case that reads there fails because of its format text and
    // not for lack of data.
    vtest::writeFile(path("rows.dat"), "1 2 3\n4 5 6\n");
    // An empty file opens normally but has no records, which lets the binary case fail at the read
    // and not at the open.
    vtest::writeFile(path("bin.dat"), "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Frees the units of the preceding case before their files are written anew. The listing
        // is then replaced, so the tail checked below belongs to this case alone.
        units.closeAll();
        units.open(kLst, path("out.lst"), Form::Formatted, Access::Sequential, 0, Status::Replace);
        input(c.record + "\r\n");
        units.open(15, path("rows.dat"), Form::Formatted, Access::Sequential, 0, Status::Old);
        units.open(30, path("bin.dat"), Form::Unformatted, Access::Sequential, 0, Status::Old);
        std::vector<float> a(6);
        std::vector<std::int32_t> ia(6);
        // Wrapped so that both branches below can run the same call. The layer is fixed at 2,
        // which the expected texts repeat as FOR LAYER   2.
        auto call = [&] {
            if (c.kind == 'R') U2DREL(units, a.data(), kName, 2, 3, 2, kIn, kLst);
            if (c.kind == 'I') U2DINT(units, ia.data(), kName, 2, 3, 2, kIn, kLst);
            if (c.kind == '1') U1DREL(units, a.data(), kName, 6, kIn, kLst);
        };
        if (c.runTime) {
            try {
                call();
                // Reached only if the reader returns normally; the failure is recorded and the
                // listing checks still run.
                ADD_FAILURE() << "no run-time error";
            } catch (const RunTimeError& e) {
                // Without a tail the error arises while data are read, from unit 15 or 30 or a
                // later record, so it need not name record 1 of in.dat.
                if (!c.tail.empty()) {  // the control record: unit, file and record named
                    EXPECT_NE(std::string(e.what()).find("UNIT 5"), std::string::npos) << e.what();
                    EXPECT_NE(std::string(e.what()).find("in.dat"), std::string::npos) << e.what();
                    EXPECT_NE(std::string(e.what()).find("RECORD 1"), std::string::npos)
                        << e.what();
                }
            } catch (const OrderlyStop&) {
                ADD_FAILURE() << "an orderly stop where a run-time error was due";
            }
        } else {
            EXPECT_THROW(call(), OrderlyStop);
        }
        const auto lst = listing();
        // Stops the test if the listing is too short, because the subtraction below would
        // otherwise give an iterator before its beginning.
        ASSERT_GE(lst.size(), c.tail.size());
        EXPECT_EQ(std::vector<std::string>(lst.end() - static_cast<long>(c.tail.size()), lst.end()),
                  c.tail);
        // A refused OPEN/CLOSE must not leave an empty file behind under the name it looked for.
        EXPECT_FALSE(vtest::fileExists(path("nothere.dat")));
        // After a refusal unit 99 must be free as well, or a later OPEN/CLOSE case would stop for
        // the wrong reason.
        EXPECT_FALSE(units.isOpen(99));
    }
}

TEST_F(ArrayInput, OpenCloseRefusesUnit99InUse) {
    vtest::writeFile(path("a.txt"), "1 2\n");
    // Takes unit 99 before the reader needs it, as a model does that has a file of its own there.
    // The file a.txt exists, so the unit in use is the only cause for the refusal.
    units.open(99, path("model.sav"), Form::Unformatted, Access::Sequential, 0, Status::Replace);
    input("OPEN/CLOSE a.txt 1.0 (FREE) 1\r\n");
    std::vector<float> a(2);
    EXPECT_THROW(U2DREL(units, a.data(), kName, 1, 2, 0, kIn, kLst), OrderlyStop);
    // The message names both files, the one asked for and the one that holds the unit.
    EXPECT_EQ(listing().back(),
              " ERROR READING INITIAL HEAD: UNIT 99 FOR FILE a.txt IS ALREADY IN USE BY FILE " +
                  path("model.sav"));
    EXPECT_EQ(units.fileName(99), path("model.sav"));  // the model's file stays open
}

TEST_F(ArrayInput, UnreadableValueIsARunTimeErrorNamingTheRecord) {
    // The second row has 5.0 in an I4 field, which is no integer. The control record is record 1
    // and the first row record 2, so the error must name record 3.
    input("INTERNAL 1 (3I4) 1\r\n   1   2   3\r\n   4 5.0   6\r\n");
    std::vector<std::int32_t> ia(6);
    try {
        U2DINT(units, ia.data(), kName, 2, 3, 1, kIn, kLst);
        ADD_FAILURE() << "no run-time error";
    } catch (const RunTimeError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("in.dat"), std::string::npos) << what;
        EXPECT_NE(what.find("RECORD 3"), std::string::npos) << what;
    }
}

}  // namespace
