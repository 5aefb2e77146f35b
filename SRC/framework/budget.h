// budget.h: what every budget routine shares: the rows of the volumetric
// budget (BUDVAL, BUDLBL, NBUD), the cell-by-cell save form of the step and
// the check of a package's cell-by-cell unit.
#pragma once
#include <string_view>

#include "framework/model.h"

// The cell-by-cell form this step asks of a package whose unit is icb: 0 (no
// save: icb <= 0 or ICBCFL = 0), 1 full arrays, 2 compact records.
inline int budgetSaveForm(const Model& m, int icb) { return icb > 0 ? m.ICBCFL : 0; }

// Append one budget row: rates RIN and ROUT (already rounded to 4 bytes), the
// cumulative volumes advanced by rate x DELT, the 16-character label, NBUD
// advanced. More than 40 rows stop the run with a message.
void budgetRow(Model& m, float RIN, float ROUT, std::string_view label);
// The same row for a package that sums volumes: the rates as the package
// formed them, the cumulative volumes advanced by the volumes VIN and VOUT
// themselves (in 8 bytes, rounded once) instead of by rate x DELT.
void budgetRowFromVolumes(Model& m, float RIN, float ROUT, float VIN, float VOUT,
                          std::string_view label);

// BUFF cleared over every cell, before a budget routine accumulates flows
// into it.
void clearBuff(Model& m);

// A package's cell-by-cell unit > 0 must be a unit the name file opened
// unformatted; otherwise the run stops with a message naming the package and
// the unit.
void checkBudgetUnit(Model& m, std::string_view package, int unit);
