// bas5.cpp: the basic package's model definition and clock. BAS5DF reads the
// name file (SBAS5O, bas5_namefile.cpp), opens every file and reads the title,
// dimensions and options; BAS5AL reserves the shared grid arrays at the start
// of X; BAS5RP reads the boundary array and the starting heads and starts
// output control (SBAS5I, bas5_oc.cpp); BAS5ST, BAS5AD and BAS5FM keep the
// clock and clear the equations. Output control of each step (BAS5OC) is in
// bas5_oc.cpp, the printed and saved output (BAS5OT) in bas5_output.cpp.
#include "framework/bas5.h"

#include <cmath>
#include <string>
#include <utility>

#include "framework/bas5_internal.h"
#include "framework/format.h"
#include "framework/numeric.h"
#include "framework/text.h"
#include "framework/utl5.h"
#include "framework/xarray.h"

using namespace bas5_internal;

// --------------------------------------------------- model definition ----

namespace {

// The options record: the cross-section, constant-head-flow and free-format
// options (other words are ignored).
void readOptions(Model& m, std::string& options, int in) {
    Units& u = m.units;
    m.IXSECT = m.ICHFLOW = m.IFREE = 0;
    int icol = 1, istart = 0, istop = 0, n = 0;
    float r = 0.0f;
    while (icol < kRecord) {
        URWORD(u, options, icol, istart, istop, 1, n, r, m.LSTUNIT, in);
        const std::string word = std::string(wordAt(options, istart, istop));
        if (word == "XSECTION") {
            m.IXSECT = 1;
        } else if (word == "CHTOCH") {
            m.ICHFLOW = 1;
        } else if (word == "FREE") {
            m.IFREE = 1;
            m.lst(" THE FREE FORMAT OPTION HAS BEEN SELECTED");
        }
    }
}

// The dimensions record (fixed fields, or the list form with the FREE
// option) and its echo, with the time unit and the options chosen.
void readDimensions(Model& m, std::string& dims, std::int64_t dimsRecord, int in) {
    Units& u = m.units;
    if (m.IFREE != 0) {
        int icol = 1, istart = 0, istop = 0;
        float r = 0.0f;
        int* words[] = {&m.NLAYS, &m.NROWS, &m.NCOLS, &m.NPERIODS, &m.ITUNIT};
        for (int* w : words) URWORD(u, dims, icol, istart, istop, 2, *w, r, m.LSTUNIT, in);
    } else {
        m.NLAYS = fieldInt(u, in, dims, dimsRecord, 1, 10);
        m.NROWS = fieldInt(u, in, dims, dimsRecord, 11, 10);
        m.NCOLS = fieldInt(u, in, dims, dimsRecord, 21, 10);
        m.NPERIODS = fieldInt(u, in, dims, dimsRecord, 31, 10);
        m.ITUNIT = fieldInt(u, in, dims, dimsRecord, 41, 10);
    }
    m.lst(" " + fmtI(m.NLAYS, 4) + " LAYERS" + fmtI(m.NROWS, 10) + " ROWS" + fmtI(m.NCOLS, 10) +
          " COLUMNS");
    m.lst(" " + fmtI(m.NPERIODS, 3) + " STRESS PERIOD(S) IN SIMULATION");

    if (m.ITUNIT < 0 || m.ITUNIT > 5) m.ITUNIT = 0;
    static const char* const kTimeUnitLine[] = {
        " MODEL TIME UNITS ARE UNDEFINED", " MODEL TIME UNIT IS SECONDS",
        " MODEL TIME UNIT IS MINUTES",     " MODEL TIME UNIT IS HOURS",
        " MODEL TIME UNIT IS DAYS",        " MODEL TIME UNIT IS YEARS"};
    m.lst(kTimeUnitLine[m.ITUNIT]);
    if (m.IXSECT != 0) m.lst(" CROSS SECTION OPTION IS SPECIFIED");
    if (m.ICHFLOW != 0) m.lst(" CALCULATE FLOW BETWEEN ADJACENT CONSTANT-HEAD CELLS");
}

// The grid has at least one layer, row and column (one row in a cross
// section) and not too many cells; returns the cells of one layer.
int64 checkGrid(Model& m) {
    const std::pair<const char*, int> dimensions[] = {
        {"NLAYS", m.NLAYS}, {"NROWS", m.NROWS}, {"NCOLS", m.NCOLS}};
    for (auto [dimName, value] : dimensions)
        if (value < 1)
            m.stop({"", std::string(" BAS: GRID DIMENSION ") + dimName + " = " + intText(value) +
                            " IS BELOW 1; THE GRID NEEDS AT LEAST ONE LAYER, ROW AND COLUMN"});
    if (m.IXSECT != 0 && m.NROWS != 1)
        m.stop({"",
                " BAS: THE CROSS SECTION OPTION NEEDS NROWS = 1, BUT NROWS = " + intText(m.NROWS)});
    // Counts stay far from the 64-bit limit so that every package's sizes
    // (a few arrays per cell) add up without wrapping; such a grid could never
    // fit in X anyway.
    constexpr int64 kMaxCells = int64{1} << 56;
    const int64 layerCells = static_cast<int64>(m.NCOLS) * m.NROWS;
    if (layerCells > kMaxCells / m.NLAYS)
        m.stop({"", " BAS: A GRID OF " + intText(m.NLAYS) + " LAYERS, " + intText(m.NROWS) +
                        " ROWS AND " + intText(m.NCOLS) + " COLUMNS HAS TOO MANY CELLS"});
    return layerCells;
}

}  // namespace

