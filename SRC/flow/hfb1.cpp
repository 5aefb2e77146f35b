// hfb1.cpp: horizontal flow barriers: conductance between two adjacent cells reduced.
#include "flow/hfb1.h"

void HFB1AL(Model&) {}
void HFB1RP(Model&) {}
void HFB1FM(Model&) {}
