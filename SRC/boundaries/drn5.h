// drn5.h: drains. (Placeholder: routines to be built.)
#pragma once
#include "boundaries/listpkg.h"
#include "framework/model.h"

void DRN5AL(Model& m);
void DRN5RP(Model& m);
void DRN5FM(Model& m);
void DRN5BD(Model& m);
