// str1.h: streams with flow routing, tributaries and diversions.
// Not yet built: the routines are empty and the name file refuses the type.
#pragma once
#include "framework/model.h"

struct Str1State {};

void STR1AL(Model& m);
void STR1RP(Model& m);
void STR1FM(Model& m);
void STR1BD(Model& m);
