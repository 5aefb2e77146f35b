// riv5.cpp: rivers. An entry is a cell, a stage S, a conductance C (0 or
// more) and a bottom B. With the head h above B the reach adds -C to HCOF
// and -C*S to RHS (flow C*S - C*h); at or below B the cell is cut off from
// the stage and receives the constant C*(S - B) through RHS alone.
#include "boundaries/riv5.h"

namespace {
constexpr ListPackageText kRivers = {
    "RIV5",
    "RIV",
    SLOT_RIV,
    6,
    " RIV5 -- RIVER PACKAGE, VERSION 5, 9/1/93 INPUT READ FROM UNIT",
    " RIVER REACHES",
    " AUXILIARY RIVER PARAMETER: ",
    "NRIVER",
    "MXRIVR",
    " REUSING RIVER REACHES FROM LAST STRESS PERIOD",
    " LAYER   ROW   COL     STAGE   CONDUCTANCE   BOT. ELEV.  REACH NO.",
    65,
    {{{13, 4}, {12, 4}, {12, 4}}},
    8,
    "   RIVER LEAKAGE",
    "REACH",
    true,
    1};

// The leakage of a reach perched above its cell, rounded to 4 bytes as the
// budget keeps it.
double perchedLeakage(double stage, double conductance, double bottom) {
    return static_cast<float>(conductance * (stage - bottom));
}
}  // namespace

void RIV5AL(Model& m) { allocateList(m, m.riv5, kRivers); }
void RIV5RP(Model& m) { readList(m, *m.riv5); }

void RIV5FM(Model& m) {
    formulateList(m, *m.riv5, [](const float* e, double h, float& hcof, float& rhs) {
        const double stage = e[3], conductance = e[4], bottom = e[5];
        if (h > bottom) {
            hcof = static_cast<float>(static_cast<double>(hcof) - conductance);
            rhs = static_cast<float>(static_cast<double>(rhs) - conductance * stage);
        } else {
            rhs = static_cast<float>(static_cast<double>(rhs) - conductance * (stage - bottom));
        }
    });
}

void RIV5BD(Model& m) {
    budgetList(m, *m.riv5, [](const float* e, double h) {
        const double stage = e[3], conductance = e[4], bottom = e[5];
        return h > bottom ? conductance * stage - conductance * h
                          : perchedLeakage(stage, conductance, bottom);
    });
}
