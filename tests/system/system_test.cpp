// Whole-program runs of the field-scale models in tests/models/system_*. Each
// model is run once with every solver (only the solver file differs between
// its name files) and the outputs are read back with the test's own readers:
// every run ends normally, the solvers agree on the heads, every printed
// budget balances, the cell-by-cell terms add up to the printed budget rows
// and balance cell by cell, formatted saves read back to the binary values,
// and a batch of two models writes what the two single runs write.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/vtest.h"

namespace {

// Each solver stops when the largest head change of an iteration is at most
// 1e-5. The error left is about that change over (1 - convergence factor);
// the slowest here (SOR, factor below 0.99) leaves under 1e-3, and the
// direct solver's external iterations much less. Wetting decisions are made
// on iterates, so the models are built so that every cell converts in the
// same time step whatever the solver.
constexpr double kHeadAgreement = 2.0e-3;

struct ModelCase {
    const char* dir;     // folder under tests/models
    const char* stem;    // name files are <stem>_<solver>.nam
    bool formattedHeads; // heads saved with a format (else unformatted)
    int ncols, nrows, nlays;
    int budgetsPrinted;  // printed budgets expected on each listing
    bool steady;         // steady state: no storage term
};

const ModelCase kValley{"system_valley", "valley", false, 12, 9, 3, 5, false};
const ModelCase kBasin{"system_basin", "basin", true, 10, 8, 3, 4, false};
const ModelCase kHillslope{"system_hillslope", "hill", false, 20, 1, 3, 2, true};
const std::vector<std::string> kSolvers{"sip", "sor", "pcg1", "pcg2", "pcg3", "de4"};

// ---- runs, made once per model and shared by the tests

struct ModelRuns {
    std::string dir;
    std::map<std::string, int> status;  // by solver tag and "fmt" for the variant
};

const ModelRuns& runs(const ModelCase& mc) {
    static std::map<std::string, ModelRuns> cache;
    auto it = cache.find(mc.dir);
    if (it != cache.end()) return it->second;
    ModelRuns r;
    r.dir = vtest::freshDir(mc.dir);
    vtest::copyDir(std::string(VORLANE_TEST_MODELS) + "/" + mc.dir, r.dir);
    std::vector<std::string> tags = kSolvers;
    if (vtest::fileExists(r.dir + "/" + mc.stem + "_fmt.nam")) tags.push_back("fmt");
    for (const auto& t : tags)
        r.status[t] = vtest::runVorlane(r.dir, std::string(mc.stem) + "_" + t + ".nam\n").status;
    return cache.emplace(mc.dir, std::move(r)).first->second;
}

std::string outPath(const ModelCase& mc, const std::string& tag, const std::string& ext) {
    return runs(mc).dir + "/" + mc.stem + "_" + tag + "." + ext;
}

// ---- saved layers

struct Layer {
    int kper = 0, kstp = 0, layer = 0;
    std::string label;
    std::vector<double> v;
};

std::vector<Layer> binaryLayers(const std::string& path) {
    const auto recs = vtest::readBinaryRecords(path);
    std::vector<Layer> out;
    for (std::size_t r = 0; r + 1 < recs.size(); r += 2) {
        EXPECT_EQ(recs[r].size(), 44u) << path;
        Layer l;
        l.kstp = vtest::i32At(recs[r], 0);
        l.kper = vtest::i32At(recs[r], 4);
        l.label.assign(recs[r].begin() + 16, recs[r].begin() + 32);
        l.layer = vtest::i32At(recs[r], 40);
        const auto n = static_cast<std::size_t>(vtest::i32At(recs[r], 32) * vtest::i32At(recs[r], 36));
        EXPECT_EQ(recs[r + 1].size(), 4 * n) << path;
        for (std::size_t b = 0; b + 4 <= recs[r + 1].size(); b += 4) l.v.push_back(vtest::f32At(recs[r + 1], b));
        out.push_back(std::move(l));
    }
    return out;
}

// A formatted save with label lines: the label line gives step, period,
// label, columns, rows and layer in fixed columns; the values follow in as
// many records as the format takes.
std::vector<Layer> formattedLayers(const std::string& path) {
    const auto recs = vtest::readRecords(path);
    std::vector<Layer> out;
    std::size_t r = 0;
    while (r < recs.size() && !recs[r].empty()) {
        const std::string& h = recs[r++];
        if (h.size() < 76) {
            ADD_FAILURE() << path << ": short label line: " << h;
            break;
        }
        Layer l;
        l.kstp = std::stoi(h.substr(1, 5));
        l.kper = std::stoi(h.substr(6, 5));
        l.label = h.substr(42, 16);
        const int nc = std::stoi(h.substr(58, 6)), nr = std::stoi(h.substr(64, 6));
        l.layer = std::stoi(h.substr(70, 6));
        while (l.v.size() < static_cast<std::size_t>(nc * nr) && r < recs.size()) {
            std::istringstream s(recs[r++]);
            double x;
            while (s >> x) l.v.push_back(x);
        }
        EXPECT_EQ(l.v.size(), static_cast<std::size_t>(nc * nr)) << path;
        out.push_back(std::move(l));
    }
    return out;
}

std::vector<Layer> heads(const ModelCase& mc, const std::string& tag) {
    const std::string p = outPath(mc, tag, "hds");
    return mc.formattedHeads ? formattedLayers(p) : binaryLayers(p);
}

// ---- printed budgets

struct BudgetRow {
    double volIn = 0, volOut = 0, rateIn = 0, rateOut = 0;
};
struct Budget {
    int kper = 0, kstp = 0;
    std::vector<std::string> order;
    std::map<std::string, BudgetRow> rows;
    double volPercent = 1e30, ratePercent = 1e30;
};

// Rows read "    <label> =<volume>      <label> =<rate>", the volume in
// columns 23-39 and the rate in 64-80; the first block of rows is IN, the
// block after "OUT:" is OUT.
std::vector<Budget> printedBudgets(const std::vector<std::string>& lst) {
    const std::string head = "  VOLUMETRIC BUDGET FOR ENTIRE MODEL AT END OF TIME STEP";
    std::vector<Budget> out;
    for (std::size_t i = 0; i < lst.size(); ++i) {
        if (lst[i].rfind(head, 0) != 0) continue;
        Budget b;
        b.kstp = std::stoi(lst[i].substr(head.size(), 3));
        b.kper = std::stoi(lst[i].substr(head.size() + 3 + 17, 3));
        bool inPart = true;
        for (++i; i < lst.size(); ++i) {
            const std::string& s = lst[i];
            if (s.find("OUT:") != std::string::npos) inPart = false;
            if (s.rfind(" PERCENT DISCREPANCY =", 0) == 0) {
                b.volPercent = std::stod(s.substr(22, 15));
                b.ratePercent = std::stod(s.substr(63, 15));
                break;
            }
            if (s.size() == 80 && s.rfind("    ", 0) == 0 && s.substr(20, 2) == " =" && s.find("TOTAL") == std::string::npos &&
                s.find("IN - OUT") == std::string::npos) {
                const std::string label = s.substr(4, 16);
                BudgetRow& row = b.rows[label];
                if (inPart) {
                    b.order.push_back(label);
                    row.volIn = std::stod(s.substr(22, 17));
                    row.rateIn = std::stod(s.substr(63, 17));
                } else {
                    row.volOut = std::stod(s.substr(22, 17));
                    row.rateOut = std::stod(s.substr(63, 17));
                }
            }
        }
        out.push_back(std::move(b));
    }
    return out;
}

// ---- cell-by-cell terms

struct Term {
    int kper = 0, kstp = 0;
    std::string label;
    std::vector<double> cell;     // flow of every cell (entries of a list added up)
    double in = 0, out = 0;       // positive and (negated) negative values, by entry
};

std::vector<Term> cellByCell(const std::string& path, int nc, int nr, int nl) {
    const auto recs = vtest::readBinaryRecords(path);
    const std::size_t ncells = static_cast<std::size_t>(nc) * nr * nl, nlay = static_cast<std::size_t>(nc) * nr;
    std::vector<Term> terms;
    std::size_t r = 0;
    auto add = [](Term& t, std::size_t n, double q) {
        t.cell.at(n) += q;
        if (q > 0) t.in += q;
        if (q < 0) t.out -= q;
    };
    while (r < recs.size()) {
        const auto& h = recs[r++];
        if (h.size() != 36) {
            ADD_FAILURE() << path << ": header record of " << h.size() << " bytes";
            return terms;
        }
        Term t;
        t.kstp = vtest::i32At(h, 0);
        t.kper = vtest::i32At(h, 4);
        t.label.assign(h.begin() + 8, h.begin() + 24);
        t.cell.assign(ncells, 0.0);
        EXPECT_EQ(vtest::i32At(h, 24), nc);
        EXPECT_EQ(vtest::i32At(h, 28), nr);
        const int layers = vtest::i32At(h, 32);
        int type = 1;
        if (layers < 0) {
            EXPECT_EQ(-layers, nl);
            const auto& h2 = recs.at(r++);
            EXPECT_EQ(h2.size(), 16u);
            type = vtest::i32At(h2, 0);
        } else {
            EXPECT_EQ(layers, nl);
        }
        if (type == 1) {
            const auto& d = recs.at(r++);
            EXPECT_EQ(d.size(), 4 * ncells) << t.label;
            for (std::size_t n = 0; n < ncells && 4 * n + 4 <= d.size(); ++n) add(t, n, vtest::f32At(d, 4 * n));
        } else if (type == 2) {
            const int count = vtest::i32At(recs.at(r++), 0);
            for (int e = 0; e < count; ++e) {
                const auto& d = recs.at(r++);
                EXPECT_EQ(d.size(), 8u);
                add(t, static_cast<std::size_t>(vtest::i32At(d, 0) - 1), vtest::f32At(d, 4));
            }
        } else if (type == 3) {
            const auto& ind = recs.at(r++);
            const auto& d = recs.at(r++);
            EXPECT_EQ(ind.size(), 4 * nlay);
            EXPECT_EQ(d.size(), 4 * nlay);
            for (std::size_t n = 0; n < nlay; ++n) {
                const int k = vtest::i32At(ind, 4 * n);
                EXPECT_TRUE(k >= 1 && k <= nl) << t.label << " indicator " << k;
                add(t, (static_cast<std::size_t>(k) - 1) * nlay + n, vtest::f32At(d, 4 * n));
            }
        } else if (type == 4) {
            const auto& d = recs.at(r++);
            EXPECT_EQ(d.size(), 4 * nlay);
            for (std::size_t n = 0; n < nlay; ++n) add(t, n, vtest::f32At(d, 4 * n));
        } else {
            ADD_FAILURE() << path << ": compact type " << type;
            return terms;
        }
        terms.push_back(std::move(t));
    }
    return terms;
}

class SystemModel : public ::testing::TestWithParam<ModelCase> {};

TEST_P(SystemModel, EverySolverRunEndsNormally) {
    const ModelCase& mc = GetParam();
    for (const auto& [tag, status] : runs(mc).status) {
        EXPECT_EQ(status, 0) << mc.stem << "_" << tag;
        const auto lst = vtest::readRecords(outPath(mc, tag, "lst"));
        for (const auto& rec : lst) EXPECT_EQ(rec.find("FAILED TO CONVERGE"), std::string::npos) << tag << ": " << rec;
    }
}

TEST_P(SystemModel, SolversAgreeOnSavedHeads) {
    const ModelCase& mc = GetParam();
    const auto ref = heads(mc, "de4");
    ASSERT_FALSE(ref.empty());
    for (const auto& tag : kSolvers) {
        const auto h = heads(mc, tag);
        ASSERT_EQ(h.size(), ref.size()) << tag;
        double worst = 0;
        for (std::size_t l = 0; l < ref.size(); ++l) {
            ASSERT_EQ(h[l].kper, ref[l].kper);
            ASSERT_EQ(h[l].kstp, ref[l].kstp);
            ASSERT_EQ(h[l].layer, ref[l].layer);
            ASSERT_EQ(h[l].v.size(), ref[l].v.size());
            for (std::size_t n = 0; n < ref[l].v.size(); ++n) worst = std::max(worst, std::fabs(h[l].v[n] - ref[l].v[n]));
        }
        EXPECT_LE(worst, kHeadAgreement) << tag << " against de4";
    }
}

TEST_P(SystemModel, EveryPrintedBudgetBalances) {
    const ModelCase& mc = GetParam();
    for (const auto& tag : kSolvers) {
        const auto budgets = printedBudgets(vtest::readRecords(outPath(mc, tag, "lst")));
        EXPECT_EQ(budgets.size(), static_cast<std::size_t>(mc.budgetsPrinted)) << tag;
        for (const auto& b : budgets) {
            EXPECT_LE(std::fabs(b.ratePercent), 0.05) << tag << " period " << b.kper << " step " << b.kstp;
            EXPECT_LE(std::fabs(b.volPercent), 0.05) << tag << " period " << b.kper << " step " << b.kstp;
            // Every package of the model has its row, in the fixed budget order.
            std::vector<std::string> order{"         STORAGE", "   CONSTANT HEAD", "           WELLS",
                                           "          DRAINS", "   RIVER LEAKAGE", "              ET",
                                           " HEAD DEP BOUNDS", "        RECHARGE"};
            if (mc.steady) order.erase(order.begin());
            EXPECT_EQ(b.order, order) << tag;
        }
    }
}

// The budget sums 4-byte flows in 8 bytes and prints them with 4 decimals
// (or 5 significant digits); the reader's sum of the same 4-byte values
// differs from the printed rate by that rounding only.
bool sameRate(double printed, double summed) {
    return std::fabs(printed - summed) <= 1.0e-4 + 6.0e-5 * std::fabs(printed);
}

TEST_P(SystemModel, CellByCellTermsMatchTheBudgetAndBalanceInEveryCell) {
    const ModelCase& mc = GetParam();
    const std::size_t nlay = static_cast<std::size_t>(mc.ncols) * mc.nrows;
    for (const auto& tag : kSolvers) {
        const auto budgets = printedBudgets(vtest::readRecords(outPath(mc, tag, "lst")));
        const auto terms = cellByCell(outPath(mc, tag, "cbc"), mc.ncols, mc.nrows, mc.nlays);
        ASSERT_FALSE(terms.empty()) << tag;
        std::map<std::pair<int, int>, std::vector<const Term*>> bySteps;
        for (const auto& t : terms) bySteps[{t.kper, t.kstp}].push_back(&t);
        for (const auto& [step, ts] : bySteps) {
            const Budget* b = nullptr;
            for (const auto& x : budgets)
                if (x.kper == step.first && x.kstp == step.second) b = &x;
            ASSERT_NE(b, nullptr) << tag << ": no printed budget for period " << step.first << " step " << step.second;
            const std::string where = tag + " period " + std::to_string(step.first) + " step " + std::to_string(step.second);
            std::map<std::string, const Term*> byLabel;
            for (const Term* t : ts) byLabel[t->label] = t;
            // Every budget row has its term, and every term with a row matches it.
            // A list package with no entries in the period writes no array.
            const Term empty{step.first, step.second, "", std::vector<double>(nlay * mc.nlays, 0.0), 0, 0};
            for (const auto& label : b->order) {
                if (!byLabel.count(label)) {
                    EXPECT_EQ(b->rows.at(label).rateIn + b->rows.at(label).rateOut, 0.0) << where << ": no record for " << label;
                    byLabel[label] = &empty;
                }
                const Term& t = *byLabel[label];
                const BudgetRow& row = b->rows.at(label);
                if (label == "   CONSTANT HEAD") {
                    // Saved per cell (the net of its faces); the budget adds faces.
                    EXPECT_TRUE(sameRate(row.rateIn - row.rateOut, t.in - t.out)) << where << label << row.rateIn - row.rateOut
                                                                                  << " vs " << t.in - t.out;
                } else {
                    EXPECT_TRUE(sameRate(row.rateIn, t.in)) << where << label << " in " << row.rateIn << " vs " << t.in;
                    EXPECT_TRUE(sameRate(row.rateOut, t.out)) << where << label << " out " << row.rateOut << " vs " << t.out;
                }
            }
            // Face flows are flows out of a cell through its right, front and
            // lower face; with the source terms they balance in every cell
            // up to the residual the solver leaves: about the closure (1e-5)
            // times the cell's conductance sum, below 5000 in these models.
            // A grid one cell wide in a direction has no record for that face.
            const std::vector<double> none(nlay * mc.nlays, 0.0);
            auto face = [&](const char* label, int cellsAcross) -> const std::vector<double>& {
                EXPECT_EQ(byLabel.count(label), cellsAcross > 1 ? 1u : 0u) << where << ": " << label;
                return byLabel.count(label) ? byLabel[label]->cell : none;
            };
            const auto& right = face("FLOW RIGHT FACE ", mc.ncols);
            const auto& front = face("FLOW FRONT FACE ", mc.nrows);
            const auto& lower = face("FLOW LOWER FACE ", mc.nlays);
            double worst = 0;
            for (std::size_t n = 0; n < right.size(); ++n) {
                const std::size_t j = n % mc.ncols, i = (n / mc.ncols) % mc.nrows, k = n / nlay;
                double net = 0;
                for (const auto& label : b->order) net += byLabel[label]->cell[n];
                double outFaces = right[n] + front[n] + lower[n];
                if (j > 0) outFaces -= right[n - 1];
                if (i > 0) outFaces -= front[n - mc.ncols];
                if (k > 0) outFaces -= lower[n - nlay];
                worst = std::max(worst, std::fabs(net - outFaces));
            }
            EXPECT_LE(worst, 0.05) << where;
        }
    }
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
    return s;
}

// The same model twice in one batch, the second time under a name file that
// differs only in the names of its output files: both write what the model
// writes alone (the second listing after its file names are put back).
TEST_P(SystemModel, SameModelTwiceInABatchWritesWhatItWritesAlone) {
    const ModelCase& mc = GetParam();
    const auto& single = runs(mc);
    const std::string dir = vtest::freshDir(std::string(mc.dir) + "_batch");
    vtest::copyDir(std::string(VORLANE_TEST_MODELS) + "/" + mc.dir, dir);
    const std::string name = std::string(mc.stem) + "_de4", again = name + "x";
    vtest::writeFile(dir + "/" + again + ".nam", replaceAll(vtest::readFile(dir + "/" + name + ".nam"), name + ".", again + "."));
    vtest::writeFile(dir + "/vorlane.bf", name + ".nam\n" + again + ".nam\n");
    ASSERT_EQ(vtest::runVorlane(dir).status, 0);
    for (const char* ext : {"lst", "hds", "ddn", "cbc"}) {
        const std::string alone = vtest::readFile(single.dir + "/" + name + "." + ext);
        if (alone.empty() && std::string(ext) == "ddn") continue;  // drawdowns not saved
        ASSERT_FALSE(alone.empty()) << name << "." << ext;
        EXPECT_TRUE(alone == vtest::readFile(dir + "/" + name + "." + ext)) << "first run, ." << ext;
        std::string second = vtest::readFile(dir + "/" + again + "." + ext);
        if (std::string(ext) == "lst") second = replaceAll(second, again + ".", name + ".");
        EXPECT_TRUE(alone == second) << "second run, ." << ext;
    }
}

INSTANTIATE_TEST_SUITE_P(Models, SystemModel, ::testing::Values(kValley, kBasin, kHillslope),
                         [](const auto& info) { return std::string(info.param.stem); });

// The valley saves its drawdowns with a format and has a variant that saves
// its heads with a format too; both read back to the unformatted values.
TEST(SystemValley, FormattedSavesReadBackToTheBinaryValues) {
    const ModelCase& mc = kValley;
    ASSERT_EQ(runs(mc).status.at("fmt"), 0);
    const auto bin = binaryLayers(outPath(mc, "de4", "hds"));
    const auto fmt = formattedLayers(outPath(mc, "fmt", "hds"));
    ASSERT_EQ(fmt.size(), bin.size());
    for (std::size_t l = 0; l < bin.size(); ++l) {
        EXPECT_EQ(fmt[l].kper, bin[l].kper);
        EXPECT_EQ(fmt[l].kstp, bin[l].kstp);
        EXPECT_EQ(fmt[l].layer, bin[l].layer);
        EXPECT_EQ(fmt[l].label, bin[l].label);
        ASSERT_EQ(fmt[l].v.size(), bin[l].v.size());
        for (std::size_t n = 0; n < bin[l].v.size(); ++n)  // F9.3: half a unit of the third decimal
            EXPECT_NEAR(fmt[l].v[n], bin[l].v[n], 5.0e-4 + 1e-6 * std::fabs(bin[l].v[n])) << "layer " << l << " cell " << n;
    }
    // The format changes nothing else.
    EXPECT_TRUE(vtest::readFile(outPath(mc, "fmt", "cbc")) == vtest::readFile(outPath(mc, "de4", "cbc")));

    // Drawdowns (1P6E13.5): starting head minus head, or the head itself
    // at no-flow and dry cells. The starting heads fall 0.25 a column from 33.
    const auto ddn = formattedLayers(outPath(mc, "de4", "ddn"));
    ASSERT_FALSE(ddn.empty());
    for (const auto& d : ddn) {
        const Layer* h = nullptr;
        for (const auto& b : bin)
            if (b.kper == d.kper && b.kstp == d.kstp && b.layer == d.layer) h = &b;
        ASSERT_NE(h, nullptr) << "no head for drawdown of period " << d.kper << " step " << d.kstp;
        EXPECT_EQ(d.label, "        DRAWDOWN");
        for (std::size_t n = 0; n < d.v.size(); ++n) {
            const double head = h->v[n];
            const bool inactive = head == static_cast<double>(999.99f) || head == -999.0;
            const double expect = inactive ? head : 33.0 - 0.25 * static_cast<double>(n % mc.ncols) - head;
            EXPECT_NEAR(d.v[n], expect, 5.0e-6 * std::fabs(expect) + 2.0e-5) << "cell " << n;
        }
    }
}

}  // namespace
