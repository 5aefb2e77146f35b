// model.cpp: the helpers of the model context that every package shares
// (the orderly stop, allocation report, budget rows, budget-unit check).
// The context is built and destroyed in driver/model_context.cpp, which
// knows every package's state.
#include "framework/model.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "framework/format.h"
#include "framework/stop.h"
#include "framework/text.h"

void Model::stop(std::initializer_list<std::string_view> records) {
    std::string message;
    for (auto r : records) {
        units.write(LSTUNIT, r);
        const std::string text = trimmed(r);
        if (!text.empty()) message += (message.empty() ? "" : " ") + text;
    }
    stopRun(kExitErrorStop, message);
}

#ifdef VORLANE_CHECK_VIEWS
void Model::viewOutsideX(int64 lx) const {
    std::fprintf(stderr, "view of X at LX %lld outside 1..%lld\n", static_cast<long long>(lx),
                 static_cast<long long>(xStorage() + 1));
    std::abort();
}
#endif

namespace {
// Far above any XSIZE, and far below where XNEXT + n could overflow.
constexpr int64 kXSaturated = int64{1} << 60;
}  // namespace

int64 sizeProduct(int64 n1, int64 n2, int64 n3) {
    int64 p = 0;
    if (n1 <= 0 || n2 <= 0 || n3 <= 0) return std::min({n1, n2, n3}) < 0 ? -1 : 0;
    if (__builtin_mul_overflow(n1, n2, &p) || __builtin_mul_overflow(p, n3, &p) || p > kXSaturated)
        return kXSaturated;
    return p;
}

void reserveX(Model& m, int64& lx, int64 n) {
    lx = m.XNEXT;
    if (n <= 0) return;
    if (n >= kXSaturated || m.XNEXT >= kXSaturated - n)
        m.XNEXT = kXSaturated;
    else
        m.XNEXT += n;
}

void reportXUsage(Model& m, int64 used, const XUsageForm& form) {
    m.lst(" " + fmtI(used, form.usedWidth) + std::string(form.usedText));
    m.lst(" " + fmtI(m.XNEXT - 1, form.totalWidth) + std::string(form.totalText) +
          fmtI(m.XSIZE, form.sizeWidth));
    if (m.XNEXT - 1 > m.XSIZE) m.lst(form.overflowLine);
}

void reportXUsage(Model& m, int64 xnextOnEntry, std::string_view packageName) {
    const std::string used = " ELEMENTS IN X ARRAY ARE USED BY " + std::string(packageName);
    XUsageForm form;
    form.usedText = used;
    reportXUsage(m, m.XNEXT - xnextOnEntry, form);
}

void checkGridIndex(Model& m, std::string_view where, std::string_view indexName, int64 value,
                    int64 limit, bool withRange, bool blankFirst) {
    GridIndexText text;
    text.withRange = withRange;
    text.blankFirst = blankFirst;
    checkGridIndex(m, where, indexName, value, limit, text);
}

void checkGridIndex(Model& m, std::string_view where, std::string_view indexName, int64 value,
                    int64 limit, const GridIndexText& text) {
    if (value >= 1 && value <= limit) return;
    std::string rec = " " + std::string(where) + ": " + std::string(indexName) + " " +
                      std::to_string(value) + std::string(text.outsideText);
    if (text.withRange)
        rec += std::string(text.rangeOpen) + std::to_string(limit) + std::string(text.rangeClose);
    if (text.blankFirst) m.stop({"", rec});
    m.stop({rec});
}

void multiplyByCellArea(Model& m, float* a) {
    const float* delr = m.R(m.LXDELR);
    const float* delc = m.R(m.LXDELC);
    for (int i = 0; i < m.NROWS; ++i) {
        float* row = a + static_cast<int64>(i) * m.NCOLS;
        const double dc = delc[i];
        for (int j = 0; j < m.NCOLS; ++j)
            row[j] =
                static_cast<float>(static_cast<double>(row[j]) * static_cast<double>(delr[j]) * dc);
    }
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
    if (unit <= 0) return;
    // A unit is read or written, never both.
    const std::string input =
        m.units.claim(unit, Units::Role::Output, std::string(package) + " CELL-BY-CELL FLOWS");
    if (!input.empty())
        m.stop({" " + std::string(package) + ": CELL-BY-CELL UNIT " + std::to_string(unit) +
                " (FILE " + m.units.fileName(unit) + ") IS ALSO " + input +
                ": A UNIT IS EITHER READ OR WRITTEN"});
}
