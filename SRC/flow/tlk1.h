// Contract: reads NLAYS NROWS NCOLS NCELLS ISTEADY LAYCON LAYSLOT DELT KSTEP KPERIOD ICBCFL, PKGUNIT of BCF, DELR DELC IBOUND HNEW TOP; writes PKGUNIT of TLK (0 in a steady-state model) XNEXT, CV between the layers of each confining unit (its coupling every iteration, cleared by TLK1BD), HCOF RHS BUFF, budget rows.
// tlk1.h: transient leakage through confining units, with restart records.
// A confining unit lies between model layer ka = ITKLAY(i) and ka + 1. For
// every confining-unit cell the flows into the cell above (qa) and below (qb)
//   qa = TKCA * ha + TKCB * hb + TKSA,   qb = TKCB * ha + TKCA * hb + TKSB
// come from two truncated exponential series applied as a recursive
// convolution of the head history; the coupling TKCB replaces the flow
// package's vertical conductance CV between the two layers. The states of the
// convolution can be saved at the end of a run and read at the start of the
// next one (one unformatted record).
#pragma once
#include <vector>

#include "framework/model.h"

struct Tlk1State {
    int NTKUNT = 0;  // number of confining units
    int ICBTLK = 0;  // > 0 cell-by-cell unit; < 0 announced as printing (nothing is printed)
    int NTKM1 = 0;   // terms of the first series, 2..5
    int ITKSAV = 0;  // > 0 unit the restart record is written to at a normal end
    int ITKRST = 0;  // > 0 unit the restart record is read from at the start
    int64 NTKCEL = 0, NTKCM1 = 0, NTKC2 = 0;
    float TKTIME = 0.0f;   // package clock, carried over by the restart record
    float TKDTOLD = 0.0f;  // length of the previous time step
    int64 LXTKC = 0, LXTKD = 0, LXTKA1 = 0, LXTKA2 = 0, LXTKB1 = 0, LXTKB2 = 0, LXTKP1 = 0,
          LXTKP2 = 0, LXTKQ1 = 0, LXTKQ2 = 0, LXTKCA = 0, LXTKCB = 0, LXTKSA = 0, LXTKSB = 0;
    std::vector<int> ITKLAY;  // [i] upper layer of unit i (1-based; [0] unused)
};

// Allocation: banner, first record, upper layers, arrays in X. Withdraws
// (slot 6 set to 0) in a steady-state model.
void TLK1AL(Model& m);
// Read and prepare: table of units, three arrays per unit, the restart record
// (or zero states), conductances and rate constants, series tables.
void TLK1RP(Model& m);
// Start of a time step: clock, states and the step's coefficients.
void TLK1AD(Model& m);
// Every iteration: coupling into CV, self and memory terms into HCOF/RHS.
void TLK1FM(Model& m);
// Budget (first of the rows): C.B. STORAGE and C.H. LEAKAGE, the three face
// records when saving; clears CV at the package's cells.
void TLK1BD(Model& m);
// After the last stress period: the restart record.
void TLK1OT(Model& m);

// The series function E(y) = 1 - exp(-y), by its polynomial for y <= 0.1.
float STLK1E(float y);
