// Contract: reads NLAYS NROWS NCOLS IFREE ITERNUM KSTEP KPERIOD, CR CC CV HCOF RHS IBOUND; writes MXITER ACCFAC DHLIM ICONV LXIEQNUM LXDHHIST LXLOCHIS XNEXT, HNEW, DHHIST LOCHIST.
// sor5.h: slice-successive over-relaxation. Each iteration takes the rows in
// ascending order; the variable-head cells of one row (all its columns and
// layers: a vertical slice) form a banded system for their head changes with
// the neighbouring rows held fixed, solved exactly, and the change times the
// acceleration factor is added before the next row. SOR5AL reads the
// iteration limit and reserves the slice arrays, SOR5RP reads the closure
// settings, SOR5AP does one iteration.
#pragma once
#include "framework/model.h"

struct Sor5State {
    int NSLEQ = 0;    // most equations a slice can have: NCOLS * NLAYS
    int NSLBW = 0;    // band width including the diagonal: NLAYS + 1
    int NPRTSOR = 0;  // print interval of the history table (time steps)
    int64 LXSLBAND = 0, LXSLRHS = 0;
};

void SOR5AL(Model& m);
void SOR5RP(Model& m);
void SOR5AP(Model& m);
// Solve the symmetric banded system of n equations in place by elimination
// without pivoting, in 4-byte reals: A holds nbw band elements per equation
// (diagonal first), b the right-hand side, replaced by the solution. Returns
// 0, or the number (1-based) of the first equation whose pivot is exactly 0,
// in which case A and b are left part-way through the elimination.
int SSOR5B(float* A, float* b, int n, int64 length, int nbw);
