// Contract: reads and writes what the list machinery (listpkg.h) does; the term adds to HCOF and RHS.
// riv5.h: rivers, a list of reaches (cell, stage, conductance, bottom
// elevation) renewed each stress period. A reach exchanges water with its
// cell through the bed; below the bed it leaks at a constant rate.
#pragma once
#include "boundaries/listpkg.h"
#include "framework/model.h"

void RIV5AL(Model& m);
void RIV5RP(Model& m);
void RIV5FM(Model& m);
void RIV5BD(Model& m);
