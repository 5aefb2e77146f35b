// heterogeneous.h: a heterogeneous aquifer in a GridProblem, and the
// bit-for-bit comparison of arrays, for the tests that hold a solver's
// kernels against a plain cell-by-cell transcription.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "support/hand_model.h"

namespace gridtest {

// Transmissivities and leakances spread over two orders of magnitude,
// conductances by harmonic mean and none towards no-flow cells, storage-like
// HCOF/RHS, a pumping well, constant heads on the first column of the top
// layer and at the last cell, a no-flow cell inside, uneven starting heads.
inline void fillHeterogeneous(GridProblem& p, std::uint32_t seed = 12345u) {
    Model& m = p.m;
    auto uniform = [&](double lo, double hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo * std::pow(hi / lo, (seed >> 8) / double(1u << 24));
    };
    std::vector<double> T(m.NCELLS), L(m.NCELLS);
    for (int64 n = 0; n < m.NCELLS; ++n) {
        T[n] = uniform(0.1, 20.0);
        L[n] = uniform(0.01, 1.0);
    }
    for (int i = 1; i <= m.NROWS; ++i) p.ibound()[p.at(1, i, 1)] = -1;
    p.ibound()[p.at(m.NLAYS, m.NROWS, m.NCOLS)] = -1;
    if (m.NCELLS > 2) p.ibound()[p.at(m.NLAYS, (m.NROWS + 1) / 2, (m.NCOLS + 1) / 2)] = 0;
    auto harmonic = [](double a, double b) { return float(2.0 * a * b / (a + b)); };
    for (int k = 1; k <= m.NLAYS; ++k)
        for (int i = 1; i <= m.NROWS; ++i)
            for (int j = 1; j <= m.NCOLS; ++j) {
                const int64 n = p.at(k, i, j);
                const bool on = p.ibound()[n] != 0;
                if (j < m.NCOLS) {
                    const int64 e = p.at(k, i, j + 1);
                    p.cr()[n] = on && p.ibound()[e] != 0 ? harmonic(T[n], T[e]) : 0.0f;
                }
                if (i < m.NROWS) {
                    const int64 s = p.at(k, i + 1, j);
                    p.cc()[n] = on && p.ibound()[s] != 0 ? harmonic(T[n], T[s]) : 0.0f;
                }
                if (k < m.NLAYS) {
                    const int64 d = p.at(k + 1, i, j);
                    p.cv()[n] = on && p.ibound()[d] != 0 ? harmonic(L[n], L[d]) : 0.0f;
                }
                p.hnew()[n] = p.ibound()[n] < 0 ? 10.0 - 0.5 * i : 4.0 + uniform(0.01, 1.0);
                if (p.ibound()[n] > 0) {
                    const float storage = float(uniform(0.001, 0.05));
                    p.hcof()[n] = -storage;
                    p.rhs()[n] = -storage * 6.0f;
                }
            }
    p.rhs()[p.at(m.NLAYS, m.NROWS, std::max(m.NCOLS - 1, 1))] += 2.0f;  // a pumping well
}

// The first element of `got` whose bits differ from `want`'s, reported as a
// test failure naming the array: the kernels must compute exactly the plain
// transcription's values.
template <class T>
void expectSameBits(const char* what, const T* got, const std::vector<T>& want) {
    using Bits = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;
    for (std::size_t n = 0; n < want.size(); ++n)
        if (std::bit_cast<Bits>(got[n]) != std::bit_cast<Bits>(want[n])) {
            ADD_FAILURE() << what << "(" << n << ") " << got[n] << " against " << want[n];
            return;
        }
}

}  // namespace gridtest
