// evt5.cpp: evapotranspiration. (Placeholder: routines to be built.)
#include "boundaries/evt5.h"

void EVT5AL(Model&) {}
void EVT5RP(Model&) {}
void EVT5FM(Model&) {}
void EVT5BD(Model&) {}
