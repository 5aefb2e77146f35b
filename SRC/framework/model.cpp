// model.cpp: construction of the model context and the helpers that every
// package shares (allocation report, budget rows, budget-unit check).
#include "framework/model.h"

#include <algorithm>

#include "boundaries/chd1.h"
#include "boundaries/evt5.h"
#include "boundaries/listpkg.h"
#include "boundaries/rch5.h"
#include "flow/bcf5.h"
#include "framework/bas5.h"
#include "framework/format.h"
#include "framework/stop.h"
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

void Model::stop(std::initializer_list<std::string_view> records) {
    for (auto r : records) units.write(LSTUNIT, r);
    stopRun(kExitErrorStop);
}

void reportXUsage(Model& m, int64 xnextOnEntry, std::string_view packageName) {
    m.lst(" " + fmtI(m.XNEXT - xnextOnEntry, 10) + " ELEMENTS IN X ARRAY ARE USED BY " +
          std::string(packageName));
    m.lst(" " + fmtI(m.XNEXT - 1, 10) + " ELEMENTS OF X ARRAY USED OUT OF " + fmtI(m.XSIZE, 10));
    if (m.XNEXT - 1 > m.XSIZE) m.lst("    ***X ARRAY MUST BE DIMENSIONED LARGER***");
}

void budgetRow(Model& m, float RIN, float ROUT, std::string_view label) {
    const int n = m.NBUD;
    if (n > kMaxBudgetRows)
        m.stop({" MORE THAN " + std::to_string(kMaxBudgetRows) + " BUDGET TERMS: NO ROW LEFT FOR " +
                std::string(label.substr(std::min(label.find_first_not_of(' '), label.size())))});
    float* row = m.BUDVAL[n - 1];
    row[2] = RIN;
    row[3] = ROUT;
    row[0] = static_cast<float>(static_cast<double>(row[0]) +
                                static_cast<double>(RIN) * static_cast<double>(m.DELT));
    row[1] = static_cast<float>(static_cast<double>(row[1]) +
                                static_cast<double>(ROUT) * static_cast<double>(m.DELT));
    m.BUDLBL[n - 1] = fixedText(label, 16);
    m.NBUD = n + 1;
}

void checkBudgetUnit(Model& m, std::string_view package, int unit) {
    if (unit > 0 && !m.units.isUnformatted(unit))
        m.stop({" " + std::string(package) + ": CELL-BY-CELL UNIT " + std::to_string(unit) +
                " IS NOT A FILE OPENED UNFORMATTED IN THE NAME FILE"});
    // The flows are written as sequential records, which a direct-access
    // file cannot take.
    if (unit > 0 && m.units.isDirect(unit))
        m.stop({" " + std::string(package) + ": CELL-BY-CELL UNIT " + std::to_string(unit) +
                " IS A DIRECT-ACCESS FILE; CELL-BY-CELL FLOWS NEED A SEQUENTIAL FILE"});
}
