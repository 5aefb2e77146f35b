// basic_arrays.h: the arrays of a hand-built model context, reserved in X by
// the program's own allocation routines (BAS5AL for the shared arrays, BCF5AL
// for the flow package's), so package routines can be called directly on
// values a test sets; and the records of an in-memory unit.
#pragma once
#include <string>
#include <vector>

#include "framework/model.h"
#include "framework/units.h"
#include "support/readers.h"
#include "support/vtest.h"

namespace vtest {

// Sets the grid sizes of `m` (NLAYS, NROWS, NCOLS, NCELLS) and reserves the
// shared arrays from m.XNEXT with BAS5AL, on a record giving IAPART and no
// starting heads kept (LXSTRT at the next free element). Every cell is
// variable-head. The routine's listing lines are not kept.
void reserveBasicArrays(Model& m, int nlays, int nrows, int ncols, int iapart = 1);

// Reserves the flow package's arrays from m.XNEXT with BCF5AL, on records
// giving the steady-state flag, no cell-by-cell unit, HDRY -999, the wetting
// flag (factor 0, interval 1, equation 0) and one layer-type code a layer.
// LAYCON, LAYAVG and the layer-slot table are set as BCF5AL sets them. The
// routine's listing lines are not kept.
void reserveFlowArrays(Model& m, const std::vector<int>& codes, bool transient, bool wetting);

// The records written so far to an in-memory formatted unit, CR LF stripped.
inline std::vector<std::string> memoryRecords(const Units& units, int unit) {
    return splitRecords(units.memoryContents(unit));
}
// The records written so far to an in-memory unformatted unit.
inline std::vector<Record> memoryBinaryRecords(const Units& units, int unit) {
    return splitBinaryRecords(units.memoryContents(unit), "unit " + std::to_string(unit));
}

}  // namespace vtest
