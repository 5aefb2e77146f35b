// areal.h: pieces shared by the packages that act on one cell of every
// vertical column (recharge, evapotranspiration; the reservoirs use its
// layer check): their first and stress-period records, the rate-per-area to
// volumetric-rate conversion, the check of a column's layer index, and the
// cell-by-cell save of a term.
#pragma once
#include <cstdint>
#include <string_view>

#include "framework/model.h"

// Read n integers of one record: fixed 10-column fields, or the list form
// when IFREE is set (values the record leaves out keep their contents).
void readColumnFlags(Model& m, int unit, int n, int* values);

// Every layer index of a column must name a layer of the grid.
void checkColumnLayers(Model& m, std::string_view package, std::string_view array,
                       const std::int32_t* layer);
// The same check of the layer index k of one column (row i, column j), for a
// package that checks only some columns:
//   " " + package + ": " + array + " AT ROW i, COLUMN j IS LAYER k, OUTSIDE LAYERS 1 TO NLAYS"
void checkColumnLayer(Model& m, std::string_view package, std::string_view array, int k, int i,
                      int j);

// Save BUFF as the term `label` when this step asks for cell-by-cell flows:
// the full array (form 1) or the compact layer-indicator record (form 2,
// type 4 for option 1, type 3 with `indicator` otherwise).
void saveColumnTerm(Model& m, int icb, std::string_view label, const std::int32_t* indicator,
                    int option);

// The allocation report of these packages (their overflow line differs from
// the common one).
void reportColumnPackageUsage(Model& m, int64 xnextOnEntry, std::string_view usedLine);
