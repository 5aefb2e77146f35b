// format_test.cpp: number forms, numeric input fields, format texts and the
// list form, checked against texts worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "framework/format.h"
#include "framework/stop.h"
#include "framework/units.h"
#include "support/stops.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// ------------------------------------------------------------ number forms

struct FormCase {
    char form;  // I, F, E (scaled), e (unscaled), G (scaled), g (unscaled)
    double v;
    int w, d;
    const char* text;
};

std::string write(const FormCase& c) {
    switch (c.form) {
        case 'I': return fmtI(static_cast<std::int64_t>(c.v), c.w);
        case 'F': return fmtF(c.v, c.w, c.d);
        case 'E': return fmtE(c.v, c.w, c.d, true);
        case 'e': return fmtE(c.v, c.w, c.d, false);
        case 'G': return fmtG(c.v, c.w, c.d, true);
        default: return fmtG(c.v, c.w, c.d, false);
    }
}

TEST(NumberForms, TableOfValuesAndForms) {
    const FormCase cases[] = {
        // integers
        {'I', 12, 4, 0, "  12"},
        {'I', -12, 3, 0, "-12"},
        {'I', -123, 3, 0, "***"},
        {'I', 0, 1, 0, "0"},
        // fixed: ties away from zero on the exact binary value
        {'F', 0.125, 5, 2, " 0.13"},
        {'F', -0.125, 5, 2, "-0.13"},
        {'F', 2.675f, 5, 2, " 2.67"},  // the float lies below 2.675
        {'F', 2.5, 4, 0, "  3."},      // d = 0 keeps the point
        {'F', 0.3, 2, 0, "0."},
        {'F', 1234.5, 9, 3, " 1234.500"},
        {'F', 9.995, 6, 2, "  9.99"},  // the double lies below 9.995
        {'F', 9.9951, 5, 2, "10.00"},
        // leading zero dropped only without room
        {'F', 0.5, 5, 3, "0.500"},
        {'F', 0.5, 4, 3, ".500"},
        {'F', -0.5, 5, 3, "-.500"},
        {'F', 0.5, 3, 3, "***"},
        // too wide, zero, negative zero, tiny negative
        {'F', 12345, 5, 0, "*****"},
        {'F', 1234, 5, 0, "1234."},
        {'F', 1e30, 10, 2, "**********"},
        {'F', 0, 5, 2, " 0.00"},
        {'F', -0.0, 5, 2, " 0.00"},
        {'F', -0.001, 6, 2, " -0.00"},
        // exponent, scaled: one non-zero digit before the point
        {'E', 1.2345e12, 17, 4, "       1.2345E+12"},
        {'E', 0.05, 12, 4, "  5.0000E-02"},
        {'E', 9.99995, 11, 4, " 1.0000E+01"},  // the double lies above 9.99995
        {'E', 9.99994, 11, 4, " 9.9999E+00"},
        {'E', 8.5, 6, 0, "9.E+00"},  // exact ties, away from zero
        {'E', 9.5, 6, 0, "1.E+01"},
        {'E', 25.0, 6, 0, "3.E+01"},  // a tie in the tens
        {'E', 35.0, 7, 0, " 4.E+01"},
        {'E', 0.125, 9, 1, "  1.3E-01"},
        {'E', -2.5e-7, 10, 3, "-2.500E-07"},
        {'E', 1.234e100, 9, 3, "1.234+100"},  // three-digit exponent drops the E
        {'E', 1.234e-100, 10, 3, " 1.234-100"},
        {'E', 0, 11, 4, " 0.0000E+00"},
        {'E', -0.0, 11, 4, " 0.0000E+00"},
        {'E', 1.5e-45f, 11, 4, " 1.4013E-45"},
        {'E', 3.4028235e38f, 11, 4, " 3.4028E+38"},
        {'E', 1.0, 9, 4, "*********"},
        // exponent, unscaled: mantissa below 1
        {'e', 123.456, 11, 4, " 0.1235E+03"},
        {'e', -123.456, 10, 4, "-.1235E+03"},  // leading zero goes for the sign
        {'e', 0, 10, 4, "0.0000E+00"},
        // general: fixed in w-4 columns and 4 blanks inside [0.1, 10^d)
        {'G', 2160.0, 12, 5, "  2160.0    "},
        {'G', 36.0, 12, 5, "  36.000    "},
        {'G', 1.5, 12, 5, "  1.5000    "},
        {'G', 129600, 12, 5, " 1.29600E+05"},
        {'G', 4.10678e-3, 12, 5, " 4.10678E-03"},
        {'G', 0.1, 11, 4, " 0.1000    "},
        {'G', 0.09999, 11, 4, " 9.9990E-02"},
        {'G', 0.0999996, 12, 5, " 0.10000    "},  // rounds up to 0.1: fixed
        {'G', 99999.4, 12, 5, "  99999.    "},
        {'G', 99999.7, 12, 5, " 9.99997E+04"},  // rounds to 10^5: exponent form
        {'G', 0.125, 10, 2, "  0.13    "},
        {'G', -1e-5, 10, 3, "-1.000E-05"},
        {'G', 1e22, 12, 5, " 1.00000E+22"},
        {'G', 0, 12, 5, "  0.0000    "},
        {'G', -0.0, 11, 4, "  0.000    "},
        {'G', 0, 10, 1, "    0.    "},
        {'g', 2.5f, 15, 7, "   2.500000    "},
        {'g', 1e38f, 15, 7, "  0.1000000E+39"},
        {'g', 1.5e-45f, 13, 5, "  0.14013E-44"},
        {'g', 5e22, 8, 1, " 0.5E+23"},
        {'g', 1234567.0, 11, 6, ".123457E+07"},  // no room for the leading zero
        {'g', 1234567.0, 10, 6, "**********"},
        // NaN and infinities
        {'F', kNaN, 5, 2, "  NaN"},
        {'E', kInf, 11, 4, "   Infinity"},
        {'G', -kInf, 10, 3, " -Infinity"},
        {'G', -kInf, 8, 3, "********"},
        {'F', kNaN, 2, 0, "**"},
    };
    for (const FormCase& c : cases)
        EXPECT_EQ(write(c), c.text) << c.form << c.w << "." << c.d << " of " << c.v;
}

