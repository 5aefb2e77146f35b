// format_test.cpp: number forms, numeric input fields, format texts and the
// list form, checked against texts worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "framework/format.h"
#include "framework/stop.h"
#include "framework/units.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// ------------------------------------------------------------ number forms

struct FormCase {
    char form;     // I, F, E (scaled), e (unscaled), G (scaled), g (unscaled)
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
        {'E', 8.5, 6, 0, "9.E+00"},            // exact ties, away from zero
        {'E', 9.5, 6, 0, "1.E+01"},
        {'E', 0.125, 9, 1, "  1.3E-01"},
        {'E', -2.5e-7, 10, 3, "-2.500E-07"},
        {'E', 1.234e100, 9, 3, "1.234+100"},   // three-digit exponent drops the E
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
    EXPECT_EQ(fmtG(s, 12, 5, true) + fmtG(mi, 12, 5, true) + fmtG(h, 12, 5, true) + fmtG(d, 12, 5, true) +
                  fmtG(y, 12, 5, true),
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

}  // namespace
