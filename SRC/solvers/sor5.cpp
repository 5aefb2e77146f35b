// sor5.cpp: slice-successive over-relaxation. (Placeholder: routines to be built.)
#include "solvers/sor5.h"

void SOR5AL(Model&) {}
void SOR5RP(Model&) {}
void SOR5AP(Model&) {}
