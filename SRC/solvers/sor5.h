// sor5.h: slice-successive over-relaxation. (Placeholder: routines to be built.)
#pragma once
#include "framework/model.h"

struct Sor5State {
};

void SOR5AL(Model& m);
void SOR5RP(Model& m);
void SOR5AP(Model& m);
