// wel5.cpp: wells. An entry is a cell and a rate R; the rate goes into the
// cell's RHS as -R and is its flow in the budget.
#include "boundaries/wel5.h"

namespace {
constexpr ListPackageText kWells = {"WEL5",
                                    "WEL",
                                    SLOT_WEL,
                                    4,
                                    " WEL5 -- WELL PACKAGE, VERSION 5, 9/1/93 INPUT READ FROM UNIT",
                                    " WELLS",
                                    " AUXILIARY WELL PARAMETER: ",
                                    "NWELLS",
                                    "MXWELL",
                                    " REUSING WELLS FROM LAST STRESS PERIOD",
                                    " LAYER   ROW   COL   STRESS RATE   WELL NO.",
                                    42,
                                    {{{15, 5}}},
                                    7,
                                    "           WELLS",
                                    "WELL",
                                    true};
}  // namespace

void WEL5AL(Model& m) { allocateList(m, m.wel5, kWells); }
void WEL5RP(Model& m) { readList(m, *m.wel5); }

void WEL5FM(Model& m) {
    formulateList(m, *m.wel5, [](const float* e, double, float&, float& rhs) {
        rhs = static_cast<float>(static_cast<double>(rhs) - static_cast<double>(e[3]));
    });
}

void WEL5BD(Model& m) {
    budgetList(m, *m.wel5, [](const float* e, double) { return static_cast<double>(e[3]); });
}
