// fhb_series.h: the integral of a flow-and-head time series worked out
// independently of the package, for its step averages.
#pragma once
#include <algorithm>
#include <vector>

namespace fhbtest {

// Independent integral of a series from t1 to t2: linear between given
// times, a step where two times are equal, and past the last time the line
// through the last two points, or the last value when they are equal.
inline double seriesIntegral(const std::vector<double>& t, const std::vector<double>& r, double t1,
                             double t2) {
    const std::size_t n = t.size();
    double area = 0.0;
    auto piece = [&](double a, double b, double ta, double ra, double tb, double rb) {
        const double lo = std::max(a, t1), hi = std::min(b, t2);
        if (hi <= lo) return;
        auto at = [&](double x) { return tb == ta ? rb : ra + (rb - ra) * (x - ta) / (tb - ta); };
        area += 0.5 * (at(lo) + at(hi)) * (hi - lo);
    };
    for (std::size_t k = 0; k + 1 < n; ++k)
        if (t[k + 1] > t[k]) piece(t[k], t[k + 1], t[k], r[k], t[k + 1], r[k + 1]);
    if (t[n - 1] == t[n - 2])
        piece(t[n - 1], 1e30, t[n - 1], r[n - 1], t[n - 1], r[n - 1]);
    else
        piece(t[n - 1], 1e30, t[n - 2], r[n - 2], t[n - 1], r[n - 1]);
    return area;
}

}  // namespace fhbtest
