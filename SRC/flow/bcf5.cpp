// bcf5.cpp: block-centred flow. (Placeholder: routines to be built.)
#include "flow/bcf5.h"

void BCF5AL(Model&) {}
void BCF5RP(Model&) {}
void BCF5AD(Model&) {}
void BCF5FM(Model&) {}
void SBCF5S(Model&) {}
void SBCF5F(Model&) {}
void SBCF5B(Model&, int) {}
