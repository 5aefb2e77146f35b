// res1.cpp: reservoirs: leakage from a stage varying within each stress period.
#include "boundaries/res1.h"

void RES1AL(Model&) {}
void RES1RP(Model&) {}
void RES1AD(Model&) {}
void RES1FM(Model&) {}
void RES1BD(Model&) {}
