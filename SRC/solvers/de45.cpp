// de45.cpp: direct solver (D4 ordering, banded elimination). (Placeholder: routines to be built.)
#include "solvers/de45.h"

void DE45AL(Model&) {}
void DE45RP(Model&) {}
void DE45AP(Model&) {}
