// boundary_grid.h: a hand-built model for the boundary-package tests. The
// shared arrays are reserved as the basic package lays them out, the cells are
// unit squares (DELR and DELC 1), every cell variable-head at head 0, one time
// step of length 1; the listing and the package input are in memory, so the
// AL/RP/FM/BD routines can be called directly.
#pragma once
#include <string>
#include <vector>

#include "framework/model.h"
#include "framework/units.h"
#include "support/basic_arrays.h"
#include "support/vtest.h"

namespace bndtest {

inline constexpr int kLst = 6;
inline constexpr int kIn = 11;
inline constexpr int kCbc = 40;

class Grid {
public:
    Units units;
    Model m;

    Grid(int nlay, int nrow, int ncol) : m(units, 100000) {
        m.LSTUNIT = kLst;
        units.openMemory(kLst, "test.lst", "", Form::Formatted);
        m.IAPART = 1;
        vtest::reserveBasicArrays(m, nlay, nrow, ncol);
        for (int j = 0; j < ncol; ++j) m.R(m.LXDELR)[j] = 1.0f;
        for (int i = 0; i < nrow; ++i) m.R(m.LXDELC)[i] = 1.0f;
        m.DELT = 1.0f;
        m.KSTEP = 1;
        m.KPERIOD = 1;
        m.NBUD = 1;
    }

    // The package's input file on unit kIn, assigned to its slot.
    void input(int slot, const std::vector<std::string>& records) {
        units.openMemory(kIn, "pkg.in", vtest::crlf(records), Form::Formatted);
        m.PKGUNIT[slot] = kIn;
    }
    std::vector<std::string> listing() const { return vtest::memoryRecords(units, kLst); }
    void clearListing() { units.openMemory(kLst, "test.lst", "", Form::Formatted); }
};

}  // namespace bndtest
