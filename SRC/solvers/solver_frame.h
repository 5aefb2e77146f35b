// solver_frame.h: what the four solvers share. The kept change (the signed
// head change of largest magnitude in an iteration and its cell), the closure
// test, the history arrays DHHIST/LOCHIST, and the print-interval rule of the
// iteration summaries.
#pragma once
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "framework/format.h"
#include "framework/model.h"

// The grid and the arrays of the cell equation as an iteration of SIP or SOR
// reads them, taken from X once per iteration.
struct EquationViews {
    int NC, NR, NL;
    int64 NRC;  // cells in a layer
    double* HNEW;
    const std::int32_t* IBOUND;
    const float *CR, *CC, *CV, *HCOF, *RHS;
};

inline EquationViews equationViews(Model& m) {
    return EquationViews{.NC = m.NCOLS,
                         .NR = m.NROWS,
                         .NL = m.NLAYS,
                         .NRC = static_cast<int64>(m.NCOLS) * m.NROWS,
                         .HNEW = m.D(m.LXHNEW),
                         .IBOUND = m.I(m.LXIBOUND),
                         .CR = m.R(m.LXCR),
                         .CC = m.R(m.LXCC),
                         .CV = m.R(m.LXCV),
                         .HCOF = m.R(m.LXHCOF),
                         .RHS = m.R(m.LXRHS)};
}

// The largest change of one iteration. A cell replaces the kept value only
// when its magnitude is strictly greater, so the first of equal magnitudes
// wins and a zero change is never kept. A change that is not finite is
// remembered: such an iteration never converges.
struct KeptChange {
    double value = 0.0;
    int layer = 0, row = 0, col = 0;
    bool nonFinite = false;

    void reset() { *this = KeptChange{}; }
    void offer(double change, int k, int i, int j) {
        if (!std::isfinite(change)) {
            if (!nonFinite) {
                value = change;
                layer = k;
                row = i;
                col = j;
            }
            nonFinite = true;
        } else if (!nonFinite && std::fabs(change) > std::fabs(value)) {
            value = change;
            layer = k;
            row = i;
            col = j;
        }
    }
    // Closure on the head change: |kept| <= DHLIM, never for a non-finite change.
    bool closed(float DHLIM) const { return !nonFinite && std::fabs(value) <= DHLIM; }
};

// History entry k (1-based): DHHIST(k) and LOCHIST layer, row, column.
inline void recordHistory(Model& m, int k, float change, int layer, int row, int col) {
    m.R(m.LXDHHIST)[k - 1] = change;
    m.LASTDH = change;
    m.LASTDHCELL = {layer, row, col};
    std::int32_t* loc = m.I(m.LXLOCHIS) + 3 * static_cast<int64>(k - 1);
    loc[0] = layer;
    loc[1] = row;
    loc[2] = col;
}

// A print interval read as zero or less becomes 999.
inline int printInterval(int nprt) { return nprt <= 0 ? 999 : nprt; }

// The history table is printed when KSTEP is a multiple of the interval, the
// step did not converge, or it is the last step of the stress period.
inline bool historyDue(const Model& m, int interval) {
    return m.KSTEP % interval == 0 || m.ICONV == 0 || m.KSTEP == m.NSTEPS;
}

// Read one record of a solver's input: fields of `width` columns (a real
// field without a decimal point reads as a whole number, a blank field as
// zero), or, when listForm is set, the values in list form, continuing over
// as many records as needed. Unreadable or missing records are the run-time
// error path.
void readSolverRecord(Model& m, int unit, bool listForm, std::initializer_list<ListValue> values,
                      int width = 10);

// Stop the run when a count read from a solver's input is below its least
// sound value, with a message naming the package, the entry and the value.
void refuseBelow(Model& m, std::string_view package, std::string_view entry, int value,
                 int minimum);

// The count line that ends a time step's solve: the separator record first
// when KSTEP is 1, then " <count><text><KSTEP> IN STRESS PERIOD<KPERIOD>"
// (count in 5 columns, KSTEP in 4, KPERIOD in 3); text is, for example,
// " ITERATIONS FOR TIME STEP".
void printIterationCount(Model& m, int count, std::string_view text,
                         std::string_view separator = " ");

// The head-change history table, five entries to a record: the values of
// DHHIST as general 14.4 and their LOCHIST locations, entries 1 to count.
void printHeadChangeTable(Model& m, int count);

// The first records of the SIP and SOR allocation: a blank record, the
// package heading and the version line naming the input unit.
void printSolverBanner(Model& m, std::string_view heading, int unit);

// The SIP and SOR echo of the iteration parameters: the title (43 characters)
// underlined, MXITER, ACCFAC, DHLIM and the printout interval named after the
// package.
void printSolverParameters(Model& m, std::string_view title, std::string_view package,
                           int interval);
