// array_print_test.cpp: the array printers. Every real and integer print
// code prints a row that wraps (ULAPRW, ULAPRI) or splits into strips
// (ULAPRS); the expected lines are built from the layout table below, with
// the column-number header, page titles and the narrow-label overwrite
// checked on their own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/format.h"
#include "framework/units.h"
#include "framework/utl5.h"
#include "support/vtest.h"

namespace {

constexpr int kLst = 6;
const std::string kText = "            HEAD";  // 16 characters, as callers pass it

class ArrayPrint : public ::testing::Test {
protected:
    void SetUp() override {
        dir = vtest::freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        reopen();
    }
    void reopen() {
        units.open(kLst, dir + "/out.lst", Form::Formatted, Access::Sequential, 0, Status::Replace);
    }
    std::vector<std::string> listing() {
        units.close(kLst);
        auto r = vtest::readRecords(dir + "/out.lst");
        reopen();
        return r;
    }
    std::string dir;
    Units units;
};

std::string rj(const std::string& s, int w) {
    return std::string(static_cast<std::size_t>(
                           w > static_cast<int>(s.size()) ? w - static_cast<int>(s.size()) : 0),
                       ' ') +
           s;
}

// Column header: labels first..last, each right-justified in `cols`
// columns (wide enough for its digits), `perLine` labels a line.
std::vector<std::string> header(int first, int last, int lead, int perLine, int cols) {
    std::vector<std::string> out = {" "};
    for (int g = first; g <= last; g += perLine) {
        std::string s = " " + std::string(static_cast<std::size_t>(lead), ' ');
        for (int j = g; j <= std::min(last, g + perLine - 1); ++j) s += rj(std::to_string(j), cols);
        out.push_back(s);
    }
    const int n = std::min(last - first + 1, perLine);
    out.push_back(" " + std::string(static_cast<std::size_t>(lead + n * cols), '.'));
    return out;
}

// The real layouts: values a line, field, header lead and columns a label.
struct Layout {
    int perLine;
    char kind;  // 'G' general (scaled), 'F' fixed
    int w, d, lead, cols;
};
const Layout kReal[19] = {{},
                          {11, 'G', 10, 3, 0, 11},
                          {9, 'G', 13, 6, 0, 14},
                          {15, 'F', 7, 1, 3, 8},
                          {15, 'F', 7, 2, 3, 8},
                          {15, 'F', 7, 3, 3, 8},
                          {15, 'F', 7, 4, 3, 8},
                          {20, 'F', 5, 0, 3, 6},
                          {20, 'F', 5, 1, 3, 6},
                          {20, 'F', 5, 2, 3, 6},
                          {20, 'F', 5, 3, 3, 6},
                          {20, 'F', 5, 4, 3, 6},
                          {10, 'G', 11, 4, 0, 12},
                          {10, 'F', 6, 0, 3, 7},
                          {10, 'F', 6, 1, 3, 7},
                          {10, 'F', 6, 2, 3, 7},
                          {10, 'F', 6, 3, 3, 7},
                          {10, 'F', 6, 4, 3, 7},
                          {10, 'F', 6, 5, 3, 7}};

// The field of a whole number v (|v| < 100) in a layout, by C's printf:
// fixed w.d keeps its point with d = 0; general shows d significant digits
// in w-4 columns and 4 blanks; too wide gives asterisks.
std::string field(const Layout& p, int v) {
    char buf[64];
    int w = p.w, d = p.d;
    if (p.kind == 'G') {
        w = p.w - 4;
        d = p.d - ((v >= 10 || v <= -10) ? 2 : 1);
    }
    std::snprintf(buf, sizeof buf, "%#*.*f", w, d, static_cast<double>(v));
    std::string s = buf;
    if (static_cast<int>(s.size()) > w) s = std::string(static_cast<std::size_t>(w), '*');
    return p.kind == 'G' ? s + "    " : s;
}

std::string rowLine(int i, const std::vector<std::string>& fields, std::size_t from, std::size_t to,
                    bool first) {
    std::string s = first ? " " + rj(std::to_string(i), 3) + " " : "     ";
    for (std::size_t k = from; k < to; ++k) s += " " + fields[k];
    return s;
}

TEST_F(ArrayPrint, EveryRealCodeWrapsAndStrips) {
    const int codes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 19, -3};
    for (int code : codes) {
        SCOPED_TRACE("print code " + std::to_string(code));
        const Layout& p = kReal[(code < 1 || code > 18) ? 12 : code];
        const int ncol = p.perLine + 3, nrow = 2;  // each row wraps once
        std::vector<float> a;
        std::vector<std::vector<std::string>> fields(nrow);
        for (int i = 0; i < nrow; ++i)
            for (int j = 1; j <= ncol; ++j) {
                const int v = i == 0 ? j : -j;
                a.push_back(static_cast<float>(v));
                fields[i].push_back(field(p, v));
            }

        ULAPRW(units, a.data(), "HEAD", 3, 4, ncol, nrow, 0, code, kLst);
        std::vector<std::string> wrapped = header(1, ncol, p.lead, p.perLine, p.cols);
        for (int i = 0; i < nrow; ++i) {
            wrapped.push_back(rowLine(i + 1, fields[i], 0, p.perLine, true));
            wrapped.push_back(rowLine(i + 1, fields[i], p.perLine, ncol, false));
        }
        EXPECT_EQ(listing(), wrapped);

        ULAPRS(units, a.data(), kText, 3, 4, ncol, nrow, 2, code, kLst);
        std::vector<std::string> strips;
        for (int j1 = 1; j1 <= ncol; j1 += p.perLine) {
            const int j2 = std::min(ncol, j1 + p.perLine - 1);
            strips.push_back("1");
            strips.push_back(
                "              HEAD IN LAYER  2 AT END OF TIME STEP  3 IN STRESS PERIOD  4");
            strips.push_back("  " + std::string(71, '-'));
            for (const auto& h : header(j1, j2, p.lead, p.perLine, p.cols)) strips.push_back(h);
            for (int i = 0; i < nrow; ++i)
                strips.push_back(rowLine(i + 1, fields[i], j1 - 1, j2, true));
        }
        EXPECT_EQ(listing(), strips);
    }
}

