// tlk1.h: transient leakage through confining units, with restart records.
// Not yet built: the routines are empty and the name file refuses the type.
#pragma once
#include "framework/model.h"

struct Tlk1State {};

void TLK1AL(Model& m);
void TLK1RP(Model& m);
void TLK1AD(Model& m);
void TLK1FM(Model& m);
void TLK1BD(Model& m);
void TLK1OT(Model& m);
