// str1.cpp: streams with flow routing, tributaries and diversions.
#include "boundaries/str1.h"

void STR1AL(Model&) {}
void STR1RP(Model&) {}
void STR1FM(Model&) {}
void STR1BD(Model&) {}
