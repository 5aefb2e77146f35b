// pcg2_models_test.cpp: the models of tests/models/pcg_* and the
// conjugate-gradient name files of strip, storage and block2d run through the
// program and checked against worked answers, a dense solve and the other
// iterative solvers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "model_checks.h"
#include "support/readers.h"
#include "support/vtest.h"

namespace {

TEST(Pcg2Model, StripIsTheStraightLine) { gridtest::checkStrip("pcg"); }

TEST(Pcg2Model, StorageCellFollowsImplicitEuler) { gridtest::checkStorageCell("pcg"); }

// The saved heads of every layer of a run, in cell order.
std::vector<float> savedHeads(const vtest::ModelRun& run, const std::string& name) {
    std::vector<float> all;
    for (const auto& layer : vtest::savedLayers(run.path(name + ".hds")))
        all.insert(all.end(), layer.begin(), layer.end());
    return all;
}

// The number of calls in the count line of the first time step.
int callsOfFirstStep(const vtest::ModelRun& run) {
    for (const std::string& rec : run.listing) {
        const std::size_t at =
            rec.find(" CALLS TO PCG ROUTINE FOR TIME STEP   1 IN STRESS PERIOD  1");
        if (at != std::string::npos) return std::stoi(rec.substr(0, at));
    }
    ADD_FAILURE() << "no count line in the listing of " << run.dir;
    return 0;
}

TEST(Pcg2Model, NoFlowBlockWithEachPreconditioner) {
    const std::vector<double> dense = gridtest::blockDenseHeads();
    const std::vector<float> sip = gridtest::blockHeads("sip");
    ASSERT_EQ(sip.size(), 80u);
    // Each name file of tests/models/block2d and the output name it writes.
    const std::pair<std::string, std::string> runs[] = {
        {"block_pcg.nam", "block"}, {"block_poly.nam", "block_poly"}, {"block_ic.nam", "block_ic"}};
    for (const auto& [nameFile, name] : runs) {
        SCOPED_TRACE(name);
        const vtest::ModelRun run = vtest::runModel("block2d", nameFile);
        EXPECT_EQ(run.status, 0) << run.err;
        gridtest::expectBudgetsBalance(run.listing);
        const std::vector<float> heads = savedHeads(run, name);
        ASSERT_EQ(heads.size(), 80u);
        for (std::size_t n = 0; n < 80; ++n) {
            const bool block = n / 10 >= 2 && n / 10 <= 4 && n % 10 >= 3 && n % 10 <= 5;
            EXPECT_NEAR(heads[n], block ? 999.99f : dense[n], 1e-5) << n;
            EXPECT_NEAR(heads[n], sip[n], 1e-5) << n;
        }
        EXPECT_GE(callsOfFirstStep(run), 1);
    }
}

// The values of every INTERNAL array of a flow-package file, in file order.
std::vector<std::vector<double>> internalArrays(const std::string& path) {
    std::vector<std::vector<double>> arrays;
    for (const std::string& rec : vtest::readRecords(path)) {
        if (rec.rfind("INTERNAL", 0) == 0) {
            arrays.emplace_back();
        } else if (rec.rfind("CONSTANT", 0) != 0 && !arrays.empty()) {
            std::size_t pos = 0;
            while (pos < rec.size()) {
                std::size_t used = 0;
                const std::string rest = rec.substr(pos);
                if (rest.find_first_not_of(' ') == std::string::npos) break;
                arrays.back().push_back(std::stod(rest, &used));
                pos += used;
            }
        }
    }
    return arrays;
}

// tests/models/pcg_layers3d: the dense solution of the harmonic-mean
// conductances of its arrays, compared with every PCG run and with SIP and
// SOR on the same files.
TEST(Pcg2Model, HeterogeneousLayersAgreeWithDenseSipAndSor) {
    constexpr int NL = 3, NR = 6, NC = 8;
    const auto arrays =
        internalArrays(std::string(VORLANE_TEST_MODELS) + "/pcg_layers3d/layers.bcf");
    ASSERT_EQ(arrays.size(), 2u + NL + (NL - 1));
    const std::vector<double>& delr = arrays[0];
    const std::vector<double>& delc = arrays[1];
    const std::vector<double>* T[NL] = {&arrays[2], &arrays[4], &arrays[6]};
    const std::vector<double>* V[NL - 1] = {&arrays[3], &arrays[5]};
    gridtest::GridProblem p(NL, NR, NC);
    for (int k = 1; k <= NL; ++k)
        for (int i = 1; i <= NR; ++i)
            for (int j = 1; j <= NC; ++j) {
                const int64 n = p.at(k, i, j);
                const bool top = k == 1 && j == 1, bottom = k == 3 && j == NC;
                const bool noFlow =
                    (k == 2 && j == 4 && (i == 3 || i == 4)) || (k == 3 && i == 6 && j == 1);
                p.ibound()[n] = top || bottom ? -1 : noFlow ? 0 : 1;
                p.hnew()[n] = top ? 20.0 : bottom ? 5.0 : 12.0;
            }
    for (int k = 1; k <= NL; ++k)
        for (int i = 1; i <= NR; ++i)
            for (int j = 1; j <= NC; ++j) {
                const int64 n = p.at(k, i, j);
                const int64 e = (i - 1) * NC + (j - 1);
                const double t1 = (*T[k - 1])[e];
                const bool on = p.ibound()[n] != 0;
                p.cr()[n] = p.cc()[n] = 0.0f;
                if (on && j < NC && p.ibound()[p.at(k, i, j + 1)] != 0) {
                    const double t2 = (*T[k - 1])[e + 1];
                    p.cr()[n] =
                        float(2.0 * t2 * t1 * delc[i - 1] / (t1 * delr[j] + t2 * delr[j - 1]));
                }
                if (on && i < NR && p.ibound()[p.at(k, i + 1, j)] != 0) {
                    const double t2 = (*T[k - 1])[e + NC];
                    p.cc()[n] =
                        float(2.0 * t2 * t1 * delr[j - 1] / (t1 * delc[i] + t2 * delc[i - 1]));
                }
                if (k < NL)
                    p.cv()[n] = on && p.ibound()[p.at(k + 1, i, j)] != 0
                                    ? float((*V[k - 1])[e] * delr[j - 1] * delc[i - 1])
                                    : 0.0f;
            }
    const std::vector<double> dense = p.denseHeads();

    auto run = [](const std::string& name) {
        const vtest::ModelRun r = vtest::runModel("pcg_layers3d", name + ".nam");
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        gridtest::expectBudgetsBalance(r.listing);
        return std::make_pair(savedHeads(r, name), r);
    };
    const std::vector<float> sip = run("layers_sip").first;
    const std::vector<float> sor = run("layers_sor").first;
    ASSERT_EQ(sip.size(), 144u);
    ASSERT_EQ(sor.size(), 144u);
    for (const std::string name : {"layers", "layers_poly", "layers_ic"}) {
        SCOPED_TRACE(name);
        const auto [heads, result] = run(name);
        ASSERT_EQ(heads.size(), 144u);
        for (std::size_t n = 0; n < 144; ++n) {
            const double want = p.ibound()[n] == 0 ? 999.99f : dense[n];
            EXPECT_NEAR(heads[n], want, 1e-5) << n;
            EXPECT_NEAR(heads[n], sip[n], 1e-5) << n;
            EXPECT_NEAR(heads[n], sor[n], 1e-5) << n;
        }
        const int calls = callsOfFirstStep(result);
        if (name == "layers_poly") {
            EXPECT_EQ(calls, 1);
        } else if (name == "layers_ic") {
            EXPECT_GT(calls, 2);
        }
    }

    // A loose head criterion (0.05) with a tight residual criterion (1e-4):
    // the residual decides when the inner loop ends, and the heads are as
    // close to the dense solution as the residual bound makes them (the head
    // criterion alone leaves them about 0.015 away).
    {
        SCOPED_TRACE("residual criterion decides");
        const std::string dir = vtest::copyModel("pcg_layers3d", "residual");
        vtest::writeFile(
            dir + "/layers.pcg",
            vtest::crlf(
                {"        20        30         1",
                 "      0.05    0.0001       1.0         0         1         0       1.0"}));
        const vtest::ModelRun r = vtest::runIn(dir, "layers.nam");
        ASSERT_EQ(r.status, 0);
        gridtest::expectBudgetsBalance(r.listing);
        const std::vector<float> heads = savedHeads(r, "layers");
        ASSERT_EQ(heads.size(), 144u);
        double worst = 0.0;
        for (std::size_t n = 0; n < 144; ++n)
            if (p.ibound()[n] != 0) worst = std::max(worst, std::fabs(heads[n] - dense[n]));
        EXPECT_LT(worst, 1e-3);
    }
}

}  // namespace
