// drn5.cpp: drains. (Placeholder: routines to be built.)
#include "boundaries/drn5.h"

void DRN5AL(Model&) {}
void DRN5RP(Model&) {}
void DRN5FM(Model&) {}
void DRN5BD(Model&) {}
