// Contract: reads NLAYS NROWS NCOLS NCELLS ISTEADY LAYCON DELT KSTEP KPERIOD NSTEPS TIMPER TIMTOT ICBCFL, the BCF wetting option (bcfMayWet), DELR DELC IBOUND HNEW HPREV; writes PKGUNIT of IBS (0 in a steady-state model) XNEXT, HCOF RHS BUFF, budget rows.
// ibs1.h: interbed storage: elastic and inelastic compaction, subsidence.
// Compressible interbeds inside chosen layers release or take water with the
// elastic storage STELAS while the head stays at or above the preconsolidation
// head HCRIT, and with the larger virgin storage STVIRG below it; HCRIT then
// follows the lowest head. BEDCMP accumulates the compaction of every
// interbed cell; IBS1OT prints and saves subsidence (the sum over the
// interbed layers), compaction and critical head. Transient models only.
//
// The four arrays hold one NCOLS x NROWS slice per interbed layer, in
// increasing layer order (slice n belongs to model layer LAYER[n]).
#pragma once
#include <array>

#include "framework/model.h"

struct Ibs1State {
    int ICBIBS = 0;  // > 0: unit of the cell-by-cell interbed flows
    int IOCIBS = 0;  // > 0: print codes and save units read, flags read every step
    int IFMSUB = 0, IFMCOM = 0, IFMCRH = 0;                // print codes (sign picks the printer)
    int IUNSUB = 0, IUNCOM = 0, IUNCRH = 0;                // save units
    int64 LXIBHC = 0, LXIBSE = 0, LXIBSV = 0, LXIBCP = 0;  // HCRIT, STELAS, STVIRG, BEDCMP
    std::array<int, kMaxLayers + 1> IBSFLG{};              // > 0: layer K has interbeds; [0] unused
    int nib = 0;                                           // number of interbed layers
    std::array<int, kMaxLayers + 1> LAYER{};  // model layer of interbed layer n (1-based)
};

void IBS1AL(Model& m);
void IBS1RP(Model& m);
void IBS1FM(Model& m);
void IBS1BD(Model& m);
void IBS1OT(Model& m);
