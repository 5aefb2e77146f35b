// Contract: reads NLAYS NROWS NCOLS NCELLS IFREE IAPART ICHFLOW DELT ITERNUM KSTEP KPERIOD TIMPER TIMTOT ICBCFL, DELR DELC HPREV; writes ISTEADY LAYCON LAYAVG LAYSLOT LXSTOR1 LXSTOR2 LXTOP LXBOTTOM XNEXT, CR CC CV HCOF RHS BUFF, IBOUND and HNEW of dried and wetted cells, HPREV (BCF5AD), budget rows.
// bcf5.h: block-centred flow. Turns layer properties (transmissivity or
// hydraulic conductivity, vertical leakance, storage coefficients, bottoms
// and tops) into the inter-cell conductances CR, CC, CV and adds storage and
// the vertical-flow correction to HCOF/RHS; dries and rewets cells of the
// water-table layers (types 1 and 3); reports storage, constant-head and
// face flows.
#pragma once
#include "framework/model.h"

// Words only this package uses (set by BCF5AL, kept for the run).
struct Bcf5State {
    int ICBBCF = 0;        // > 0 cell-by-cell unit; < 0 list constant-head flows
    float HDRYVAL = 0.0f;  // head given to a cell that goes dry
    int IWETOPT = 0;       // 0: no wetting
    float WETFAC = 0.0f;   // wetting factor
    int IWETINT = 0;       // wetting tried at iterations that are multiples of it
    int IWETEQ = 0;        // 0: wetted head from the neighbour, else from the threshold
    int64 LXANISO = 0, LXHYDK = 0, LXWETDRY = 0, LXCVWET = 0;
};

// A no-flow cell of layer K may be wetted by this package: the model uses
// it, wetting is on and the layer is of type 1 or 3.
bool bcfMayWet(const Model& m, int K);

// Allocation: banner, options, layer types (LAYCON, LAYAVG), arrays in X.
void BCF5AL(Model& m);
// Read and prepare: anisotropy, DELR, DELC, the layer arrays, then SBCF5N.
void BCF5RP(Model& m);
// Start of a time step: wettable dry cells take their bottom as previous head.
void BCF5AD(Model& m);
// Every iteration: water-table conductances, storage, vertical-flow correction.
void BCF5FM(Model& m);

// Budget: storage row, constant-head row, face flows (IFACE 1 right,
// 2 front, 3 lower; cell-by-cell records only), over the whole grid.
void SBCF5S(Model& m);
void SBCF5F(Model& m);
void SBCF5B(Model& m, int IFACE);

// One-time cell preparation: leakances to conductances, isolated cells
// removed, conductances of layers of type 0 and 2, storage capacities.
void SBCF5N(Model& m);
// One layer of type 1 or 3 in one iteration: wetting, drying, transmissivity
// from the saturated thickness, conductances. k13, k23: the layer's slots.
void SBCF5H(Model& m, int K, int K13, int K23);
// Horizontal conductances of layer K from the cell values held in CC:
// harmonic (SBCF5C), arithmetic (SBCF5A), logarithmic (SBCF5L) mean of the
// transmissivities; logarithmic mean of the conductivities times the summed
// saturated thicknesses held in BUFF (SBCF5U).
void SBCF5C(Model& m, int K);
void SBCF5A(Model& m, int K);
void SBCF5L(Model& m, int K);
void SBCF5U(Model& m, int K);
