// gfd1.h: general finite-difference flow: conductances and storage capacities read as given.
// Not yet built: the routines are empty and the name file refuses the type.
#pragma once
#include "framework/model.h"

struct Gfd1State {};

void GFD1AL(Model& m);
void GFD1RP(Model& m);
void GFD1FM(Model& m);
void GFD1BD(Model& m);
