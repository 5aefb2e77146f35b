// riv5.cpp: rivers. (Placeholder: routines to be built.)
#include "boundaries/riv5.h"

void RIV5AL(Model&) {}
void RIV5RP(Model&) {}
void RIV5FM(Model&) {}
void RIV5BD(Model&) {}
