// rch5.h: areal recharge. (Placeholder: routines to be built.)
#pragma once
#include "framework/model.h"

struct Rch5State {
};

void RCH5AL(Model& m);
void RCH5RP(Model& m);
void RCH5FM(Model& m);
void RCH5BD(Model& m);
