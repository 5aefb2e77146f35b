// wel5.cpp: wells. (Placeholder: routines to be built.)
#include "boundaries/wel5.h"

void WEL5AL(Model&) {}
void WEL5RP(Model&) {}
void WEL5FM(Model&) {}
void WEL5BD(Model&) {}
