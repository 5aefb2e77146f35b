// hfb1.h: horizontal flow barriers: conductance between two adjacent cells reduced.
// Not yet built: the routines are empty and the name file refuses the type.
#pragma once
#include "framework/model.h"

struct Hfb1State {};

void HFB1AL(Model& m);
void HFB1RP(Model& m);
void HFB1FM(Model& m);
