// str_records.h: the stream package's fixed-form input records, written by
// the tests field by field.
#pragma once
#include <cstdio>
#include <string>

namespace strtest {

// An integer right-justified in w columns.
inline std::string iw(long v, int w) {
    char b[32];
    std::snprintf(b, sizeof b, "%*ld", w, v);
    return b;
}
// A real in w columns with one decimal... or as many as given.
inline std::string fw(double v, int w, int d = 4) {
    char b[48];
    std::snprintf(b, sizeof b, "%*.*f", w, d, v);
    return b;
}
inline std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
// Record 1: MXSTRM NSEGST NTRBST NDIVST ICALST CMANST ICBSTR ICBSTQ.
inline std::string first(int mx, int nseg, int ntrib, int ndiv, int ical, double cman, int icb,
                         int icbq) {
    return iw(mx, 10) + iw(nseg, 10) + iw(ntrib, 10) + iw(ndiv, 10) + iw(ical, 10) + fw(cman, 10) +
           iw(icb, 10) + iw(icbq, 10);
}
struct Reach {
    int k, i, j, seg, rch;
    double flow, stage, cond, bottom, top;
};
inline std::string reachRecord(const Reach& r) {
    return iw(r.k, 5) + iw(r.i, 5) + iw(r.j, 5) + iw(r.seg, 5) + iw(r.rch, 5) + fw(r.flow, 15) +
           fw(r.stage, 10) + fw(r.cond, 10) + fw(r.bottom, 10) + fw(r.top, 10);
}

}  // namespace strtest
