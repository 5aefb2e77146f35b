// areal.cpp: shared pieces of the column packages (recharge, ET).
#include "boundaries/areal.h"

#include <string>

#include "framework/format.h"
#include "framework/utl5.h"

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

void checkColumnLayers(Model& m, std::string_view package, std::string_view array,
                       const std::int32_t* layer) {
    for (int i = 1; i <= m.NROWS; ++i)
        for (int j = 1; j <= m.NCOLS; ++j) {
            const int k = layer[static_cast<int64>(i - 1) * m.NCOLS + (j - 1)];
            if (k < 1 || k > m.NLAYS)
                m.stop({" " + std::string(package) + ": " + std::string(array) + " AT ROW " +
                        std::to_string(i) + ", COLUMN " + std::to_string(j) + " IS LAYER " +
                        std::to_string(k) + ", OUTSIDE LAYERS 1 TO " + std::to_string(m.NLAYS)});
        }
}

void saveColumnTerm(Model& m, int icb, std::string_view label, const std::int32_t* indicator,
                    int option) {
    const int form = icb > 0 ? m.ICBCFL : 0;
    if (form == 1)
        UBUDSV(m.units, m.KSTEP, m.KPERIOD, label, icb, m.R(m.LXBUFF), m.NCOLS, m.NROWS, m.NLAYS,
               m.LSTUNIT);
    else if (form == 2)
        UBDSV3(m.units, m.KSTEP, m.KPERIOD, label, icb, m.R(m.LXBUFF), indicator, option, m.NCOLS,
               m.NROWS, m.NLAYS, m.LSTUNIT, m.DELT, m.TIMPER, m.TIMTOT, m.I(m.LXIBOUND));
}

void reportColumnPackageUsage(Model& m, int64 xnextOnEntry, std::string_view usedLine) {
    m.lst(" " + fmtI(m.XNEXT - xnextOnEntry, 10) + std::string(usedLine));
    m.lst(" " + fmtI(m.XNEXT - 1, 10) + " ELEMENTS OF X ARRAY USED OUT OF " + fmtI(m.XSIZE, 10));
    if (m.XNEXT - 1 > m.XSIZE) m.lst("    ***X ARRAY MUST BE MADE LARGER***");
}
