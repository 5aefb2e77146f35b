// Contract: reads NLAYS NROWS NCOLS NCELLS IFREE ITERNUM KSTEP KPERIOD, CR CC CV HCOF RHS IBOUND; writes MXITER ACCFAC DHLIM ICONV LXWORKV LXDHHIST LXLOCHIS XNEXT, HNEW, DHHIST LOCHIST.
// sip5.h: strongly implicit procedure. Each iteration factors a modified
// seven-point matrix with one parameter of a cycle and runs one forward and
// one backward substitution on the residual; rows and layers are swept in
// alternate directions in alternate iterations. SIP5AL reads the iteration
// limit and cycle length and reserves the factors, SIP5RP reads the closure
// settings and the seed, SIP5AP does one iteration.
#pragma once
#include "framework/model.h"

struct Sip5State {
    int NITPAR = 0;   // number of iteration parameters in the cycle
    int IPARSRC = 0;  // non-zero: compute the seed from the model at the next iteration
    int NPRTSIP = 0;  // print interval of the history table (time steps)
    float WSEED = 0.0f;
    int64 LXUFCOL = 0, LXUFROW = 0, LXUFLAY = 0, LXWCYCLE = 0;
};

void SIP5AL(Model& m);
void SIP5RP(Model& m);
void SIP5AP(Model& m);
// Seed of the iteration parameters from the conductances of the model; fills WCYCLE.
void SSIP5I(Model& m);
// History table of the time step, entries 1 to count.
void SSIP5P(Model& m, int count);
// WCYCLE(i) = 1 - seed^((i-1)/(NITPAR-1)), i = 1..NITPAR, in 4-byte reals.
void sipParameterCycle(float seed, int NITPAR, float* WCYCLE);
