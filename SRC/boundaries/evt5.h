// Contract: reads NLAYS NROWS NCOLS NCELLS IFREE DELT KSTEP KPERIOD TIMPER TIMTOT ICBCFL, DELR DELC IBOUND HNEW; writes XNEXT, HCOF RHS BUFF, budget rows.
// evt5.h: evapotranspiration. From the top cell (option 1) or the cell of
// the layer given in IEVT (option 2) of every column, water leaves at the full
// rate when the head is at or above the ET surface, not at all at or below
// the extinction depth, and at a linearly falling rate in between; budget
// term "ET", outflow only.
#pragma once
#include "framework/model.h"

struct Evt5State {
    int IOPEVT = 0;  // option 1 or 2
    int ICBEVT = 0;  // cell-by-cell unit
    int64 LXEVTR = 0, LXEXDP = 0, LXSURF = 0, LXIEVT = 0;
    int flags[4] = {0, 0, 0, 0};  // reuse flags of the last stress-period record
};

void EVT5AL(Model& m);
void EVT5RP(Model& m);
void EVT5FM(Model& m);
void EVT5BD(Model& m);
