// Contract: reads NLAYS NROWS NCOLS NCELLS ISTEADY DELT TIMPER TIMTOT KSTEP KPERIOD ICBCFL, the units the name file opened (openedByNameFile); writes PKGUNIT of FHB (0 when it has no cells) XNEXT, IBOUND (head cells made constant-head) HNEW HPREV (head cells every step), RHS BUFF, budget rows.
// fhb1.h: flows and heads specified at times and interpolated. A set of cells
// gets a flow, another set a head, each as a series of values at NFHTIM common
// times read once for the whole run. Every time step FHB1AD turns the series
// into the step's values: the exact average over the step of the
// piecewise-linear flow series, the head at the end of the step (head cells
// are constant-head cells), and each auxiliary quantity at a weighted point of
// the step. FHB1FM adds the flows to RHS; FHB1BD writes the " SPECIFIED FLOWS"
// budget row and the cell-by-cell flows.
//
// Arrays in X (reals per cell in brackets):
//   FHTM  the times
//   FHFC  flow cells: layer, row, column, IAUX            [4]
//   FHFS  flow series: rates at the times, then each
//         auxiliary quantity at the times                 [NFHDFS]
//   FHFV  current flow, applied flow, auxiliary values    [NFHDFV]
//   FHHC  head cells: layer, row, column, IAUX            [4]
//   FHHS  head series, then each auxiliary quantity       [NFHDHS]
//   FHHA  current head-cell auxiliary values              [NFHAXH]
#pragma once
#include <array>
#include <string>
#include <vector>

#include "framework/model.h"

inline constexpr int kFhbMaxAux = 5;

struct Fhb1State {
    int NFHTIM = 0;   // times at which values are given
    int NFHFLW = 0;   // specified-flow cells
    int NFHHED = 0;   // specified-head cells
    int IFHSTDY = 0;  // steady state: 0 first values, else interpolate
    int ICBFHB = 0;   // cell-by-cell unit (> 0 save, < 0 listing, 0 neither)
    int NFHAXF = 0;   // auxiliary quantities of flow cells
    int NFHAXH = 0;   // auxiliary quantities of head cells
    int64 NFHDFS = 0, NFHDFV = 0, NFHDHS = 0;  // reals per cell of FHFS, FHFV, FHHS
    int64 LXFHTM = 0, LXFHFC = 0, LXFHFS = 0, LXFHFV = 0, LXFHHC = 0, LXFHHS = 0, LXFHHA = 0;
    // Auxiliary names (16 characters) and weighting factors: slots 0-4 the
    // flow quantities, 5-9 the head quantities.
    std::array<std::string, 2 * kFhbMaxAux> ANFHB;
    std::array<float, 2 * kFhbMaxAux> WTFHB{};
    // Cell index (0-based) of every flow cell, and of every head cell that
    // FHB1RP made constant-head (-1 for a head cell left inactive, whose head
    // is never written).
    std::vector<int64> flowCell, headCell;
};

void FHB1AL(Model& m);
void FHB1RP(Model& m);
void FHB1AD(Model& m);
void FHB1FM(Model& m);
void FHB1BD(Model& m);
