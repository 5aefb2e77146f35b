// riv5.h: rivers. (Placeholder: routines to be built.)
#pragma once
#include "boundaries/listpkg.h"
#include "framework/model.h"

void RIV5AL(Model& m);
void RIV5RP(Model& m);
void RIV5FM(Model& m);
void RIV5BD(Model& m);
