// Contract: reads and writes what the list machinery (listpkg.h) does; the term adds to HCOF and RHS.
// drn5.h: drains, a list of cells with a drain elevation and a conductance,
// renewed each stress period. A drain takes water out of its cell while the
// head stands above the elevation; it never adds water.
#pragma once
#include "boundaries/listpkg.h"
#include "framework/model.h"

void DRN5AL(Model& m);
void DRN5RP(Model& m);
void DRN5FM(Model& m);
void DRN5BD(Model& m);
