// ibs1.cpp: interbed storage: elastic and inelastic compaction, subsidence.
#include "flow/ibs1.h"

void IBS1AL(Model&) {}
void IBS1RP(Model&) {}
void IBS1FM(Model&) {}
void IBS1BD(Model&) {}
void IBS1OT(Model&) {}
