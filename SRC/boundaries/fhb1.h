// fhb1.h: flows and heads specified at times and interpolated.
// Not yet built: the routines are empty and the name file refuses the type.
#pragma once
#include "framework/model.h"

struct Fhb1State {};

void FHB1AL(Model& m);
void FHB1RP(Model& m);
void FHB1AD(Model& m);
void FHB1FM(Model& m);
void FHB1BD(Model& m);