void BAS5DF(Model& m) {
    Units& u = m.units;
    SBAS5O(m);
    m.lst("1" + blanks(33) + "VORLANE");
    m.lst(blanks(6) + "VELMORA INSTITUTE MODULAR FINITE-DIFFERENCE GROUND-WATER FLOW MODEL");

    const int in = m.BASUNIT;
    m.TITLE[0] = u.read(in, kRecord);
    m.TITLE[1] = u.read(in, kRecord);
    m.lst("");
    m.lst(" " + m.TITLE[0]);
    m.lst(" " + m.TITLE[1]);

    // The options decide how the dimensions record is decoded.
    std::string dims = u.read(in, kRecord);
    const std::int64_t dimsRecord = u.recordNumber(in);  // decoded after the options record is read
    std::string options = u.read(in, kRecord);
    readOptions(m, options, in);
    readDimensions(m, dims, dimsRecord, in);
    const int64 layerCells = checkGrid(m);

    m.TIMTOT = 0.0f;
    m.XNEXT = 1;
    m.NCELLS = layerCells * m.NLAYS;
}

void BAS5AL(Model& m) {
    Units& u = m.units;
    const int64 xnextOnEntry = m.XNEXT;
    m.lst("");
    m.lst(" BAS5 -- BASIC MODEL PACKAGE, VERSION 5, 1/1/95 INPUT READ FROM UNIT" +
          fmtI(m.BASUNIT, 3));
    if (m.IFREE != 0) {
        listRead(u, m.BASUNIT, {m.IAPART, m.ISTRT});
    } else {
        const std::string rec = u.read(m.BASUNIT, kRecord);
        m.IAPART = fieldInt(u, m.BASUNIT, rec, 1, 10);
        m.ISTRT = fieldInt(u, m.BASUNIT, rec, 11, 10);
    }
    if (m.IAPART != 0)
        m.lst(" ARRAYS RHS AND BUFF WILL HAVE SEPARATE MEMORY ALLOCATIONS");
    else
        m.lst(" ARRAYS RHS AND BUFF WILL SHARE MEMORY");
    if (m.ISTRT != 0) {
        m.lst(" INITIAL HEAD WILL BE KEPT THROUGHOUT THE SIMULATION");
    } else {
        m.lst(" INITIAL HEAD WILL NOT BE KEPT THROUGHOUT THE SIMULATION, WHICH MEANS");
        m.lst(" DRAWDOWN CANNOT BE CALCULATED");
    }

    const int64 ncells = m.NCELLS;
    const int64 layerCells = static_cast<int64>(m.NCOLS) * m.NROWS;
    auto reserve = [&m](int64 count) {
        int64 lx = 0;
        reserveX(m, lx, count);
        return lx;
    };
    m.LXHNEW = reserve(2 * ncells);  // 8-byte heads: two elements each
    m.LXHPREV = reserve(ncells);
    m.LXIBOUND = reserve(ncells);
    m.LXCR = reserve(ncells);
    m.LXCC = reserve(ncells);
    m.LXCV = reserve(layerCells * (m.NLAYS - 1));
    m.LXHCOF = reserve(ncells);
    m.LXRHS = reserve(ncells);
    m.LXDELR = reserve(m.NCOLS);
    m.LXDELC = reserve(m.NROWS);
    m.LXIOFLG = reserve(4 * static_cast<int64>(m.NLAYS));
    m.LXBUFF = m.IAPART != 0 ? reserve(ncells) : m.LXRHS;
    m.LXSTRT = reserve(m.ISTRT != 0 ? ncells : 0);
    reportXUsage(m, xnextOnEntry, "BAS");
}