// The time summary of a 1.5-day step in days: five general 12.5 fields.
TEST(NumberForms, TimeSummaryRow) {
    const float s = 86400.0f * 1.5f, mi = s / 60.0f, h = mi / 60.0f, d = h / 24.0f, y = d / 365.25f;
    EXPECT_EQ(fmtG(s, 12, 5, true) + fmtG(mi, 12, 5, true) + fmtG(h, 12, 5, true) +
                  fmtG(d, 12, 5, true) + fmtG(y, 12, 5, true),
              " 1.29600E+05  2160.0      36.000      1.5000     4.10678E-03");
}

// Every float in a sweep of magnitudes rounds like the exact decimal value:
// the digits written, read back, are the nearest at that precision.
TEST(NumberForms, ExponentDigitsAreNearest) {
    for (float v = 1.1754944e-38f; v < 1e38f; v *= 3.7f) {
        const std::string t = fmtE(v, 16, 8, true);
        const double back = std::stod(t);
        const double ulp = std::pow(10.0, std::floor(std::log10(static_cast<double>(v))) - 8);
        EXPECT_LE(std::fabs(back - static_cast<double>(v)), 0.5 * ulp * (1 + 1e-12)) << t;
    }
}

TEST(NumberForms, TextHelpers) {
    EXPECT_EQ(blanks(3), "   ");
    EXPECT_EQ(blanks(-1), "");
    EXPECT_EQ(fixedText("HEAD", 6), "HEAD  ");
    EXPECT_EQ(fixedText("DRAWDOWN", 4), "DRAW");
}

// ------------------------------------------------------------- field input

using vtest::runTimeMessage;

TEST(FieldInput, RealFields) {
    struct Case {
        const char* field;
        int d;
        double v;
    };
    const Case cases[] = {
        {"", 0, 0.0},
        {"          ", 3, 0.0},
        {"  1.5E3  ", 0, 1500.0},
        {"125", 2, 1.25},
        {"  12 5  ", 2, 1.25},
        {"1.25", 5, 1.25},  // a point overrides d
        {"-7", 0, -7.0},
        {"+.5", 0, 0.5},
        {"5.", 0, 5.0},
        {"1.5d-2", 0, 0.015},
        {"1.5e+2", 0, 150.0},
        {"1.5-2", 0, 0.015},  // sign alone starts the exponent
        {"1.234+100", 0, 1.234e100},
        {"123E2", 2, 123.0},
        {"1 . 5 E 1", 0, 15.0},
        {"0000.0001", 0, 1e-4},
        {"1E-400", 0, 0.0},
    };
    for (const Case& c : cases) {
        double v = -99;
        EXPECT_TRUE(parseRealField(c.field, c.d, v)) << c.field;
        EXPECT_DOUBLE_EQ(v, c.v) << '"' << c.field << "\" d=" << c.d;
    }
    for (const char* bad : {"abc", "1.2.3", "1E", "1.5E+", "-", ".", "E5", "1,5", "1e400", "12a"}) {
        double v = 0;
        EXPECT_FALSE(parseRealField(bad, 0, v)) << bad;
    }
}

