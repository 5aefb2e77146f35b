// de45.h: direct solver (D4 ordering, banded elimination). (Placeholder: routines to be built.)
#pragma once
#include "framework/model.h"

struct De45State {
};

void DE45AL(Model& m);
void DE45RP(Model& m);
void DE45AP(Model& m);