// ---------------------------------------------- boundary array, heads ----

void BAS5RP(Model& m) {
    Units& u = m.units;
    const int in = m.BASUNIT;
    m.lst("1");
    m.lst(" " + m.TITLE[0]);
    m.lst(" " + m.TITLE[1]);

    const int64 nrc = static_cast<int64>(m.NCOLS) * m.NROWS;
    std::int32_t* IBOUND = m.I(m.LXIBOUND);
    float* HPREV = m.R(m.LXHPREV);
    if (m.IXSECT == 0) {
        for (int k = 1; k <= m.NLAYS; ++k)
            U2DINT(u, IBOUND + (k - 1) * nrc, "          BOUNDARY ARRAY", m.NROWS, m.NCOLS, k, in,
                   m.LSTUNIT);
    } else {
        U2DINT(u, IBOUND, "          BOUNDARY ARRAY", m.NLAYS, m.NCOLS, -1, in, m.LSTUNIT);
    }

    if (m.IFREE != 0) {
        listRead(u, in, {m.HINACT});
    } else {
        const std::string rec = u.read(in, kRecord);
        m.HINACT = fieldReal(u, in, rec, 1, 10, 0);
    }
    m.lst("");
    m.lst(" AQUIFER HEAD WILL BE SET TO " + fmtG(m.HINACT, 11, 5, true) +
          " AT ALL NO-FLOW NODES (IBOUND=0).");

    if (m.IXSECT == 0) {
        for (int k = 1; k <= m.NLAYS; ++k)
            U2DREL(u, HPREV + (k - 1) * nrc, "            INITIAL HEAD", m.NROWS, m.NCOLS, k, in,
                   m.LSTUNIT);
    } else {
        U2DREL(u, HPREV, "            INITIAL HEAD", m.NLAYS, m.NCOLS, -1, in, m.LSTUNIT);
    }

    double* HNEW = m.D(m.LXHNEW);
    const double hinact = m.HINACT;
    const int64 ncells = m.NCELLS;
    for (int64 n = 0; n < ncells; ++n) {
        HNEW[n] = HPREV[n];
        if (IBOUND[n] == 0) HNEW[n] = hinact;
    }
    if (m.ISTRT != 0) {
        float* STRT = m.R(m.LXSTRT);
        for (int64 n = 0; n < ncells; ++n) STRT[n] = HPREV[n];
    }
    for (auto& row : m.BUDVAL)
        for (float& v : row) v = 0.0f;
    SBAS5I(m);
}

// ------------------------------------------------ periods and steps ----

