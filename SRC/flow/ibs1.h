// ibs1.h: interbed storage: elastic and inelastic compaction, subsidence.
// Not yet built: the routines are empty and the name file refuses the type.
#pragma once
#include "framework/model.h"

struct Ibs1State {};

void IBS1AL(Model& m);
void IBS1RP(Model& m);
void IBS1FM(Model& m);
void IBS1BD(Model& m);
void IBS1OT(Model& m);
