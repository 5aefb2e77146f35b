// ghb5.cpp: general-head boundaries. (Placeholder: routines to be built.)
#include "boundaries/ghb5.h"

void GHB5AL(Model&) {}
void GHB5RP(Model&) {}
void GHB5FM(Model&) {}
void GHB5BD(Model&) {}
