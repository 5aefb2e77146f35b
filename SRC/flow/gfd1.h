// Contract: reads NLAYS NROWS NCOLS NCELLS DELT ITERNUM KSTEP KPERIOD ICBCFL, IBOUND HNEW HPREV; writes ISTEADY LAYCON LAYSLOT LXSTOR1 LXSTOR2 LXTOP LXBOTTOM XNEXT, DELR DELC STOR1 STOR2 TOP BOTTOM (as read), CR CC CV (as read, cut at no-flow cells, rebuilt every iteration in layers of type 1 and 3), HCOF RHS BUFF, IBOUND and HNEW of eliminated and dried cells, budget rows.
// gfd1.h: general finite-difference flow. Inter-cell conductances and
// storage capacities are read as given (no averaging, no cell areas); layers
// of type 1 and 3 get their conductances from a conductance per unit
// saturated thickness times a mean thickness in every iteration, and their
// cells go dry for good when the saturated thickness vanishes. Reports the
// storage and constant-head budget rows and the face flows.
#pragma once
#include "framework/model.h"

// Words only this package uses (set by GFD1AL, kept for the run). The
// storage, bottom and top arrays are the shared LXSTOR1, LXSTOR2, LXBOTTOM
// and LXTOP of the model, so that the barrier package finds them.
struct Gfd1State {
    int ICBGFD = 0;  // > 0 cell-by-cell unit (full arrays); < 0 list constant-head flows
    int64 LXCONDTR = 0, LXCONDTC = 0;  // conductance per unit thickness, layers of type 1 and 3
};

// Allocation: banner, options, layer types (LAYCON and the slot table),
// arrays in X.
void GFD1AL(Model& m);
// Read and prepare: DELR, DELC, the layer arrays, then SGFD1N.
void GFD1RP(Model& m);
// Every iteration: water-table conductances (SGFD1H), storage, vertical
// corrections for cells below their top.
void GFD1FM(Model& m);
// Budget: storage row, constant-head row (SGFD1F), face flows (SGFD1B).
void GFD1BD(Model& m);

// One-time cell preparation: connections of inactive cells cut, cells
// without any connection made inactive.
void SGFD1N(Model& m);
// One layer K of type 1 or 3 in one iteration: saturated thickness, drying,
// conductances CR and CC. K13: its slot in BOTTOM, CONDTR, CONDTC; K23: the
// number of layers of type 2 or 3 among layers 1..K (its TOP slot for type 3).
void SGFD1H(Model& m, int K, int K13, int K23);
// Constant-head budget row; ICBSAV: 1 when the flows are saved this step.
void SGFD1F(Model& m, int ICBSAV);
// Flows across the right, front and lower faces, saved as full arrays.
void SGFD1B(Model& m);