TEST(FieldInput, IntegerFields) {
    struct Case {
        const char* field;
        std::int32_t v;
    };
    const Case cases[] = {{"", 0},
                          {"     ", 0},
                          {"  42", 42},
                          {" - 1 2", -12},
                          {"+7", 7},
                          {"2147483647", 2147483647},
                          {"-2147483648", -2147483647 - 1}};
    for (const Case& c : cases) {
        std::int32_t v = -99;
        EXPECT_TRUE(parseIntField(c.field, v)) << c.field;
        EXPECT_EQ(v, c.v) << c.field;
    }
    for (const char* bad : {"1.0", "1E3", "x", "-", "2147483648", "99999999999999999999", "1 2a"}) {
        std::int32_t v = 0;
        EXPECT_FALSE(parseIntField(bad, v)) << bad;
    }
}

// Fixed columns of a record: a field past the record's end reads as blank;
// a bad value names the unit, its file and the record number.
TEST(FieldInput, ColumnsAndFailures) {
    Units units;
    units.openMemory(11, "model.bcf", "first\r\n         3       2.5  1.0\r\n", Form::Formatted);
    units.read(11);
    const std::string rec = units.read(11);
    EXPECT_EQ(fieldInt(units, 11, rec, 1, 10), 3);
    EXPECT_FLOAT_EQ(fieldReal(units, 11, rec, 11, 10), 2.5f);
    EXPECT_FLOAT_EQ(fieldReal(units, 11, rec, 21, 10, 2), 1.0f);  // runs past the end
    EXPECT_EQ(fieldInt(units, 11, rec, 61, 10), 0);               // wholly beyond the record
    const std::string msg = runTimeMessage([&] { fieldInt(units, 11, rec, 21, 10); });
    for (const char* part : {"\"  1.0\"", "INTEGER", "UNIT 11", "model.bcf", "RECORD 2"})
        EXPECT_NE(msg.find(part), std::string::npos) << msg;
    EXPECT_NE(runTimeMessage([&] { fieldReal(units, 11, "   x", 1, 10); }).find("REAL"),
              std::string::npos);
}

// ------------------------------------------------------------ format texts

std::vector<std::string> writeReals(const char* format, std::vector<float> v) {
    return FormatText(format).write(v.data(), static_cast<std::int64_t>(v.size()));
}

