// res1.h: reservoirs: leakage from a stage varying within each stress period.
// Not yet built: the routines are empty and the name file refuses the type.
#pragma once
#include "framework/model.h"

struct Res1State {};

void RES1AL(Model& m);
void RES1RP(Model& m);
void RES1AD(Model& m);
void RES1FM(Model& m);
void RES1BD(Model& m);
