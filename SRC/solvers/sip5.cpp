// sip5.cpp: strongly implicit procedure. (Placeholder: routines to be built.)
#include "solvers/sip5.h"

void SIP5AL(Model&) {}
void SIP5RP(Model&) {}
void SIP5AP(Model&) {}
