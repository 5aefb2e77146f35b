// drn5.cpp: drains. An entry is a cell, an elevation E and a conductance C
// (0 or more). With the head h above E the drain adds -C to HCOF and -C*E to
// RHS, and its flow is C*E - C*h; at or below E it does nothing. The budget
// row has outflow only.
#include "boundaries/drn5.h"

namespace {
constexpr ListPackageText kDrains = {
    "DRN5",
    "DRN",
    SLOT_DRN,
    5,
    " DRN5 -- DRAIN PACKAGE, VERSION 5, 9/1/93 INPUT READ FROM UNIT",
    " DRAINS",
    " AUXILIARY DRAIN PARAMETER: ",
    "NDRAIN",
    "MXDRN",
    " REUSING DRAINS FROM LAST STRESS PERIOD",
    " LAYER   ROW   COL   ELEVATION   CONDUCTANCE   DRAIN NO.",
    55,
    {{{13, 4}, {14, 4}}},
    8,
    "          DRAINS",
    "DRAIN",
    false,
    1};
}  // namespace

void DRN5AL(Model& m) { allocateList(m, m.drn5, kDrains); }
void DRN5RP(Model& m) { readList(m, *m.drn5); }

void DRN5FM(Model& m) {
    formulateList(m, *m.drn5, [](const float* e, double h, float& hcof, float& rhs) {
        const double elevation = e[3], conductance = e[4];
        if (h <= elevation) return;
        hcof = static_cast<float>(static_cast<double>(hcof) - conductance);
        rhs = static_cast<float>(static_cast<double>(rhs) - conductance * elevation);
    });
}

void DRN5BD(Model& m) {
    budgetList(m, *m.drn5, [](const float* e, double h) {
        const double elevation = e[3], conductance = e[4];
        return h > elevation ? conductance * elevation - conductance * h : 0.0;
    });
}