namespace {

// The length of the last time step of the period: the first length times
// TSMULT**(NSTEPS - 1), formed in 8 bytes and rounded to the 4 bytes of DELT.
float lastStepLength(float delt, float tsmult, int nsteps) {
    return f4(static_cast<double>(delt) * powInt(tsmult, nsteps - 1));
}

// The first and the last time step must have a finite length greater than
// 0 (the lengths of a period only grow or only shrink, so every step between
// them has too): a period too short for its number of steps, or a multiplier
// far from 1 over many steps, would give steps of length 0 or infinity.
void checkStepLengths(Model& m) {
    const float last = lastStepLength(m.DELT, m.TSMULT, m.NSTEPS);
    const std::pair<int, float> steps[] = {{1, m.DELT}, {m.NSTEPS, last}};
    for (auto [step, length] : steps) {
        if (length > 0.0f && std::isfinite(length)) continue;
        const std::string which = step == 1 ? "1" : intText(step) + " (THE LAST)";
        m.stop({"", " STRESS PERIOD " + intText(m.KPERIOD) + ": TIME STEP " + which +
                        " WOULD HAVE LENGTH " + realText(length) +
                        " (PERLEN = " + realText(m.PERLEN) + ", NSTEPS = " + intText(m.NSTEPS) +
                        ", TSMULT = " + realText(m.TSMULT) +
                        "); EVERY TIME STEP MUST HAVE A FINITE LENGTH GREATER THAN 0"});
    }
}

}  // namespace

void BAS5ST(Model& m) {
    Units& u = m.units;
    const int in = m.BASUNIT;
    if (m.IFREE != 0) {
        listRead(u, in, {m.PERLEN, m.NSTEPS, m.TSMULT});
    } else {
        const std::string rec = u.read(in, kRecord);
        m.PERLEN = fieldReal(u, in, rec, 1, 10, 0);
        m.NSTEPS = fieldInt(u, in, rec, 11, 10);
        m.TSMULT = fieldReal(u, in, rec, 21, 10, 0);
    }
    m.lst("1");
    m.lst(blanks(28) + "STRESS PERIOD NO." + fmtI(m.KPERIOD, 4) +
          ", LENGTH =" + fmtG(m.PERLEN, 15, 7, false));
    m.lst(blanks(28) + std::string(46, '-'));
    m.lst("");
    m.lst(blanks(30) + "NUMBER OF TIME STEPS =" + fmtI(m.NSTEPS, 6));
    m.lst("");
    m.lst(blanks(31) + "MULTIPLIER FOR DELT =" + fmtF(m.TSMULT, 10, 3));

    if (m.NSTEPS <= 0) m.stop({"", " THERE MUST BE AT LEAST ONE TIME STEP"});
    if (m.PERLEN <= 0.0f) m.stop({"", " PERLEN MUST BE GREATER THAN 0.0"});
    if (m.TSMULT <= 0.0f) m.stop({"", " TSMULT MUST BE GREATER THAN 0.0"});

    m.DELT = static_cast<float>(static_cast<double>(m.PERLEN) / m.NSTEPS);
    if (m.TSMULT != 1.0f) {
        // Geometric series: the NSTEPS lengths DELT * TSMULT**k sum to PERLEN.
        const float numerator = static_cast<float>((1.0 - static_cast<double>(m.TSMULT)) *
                                                   static_cast<double>(m.PERLEN));
        const double power = powInt(m.TSMULT, m.NSTEPS);
        m.DELT = static_cast<float>(static_cast<double>(numerator) / (1.0 - power));
    }
    checkStepLengths(m);
    m.lst("");
    m.lst(blanks(28) + "INITIAL TIME STEP SIZE =" + fmtG(m.DELT, 15, 7, false));
    m.TIMPER = 0.0f;
}

void BAS5AD(Model& m) {
    if (m.KSTEP != 1) m.DELT = m.TSMULT * m.DELT;
    m.TIMTOT = m.TIMTOT + m.DELT;
    m.TIMPER = m.TIMPER + m.DELT;
    const double* HNEW = m.D(m.LXHNEW);
    float* HPREV = m.R(m.LXHPREV);
    const int64 ncells = m.NCELLS;
    for (int64 n = 0; n < ncells; ++n) HPREV[n] = static_cast<float>(HNEW[n]);
}

void BAS5FM(Model& m) {
    // With IAPART = 0 this clears BUFF too, which shares the storage of RHS.
    float* HCOF = m.R(m.LXHCOF);
    float* RHS = m.R(m.LXRHS);
    const int64 ncells = m.NCELLS;
    for (int64 n = 0; n < ncells; ++n) {
        HCOF[n] = 0.0f;
        RHS[n] = 0.0f;
    }
}