TEST(FormatTexts, WriteRecords) {
    using R = std::vector<std::string>;
    // A list of 10 fields takes a row of 25 values over three records.
    std::vector<float> row(25);
    for (int i = 0; i < 25; ++i) row[i] = static_cast<float>(i + 1);
    EXPECT_EQ(writeReals("(10F5.1)", row), (R{"  1.0  2.0  3.0  4.0  5.0  6.0  7.0  8.0  9.0 10.0",
                                              " 11.0 12.0 13.0 14.0 15.0 16.0 17.0 18.0 19.0 20.0",
                                              " 21.0 22.0 23.0 24.0 25.0"}));
    // Reversion takes the last top-level group again with its repeat count,
    // not the items before it; the scale factor stays in force.
    EXPECT_EQ(writeReals("(1X,2(1PE10.2))", {1, 2, 3, 4, 5}),
              (R{"   1.00E+00  2.00E+00", "  3.00E+00  4.00E+00", "  5.00E+00"}));
    // kP scales a fixed field that follows it; 0P ends it.
    EXPECT_EQ(writeReals("(1PE9.2,F7.2,0PF6.2)", {0.5f, 0.5f, 0.5f}),
              (R{" 5.00E-01   5.00  0.50"}));
    EXPECT_EQ(writeReals("(-1PE10.2)", {0.5f}), (R{"  0.05E+01"}));
    EXPECT_EQ(writeReals("(-2PF6.1,2PF8.1)", {25, 0.125f}), (R{"   0.3    12.5"}));
    // Nested groups with counts; nX writes blanks; slash ends a record.
    EXPECT_EQ(writeReals("(2(F4.1,2(1X,F3.0)),/,F4.1)", {1, 2, 3, 4, 5, 6, 7}),
              (R{" 1.0  2.  3. 4.0  5.  6.", " 7.0"}));
    // A slash after the last value still ends a record; the list stops at
    // the first field without a value, and skipped columns with nothing
    // after them add no blanks.
    EXPECT_EQ(writeReals("(2F4.1/)", {1, 2}), (R{" 1.0 2.0", ""}));
    EXPECT_EQ(writeReals("(2X,F4.1,3X,F4.1)", {1}), (R{"   1.0"}));
    EXPECT_EQ(writeReals("(2(1X,F3.1))", {1, 2, 3}), (R{" 1.0 2.0", " 3.0"}));
    EXPECT_EQ(writeReals("(3x,g10.3 , e10.3)", {2.5f, 1e6f}), (R{"     2.50     0.100E+07"}));
    EXPECT_EQ(writeReals("(F4.1)", {}), (R{""}));
    const std::int32_t ints[] = {1, -2, 30000, 4};
    EXPECT_EQ(FormatText("(I3,(2I4))").write(ints, 4), (R{"  1  -2****", "   4"}));
}

TEST(FormatTexts, InvalidTextsAndKinds) {
    const float v[] = {1, 2};
    const std::int32_t iv[] = {1, 2};
    for (const char* bad :
         {"10F8.2", "(10F8)", "(F8.2", "(,F8.2)", "(F8.2,)", "(F8.2,,I3)", "(0F8.2)", "(Q5)",
          "(F0.2)", "(1X,())", "(-F8.2)", "(P,F8.2)", "(FREE)", "(BINARY)", "(F2000.2)", ""}) {
        FormatText f(bad);  // refused when used, not when built
        const std::string msg = runTimeMessage([&] { f.write(v, 2); });
        EXPECT_NE(msg.find("INVALID FORMAT"), std::string::npos) << bad << ": " << msg;
    }
    // No field for the values, or none in the part taken again.
    EXPECT_FALSE(runTimeMessage([&] { FormatText("(5X)").write(v, 1); }).empty());
    EXPECT_FALSE(runTimeMessage([&] { FormatText("(F4.1,(5X))").write(v, 2); }).empty());
    EXPECT_FALSE(runTimeMessage([&] { FormatText("(I5)").write(v, 1); }).empty());
    EXPECT_FALSE(runTimeMessage([&] { FormatText("(F5.1)").write(iv, 1); }).empty());
    // Group repeats that never reach a field cannot run without limit.
    EXPECT_FALSE(runTimeMessage([&] { FormatText("(999(999(999/)),F4.1)").write(v, 1); }).empty());
    EXPECT_FALSE(runTimeMessage([&] { FormatText("(999(999(999X)),F4.1)").write(v, 1); }).empty());
}

TEST(FormatTexts, ReadRecords) {
    Units units;
    // Implied decimals, blanks ignored, a short record padded with blanks,
    // reversion and slash each starting a new record.
    units.openMemory(20, "arrays.dat",
                     "  125  1.5    2  3 4\r\n 7.25\n  1E2  -3\r\n  ignored\r\n99999\r\n",
                     Form::Formatted);
    float a[6];
    FormatText("(4F5.2)").read(units, 20, a, 6);
    EXPECT_FLOAT_EQ(a[0], 1.25f);
    EXPECT_FLOAT_EQ(a[1], 1.5f);
    EXPECT_FLOAT_EQ(a[2], 0.02f);
    EXPECT_FLOAT_EQ(a[3], 0.34f);
    EXPECT_FLOAT_EQ(a[4], 7.25f);
    EXPECT_FLOAT_EQ(a[5], 0.0f);  // the second record ends before the field
    float b[2];
    FormatText("(F5.0/)").read(units, 20, b, 1);  // the slash skips a record
    EXPECT_FLOAT_EQ(b[0], 100.0f);
    std::int32_t k[1];
    FormatText("(1X,I4)").read(units, 20, k, 1);
    EXPECT_EQ(k[0], 9999);
    EXPECT_EQ(units.recordNumber(20), 5);
    // Missing record: the unit and its file are named.
    const std::string msg = runTimeMessage([&] { FormatText("(F5.0)").read(units, 20, b, 1); });
    EXPECT_NE(msg.find("UNIT 20"), std::string::npos) << msg;
    EXPECT_NE(msg.find("arrays.dat"), std::string::npos) << msg;
}

