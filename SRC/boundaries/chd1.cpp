// chd1.cpp: time-variant specified heads. (Placeholder: routines to be built.)
#include "boundaries/chd1.h"

void CHD1AL(Model&) {}
void CHD1RP(Model&) {}
void CHD1FM(Model&) {}
