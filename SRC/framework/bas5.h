// bas5.h: the basic package. Name file and file opening, title, dimensions
// and options (BAS5DF); the shared arrays in X (BAS5AL); boundary array and
// starting heads (BAS5RP); stress periods and time steps (BAS5ST, BAS5AD);
// clearing the equations (BAS5FM); output control (BAS5OC); head and
// drawdown output, volumetric budget and time summary (BAS5OT).
#pragma once
#include "framework/model.h"

// Private words of the basic package (output control state and the like).
struct BasState {
};

// The 40 four-character file types of the package slots (1-based; [0] unused).
extern const std::array<const char*, kPackageSlots + 1> FILETYPE;

void BAS5DF(Model& m);
void BAS5AL(Model& m);
void BAS5RP(Model& m);
void BAS5ST(Model& m);
void BAS5AD(Model& m);
void BAS5FM(Model& m);
void BAS5OC(Model& m);
void BAS5OT(Model& m);
void SBAS5O(Model& m);
