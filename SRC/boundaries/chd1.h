// chd1.h: time-variant specified heads. (Placeholder: routines to be built.)
#pragma once
#include "framework/model.h"

struct Chd1State {
};

void CHD1AL(Model& m);
void CHD1RP(Model& m);
void CHD1FM(Model& m);
