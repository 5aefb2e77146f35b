// Contract: reads the name file, BAS and OC input; writes every word of the model definition, time and output control, PKGUNIT, BUDVAL/NBUD, XNEXT and the shared arrays HNEW HPREV IBOUND CR CC CV HCOF RHS DELR DELC IOFLG BUFF STRT.
// bas5.h: the basic package. Name file and file opening, title, dimensions
// and options (BAS5DF); the shared arrays in X (BAS5AL); boundary array and
// starting heads (BAS5RP); stress periods and time steps (BAS5ST, BAS5AD);
// clearing the equations (BAS5FM); output control (BAS5OC); head and
// drawdown output, volumetric budget and time summary (BAS5OT).
#pragma once
#include <string>
#include <vector>

#include "framework/model.h"

// Private words of the basic package.
struct BasState {
    // Every unit the name file opened, in the order of its records. The
    // driver closes them between the models of a batch, and the name-file
    // reader refuses a unit that a second record would reuse.
    std::vector<int> openedUnits;
    // Output control is in the word form (else numeric, or no file).
    bool ocWordForm = false;
};

// The name file opened `unit` (true as well when no name file was read, as
// in a context whose units were opened directly).
bool openedByNameFile(const Model& m, int unit);

void BAS5DF(Model& m);
void BAS5AL(Model& m);
void BAS5RP(Model& m);
void BAS5ST(Model& m);
void BAS5AD(Model& m);
void BAS5FM(Model& m);
void BAS5OC(Model& m);
void BAS5OT(Model& m);
// The end of a time step, after its output: a run never ends normally once a
// head, a drawdown, a budget value, a time or a value a package noted
// (Model::noteNonFinite) is not finite in the 4 bytes it is printed and saved
// in. Such a step ends the run with a run-time error naming the value, also
// written to the listing.
void checkStepEnd(Model& m);

// Internal routines (also driven directly by tests).
void SBAS5O(Model& m);  // read the name file, open every file it lists
void SBAS5I(Model& m);  // start output control (from BAS5RP)
void SBAS5J(Model& m, std::string& line, int& icol, int& istart, int& istop);  // word-form header
void SBAS5N(Model& m);  // word-form output control of one time step
void SBAS5L(Model& m, int flag, std::string& line, int& icol, std::string_view label);
void SBAS5H(Model& m, int& printed);  // print and save heads
void SBAS5D(Model& m, int& printed);  // print and save drawdowns
void SBAS5V(Model& m);                // volumetric budget table
void SBAS5T(Model& m);                // time summary

// The 17-character value text of the budget table: fixed 17.4 for zero and
// for values from 0.1 up to below `upper`, else scaled exponent 17.4. The
// IN - OUT line tests the absolute value against a lower upper bound.
std::string budgetValueText(float v, float upper, bool testAbsolute);
