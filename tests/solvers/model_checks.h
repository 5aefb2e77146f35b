// model_checks.h: end-to-end solver models under tests/models, run through
// the program, with their answers worked out here: the straight line of a
// strip between two constant heads, the implicit-Euler recurrence of one
// storage cell, and a dense elimination of a 2-D layer with a no-flow block.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/hand_model.h"
#include "support/vtest.h"

namespace gridtest {

struct SavedLayer {
    int kstep = 0, kperiod = 0, ncol = 0, nrow = 0, layer = 0;
    float pertim = 0, totim = 0;
    std::string text;
    std::vector<float> values;
};

// The header and value records of an unformatted head file.
inline std::vector<SavedLayer> savedLayers(const std::string& path) {
    const auto recs = vtest::readBinaryRecords(path);
    std::vector<SavedLayer> out;
    for (std::size_t r = 0; r + 1 < recs.size(); r += 2) {
        SavedLayer s;
        const auto& h = recs[r];
        s.kstep = vtest::i32At(h, 0);
        s.kperiod = vtest::i32At(h, 4);
        s.pertim = vtest::f32At(h, 8);
        s.totim = vtest::f32At(h, 12);
        s.text.assign(h.begin() + 16, h.begin() + 32);
        s.ncol = vtest::i32At(h, 32);
        s.nrow = vtest::i32At(h, 36);
        s.layer = vtest::i32At(h, 40);
        for (std::size_t o = 0; o + 4 <= recs[r + 1].size(); o += 4)
            s.values.push_back(vtest::f32At(recs[r + 1], o));
        out.push_back(std::move(s));
    }
    return out;
}

// Copy tests/models/<name> to a fresh directory and run the program on one
// of its name files; returns the directory. The directory is named after both,
// so runs of one model with different name files keep their own outputs.
inline std::string runModel(const std::string& name, const std::string& nameFile,
                            int expectedStatus = 0) {
    const std::string dir = vtest::freshDir(name + "_" + nameFile);
    vtest::copyDir(std::string(VORLANE_TEST_MODELS) + "/" + name, dir);
    const vtest::RunResult r = vtest::runVorlane(dir, nameFile + "\n");
    EXPECT_EQ(r.status, expectedStatus) << name << ": " << r.err;
    return dir;
}

// Both percent discrepancies of every printed budget are within `limit`.
inline void expectBudgetsBalance(const std::string& listing, double limit = 0.01) {
    int budgets = 0;
    for (const std::string& rec : vtest::readRecords(listing)) {
        const std::string key = "PERCENT DISCREPANCY =";
        std::size_t at = rec.find(key);
        if (at == std::string::npos) continue;
        ++budgets;
        while (at != std::string::npos) {
            const double v = std::atof(rec.c_str() + at + key.size());
            EXPECT_LE(std::fabs(v), limit) << rec;
            at = rec.find(key, at + key.size());
        }
    }
    EXPECT_GT(budgets, 0) << "no budget printed in " << listing;
}

// The models strip, storage and block2d hold one name file per solver,
// <base>_<solver>.nam (solver sip, sor, pcg or de4); the checks below take the
// solver.

// A row of 10 cells between constant heads 10 and 1: the line 10 - (j - 1).
inline void checkStrip(const std::string& name) {
    const std::string dir = runModel("strip", "strip_" + name + ".nam");
    const auto saved = savedLayers(dir + "/strip.hds");
    ASSERT_EQ(saved.size(), 1u) << name;
    ASSERT_EQ(saved[0].values.size(), 10u) << name;
    EXPECT_EQ(saved[0].text, "            HEAD");
    for (int j = 1; j <= 10; ++j)
        EXPECT_NEAR(saved[0].values[j - 1], 11.0 - j, 1e-4) << name << " column " << j;
    expectBudgetsBalance(dir + "/strip.lst");
}

// One cell of storage capacity S*A = 0.001 x 100 x 100 = 10 joined by the
// conductance T*DELC/DELR = 5 to a constant head of 0: implicit Euler gives
// h(n) = 10/dt * h(n-1) / (10/dt + 5), dt from the saved times.
inline void checkStorageCell(const std::string& name) {
    const std::string dir = runModel("storage", "cell_" + name + ".nam");
    const auto saved = savedLayers(dir + "/cell.hds");
    ASSERT_EQ(saved.size(), 4u) << name;
    double h = 10.0, t = 0.0;
    for (int n = 0; n < 4; ++n) {
        const double dt = static_cast<double>(saved[n].totim) - t;
        t = saved[n].totim;
        h = (10.0 / dt) * h / (10.0 / dt + 5.0);
        EXPECT_EQ(saved[n].kstep, n + 1);
        EXPECT_NEAR(saved[n].values[0], 0.0, 0.0) << name;
        EXPECT_NEAR(saved[n].values[1], h, 1e-5) << name << " step " << n + 1;
    }
    // The steps grow by 1.5 and fill the period of 5.
    EXPECT_NEAR(saved[3].totim, 5.0, 1e-5);
    EXPECT_NEAR((saved[3].totim - saved[2].totim) / (saved[2].totim - saved[1].totim), 1.5, 1e-4);
    expectBudgetsBalance(dir + "/cell.lst");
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
    const std::string dir = runModel("block2d", "block_" + name + ".nam");
    expectBudgetsBalance(dir + "/block.lst");
    const auto saved = savedLayers(dir + "/block.hds");
    EXPECT_EQ(saved.size(), 1u) << name;
    return saved.empty() ? std::vector<float>() : saved[0].values;
}

}  // namespace gridtest
