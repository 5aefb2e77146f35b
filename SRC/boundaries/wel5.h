// wel5.h: wells. (Placeholder: routines to be built.)
#pragma once
#include "boundaries/listpkg.h"
#include "framework/model.h"

void WEL5AL(Model& m);
void WEL5RP(Model& m);
void WEL5FM(Model& m);
void WEL5BD(Model& m);
