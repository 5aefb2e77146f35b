// bcf5.h: block-centred flow. (Placeholder: routines to be built.)
#pragma once
#include "framework/model.h"

struct Bcf5State {
};

void BCF5AL(Model& m);
void BCF5RP(Model& m);
void BCF5AD(Model& m);
void BCF5FM(Model& m);
void SBCF5S(Model& m);
void SBCF5F(Model& m);
void SBCF5B(Model& m, int IFACE);
