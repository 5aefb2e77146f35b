// ghb5.cpp: general-head boundaries. An entry is a cell, a boundary head H
// and a conductance C (0 or more); it adds -C to HCOF and -C*H to RHS, and
// its flow into the cell is C*H - C*h at every head h.
#include "boundaries/ghb5.h"

namespace {
constexpr ListPackageText kBounds = {"GHB5",
                                     "GHB",
                                     SLOT_GHB,
                                     5,
                                     " GHB5 -- GHB PACKAGE, VERSION 5, 9/1/93 INPUT READ FROM UNIT",
                                     " HEAD-DEPENDENT BOUNDARY NODES",
                                     " AUXILIARY BOUNDARY PARAMETER: ",
                                     "NBOUND",
                                     "MXBND",
                                     " REUSING HEAD-DEPENDENT BOUNDS FROM LAST STRESS PERIOD",
                                     " LAYER   ROW   COL   ELEVATION   CONDUCTANCE   BOUND NO.",
                                     55,
                                     {{{13, 4}, {14, 4}}},
                                     8,
                                     " HEAD DEP BOUNDS",
                                     "BOUNDARY",
                                     true,
                                     1};
}  // namespace

void GHB5AL(Model& m) { allocateList(m, m.ghb5, kBounds); }
void GHB5RP(Model& m) { readList(m, *m.ghb5); }

void GHB5FM(Model& m) {
    formulateList(m, *m.ghb5, [](const float* e, double, float& hcof, float& rhs) {
        const double head = e[3], conductance = e[4];
        hcof = static_cast<float>(static_cast<double>(hcof) - conductance);
        rhs = static_cast<float>(static_cast<double>(rhs) - conductance * head);
    });
}

void GHB5BD(Model& m) {
    budgetList(m, *m.ghb5, [](const float* e, double h) {
        const double head = e[3], conductance = e[4];
        return conductance * head - conductance * h;
    });
}
