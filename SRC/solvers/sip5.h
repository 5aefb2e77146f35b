// sip5.h: strongly implicit procedure. (Placeholder: routines to be built.)
#pragma once
#include "framework/model.h"

struct Sip5State {
};

void SIP5AL(Model& m);
void SIP5RP(Model& m);
void SIP5AP(Model& m);
