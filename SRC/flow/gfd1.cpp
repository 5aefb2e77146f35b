// gfd1.cpp: general finite-difference flow: conductances and storage capacities read as given.
#include "flow/gfd1.h"

void GFD1AL(Model&) {}
void GFD1RP(Model&) {}
void GFD1FM(Model&) {}
void GFD1BD(Model&) {}
