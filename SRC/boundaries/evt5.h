// evt5.h: evapotranspiration. (Placeholder: routines to be built.)
#pragma once
#include "framework/model.h"

struct Evt5State {
};

void EVT5AL(Model& m);
void EVT5RP(Model& m);
void EVT5FM(Model& m);
void EVT5BD(Model& m);