TEST_F(ArrayPrint, TitlesAndFieldsTooWide) {
    const float a[2] = {12345.0f, -3.0f};
    ULAPRW(units, a, "DRAWDOWN AT THE WELL", 10, 2, 2, 1, -1, 7, kLst);  // text cut to 16
    ULAPRW(units, a, kText, 1, 1, 2, 1, 1, 3, kLst);
    std::vector<std::string> expected = {
        "1", "  DRAWDOWN AT THE  FOR CROSS SECTION AT END OF TIME STEP 10 IN STRESS PERIOD  2",
        "  " + std::string(77, '-')};
    for (const auto& h : header(1, 2, 3, 20, 6)) expected.push_back(h);
    expected.push_back(rowLine(1, {"*****", "  -3."}, 0, 2, true));  // 5 digits and a point need 6
    expected.push_back("1");
    expected.push_back("              HEAD IN LAYER  1 AT END OF TIME STEP  1 IN STRESS PERIOD  1");
    expected.push_back("  " + std::string(71, '-'));
    for (const auto& h : header(1, 2, 3, 15, 8)) expected.push_back(h);
    expected.push_back(rowLine(1, {"12345.0", "   -3.0"}, 0, 2, true));
    EXPECT_EQ(listing(), expected);
}

// The integer layouts: values a line, field width, columns a label.
struct IntLayout {
    int perLine, w, cols;
};
const IntLayout kInt[10] = {{},         {60, 1, 2},   {40, 2, 3}, {30, 3, 4}, {25, 4, 5},
                            {20, 5, 6}, {10, 11, 12}, {25, 2, 3}, {15, 4, 5}, {10, 6, 7}};

TEST_F(ArrayPrint, EveryIntegerCodeWraps) {
    const int codes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 10};
    for (int code : codes) {
        SCOPED_TRACE("integer print code " + std::to_string(code));
        const IntLayout& p = kInt[(code == 0 || code > 9) ? 6 : code];
        const int ncol = std::min(p.perLine + 5, 99), nrow = 2;
        std::vector<std::int32_t> ia;
        std::vector<std::vector<std::string>> fields(nrow);
        for (int i = 0; i < nrow; ++i)
            for (int j = 1; j <= ncol; ++j) {
                const int v = p.w == 1 ? j % 10 : (i == 0 ? j : -j);
                ia.push_back(v);
                const std::string t = std::to_string(v);
                fields[i].push_back(static_cast<int>(t.size()) > p.w ? std::string(p.w, '*')
                                                                     : rj(t, p.w));
            }
        ULAPRI(units, ia.data(), ncol, nrow, code, kLst);
        std::vector<std::string> expected = header(1, ncol, 4, p.perLine, p.cols);
        for (int i = 0; i < nrow; ++i) {
            expected.push_back(rowLine(i + 1, fields[i], 0, p.perLine, true));
            expected.push_back(rowLine(i + 1, fields[i], p.perLine, ncol, false));
        }
        EXPECT_EQ(listing(), expected);
    }
    const std::int32_t none[2] = {1, 2};
    ULAPRI(units, none, 2, 1, -1, kLst);  // a negative code prints nothing
    EXPECT_TRUE(listing().empty());
}

TEST_F(ArrayPrint, IntegerCode8OnFortyColumns) {
    std::vector<std::int32_t> ia(40, 7);
    ULAPRI(units, ia.data(), 40, 1, 8, kLst);
    const auto lst = listing();
    ASSERT_EQ(lst.size(), 8u);  // blank, 3 digit lines, dots, 3 row lines
    std::string fifteen;
    for (int k = 0; k < 15; ++k) fifteen += "    7";
    EXPECT_EQ(lst[5], "   1 " + fifteen);
    EXPECT_EQ(lst[6], "     " + fifteen);
    EXPECT_EQ(lst[7].size(), 5u + 10 * 5);
}

TEST_F(ArrayPrint, HeaderDigitsOfNarrowAndWideLayouts) {
    // Integer code 1 on 105 columns: labels 2 columns apart; from 100 on the
    // hundreds digit overwrites the units digit of the label before it.
    UCOLNO(units, 1, 105, 4, 60, 2, kLst);
    // A layout wider than 130 columns: only the blank record and 130 dots.
    UCOLNO(units, 1, 20, 0, 20, 7, kLst);
    std::string first = "     ", second = "     ";
    for (int j = 1; j <= 60; ++j)
        first += std::to_string(j % 10).insert(0, j >= 10 ? std::to_string(j / 10) : " ");
    for (int j = 61; j <= 98; ++j) second += std::to_string(j);
    second +=
        "9"
        "1010101010105";
    const std::vector<std::string> expected = {
        " ", first, second, " " + std::string(124, '.'), " ", " " + std::string(130, '.')};
    EXPECT_EQ(listing(), expected);
}

}  // namespace
