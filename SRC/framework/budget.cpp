// budget.cpp: budget rows, BUFF clearing and the cell-by-cell unit check.
#include "framework/budget.h"

#include <algorithm>
#include <string>

#include "framework/format.h"
#include "framework/numeric.h"
#include "framework/text.h"

// Fills the volumetric budget table kept in the Model and prepares what cell-by-cell saving needs.
// NBUD is the 1-based number of the next free row, so rows land in call order at index NBUD - 1.
// Columns 0 and 1 hold cumulative volumes in and out, columns 2 and 3 the current rates.
// budgetRowFromVolumes lets budgetRow add the row, then replaces its two cumulative values.
void budgetRow(Model& m, float RIN, float ROUT, std::string_view label) {
    const int n = m.NBUD;
    // Tested before the table is indexed: with 40 rows, NBUD = 40 still fills index 39, and 41
    // stops. An all-blank label gives an empty name.
    if (n > kMaxBudgetRows)
        m.stop({" MORE THAN " + std::to_string(kMaxBudgetRows) + " BUDGET TERMS: NO ROW LEFT FOR " +
                std::string(label.substr(std::min(label.find_first_not_of(' '), label.size())))});
    float* row = m.BUDVAL[n - 1];
    row[2] = RIN;
    row[3] = ROUT;
    // Product and sum are formed in 8 bytes and rounded once: 100 held, rate 2.5 and DELT 10 give
    // 125.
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
    // Zero or a negative unit claims no file.
    if (unit <= 0) return;
    // A unit is read or written, never both.
    const std::string input =
        m.units.claim(unit, Units::Role::Output, std::string(package) + " CELL-BY-CELL FLOWS");
    // An empty result means the claim succeeded; otherwise the text describes the unit's other
    // use.
    if (!input.empty())
        m.stop({" " + std::string(package) + ": CELL-BY-CELL UNIT " + std::to_string(unit) +
                " (FILE " + m.units.fileName(unit) + ") IS ALSO " + input +
                ": A UNIT IS EITHER READ OR WRITTEN"});
}

void budgetRowFromVolumes(Model& m, float RIN, float ROUT, float VIN, float VOUT,
                          std::string_view label) {
    const int row = m.NBUD;
    // Saved before budgetRow advances these totals. The guard avoids reading past a full table;
    // budgetRow then stops the run.
    const float cumIn = row <= kMaxBudgetRows ? m.BUDVAL[row - 1][0] : 0.0f;
    const float cumOut = row <= kMaxBudgetRows ? m.BUDVAL[row - 1][1] : 0.0f;
    budgetRow(m, RIN, ROUT, label);
    // With 100 held, VIN 24.7 gives 124.7, even if RIN x DELT had made it 125.
    m.BUDVAL[row - 1][0] = f4(static_cast<double>(cumIn) + VIN);
    m.BUDVAL[row - 1][1] = f4(static_cast<double>(cumOut) + VOUT);
}

void clearBuff(Model& m) {
    float* BUFF = m.R(m.LXBUFF);
    // The 64-bit counter matches cell counts beyond the int range.
    for (int64 n = 0; n < m.NCELLS; ++n) BUFF[n] = 0.0f;
}
