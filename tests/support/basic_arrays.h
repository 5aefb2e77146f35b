// basic_arrays.h: the shared arrays of a hand-built model context, reserved in
// X as the basic package reserves them, so package routines can be called
// directly on values a test sets; and the records of an in-memory unit.
#pragma once
#include <string>
#include <vector>

#include "framework/model.h"
#include "framework/units.h"
#include "support/vtest.h"

namespace vtest {

enum class BasicArrays {
    Solver,  // HNEW, HPREV, IBOUND, CR, CC, CV, HCOF, RHS: what a solver reads
    All,     // those, then DELR, DELC, IOFLG and BUFF
};

// Sets the grid sizes of `m` (NLAYS, NROWS, NCOLS, NCELLS) and reserves the
// arrays from m.XNEXT in the basic package's order: HNEW two elements a cell,
// CV one layer fewer than the grid. With BasicArrays::All, LXSTRT is left at
// the next free element (no starting heads kept). Every cell is variable-head.
inline void reserveBasicArrays(Model& m, int nlays, int nrows, int ncols, BasicArrays which = BasicArrays::All) {
    m.NLAYS = nlays;
    m.NROWS = nrows;
    m.NCOLS = ncols;
    m.NCELLS = static_cast<int64>(nlays) * nrows * ncols;
    const int64 n = m.NCELLS, layer = static_cast<int64>(nrows) * ncols;
    auto take = [&](int64 count) {
        const int64 lx = m.XNEXT;
        m.XNEXT += count;
        return lx;
    };
    m.LXHNEW = take(2 * n);
    m.LXHPREV = take(n);
    m.LXIBOUND = take(n);
    m.LXCR = take(n);
    m.LXCC = take(n);
    m.LXCV = take(layer * (nlays - 1));
    m.LXHCOF = take(n);
    m.LXRHS = take(n);
    if (which == BasicArrays::All) {
        m.LXDELR = take(ncols);
        m.LXDELC = take(nrows);
        m.LXIOFLG = take(4 * static_cast<int64>(nlays));
        m.LXBUFF = take(n);
        m.LXSTRT = m.XNEXT;
    }
    std::int32_t* ibound = m.I(m.LXIBOUND);
    for (int64 c = 0; c < n; ++c) ibound[c] = 1;
}

// The records written so far to an in-memory formatted unit, CR LF stripped.
inline std::vector<std::string> memoryRecords(const Units& units, int unit) {
    return splitRecords(units.memoryContents(unit));
}

}  // namespace vtest
