// pcg2.h: preconditioned conjugate gradient. (Placeholder: routines to be built.)
#pragma once
#include "framework/model.h"

struct Pcg2State {
};

void PCG2AL(Model& m);
void PCG2RP(Model& m);
void PCG2AP(Model& m);
