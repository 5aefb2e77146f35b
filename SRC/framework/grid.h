// grid.h: checks of input against the grid and the cell values a package
// reads, the run-time error of a cell value formed that is not finite, and
// the cell-area product.
#pragma once
#include <string_view>

#include "framework/model.h"

// Stop the run unless 1 <= value <= limit, with the record
//   " " + where + ": " + indexName + " " + value + " IS OUTSIDE THE GRID"
// followed by " (1 TO <limit>)" when withRange is true, preceded by a blank
// record when blankFirst is true. `where` names the package and the entry
// ("WEL5: WELL 3").
void checkGridIndex(Model& m, std::string_view where, std::string_view indexName, int64 value,
                    int64 limit, bool withRange = true, bool blankFirst = false);
// The same refusal with its wording given: the record is
//   " " + where + ": " + indexName + " " + value + outsideText
// followed by rangeOpen + limit + rangeClose when withRange is true.
struct GridIndexText {
    std::string_view outsideText = " IS OUTSIDE THE GRID";
    std::string_view rangeOpen = " (1 TO ";
    std::string_view rangeClose = ")";
    bool withRange = true;
    bool blankFirst = false;
};
void checkGridIndex(Model& m, std::string_view where, std::string_view indexName, int64 value,
                    int64 limit, const GridIndexText& text);

// Stop the run unless v >= 0 and v is finite (NaN fails too), with the record
//   " " + what + " OF LAYER K ROW i COLUMN j IS v; ONLY VALUES OF 0 OR MORE ARE ALLOWED"
// or, for an infinity, "...; ONLY FINITE VALUES OF 0 OR MORE ARE ALLOWED".
// `what` names the package and the array ("BCF: PRIMARY STORAGE COEF").
void checkNonNegative(Model& m, std::string_view what, int K, int i, int j, float v);

// A value formed from the model's values while it runs (a saturated
// thickness, a conductance, a barrier's transmissivity) that is not a finite
// number would turn the heads into NaN, and NaN passes no test of drying or
// closure. It ends the run at once with the run-time error
//   what + " OF LAYER K ROW i COLUMN j IS v" + during + ": " + operands
// where `during` is " IN ITERATION n OF TIME STEP s OF STRESS PERIOD p" once
// the iterations have begun (ITERNUM > 0), empty before. `what` names the
// package and the value ("BCF: SATURATED THICKNESS"), `operands` the values
// it was formed from.
[[noreturn]] void nonFiniteValueError(const Model& m, std::string_view what, int K, int i, int j,
                                      float v, std::string_view operands);

// Column or row widths must be positive and finite: a zero or negative
// width gives infinite or wrong-signed conductances and per-area terms. The
// record names the package, the array (DELR, DELC), the column or row and
// the value:
//   " " + package + ": " + array + " OF " + what + " k IS v; A WIDTH MUST BE GREATER THAN 0"
void checkWidths(Model& m, std::string_view package, const float* w, int n, std::string_view array,
                 std::string_view what);

// True when each of the n values is finite: one branch-free pass, for a
// test kept out of a kernel's loop.
bool allFinite(const float* a, int64 n);
// True when every face conductance of one layer is finite: CR of every
// column but the last, CC of every row but the last (NC columns, NR rows).
bool faceConductancesFinite(const float* CR, const float* CC, int NC, int NR);
// The first face of that layer, in sweep order (cell by cell, a cell's face
// along its row before the one along its column), whose conductance is not
// finite: its cell (0-based in the layer) and whether it is the CR face. For
// a layer where faceConductancesFinite is false.
struct LayerFace {
    int64 cell;
    bool alongRow;
};
LayerFace firstNonFiniteFace(const float* CR, const float* CC, int NC, int NR);

// a(J,I) = a(J,I) x DELR(J) x DELC(I) over one layer, formed in 8 bytes and
// rounded once, rows outer.
void multiplyByCellArea(Model& m, float* a);
