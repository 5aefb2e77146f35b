// tlk1.cpp: transient leakage through confining units, with restart records.
#include "flow/tlk1.h"

void TLK1AL(Model&) {}
void TLK1RP(Model&) {}
void TLK1AD(Model&) {}
void TLK1FM(Model&) {}
void TLK1BD(Model&) {}
void TLK1OT(Model&) {}
