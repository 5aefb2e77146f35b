// model_context.cpp: construction and destruction of the model context. The
// context owns every package's state through a unique_ptr, so building and
// destroying it needs the complete state types of all packages; this file,
// above the packages, is the one place that includes their headers for it.
#include <string>

#include "boundaries/chd1.h"
#include "boundaries/evt5.h"
#include "boundaries/fhb1.h"
#include "boundaries/listpkg.h"
#include "boundaries/rch5.h"
#include "boundaries/res1.h"
#include "boundaries/str1.h"
#include "flow/bcf5.h"
#include "flow/gfd1.h"
#include "flow/hfb1.h"
#include "flow/ibs1.h"
#include "flow/tlk1.h"
#include "framework/bas5.h"
#include "framework/model.h"
#include "solvers/de45.h"
#include "solvers/pcg2.h"
#include "solvers/sip5.h"
#include "solvers/sor5.h"

Model::Model(Units& u, int64 xsize)
    : units(u), XSIZE(xsize), xmem_(static_cast<std::size_t>((xsize + 1) / 2), 0.0) {
    for (auto& l : BUDLBL) l = std::string(16, ' ');
    for (auto& t : TITLE) t = std::string(80, ' ');
}

Model::~Model() = default;
