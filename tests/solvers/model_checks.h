// model_checks.h: end-to-end solver models under tests/models, run through
// the program, with their answers worked out here: the straight line of a
// strip between two constant heads, the implicit-Euler recurrence of one
// storage cell, and a dense elimination of a 2-D layer with a no-flow block.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/hand_model.h"
#include "support/readers.h"
#include "support/vtest.h"

namespace gridtest {

// Both percent discrepancies of every printed budget are within `limit`.
inline void expectBudgetsBalance(const std::vector<std::string>& listing, double limit = 0.01) {
    const auto d = vtest::budgetDiscrepancies(listing);
    EXPECT_GT(d.size(), 0u) << "no budget printed";
    for (double v : d) EXPECT_LE(std::fabs(v), limit);
}

// The models strip, storage and block2d hold one name file per solver,
// <base>_<solver>.nam (solver sip, sor, pcg or de4); the checks below take the
// solver.

// A row of 10 cells between constant heads 10 and 1: the line 10 - (j - 1).
inline void checkStrip(const std::string& name) {
    const vtest::ModelRun run = vtest::runModel("strip", "strip_" + name + ".nam");
    EXPECT_EQ(run.status, 0) << name << ": " << run.err;
    const auto saved = vtest::readSavedArrays(run.path("strip.hds"));
    ASSERT_EQ(saved.size(), 1u) << name;
    ASSERT_EQ(saved[0].values.size(), 10u) << name;
    EXPECT_EQ(saved[0].label, "            HEAD");
    for (int j = 1; j <= 10; ++j)
        EXPECT_NEAR(saved[0].values[j - 1], 11.0 - j, 1e-4) << name << " column " << j;
    expectBudgetsBalance(run.listing);
}

// One cell of storage capacity S*A = 0.001 x 100 x 100 = 10 joined by the
// conductance T*DELC/DELR = 5 to a constant head of 0: implicit Euler gives
// h(n) = 10/dt * h(n-1) / (10/dt + 5), dt from the saved times.
inline void checkStorageCell(const std::string& name) {
    const vtest::ModelRun run = vtest::runModel("storage", "cell_" + name + ".nam");
    EXPECT_EQ(run.status, 0) << name << ": " << run.err;
    const auto saved = vtest::readSavedArrays(run.path("cell.hds"));
    ASSERT_EQ(saved.size(), 4u) << name;
    double h = 10.0, t = 0.0;
    for (int n = 0; n < 4; ++n) {
        const double dt = static_cast<double>(saved[n].totim) - t;
        t = saved[n].totim;
        h = (10.0 / dt) * h / (10.0 / dt + 5.0);
        EXPECT_EQ(saved[n].kstp, n + 1);
        EXPECT_NEAR(saved[n].values[0], 0.0, 0.0) << name;
        EXPECT_NEAR(saved[n].values[1], h, 1e-5) << name << " step " << n + 1;
    }
    // The steps grow by 1.5 and fill the period of 5.
    EXPECT_NEAR(saved[3].totim, 5.0, 1e-5);
    EXPECT_NEAR((saved[3].totim - saved[2].totim) / (saved[2].totim - saved[1].totim), 1.5, 1e-4);
    expectBudgetsBalance(run.listing);
}

// The layer of tests/models/block2d as a dense system: harmonic-mean
// conductances of T = 100 (x 0.5 along columns) over the widths of the input.
inline std::vector<double> blockDenseHeads() {
    GridProblem p(1, 8, 10);
    const double delr[10] = {100, 100, 150, 150, 200, 200, 150, 150, 100, 100};
    const double delc = 100.0, T = 100.0, aniso = 0.5;
    for (int i = 1; i <= 8; ++i)
        for (int j = 1; j <= 10; ++j) {
            const int64 n = p.at(1, i, j);
            const bool block = i >= 3 && i <= 5 && j >= 4 && j <= 6;
            p.ibound()[n] = (j == 1 || j == 10) ? -1 : block ? 0 : 1;
            p.hnew()[n] = j == 1 ? 10.0 : j == 10 ? 0.0 : 5.0;
        }
    for (int i = 1; i <= 8; ++i)
        for (int j = 1; j <= 10; ++j) {
            const int64 n = p.at(1, i, j);
            const bool active = p.ibound()[n] != 0;
            const bool right = j < 10 && p.ibound()[p.at(1, i, j + 1)] != 0;
            const bool below = i < 8 && p.ibound()[p.at(1, i + 1, j)] != 0;
            p.cr()[n] = active && right
                            ? static_cast<float>(2.0 * delc * T / (delr[j - 1] + delr[j]))
                            : 0.0f;
            p.cc()[n] = active && below
                            ? static_cast<float>(2.0 * delr[j - 1] * T * aniso / (2.0 * delc))
                            : 0.0f;
        }
    return p.denseHeads();
}

inline std::vector<float> blockHeads(const std::string& name) {
    const vtest::ModelRun run = vtest::runModel("block2d", "block_" + name + ".nam");
    EXPECT_EQ(run.status, 0) << name << ": " << run.err;
    expectBudgetsBalance(run.listing);
    const auto saved = vtest::savedLayers(run.path("block.hds"));
    EXPECT_EQ(saved.size(), 1u) << name;
    return saved.empty() ? std::vector<float>() : saved[0];
}

}  // namespace gridtest
