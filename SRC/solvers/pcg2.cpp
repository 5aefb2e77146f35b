// pcg2.cpp: preconditioned conjugate gradient. (Placeholder: routines to be built.)
#include "solvers/pcg2.h"

void PCG2AL(Model&) {}
void PCG2RP(Model&) {}
void PCG2AP(Model&) {}
