// Contract: reads and writes what the list machinery (listpkg.h) does; the term adds to HCOF and RHS.
// ghb5.h: general-head boundaries, a list of cells tied through a
// conductance to a boundary head, renewed each stress period.
#pragma once
#include "boundaries/listpkg.h"
#include "framework/model.h"

void GHB5AL(Model& m);
void GHB5RP(Model& m);
void GHB5FM(Model& m);
void GHB5BD(Model& m);
