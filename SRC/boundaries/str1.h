// Contract: reads NLAYS NROWS NCOLS NCELLS DELT KSTEP KPERIOD ICBCFL, IBOUND HNEW; writes XNEXT, HCOF RHS BUFF, budget rows.
// str1.h: streams with flow routing, tributaries and diversions. A stream is
// a list of reaches, one cell each, grouped into numbered segments. Water is
// routed down the list in every iteration: a segment's first reach takes its
// specified inflow, the outflows of its tributary segments, or a diversion
// from another segment; every reach exchanges water with its cell through
// the streambed, and passes the rest to the next reach.
//
// Arrays in X, reserved in this order by STR1AL:
//   STRR  11 reals per reach: specified flow, stage, conductance, streambed
//         bottom, streambed top, width, slope, roughness, outflow, inflow,
//         leakage (positive from stream to aquifer)
//   STRI  5 integers per reach: layer, row, column, segment, reach
//   STTR  tributary table, segment fastest: (s, t) at (t-1)*NSEGST + s-1
//   STSO  per segment its outflow net of its diversions (real)
//   STDV  per segment the segment it is diverted from (0 or less: none)
//   STSF  per segment the shortfall flag of the current routing pass
#pragma once
#include <cstdint>
#include <vector>

#include "framework/model.h"

struct Str1State {
    int MXSTRM = 0;  // reaches the list can hold
    int NSTREM = 0;  // reaches of the current stress period
    int NSEGST = 0;  // segments
    int NTRBST = 0;  // tributary places per segment
    int NDIVST = 0;  // > 0: the diversion table is read
    int ICALST = 0;  // > 0: stages from Manning's formula, channel data read
    float CMANST = 0.0f;
    int ICBSTR = 0;  // > 0 leakage saved on this unit; < 0 reach table printed
    int ICBSTQ = 0;  // > 0 reach outflows saved on this unit
    int NOPRST = 0;  // > 0 suppresses the reach table this stress period
    int64 LXSTRR = 0, LXSTRI = 0, LXSTTR = 0, LXSTSO = 0, LXSTDV = 0, LXSTSF = 0;

    // Built by STR1RP from the list and the diversion table, so that the
    // routing pass finds the diversions of a segment without a search:
    // firstReach[s] is the 0-based list index of reach 1 of segment s (-1
    // when the segment has no reaches; [0] unused); the diversions of source
    // segment p are divSegment[divStart[p] .. divStart[p+1]-1], in segment
    // order.
    std::vector<int> firstReach;
    std::vector<int> divStart;
    std::vector<int> divSegment;
};

void STR1AL(Model& m);
void STR1RP(Model& m);
void STR1FM(Model& m);
void STR1BD(Model& m);
