// Contract: reads NLAYS NROWS NCOLS LAYCON LAYSLOT, DELR DELC HNEW TOP BOTTOM; writes XNEXT, CR CC at the faces of its barriers (once in layers of type 0 and 2, every iteration in layers of type 1 and 3).
// hfb1.h: horizontal flow barriers. A barrier lies on the face between two
// horizontally adjacent cells of one layer and lowers that face's conductance
// CR or CC as a conductance in series with its own: H x DELC (along a row) or
// H x DELR (along a column), where H is the barrier's transmissivity over its
// width (layers of type 0 and 2, applied once after the flow package has
// prepared them) or its hydraulic conductivity over its width times the mean
// saturated thickness of the two cells (types 1 and 3, applied in every
// iteration after the flow package has rebuilt them). Works with either flow
// package through LAYCON, the layer-slot rule, TOP, BOTTOM, DELR and DELC.
#pragma once
#include <array>

#include "framework/model.h"

// Words only this package uses (set by HFB1AL and HFB1RP, kept for the run).
struct Hfb1State {
    int NBARR = 0;    // barriers for which room is reserved (as read; may be negative)
    int64 LXHFB = 0;  // BARLST in X: 5 reals a barrier (IROW1, ICOL1, IROW2, ICOL2, H)
    std::array<int, kMaxLayers + 1> NBRLAY{};  // barriers given for each layer; [0] unused
};

// Allocation: banner, NBARR, room for the barrier list in X.
void HFB1AL(Model& m);
// Read and prepare once, after the flow package's read-and-prepare routine:
// the barrier records of every layer and their echo, then SHFB1N.
void HFB1RP(Model& m);
// Internal: orders each barrier's cells, checks its location (one message
// per bad barrier, then the stop after the last one) and applies the
// barriers of the layers that are neither type 1 nor 3.
void SHFB1N(Model& m);
// Every iteration, right after the flow package's FM routine: the barriers of
// the layers of type 1 and 3, from the current saturated thickness.
void HFB1FM(Model& m);
