// grid.cpp: the refusals of input outside the grid, of negative cell values
// and of widths that are not positive, the run-time error of a value formed
// in a cell that is not finite, and the cell-area product.
#include "framework/grid.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "framework/stop.h"
#include "framework/text.h"

// The two flags go into a GridIndexText whose default members supply the standard wording, and the
// overload taking that struct does the check.
void checkGridIndex(Model& m, std::string_view where, std::string_view indexName, int64 value,
                    int64 limit, bool withRange, bool blankFirst) {
    GridIndexText text;
    text.withRange = withRange;
    text.blankFirst = blankFirst;
    checkGridIndex(m, where, indexName, value, limit, text);
}

void checkGridIndex(Model& m, std::string_view where, std::string_view indexName, int64 value,
                    int64 limit, const GridIndexText& text) {
    // Both ends are accepted; a limit of 0 refuses every value.
    if (value >= 1 && value <= limit) return;
    std::string rec = " " + std::string(where) + ": " + std::string(indexName) + " " +
                      std::to_string(value) + std::string(text.outsideText);
    if (text.withRange)
        rec += std::string(text.rangeOpen) + std::to_string(limit) + std::string(text.rangeClose);
    // Model::stop does not return, so the plain stop below is reached only when blankFirst is
    // false.
    if (text.blankFirst) m.stop({"", rec});
    m.stop({rec});
}

// Works in place on one layer stored row by row, so a second call on the same array would apply
// the area twice.
void multiplyByCellArea(Model& m, float* a) {
    const float* delr = m.R(m.LXDELR);
    const float* delc = m.R(m.LXDELC);
    for (int i = 0; i < m.NROWS; ++i) {
        // The offset is widened before multiplying so that a large layer cannot overflow int.
        float* row = a + static_cast<int64>(i) * m.NCOLS;
        const double dc = delc[i];
        for (int j = 0; j < m.NCOLS; ++j)
            row[j] =
                static_cast<float>(static_cast<double>(row[j]) * static_cast<double>(delr[j]) * dc);
    }
}

namespace {

std::string cellText(int K, int i, int j) {
    return " OF LAYER " + intText(K) + " ROW " + intText(i) + " COLUMN " + intText(j);
}

}  // namespace

void checkNonNegative(Model& m, std::string_view what, int K, int i, int j, float v) {
    // The upper bound turns away infinity; a negative zero passes, since it compares equal to 0.
    if (v >= 0.0f && v <= FLT_MAX) return;  // NaN fails both
    m.stop({" " + std::string(what) + cellText(K, i, j) + " IS " + realText(v) +
            (std::isinf(v) ? "; ONLY FINITE VALUES OF 0 OR MORE ARE ALLOWED"
                           : "; ONLY VALUES OF 0 OR MORE ARE ALLOWED")});
}

void nonFiniteValueError(const Model& m, std::string_view what, int K, int i, int j, float v,
                         std::string_view operands) {
    std::string text = std::string(what) + cellText(K, i, j) + " IS " + realText(v);
    if (m.ITERNUM > 0)
        text += " IN ITERATION " + intText(m.ITERNUM) + " OF TIME STEP " + intText(m.KSTEP) +
                " OF STRESS PERIOD " + intText(m.KPERIOD);
    runTimeError(text + ": " + std::string(operands));
}

void checkWidths(Model& m, std::string_view package, const float* w, int n, std::string_view array,
                 std::string_view what) {
    // Stops at the first bad width; k is 0-based here and reported 1-based.
    for (int k = 0; k < n; ++k)
        if (!(std::isfinite(w[k]) && w[k] > 0.0f))
            m.stop({" " + std::string(package) + ": " + std::string(array) + " OF " +
                    std::string(what) + " " + intText(k + 1) + " IS " + realText(w[k]) +
                    "; A WIDTH MUST BE GREATER THAN 0"});
}

// Failures are gathered with |= and no early exit, so every element is visited; n = 0 gives true.
bool allFinite(const float* a, int64 n) {
    int bad = 0;  // NaN fails the comparison as an infinity does
    for (int64 k = 0; k < n; ++k) bad |= !(std::fabs(a[k]) <= FLT_MAX);
    return bad == 0;
}

// The loop has no end test: without a non-finite face it would run past the arrays, so call it
// only after faceConductancesFinite returned false.
LayerFace firstNonFiniteFace(const float* CR, const float* CC, int NC, int NR) {
    for (int64 c = 0;; ++c) {
        // With NC = 3, c = 5 gives row 2, column 3: the last column, so CR is skipped and only CC
        // can be tested.
        const int64 i = c / NC + 1, j = c % NC + 1;
        if (j < NC && !std::isfinite(CR[c])) return {c, true};
        if (i < NR && !std::isfinite(CC[c])) return {c, false};
    }
}

bool faceConductancesFinite(const float* CR, const float* CC, int NC, int NR) {
    bool finite = true;
    // CR needs one pass per row to step over its last column; with NC = 4 and NR = 3 the passes
    // start at 0, 4 and 8 and take 3 values each.
    for (int64 i = 0; i < NR && NC > 1; ++i) finite = finite && allFinite(CR + i * NC, NC - 1);
    // The CC rows that count are contiguous, so one pass covers them, 8 values in that example.
    return finite && (NR <= 1 || allFinite(CC, static_cast<int64>(NR - 1) * NC));
}