TEST(FormatTexts, ReadScaleFactorAndFailures) {
    Units units;
    units.openMemory(21, "in.dat", "  150 1.5E2\r\n 12.5\r\nabc\r\n", Form::Formatted);
    float a[2];
    // Without an exponent the field is divided by 10^k; with one it is not.
    FormatText("(1P,2F6.0)").read(units, 21, a, 2);
    EXPECT_FLOAT_EQ(a[0], 15.0f);
    EXPECT_FLOAT_EQ(a[1], 150.0f);
    std::int32_t k[1];
    std::string msg = runTimeMessage([&] { FormatText("(I5)").read(units, 21, k, 1); });
    EXPECT_NE(msg.find("\" 12.5\""), std::string::npos) << msg;
    EXPECT_NE(msg.find("RECORD 2"), std::string::npos) << msg;
    msg = runTimeMessage([&] { FormatText("(F5.1)").read(units, 21, a, 1); });
    EXPECT_NE(msg.find("RECORD 3"), std::string::npos) << msg;
    msg = runTimeMessage([&] { FormatText("(F5").read(units, 21, a, 1); });
    EXPECT_NE(msg.find("UNIT 21"), std::string::npos) << msg;
}

// --------------------------------------------------------------- list form

TEST(ListForm, RepeatsSlashEmptyFieldsAndContinuation) {
    Units units;
    units.openMemory(30, "free.dat",
                     "1 2,3*4.5 ,, 6\r\n"  // 5 values and an empty field
                     "\r\n"                // blank records are passed over
                     "  7e1, 2*\r\n"       // r* alone: r values left unchanged
                     "10 11 12 13\r\n"
                     "1.5 / 99\r\n"           // slash ends the read
                     ",2\r\n"                 // a leading comma: first value unchanged
                     "3 2000000000*8 9\r\n",  // a huge count fills only what is left
                     Form::Formatted);
    float a[12];
    std::fill(a, a + 12, -1.0f);
    listRead(units, 30, a, 11);
    const float want[] = {1, 2, 4.5f, 4.5f, 4.5f, -1, 6, 70, -1, -1, 10, -1};
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(a[i], want[i]) << i;
    // The rest of "10 11 12 13" was skipped: the next read starts on a new record.
    float b[3] = {-1, -1, -1};
    listRead(units, 30, b, 3);
    EXPECT_FLOAT_EQ(b[0], 1.5f);
    EXPECT_FLOAT_EQ(b[1], -1.0f);
    std::int32_t i1 = 5, i2 = 0;
    double dv = 0;
    listRead(units, 30, {i1, i2});
    EXPECT_EQ(i1, 5);
    EXPECT_EQ(i2, 2);
    std::int32_t big[4];
    listRead(units, 30, big, 4);
    EXPECT_EQ(big[0], 3);
    EXPECT_EQ(big[3], 8);
    // End of file before all values are read.
    const std::string msg = runTimeMessage([&] { listRead(units, 30, {dv}); });
    EXPECT_NE(msg.find("free.dat"), std::string::npos) << msg;
}

TEST(ListForm, MixedKindsAndBadValues) {
    Units units;
    units.openMemory(31, "mix.dat", "3 2.5 0.1\r\n1.0\r\n0*3\r\n*3\r\nx*3\r\nabc\r\n",
                     Form::Formatted);
    std::int32_t n = 0;
    float f = 0;
    double d = 0;
    listRead(units, 31, {n, f, d});
    EXPECT_EQ(n, 3);
    EXPECT_FLOAT_EQ(f, 2.5f);
    EXPECT_EQ(d, 0.1);  // read straight into 8 bytes, not through a float
    for (int rec = 2; rec <= 6; ++rec) {
        const std::string msg = runTimeMessage([&] { listRead(units, 31, {n}); });
        EXPECT_NE(msg.find("RECORD " + std::to_string(rec)), std::string::npos) << msg;
    }
}

}  // namespace
