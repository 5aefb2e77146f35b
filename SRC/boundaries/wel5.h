// Contract: reads and writes what the list machinery (listpkg.h) does; the term adds to RHS only.
// wel5.h: wells, a list of cells and pumping rates (positive into the
// aquifer) renewed each stress period. The list lives in X and is read,
// stored and budgeted by the shared list machinery.
#pragma once
#include "boundaries/listpkg.h"
#include "framework/model.h"

void WEL5AL(Model& m);
void WEL5RP(Model& m);
void WEL5FM(Model& m);
void WEL5BD(Model& m);
