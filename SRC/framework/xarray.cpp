// xarray.cpp: reservations in X and the allocation usage report.
#include "framework/xarray.h"

#include <algorithm>
#include <string>

#include "framework/format.h"

namespace {
// Far above any XSIZE, and far below where XNEXT + n could overflow.
constexpr int64 kXSaturated = int64{1} << 60;
}  // namespace

int64 sizeProduct(int64 n1, int64 n2, int64 n3) {
    int64 p = 0;
    // Tested before multiplying, as two negative dimensions would give a positive size; a negative
    // one yields -1 even beside a zero.
    if (n1 <= 0 || n2 <= 0 || n3 <= 0) return std::min({n1, n2, n3}) < 0 ? -1 : 0;
    if (__builtin_mul_overflow(n1, n2, &p) || __builtin_mul_overflow(p, n3, &p) || p > kXSaturated)
        return kXSaturated;
    return p;
}

void reserveX(Model& m, int64& lx, int64 n) {
    lx = m.XNEXT;
    // lx is already set, so an empty array shares its index with the next one reserved.
    if (n <= 0) return;
    // Comparing with kXSaturated - n avoids forming a sum that could overflow; once saturated,
    // XNEXT stays there.
    if (n >= kXSaturated || m.XNEXT >= kXSaturated - n)
        m.XNEXT = kXSaturated;
    else
        m.XNEXT += n;
}

void reportXUsage(Model& m, int64 used, const XUsageForm& form) {
    m.lst(" " + fmtI(used, form.usedWidth) + std::string(form.usedText));
    m.lst(" " + fmtI(m.XNEXT - 1, form.totalWidth) + std::string(form.totalText) +
          fmtI(m.XSIZE, form.sizeWidth));
    // XNEXT is the next free element: with XSIZE 100, XNEXT 101 still fits and 102 prints the
    // line.
    if (m.XNEXT - 1 > m.XSIZE) m.lst(form.overflowLine);
}

void reportXUsage(Model& m, int64 xnextOnEntry, std::string_view packageName) {
    const std::string used = " ELEMENTS IN X ARRAY ARE USED BY " + std::string(packageName);
    XUsageForm form;
    // The form only views this text, so the string must outlive the call below.
    form.usedText = used;
    reportXUsage(m, m.XNEXT - xnextOnEntry, form);
}
