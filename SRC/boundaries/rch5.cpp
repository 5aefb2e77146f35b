// rch5.cpp: areal recharge. (Placeholder: routines to be built.)
#include "boundaries/rch5.h"

void RCH5AL(Model&) {}
void RCH5RP(Model&) {}
void RCH5FM(Model&) {}
void RCH5BD(Model&) {}
