// Contract: reads NLAYS NROWS NCOLS TIMPER PERDUR NSTEPS DELT TSMULT PERLEN; writes XNEXT PERDUR, IBOUND (constant-head cells) HNEW HPREV.
// chd1.h: time-variant specified heads. Listed cells become constant-head
// cells whose head moves linearly within each stress period from a start head
// to an end head; CHD1FM sets them once per time step, before the iterations.
// The list lives in X at LXCHD, five reals per entry (layer, row, column,
// start head, end head). Flows through these cells appear in the flow
// package's constant-head budget term.
#pragma once
#include "framework/model.h"

struct Chd1State {
    int MXCHDC = 0;   // entries the list can hold
    int NCHDC = 0;    // entries of the current stress period
    int64 LXCHD = 0;  // X index of the list
};

void CHD1AL(Model& m);
void CHD1RP(Model& m);
void CHD1FM(Model& m);
