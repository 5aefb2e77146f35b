// ghb5.h: general-head boundaries. (Placeholder: routines to be built.)
#pragma once
#include "boundaries/listpkg.h"
#include "framework/model.h"

void GHB5AL(Model& m);
void GHB5RP(Model& m);
void GHB5FM(Model& m);
void GHB5BD(Model& m);
