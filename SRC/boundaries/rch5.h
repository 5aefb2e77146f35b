// Contract: reads NLAYS NROWS NCOLS NCELLS IFREE DELT KSTEP KPERIOD TIMPER TIMTOT ICBCFL, DELR DELC IBOUND; writes XNEXT, RHS BUFF, budget rows.
// rch5.h: areal recharge. A rate per unit area for every vertical column,
// turned into a volumetric rate with the column's area and applied to the top
// cell (option 1), the cell of the layer given in IRCH (option 2) or the
// highest active cell (option 3); budget term "RECHARGE".
#pragma once
#include "framework/model.h"

struct Rch5State {
    int IOPRCH = 0;         // recharge option 1, 2 or 3
    int ICBRCH = 0;         // cell-by-cell unit
    int64 LXRECH = 0;       // volumetric rate of every column
    int64 LXIRCH = 0;       // receiving layer of every column (options 2 and 3)
    int flags[2] = {0, 0};  // reuse flags of the last stress-period record
};

void RCH5AL(Model& m);
void RCH5RP(Model& m);
void RCH5FM(Model& m);
void RCH5BD(Model& m);
