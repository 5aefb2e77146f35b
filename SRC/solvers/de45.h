// Contract: reads NLAYS NROWS NCOLS NCELLS DELT ITERNUM KSTEP KPERIOD, CR CC CV HCOF RHS IBOUND; writes MXITER NINTIT ACCFAC DHLIM ICONV LXIEQNUM LXDHHIST LXLOCHIS XNEXT, HNEW, IEQNUM DHHIST LOCHIST.
// de45.h: direct solver. Numbers the variable-head cells by alternating
// diagonal planes (cells with layer + row + column odd first, the upper part;
// the others after, the lower part), eliminates the diagonal upper part into a
// banded matrix of the lower part, factors that band without pivoting and
// solves for the head change. Works once per time step, with iterations
// inside one call reusing the factors (linear problems), or once per outer
// iteration (non-linear problems).
//
// DE45AL reads the first record and reserves AUPPER, IUPCOL, AL, IEQNUM,
// D4RHS, LOCHIST, DHHIST; DE45RP reads the second record and sets MXITER and
// NINTIT from the mode; DE45AP runs in every iteration of the run driver.
#pragma once
#include <cstdint>
#include <vector>

#include "framework/model.h"

struct De45State {
    // Settings (DE45AL, DE45RP).
    int ID4ORD = 1;                                   // loop order of the numbering, 1-6
    int NAUWID = 7;                                   // entries per upper row of AUPPER and IUPCOL
    int MXITD4 = 1;                                   // iteration limit, external or internal
    int64 MXUP = 0, MXLOW = 0, MXEQNS = 0, MXBW = 0;  // storage limits
    int IFREQ = 0, ISILDE4 = 0, NPRTDE4 = 999;
    int64 LXAUPPER = 0, LXIUPCOL = 0, LXAL = 0, LXD4RHS = 0;

    // Survives between calls: the numbering and factors of the last
    // elimination are reused while the keep flag is on.
    int nUpper = 0, nLower = 0, band = 0;
    bool factored = false;                                    // AUPPER/AL hold a valid elimination
    std::vector<std::int32_t> iboundAtFactor;                 // IBOUND when the factors were made
    float previousDelt = 0.0f;                                // DELT of the previous call
    int printedUpper = 0, printedLower = 0, printedBand = 0;  // last sizes line
};

void DE45AL(Model& m);
void DE45RP(Model& m);
void DE45AP(Model& m);

// D4 numbering of the variable-head cells into IEQNUM (grid order, 0 = not an
// unknown); returns the upper, lower and total equation counts.
void SDE45N(std::int32_t* IEQNUM, const std::int32_t* IBOUND, int NCOLS, int NROWS, int NLAYS,
            int ID4ORD, int& nUpper, int& nLower, int& nEquations);

// Elimination (unless keep) and substitution: D4RHS becomes the solution.
// Returns 0, or the equation number whose pivot is exactly zero (the
// elimination then stops there and D4RHS is untouched).
int SDE45S(float* AUPPER, float* AL, const std::int32_t* IUPCOL, float* D4RHS, int U, int L, int E,
           int64 MXBW, int w, bool keep, int NAUWID);

// Band factorisation of the lower part (part of SDE45S): returns 0 or the
// lower equation (1-based) whose pivot is exactly zero.
int SDE45B(float* AL, int L, int64 MXBW, int w);
// History table of k entries on the listing.
void SDE45P(Model& m, const float* DHHIST, const std::int32_t* LOCHIST, int k);
