// listpkg.h: the shared machinery of the list packages (wells, drains,
// rivers, general-head boundaries). (Placeholder: to be built.)
#pragma once
#include "framework/model.h"

struct ListPackageState {
};
