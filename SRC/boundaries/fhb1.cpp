// fhb1.cpp: flows and heads specified at times and interpolated.
#include "boundaries/fhb1.h"

void FHB1AL(Model&) {}
void FHB1RP(Model&) {}
void FHB1AD(Model&) {}
void FHB1FM(Model&) {}
void FHB1BD(Model&) {}
