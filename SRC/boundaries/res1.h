// Contract: reads NLAYS NROWS NCOLS NCELLS DELT NSTEPS TSMULT TIMPER TIMTOT KSTEP KPERIOD ICBCFL, DELR DELC IBOUND HNEW; writes PERDUR XNEXT, HCOF RHS BUFF, budget rows, the non-finite note (a stage, area or volume).
// res1.h: reservoirs. Each reservoir covers the columns marked with its number
// in RSNO; its stage moves linearly within a stress period from a start to an
// end stage. Where the stage is above a column's land surface, water leaks
// through the reservoir bed into one cell of the column (layer 1, the layer
// in RSLY, or the highest cell whose IBOUND is not 0): cond x (stage - head)
// while the head is above the bed bottom, cond x (stage - bed bottom) at or
// below it. Budget term "RESERV. LEAKAGE"; a stage-volume-area table per
// reservoir and, optionally, each step's stage, flooded area and volume.
// All arithmetic is in 4-byte reals.
#pragma once
#include <cstdint>
#include <vector>

#include "framework/model.h"

struct Res1State {
    int NRESV = 0;   // number of reservoirs
    int ICBRES = 0;  // cell-by-cell unit (> 0)
    int IOPRES = 0;  // layer option 1, 2 or 3
    int IPRRES = 0;  // > 0: stage, area and volume printed every time step
    int NPTRES = 0;  // stage steps of the stage-volume-area table
    int64 LXRSNO = 0, LXRSLY = 0, LXRSLS = 0, LXRSBC = 0, LXRSBB = 0, LXRSST = 0, LXRSSE = 0;
    bool columnsRead = false;  // the column arrays are read in the model's first period
    // The columns (0-based layer-1 indexes) of every reservoir, reservoir
    // after reservoir and in grid order within one: reservoir n owns
    // columns[first[n-1] .. first[n]-1]. Built once the column arrays are
    // read, so that the per-reservoir sums run over its own columns only.
    std::vector<int64> first;
    std::vector<int64> columns;
};

void RES1AL(Model& m);
void RES1RP(Model& m);
void RES1AD(Model& m);
void RES1FM(Model& m);
void RES1BD(Model& m);
