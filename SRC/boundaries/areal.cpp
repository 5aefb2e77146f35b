// areal.cpp: shared pieces of the column packages (recharge, ET).
#include "boundaries/areal.h"

#include <string>

#include "framework/budget.h"
#include "framework/format.h"
#include "framework/grid.h"
#include "framework/text.h"
#include "framework/utl5.h"
#include "framework/xarray.h"

void readColumnFlags(Model& m, int unit, int n, int* values) {
    if (m.IFREE != 0) {
        // Values the record leaves out (after a slash, between two commas)
        // keep what the caller holds: the flags of the last stress period.
        std::int32_t v[4] = {0, 0, 0, 0};
        for (int k = 0; k < n; ++k) v[k] = values[k];
        listRead(m.units, unit, v, n);
        for (int k = 0; k < n; ++k) values[k] = v[k];
        return;
    }
    const std::string rec = m.units.read(unit);
    for (int k = 0; k < n; ++k) values[k] = fieldInt(m.units, unit, rec, 1 + 10 * k, 10);
}

namespace {
// The wording of a layer outside the grid in a layer-indicator array.
constexpr GridIndexText kLayerRange{", OUTSIDE LAYERS", " 1 TO ", "", true, false};
}  // namespace

void checkColumnLayer(Model& m, std::string_view package, std::string_view array, int k, int i,
                      int j) {
    if (k < 1 || k > m.NLAYS)
        checkGridIndex(
            m, package,
            std::string(array) + " AT ROW " + intText(i) + ", COLUMN " + intText(j) + " IS LAYER",
            k, m.NLAYS, kLayerRange);
}

void checkColumnLayers(Model& m, std::string_view package, std::string_view array,
                       const std::int32_t* layer) {
    for (int i = 1; i <= m.NROWS; ++i)
        for (int j = 1; j <= m.NCOLS; ++j)
            checkColumnLayer(m, package, array,
                             layer[static_cast<int64>(i - 1) * m.NCOLS + (j - 1)], i, j);
}

void saveColumnTerm(Model& m, int icb, std::string_view label, const std::int32_t* indicator,
                    int option) {
    const int form = budgetSaveForm(m, icb);
    if (form == 1)
        UBUDSV(m.units, m.KSTEP, m.KPERIOD, label, icb, m.R(m.LXBUFF), m.NCOLS, m.NROWS, m.NLAYS,
               m.LSTUNIT);
    else if (form == 2)
        UBDSV3(m.units, m.KSTEP, m.KPERIOD, label, icb, m.R(m.LXBUFF), indicator, option, m.NCOLS,
               m.NROWS, m.NLAYS, m.LSTUNIT, m.DELT, m.TIMPER, m.TIMTOT, m.I(m.LXIBOUND));
}

void reportColumnPackageUsage(Model& m, int64 xnextOnEntry, std::string_view usedLine) {
    XUsageForm form;
    form.usedText = usedLine;
    form.overflowLine = "    ***X ARRAY MUST BE MADE LARGER***";
    reportXUsage(m, m.XNEXT - xnextOnEntry, form);
}
