// bas5.cpp: basic package. (Placeholder: to be built.)
#include "framework/bas5.h"

const std::array<const char*, kPackageSlots + 1> FILETYPE = {
    "", "BCF ", "WEL ", "DRN ", "RIV ", "EVT ", "TLK ", "GHB ", "RCH ", "SIP ", "DE4 ", "SOR ",
    "OC  ", "PCG ", "GFD ", "    ", "HFB ", "RES ", "STR ", "IBS ", "CHD ", "FHB ", "    ",
    "    ", "    ", "    ", "    ", "    ", "    ", "    ", "    ", "    ", "    ", "    ",
    "    ", "    ", "    ", "    ", "    ", "    ", "    "};

void BAS5DF(Model&) {}
void BAS5AL(Model&) {}
void BAS5RP(Model&) {}
void BAS5ST(Model&) {}
void BAS5AD(Model&) {}
void BAS5FM(Model&) {}
void BAS5OC(Model&) {}
void BAS5OT(Model&) {}
void SBAS5O(Model&) {}
