// Whole-program runs of the field-scale models in tests/models/system_*. Each
// model is run once with every solver (only the solver file differs between
// its name files) and the outputs are read back with the test's own readers:
// every run ends normally, the solvers agree on the heads, every printed
// budget balances, the cell-by-cell terms add up to the printed budget rows
// and balance cell by cell, formatted saves read back to the binary values,
// and a batch of two models writes what the two single runs write.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/readers.h"
#include "support/vtest.h"

namespace {

// Each solver stops when the largest head change of an iteration is at most
// 1e-5. The error left is about that change over (1 - convergence factor);
// the slowest here (SOR, factor below 0.99) leaves under 1e-3, and the
// direct solver's external iterations much less. Wetting decisions are made
// on iterates, so the models are built so that every cell converts in the
// same time step whatever the solver.
constexpr double kHeadAgreement = 2.0e-3;
// The models with every package close on 1e-6, so their solvers agree to 1e-4.
constexpr double kTightAgreement = 1.0e-4;

// The aquifer as a model's input files describe it, to work out its
// conductances independently of the program.
struct LayerProps {
    int type;       // layer type 0 to 3
    int averaging;  // 0 harmonic, 10 arithmetic, 20 logarithmic, 30 log-mean K times thickness
    double trans;   // transmissivity (types 0 and 2)
    double hydk;    // hydraulic conductivity (types 1 and 3)
    double top;     // top (type 3 limits the saturated thickness to it)
    double aniso;   // column-to-row anisotropy
    double vcont;   // leakance to the layer below
    std::function<double(int i, int j)> bottom;  // 0-based row and column
};
// A horizontal flow barrier on the face between (r1,c1) and (r2,c2) of layer
// k (1-based, r1 <= r2 and c1 <= c2) with its hydraulic characteristic.
struct Barrier {
    int k, r1, c1, r2, c2;
    double h;
};
// A layer given by its conductances (general finite-difference input): along
// rows and columns per unit saturated thickness (types 1 and 3) or as they
// stand (types 0 and 2), the vertical conductance to the layer below, and
// the bottom (types 1 and 3) and top (types 2 and 3).
struct ConductanceLayer {
    int type;
    std::function<double(int i, int j)> row, col;  // 0-based row and column
    double cv, bottom, top;
};
struct Aquifer {
    std::vector<double> delr, delc;
    std::vector<LayerProps> layers;
    double hinact, hdry;  // heads of no-flow and of dry cells
    std::vector<Barrier> barriers{};
    std::vector<ConductanceLayer> given{};  // non-empty: the model gives conductances
    // A compressible confining unit under layer tlkLayer (1-based, 0: none)
    // joins it to the layer below at the cells tlkCell accepts, in place of
    // the leakance.
    int tlkLayer = 0;
    std::function<bool(int i, int j)> tlkCell{};
};

const Aquifer& valleyAquifer() {
    static const Aquifer a{
        {200, 150, 100, 100, 80, 80, 80, 100, 100, 150, 200, 250},
        {250, 200, 150, 100, 100, 100, 150, 200, 250},
        {{3, 0, 0, 15.0, 36.0, 1.0, 0.002,
          [](int i, int j) { return i >= 3 && i <= 5 && j >= 2 && j <= 4 ? 30.5 : 20.0; }},
         {0, 10, 500.0, 0, 0, 0.5, 5.0e-4, nullptr},
         {0, 20, 1000.0, 0, 0, 2.0, 0, nullptr}},
        static_cast<double>(999.99f),
        -999.0};
    return a;
}
const Aquifer& basinAquifer() {
    static const Aquifer a{
        {500, 400, 300, 300, 300, 300, 300, 400, 500, 600},
        {600, 400, 300, 300, 300, 300, 400, 600},
        {{1, 30, 0, 8.0, 0, 1.0, 5.0e-4, [](int, int j) { return 50.0 + 0.5 * (j - 5); }},
         {2, 0, 2000.0, 0, 45.0, 0.7, 1.0e-4, nullptr},
         {0, 10, 3000.0, 0, 0, 1.5, 0, nullptr}},
        static_cast<double>(999.99f),
        static_cast<double>(-1.0e30f)};
    return a;
}
const Aquifer& hillslopeAquifer() {
    static const Aquifer a{
        {200, 200, 150, 150, 150, 100, 100, 100, 100, 80, 80, 80, 80, 60, 60, 60, 50, 50, 50, 50},
        {10},
        {{3, 10, 0, 5.0, 30.0, 1.0, 0.01,
          [](int, int j) { return static_cast<double>(static_cast<float>(14.0 - 0.2 * j)); }},
         {0, 0, 200.0, 0, 0, 1.0, 0.002, nullptr},
         {2, 0, 400.0, 0, -10.0, 1.0, 0, nullptr}},
        -888.0,
        static_cast<double>(-1.0e30f)};
    return a;
}

// Every barrier of system_all and system_gfd (the same barrier file): four
// across the rows 5-8 between columns 5 and 6 of the water-table layer, five
// between rows 4 and 5 of columns 3-7 of layer 2.
std::vector<Barrier> allBarriers() {
    std::vector<Barrier> b;
    for (int i = 5; i <= 8; ++i) b.push_back({1, i, 5, i, 6, 2.0e-3});
    for (int j = 3; j <= 7; ++j) b.push_back({2, 4, j, 5, j, 0.05});
    return b;
}
const std::vector<double> kAllDelr{250, 200, 200, 150, 150, 150, 150, 200, 200, 250};
const std::vector<double> kAllDelc{250, 200, 150, 150, 150, 150, 200, 250};
const Aquifer& allAquifer() {
    static const Aquifer a{kAllDelr,
                           kAllDelc,
                           {{3, 0, 0, 12.0, 50.0, 1.0, 0.001, [](int, int) { return 30.0; }},
                            {0, 10, 600.0, 0, 0, 0.8, 2.0e-4, nullptr},
                            {0, 20, 900.0, 0, 0, 1.2, 0, nullptr}},
                           999.99f,
                           static_cast<double>(-1.0e30f),
                           allBarriers(),
                           {},
                           2,
                           [](int, int j) { return j > 0; }};
    return a;
}
const Aquifer& gfdAquifer() {
    static const Aquifer a{
        std::vector<double>(10, 200.0),
        std::vector<double>(8, 200.0),
        {},
        999.99f,
        static_cast<double>(1.0e30f),
        allBarriers(),
        {{1, [](int, int j) { return j <= 2 || j >= 7 ? 12.0 : 10.0; },
          [](int, int) { return 8.0; }, 40.0, 30.0, 0},
         {0, [](int, int) { return 500.0; }, [](int, int) { return 400.0; }, 20.0, 0, 0},
         {2, [](int, int) { return 800.0; }, [](int, int) { return 900.0; }, 0, 0, 25.0}}};
    return a;
}

// The stream of system_all and system_gfd: reaches in list order with their
// cell, segment, reach number, specified flow and stage (conductance 50,
// streambed bottom 3.5 and top 1 below the stage); segment 4 takes the
// outflows of segments 1 and 2, segment 3 is diverted from segment 1.
struct Reach {
    int k, i, j, seg, rch;
    double flow, stage;
};
struct StreamNet {
    std::vector<Reach> reaches;
    std::map<int, std::vector<int>> tributaries;
    std::map<int, int> divertedFrom;
    double cond, bottomDepth, topDepth;
};
const StreamNet kAllStream{{{1, 2, 2, 1, 1, 1500.0, 49.0},
                            {1, 2, 3, 1, 2, 0, 48.8},
                            {1, 2, 4, 1, 3, 0, 48.6},
                            {1, 5, 5, 2, 1, 300.0, 48.6},
                            {1, 4, 5, 2, 2, 0, 48.5},
                            {1, 3, 5, 2, 3, 0, 48.4},
                            {1, 3, 3, 3, 1, 200.0, 48.5},
                            {1, 4, 3, 3, 2, 0, 48.3},
                            {1, 2, 5, 4, 1, -1.0, 48.3},
                            {1, 2, 6, 4, 2, 0, 48.0},
                            {1, 2, 7, 4, 3, 0, 47.7},
                            {1, 2, 8, 4, 4, 0, 47.4},
                            {1, 2, 9, 4, 5, 0, 47.1}},
                           {{4, {1, 2}}},
                           {{3, 1}},
                           50.0,
                           3.5,
                           1.0};

struct ModelCase {
    const char* dir;      // folder under tests/models
    const char* stem;     // name files are <stem>_<solver>.nam
    bool formattedHeads;  // heads saved with a format (else unformatted)
    int ncols, nrows, nlays;
    int budgetsPrinted;  // printed budgets expected on each listing
    const Aquifer& (*aquifer)();
    std::vector<std::array<double, 3>> periods;  // length, steps, step multiplier
    std::vector<std::string> budgetRows;         // the printed budget's rows, in order
    std::vector<std::string> packages;  // package banners in call order ("*": the solver's)
    const StreamNet* stream = nullptr;
    double headAgreement = kHeadAgreement;  // largest head difference between two solvers
};

// Budget rows: the block-centred flow terms, then one row a package in the
// order of the budget routines.
const std::vector<std::string> kListRows{"         STORAGE", "   CONSTANT HEAD", "           WELLS",
                                         "          DRAINS", "   RIVER LEAKAGE", "              ET",
                                         " HEAD DEP BOUNDS", "        RECHARGE"};
std::vector<std::string> rows(std::vector<std::string> before, std::vector<std::string> after,
                              bool steady = false) {
    std::vector<std::string> r = std::move(before);
    r.insert(r.end(), kListRows.begin() + (steady ? 1 : 0), kListRows.end());
    r.insert(r.end(), after.begin(), after.end());
    return r;
}
const std::vector<std::string> kListPackages{"BAS5", "BCF5", "WEL5", "DRN5", "RIV5",
                                             "EVT5", "GHB5", "RCH5", "*",    "CHD1"};

const ModelCase kValley{"system_valley",
                        "valley",
                        false,
                        12,
                        9,
                        3,
                        5,
                        valleyAquifer,
                        {{100, 5, 1.5}, {200, 6, 1.2}, {50, 3, 1.0}},
                        rows({}, {}),
                        kListPackages};
const ModelCase kBasin{
    "system_basin", "basin",      true, 10, 8, 3, 8, basinAquifer, {{365, 4, 2.0}, {365, 4, 0.5}},
    rows({}, {}),   kListPackages};
const ModelCase kHillslope{"system_hillslope",
                           "hill",
                           false,
                           20,
                           1,
                           3,
                           2,
                           hillslopeAquifer,
                           {{1, 1, 1.0}, {1, 1, 1.0}},
                           rows({}, {}, true),
                           kListPackages};
const std::vector<std::array<double, 3>> kAllPeriods{{60, 4, 1.5}, {120, 5, 1.2}, {60, 3, 1.0}};
const ModelCase kAll{
    "system_all",
    "all",
    false,
    10,
    8,
    3,
    6,
    allAquifer,
    kAllPeriods,
    rows({"    C.B. STORAGE", "    C.H. LEAKAGE"},
         {" RESERV. LEAKAGE", "  STREAM LEAKAGE", "INTERBED STORAGE", " SPECIFIED FLOWS"}),
    {"BAS5", "BCF5", "WEL5", "DRN5", "RIV5", "EVT5", "TLK1", "GHB5", "RCH5", "*", "HFB1", "RES1",
     "STRM", "IBS1", "CHD1", "FHB1"},
    &kAllStream,
    kTightAgreement};
const ModelCase kGfd{"system_gfd",
                     "gfd",
                     false,
                     10,
                     8,
                     3,
                     6,
                     gfdAquifer,
                     kAllPeriods,
                     rows({}, {" RESERV. LEAKAGE", "  STREAM LEAKAGE", " SPECIFIED FLOWS"}),
                     {"BAS5", "WEL5", "DRN5", "RIV5", "EVT5", "GHB5", "RCH5", "*", "GFD1", "HFB1",
                      "RES1", "STRM", "CHD1", "FHB1"},
                     &kAllStream,
                     kTightAgreement};
void PrintTo(const ModelCase& mc, std::ostream* os) { *os << mc.stem; }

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
    r.dir = vtest::copyModel(mc.dir, "");
    std::vector<std::string> tags = kSolvers;
    if (vtest::fileExists(r.dir + "/" + mc.stem + "_fmt.nam")) tags.push_back("fmt");
    for (const auto& t : tags)
        r.status[t] = vtest::runIn(r.dir, std::string(mc.stem) + "_" + t + ".nam").status;
    return cache.emplace(mc.dir, std::move(r)).first->second;
}

std::string outPath(const ModelCase& mc, const std::string& tag, const std::string& ext) {
    return runs(mc).dir + "/" + mc.stem + "_" + tag + "." + ext;
}

// ---- saved layers, printed budgets, cell-by-cell terms

using Layer = vtest::SavedArray;
using Term = vtest::BudgetTerm;
using Budget = vtest::PrintedBudget;
using vtest::BudgetRow;
using vtest::printedBudgets;

std::vector<Layer> heads(const ModelCase& mc, const std::string& tag) {
    const std::string p = outPath(mc, tag, "hds");
    return mc.formattedHeads ? vtest::readFormattedSavedArrays(p) : vtest::readSavedArrays(p);
}

// The row `label` of a printed budget; a test error when it has none.
const BudgetRow& rowOf(const Budget& b, const std::string& label) {
    const BudgetRow* r = b.row(label);
    if (!r) throw std::out_of_range("no budget row \"" + label + "\"");
    return *r;
}

// The terms of a cell-by-cell file of a grid of nc x nr x nl cells.
std::vector<Term> cellByCell(const std::string& path, int nc, int nr, int nl) {
    const auto terms = vtest::readBudgetTerms(path);
    for (const Term& t : terms) {
        EXPECT_EQ(t.ncol, nc) << t.label;
        EXPECT_EQ(t.nrow, nr) << t.label;
        EXPECT_EQ(t.nlay, nl) << t.label;
    }
    return terms;
}

class SystemModel : public ::testing::TestWithParam<ModelCase> {};

TEST_P(SystemModel, EverySolverRunEndsNormally) {
    const ModelCase& mc = GetParam();
    for (const auto& [tag, status] : runs(mc).status) {
        EXPECT_EQ(status, 0) << mc.stem << "_" << tag;
        const auto lst = vtest::readRecords(outPath(mc, tag, "lst"));
        for (const auto& rec : lst)
            EXPECT_EQ(rec.find("FAILED TO CONVERGE"), std::string::npos) << tag << ": " << rec;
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
            ASSERT_EQ(h[l].values.size(), ref[l].values.size());
            for (std::size_t n = 0; n < ref[l].values.size(); ++n)
                worst = std::max(worst, std::fabs(h[l].values[n] - ref[l].values[n]));
        }
        EXPECT_LE(worst, mc.headAgreement) << tag << " against de4";
    }
}

TEST_P(SystemModel, EveryPrintedBudgetBalances) {
    const ModelCase& mc = GetParam();
    for (const auto& tag : kSolvers) {
        const auto budgets = printedBudgets(vtest::readRecords(outPath(mc, tag, "lst")));
        EXPECT_EQ(budgets.size(), static_cast<std::size_t>(mc.budgetsPrinted)) << tag;
        for (const auto& b : budgets) {
            EXPECT_LT(std::fabs(b.rateDiscrepancy), 0.01)
                << tag << " period " << b.kper << " step " << b.kstp;
            EXPECT_LT(std::fabs(b.volumeDiscrepancy), 0.01)
                << tag << " period " << b.kper << " step " << b.kstp;
            // Every package of the model has its row, in the order of the budget routines.
            EXPECT_EQ(b.labels(), mc.budgetRows) << tag;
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
            ASSERT_NE(b, nullptr) << tag << ": no printed budget for period " << step.first
                                  << " step " << step.second;
            const std::string where = tag + " period " + std::to_string(step.first) + " step " +
                                      std::to_string(step.second);
            std::map<std::string, const Term*> byLabel;
            for (const Term* t : ts) byLabel[t->label] = t;
            // Every budget row has its term, and every term with a row matches it.
            // A list package with no entries in the period writes no array.
            Term empty;
            empty.kper = step.first;
            empty.kstp = step.second;
            empty.values.assign(nlay * mc.nlays, 0.0);
            for (const auto& label : b->labels()) {
                if (!byLabel.count(label)) {
                    EXPECT_EQ(rowOf(*b, label).rateIn + rowOf(*b, label).rateOut, 0.0)
                        << where << ": no record for " << label;
                    byLabel[label] = &empty;
                }
                const Term& t = *byLabel[label];
                const BudgetRow& row = rowOf(*b, label);
                if (label == "   CONSTANT HEAD") {
                    // Saved per cell (the net of its faces); the budget adds faces.
                    EXPECT_TRUE(sameRate(row.rateIn - row.rateOut, t.in - t.out))
                        << where << label << row.rateIn - row.rateOut << " vs " << t.in - t.out;
                } else {
                    EXPECT_TRUE(sameRate(row.rateIn, t.in))
                        << where << label << " in " << row.rateIn << " vs " << t.in;
                    EXPECT_TRUE(sameRate(row.rateOut, t.out))
                        << where << label << " out " << row.rateOut << " vs " << t.out;
                }
            }
            // Face flows are flows out of a cell through its right, front and
            // lower face; with the source terms they balance in every cell
            // up to the residual the solver leaves: about the closure (1e-5)
            // times the cell's conductance sum, below 5000 in these models.
            // A grid one cell wide in a direction has no record for that face.
            const std::vector<double> none(nlay * mc.nlays, 0.0);
            auto face = [&](const char* label, int cellsAcross) -> const std::vector<double>& {
                EXPECT_EQ(byLabel.count(label), cellsAcross > 1 ? 1u : 0u)
                    << where << ": " << label;
                return byLabel.count(label) ? byLabel[label]->values : none;
            };
            const auto& right = face("FLOW RIGHT FACE ", mc.ncols);
            const auto& front = face("FLOW FRONT FACE ", mc.nrows);
            const auto& lower = face("FLOW LOWER FACE ", mc.nlays);
            // The confining unit's storage term is saved at the upper layer as
            // the sum of its flows into the upper layer (the negated "FLOW IN
            // TOP") and into the lower layer (the negated "FLOW IN BASE",
            // saved at the upper layer too); each layer's balance takes its
            // own part.
            const int ka = mc.aquifer().tlkLayer;
            const std::vector<double>* inTop = nullptr;
            const std::vector<double>* inBase = nullptr;
            if (ka > 0) {
                ASSERT_TRUE(byLabel.count("     FLOW IN TOP") && byLabel.count("    FLOW IN BASE"))
                    << where;
                inTop = &byLabel["     FLOW IN TOP"]->values;
                inBase = &byLabel["    FLOW IN BASE"]->values;
                const auto& stored = byLabel.at("    C.B. STORAGE")->values;
                double off = 0;
                for (std::size_t n = 0; n < stored.size(); ++n) {
                    const bool upper = n / nlay == static_cast<std::size_t>(ka - 1);
                    const double expect = upper ? -((*inTop)[n] + (*inBase)[n]) : 0.0;
                    if (!upper) {
                        EXPECT_EQ((*inTop)[n], 0.0) << where << " cell " << n;
                        EXPECT_EQ((*inBase)[n], 0.0) << where << " cell " << n;
                    }
                    off = std::max(
                        off, std::fabs(stored[n] - expect) / (1.0e-6 * std::fabs(expect) + 1.0e-6));
                }
                EXPECT_LE(off, 1.0)
                    << where << ": confining-unit storage is not the sum of its two flows";
            }
            double worst = 0;
            for (std::size_t n = 0; n < right.size(); ++n) {
                const std::size_t j = n % mc.ncols, i = (n / mc.ncols) % mc.nrows, k = n / nlay;
                double net = 0;
                for (const auto& label : b->labels())
                    if (label != "    C.B. STORAGE") net += byLabel[label]->values[n];
                if (ka > 0 && k == static_cast<std::size_t>(ka - 1)) net -= (*inTop)[n];
                if (ka > 0 && k == static_cast<std::size_t>(ka)) net -= (*inBase)[n - nlay];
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
    for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
        s.replace(p, from.size(), to);
    return s;
}

// The same model twice in one batch, the second time under a name file that
// differs only in the names of its output files: both write what the model
// writes alone (the second listing after its file names are put back).
TEST_P(SystemModel, SameModelTwiceInABatchWritesWhatItWritesAlone) {
    const ModelCase& mc = GetParam();
    const auto& single = runs(mc);
    const std::string dir = vtest::copyModel(mc.dir, "batch");
    const std::string name = std::string(mc.stem) + "_de4", again = name + "x";
    vtest::writeFile(
        dir + "/" + again + ".nam",
        replaceAll(vtest::readFile(dir + "/" + name + ".nam"), name + ".", again + "."));
    vtest::writeFile(dir + "/vorlane.bf", name + ".nam\n" + again + ".nam\n");
    ASSERT_EQ(vtest::runIn(dir, "").status, 0);
    for (const char* ext : {"lst", "hds", "ddn", "cbc"}) {
        const std::string alone = vtest::readFile(single.dir + "/" + name + "." + ext);
        if (alone.empty() && std::string(ext) == "ddn") continue;  // drawdowns not saved
        ASSERT_FALSE(alone.empty()) << name << "." << ext;
        EXPECT_TRUE(alone == vtest::readFile(dir + "/" + name + "." + ext))
            << "first run, ." << ext;
        std::string second = vtest::readFile(dir + "/" + again + "." + ext);
        if (std::string(ext) == "lst") second = replaceAll(second, again + ".", name + ".");
        EXPECT_TRUE(alone == second) << "second run, ." << ext;
    }
}

// Conductance between two cells of a layer along a row (widths w1, w2 along
// the flow, width across it) or a column (factor the anisotropy), from the
// per-cell values v (transmissivity, or conductivity with code 30) and
// saturated thicknesses b.
double faceConductance(int averaging, double factor, double v1, double v2, double b1, double b2,
                       double w1, double w2, double across) {
    if (v1 == 0 || v2 == 0) return 0;
    auto logMean = [](double x, double y) {
        const double r = y / x;
        return r > 1.005 || r < 0.995 ? (y - x) / std::log(r) : 0.5 * (x + y);
    };
    switch (averaging) {
        case 0: return 2 * factor * v1 * v2 * across / (v1 * w2 + v2 * w1);
        case 10: return factor * (v1 + v2) * across / (w1 + w2);
        case 20: return 2 * factor * logMean(v1, v2) * across / (w1 + w2);
        default: return factor * logMean(v1, v2) * (b1 + b2) * across / (w1 + w2);
    }
}

// Conductance of the face between cell n and its neighbour m along the row
// (dir 1), the column (dir 2) or down (dir 3), worked out from the input and
// the heads h: thickness-dependent in the water-table layers, 0 at dry and
// no-flow cells, in series with every barrier on the face, and 0 down through
// a confining unit with transient leakage (that package takes the connection
// over). Returns 0 with m = n at the edge of the grid.
double conductanceOf(const ModelCase& mc, const Aquifer& aq, const std::vector<double>& h,
                     std::size_t n, int dir, std::size_t& m) {
    const std::size_t nlay = static_cast<std::size_t>(mc.ncols) * mc.nrows;
    const int k = static_cast<int>(n / nlay), i = static_cast<int>((n % nlay) / mc.ncols),
              j = static_cast<int>(n % mc.ncols);
    m = n;
    if (dir == 1 && j + 1 < mc.ncols) m = n + 1;
    if (dir == 2 && i + 1 < mc.nrows) m = n + mc.ncols;
    if (dir == 3 && k + 1 < mc.nlays) m = n + nlay;
    if (m == n) return 0;
    auto off = [&](std::size_t c) {
        return std::fabs(h[c] - aq.hinact) < 1e-3 ||
               std::fabs(h[c] - aq.hdry) < 1e-3 * std::fabs(aq.hdry);
    };
    if (off(n) || off(m)) return 0;
    const bool given = !aq.given.empty();
    const int type = given ? aq.given[k].type : aq.layers[k].type;
    // Saturated thickness of cell c of layer k (types 1 and 3).
    auto thickness = [&](std::size_t c) {
        const int ci = static_cast<int>((c % nlay) / mc.ncols), cj = static_cast<int>(c % mc.ncols);
        const double top = given ? aq.given[k].top : aq.layers[k].top;
        const double bottom = given ? aq.given[k].bottom : aq.layers[k].bottom(ci, cj);
        return (type == 3 ? std::min(h[c], top) : h[c]) - bottom;
    };
    double c = 0;
    if (dir == 3) {
        if (aq.tlkLayer == k + 1 && aq.tlkCell(i, j)) return 0;
        c = given ? aq.given[k].cv : aq.layers[k].vcont * aq.delr[j] * aq.delc[i];
    } else if (given) {
        const ConductanceLayer& g = aq.given[k];
        const double perThickness = dir == 1 ? g.row(i, j) : g.col(i, j);
        if (type == 1 || type == 3) {
            const float t1 = static_cast<float>(thickness(n)),
                        t2 = static_cast<float>(thickness(m));
            const float r = t2 / t1;
            if (t1 <= 0 || r == 0) return 0;
            // Arithmetic mean inside the window, logarithmic outside it (the
            // lower bound belongs to the window along columns only).
            const bool logMean = r >= 1.25f || (dir == 1 ? r <= 0.8f : r < 0.8f);
            const double mean =
                logMean ? (t2 - t1) / std::log(static_cast<double>(r)) : 0.5 * (t1 + t2);
            c = mean * perThickness;
        } else {
            c = perThickness;
        }
    } else {
        const LayerProps& lp = aq.layers[k];
        auto value = [&](std::size_t x, double& b) {  // transmissivity (or K) and thickness
            b = 0;
            if (lp.type == 0 || lp.type == 2) return lp.trans;
            b = thickness(x);
            if (b <= 0) return 0.0;
            return lp.averaging == 30 ? lp.hydk : lp.hydk * b;
        };
        double b1, b2;
        const double v1 = value(n, b1), v2 = value(m, b2);
        c = dir == 1 ? faceConductance(lp.averaging, 1.0, v1, v2, b1, b2, aq.delr[j],
                                       aq.delr[j + 1], aq.delc[i])
                     : faceConductance(lp.averaging, lp.aniso, v1, v2, b1, b2, aq.delc[i],
                                       aq.delc[i + 1], aq.delr[j]);
    }
    for (const Barrier& bar : aq.barriers) {
        const bool here =
            bar.k == k + 1 && bar.r1 == i + 1 && bar.c1 == j + 1 &&
            (dir == 1 ? bar.r2 == i + 1 && bar.c2 == j + 2 : bar.r2 == i + 2 && bar.c2 == j + 1);
        if (dir == 3 || !here || c == 0) continue;
        // In water-table layers the barrier's transmissivity is its
        // characteristic times the mean saturated thickness of the two cells.
        const double t =
            type == 1 || type == 3 ? 0.5 * (thickness(n) + thickness(m)) * bar.h : bar.h;
        const double w = dir == 1 ? aq.delc[i] : aq.delr[j];
        c = t * c * w / (t * w + c);
    }
    return c;
}

// Every cell's head at every step whose heads are all saved.
std::map<std::pair<int, int>, std::vector<double>> headGrids(const ModelCase& mc,
                                                             const std::string& tag) {
    const std::size_t nlay = static_cast<std::size_t>(mc.ncols) * mc.nrows,
                      ncells = nlay * mc.nlays;
    std::map<std::pair<int, int>, std::vector<double>> grids;
    std::map<std::pair<int, int>, std::size_t> filled;
    for (const auto& l : heads(mc, tag)) {
        auto& g = grids[{l.kper, l.kstp}];
        g.resize(ncells);
        const std::size_t at = l.layer < 0 ? 0 : (static_cast<std::size_t>(l.layer) - 1) * nlay;
        for (std::size_t n = 0; n < l.values.size() && at + n < ncells; ++n)
            g[at + n] = l.values[n];
        filled[{l.kper, l.kstp}] += l.values.size();
    }
    for (const auto& [step, count] : filled)
        if (count != ncells) grids.erase(step);
    return grids;
}

// The face flows saved by the flow package are conductance times head
// difference, with conductances worked out here from the input and the saved
// heads. The heads of these models stay above the tops of the layers of
// type 2, so no lower face takes the top in place of the head.
TEST_P(SystemModel, FaceFlowsAreConductanceTimesHeadDifference) {
    const ModelCase& mc = GetParam();
    const Aquifer& aq = mc.aquifer();
    const std::size_t nlay = static_cast<std::size_t>(mc.ncols) * mc.nrows,
                      ncells = nlay * mc.nlays;
    // Heads are 4-byte values (or 4 decimals when formatted) of 8-byte heads.
    const double headError = mc.formattedHeads ? 1.2e-4 : 1.0e-5;
    for (const auto& tag : kSolvers) {
        const auto grids = headGrids(mc, tag);
        int checked = 0;
        for (const auto& t : cellByCell(outPath(mc, tag, "cbc"), mc.ncols, mc.nrows, mc.nlays)) {
            const int dir = t.label == "FLOW RIGHT FACE "   ? 1
                            : t.label == "FLOW FRONT FACE " ? 2
                            : t.label == "FLOW LOWER FACE " ? 3
                                                            : 0;
            if (dir == 0 || !grids.count({t.kper, t.kstp})) continue;
            const auto& h = grids.at({t.kper, t.kstp});
            double worst = 0;
            for (std::size_t n = 0; n < ncells; ++n) {
                std::size_t m;
                const double c = conductanceOf(mc, aq, h, n, dir, m);
                const double expect = c * (h[n] - h[m]);
                const double err = std::fabs(t.values[n] - expect) /
                                   (1.0e-4 * std::fabs(expect) + headError * c + 1.0e-6);
                worst = std::max(worst, err);
                if (err > 1.0 && worst == err)
                    ADD_FAILURE() << tag << " " << t.label << " period " << t.kper << " step "
                                  << t.kstp << " cell (" << n / nlay + 1 << ","
                                  << (n % nlay) / mc.ncols + 1 << "," << n % mc.ncols + 1
                                  << "): " << t.values[n] << ", expected " << expect;
            }
            ++checked;
        }
        EXPECT_GT(checked, 0) << tag << ": no step with face flows and all heads saved";
    }
}

// Length of every time step, period by period: the steps grow by the
// multiplier and add up to the period length.
std::map<std::pair<int, int>, double> stepLengths(const ModelCase& mc) {
    std::map<std::pair<int, int>, double> out;
    for (std::size_t p = 0; p < mc.periods.size(); ++p) {
        const auto [length, steps, mult] = mc.periods[p];
        double dt =
            mult == 1.0 ? length / steps : length * (1 - mult) / (1 - std::pow(mult, steps));
        for (int s = 1; s <= static_cast<int>(steps); ++s, dt *= mult)
            out[{static_cast<int>(p) + 1, s}] = dt;
    }
    return out;
}

// The times in the save records are the sums of the step lengths.
TEST_P(SystemModel, SavedTimesAreSumsOfTheGeometricSteps) {
    const ModelCase& mc = GetParam();
    const auto dt = stepLengths(mc);
    std::map<std::pair<int, int>, std::pair<double, double>> times;  // period time, total time
    double total = 0, period = 0;
    int lastPeriod = 0;
    for (const auto& [step, len] : dt) {
        if (step.first != lastPeriod) period = 0, lastPeriod = step.first;
        period += len;
        total += len;
        times[step] = {period, total};
    }
    const auto saved = heads(mc, "de4");
    ASSERT_FALSE(saved.empty());
    for (const auto& l : saved) {
        ASSERT_TRUE(times.count({l.kper, l.kstp})) << "period " << l.kper << " step " << l.kstp;
        const auto [tp, tt] = times[{l.kper, l.kstp}];
        EXPECT_NEAR(l.pertim, tp, 2.0e-6 * tp) << "period " << l.kper << " step " << l.kstp;
        EXPECT_NEAR(l.totim, tt, 2.0e-6 * tt) << "period " << l.kper << " step " << l.kstp;
    }
}

// Cumulative volumes grow by each step's rate times its length.
TEST_P(SystemModel, CumulativeVolumesAddUpTheRates) {
    const ModelCase& mc = GetParam();
    const auto dt = stepLengths(mc);
    std::vector<std::pair<int, int>> order;
    for (const auto& [step, len] : dt) order.push_back(step);
    for (const auto& tag : kSolvers) {
        const auto budgets = printedBudgets(vtest::readRecords(outPath(mc, tag, "lst")));
        int pairs = 0;
        for (std::size_t b = 0; b < budgets.size(); ++b) {
            const std::pair<int, int> step{budgets[b].kper, budgets[b].kstp};
            const auto at = std::find(order.begin(), order.end(), step) - order.begin();
            const Budget* before = nullptr;
            if (at > 0) {
                if (b == 0 ||
                    std::make_pair(budgets[b - 1].kper, budgets[b - 1].kstp) != order[at - 1])
                    continue;
                before = &budgets[b - 1];
            }
            const double len = dt.at(step);
            for (const auto& label : budgets[b].labels()) {
                const BudgetRow& now = rowOf(budgets[b], label);
                const BudgetRow prev = before ? rowOf(*before, label) : BudgetRow{};
                // 4-byte sums of volumes, printed with 4 decimals; rates rounded likewise.
                const double tol = [&](double v) {
                    return 3.0e-7 * std::fabs(v) + 1.0e-4 * len + 1.0e-3;
                }(now.volumeIn + now.volumeOut);
                EXPECT_NEAR(now.volumeIn, prev.volumeIn + now.rateIn * len, tol)
                    << tag << label << " in, period " << step.first << " step " << step.second;
                EXPECT_NEAR(now.volumeOut, prev.volumeOut + now.rateOut * len, tol)
                    << tag << label << " out, period " << step.first << " step " << step.second;
            }
            ++pairs;
        }
        EXPECT_GT(pairs, 0) << tag << ": no printed budget follows the step before it";
    }
}

// The listing names every package of the model with its banner, in the
// order in which the program calls the packages' allocation routines.
TEST_P(SystemModel, ListingNamesEveryPackageInCallOrder) {
    const ModelCase& mc = GetParam();
    const std::map<std::string, std::string> solverId{{"sip", "SIP5"},  {"sor", "SOR5"},
                                                      {"pcg1", "PCG2"}, {"pcg2", "PCG2"},
                                                      {"pcg3", "PCG2"}, {"de4", "DE45"}};
    for (const auto& tag : kSolvers) {
        std::vector<std::string> expect = mc.packages;
        std::replace(expect.begin(), expect.end(), std::string("*"), solverId.at(tag));
        // A banner is the package's four-character name and "--" (with or
        // without blanks), after the carriage-control character.
        std::vector<std::string> seen;
        for (const auto& rec : vtest::readRecords(outPath(mc, tag, "lst"))) {
            if (rec.size() < 8 || (rec[0] != ' ' && rec[0] != '0')) continue;
            const std::string id = rec.substr(1, 4);
            if (!std::all_of(
                    id.begin(), id.end(),
                    [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }) ||
                !(id[0] >= 'A' && id[0] <= 'Z'))
                continue;
            if (rec.compare(5, 2, "--") == 0 || rec.compare(5, 3, " --") == 0) seen.push_back(id);
        }
        EXPECT_EQ(seen, expect) << tag;
    }
}

INSTANTIATE_TEST_SUITE_P(Models, SystemModel,
                         ::testing::Values(kValley, kBasin, kHillslope, kAll, kGfd),
                         [](const auto& p) { return std::string(p.param.stem); });

// The stream's two records follow from routing it by hand, reach by reach in
// list order, with the saved heads: the inflow of a segment's first reach
// is its specified flow, the sum of its tributaries' outflows or the
// diversion (nothing when the source is short); each reach loses
// C (stage - head) to its cell (C (stage - bottom) once the head is at or
// below the streambed bottom, the streambed top for the stage of a dry reach)
// but never more than its inflow; a source segment's last reach shows its
// outflow less what is diverted. "  STREAM LEAKAGE" holds every loss and
// "STREAM FLOW OUT " every reach's outflow.
class BoundaryModel : public ::testing::TestWithParam<ModelCase> {};

TEST_P(BoundaryModel, LeakageAndOutflowsFollowFromRoutingTheStreamWithTheSavedHeads) {
    const ModelCase& mc = GetParam();
    ASSERT_NE(mc.stream, nullptr);
    const StreamNet& net = *mc.stream;
    const std::size_t nlay = static_cast<std::size_t>(mc.ncols) * mc.nrows;
    auto cellOf = [&](const Reach& x) {
        return static_cast<std::size_t>(x.k - 1) * nlay + (x.i - 1) * mc.ncols + (x.j - 1);
    };
    for (const auto& tag : kSolvers) {
        const auto grids = headGrids(mc, tag);
        std::map<std::pair<int, int>, std::map<std::string, const Term*>> bySteps;
        const auto terms = cellByCell(outPath(mc, tag, "cbc"), mc.ncols, mc.nrows, mc.nlays);
        for (const auto& t : terms) bySteps[{t.kper, t.kstp}][t.label] = &t;
        int checked = 0;
        for (const auto& [step, byLabel] : bySteps) {
            if (!byLabel.count("  STREAM LEAKAGE")) continue;
            ASSERT_TRUE(byLabel.count("STREAM FLOW OUT ")) << tag;
            ASSERT_TRUE(grids.count(step)) << tag;
            const auto& h = grids.at(step);
            std::map<int, double> segmentOut;  // outflow net of diversions
            std::map<int, bool> shortfall;
            std::vector<double> flowOut(net.reaches.size(), 0.0), loss(net.reaches.size(), 0.0);
            double largest = 0;
            for (std::size_t r = 0; r < net.reaches.size(); ++r) {
                const Reach& x = net.reaches[r];
                double q;
                if (x.rch == 1) {
                    q = x.flow;
                    if (r > 0) {
                        const int p = net.reaches[r - 1].seg;
                        segmentOut[p] = flowOut[r - 1];
                        for (const auto& [d, from] : net.divertedFrom) {
                            if (from != p) continue;
                            for (const Reach& y : net.reaches)
                                if (y.seg == d && y.rch == 1) {
                                    if (segmentOut[p] - y.flow >= 0)
                                        segmentOut[p] -= y.flow;
                                    else
                                        shortfall[p] = true;
                                }
                        }
                        flowOut[r - 1] = segmentOut[p];
                    }
                    if (net.divertedFrom.count(x.seg) && shortfall[net.divertedFrom.at(x.seg)])
                        q = 0;
                    if (q < 0) {
                        q = 0;
                        if (net.tributaries.count(x.seg))
                            for (int t : net.tributaries.at(x.seg)) q += segmentOut[t];
                    }
                } else {
                    q = flowOut[r - 1];
                }
                const double head = h[cellOf(x)], bottom = x.stage - net.bottomDepth;
                const double stage = q <= 0 ? x.stage - net.topDepth : x.stage;
                loss[r] = std::min(q, net.cond * (stage - std::max(head, bottom)));
                flowOut[r] = q - loss[r];
                largest = std::max(largest, std::fabs(q));
            }
            std::vector<double> expectLoss(nlay * mc.nlays, 0.0), expectOut(nlay * mc.nlays, 0.0);
            for (std::size_t r = 0; r < net.reaches.size(); ++r) {
                expectLoss[cellOf(net.reaches[r])] += loss[r];
                expectOut[cellOf(net.reaches[r])] += flowOut[r];
            }
            // 4-byte flows passed down a dozen reaches; 4-byte heads.
            const double tol = 2.0e-6 * largest + 1.0e-5 * net.cond + 1.0e-4;
            const auto& savedLoss = byLabel.at("  STREAM LEAKAGE")->values;
            const auto& savedOut = byLabel.at("STREAM FLOW OUT ")->values;
            for (std::size_t n = 0; n < expectOut.size(); ++n) {
                const std::string where = tag + " period " + std::to_string(step.first) + " step " +
                                          std::to_string(step.second) + " cell " +
                                          std::to_string(n);
                EXPECT_NEAR(savedLoss[n], expectLoss[n], tol) << where;
                EXPECT_NEAR(savedOut[n], expectOut[n], tol) << where;
            }
            ++checked;
        }
        EXPECT_GT(checked, 0) << tag;
    }
}

// The reservoir and the specified flows worked out from their input: the
// stage runs linearly through each period from its start to its end value;
// a flooded column (stage above its land surface) leaks C (stage - head)
// into layer 1, C (stage - bed bottom) once the head is at or below the bed
// bottom, with C = 0.01 x cell area / 2 and the bottom 2 below the land
// surface. Each specified-flow cell receives the mean of its piecewise-linear
// series over the step.
TEST_P(BoundaryModel, ReservoirAndSpecifiedFlowsFollowFromTheInputAndTheHeads) {
    const ModelCase& mc = GetParam();
    const Aquifer& aq = mc.aquifer();
    const std::size_t nlay = static_cast<std::size_t>(mc.ncols) * mc.nrows;
    const auto dt = stepLengths(mc);
    const double stages[3][2] = {{46.0, 48.5}, {48.5, 48.5}, {48.5, 47.0}};
    const double times[3] = {0.0, 100.0, 240.0};
    const std::vector<std::pair<std::array<int, 3>, std::array<double, 3>>> flows{
        {{2, 7, 2}, {200.0, 400.0, 100.0}}, {{3, 3, 4}, {-300.0, -600.0, -200.0}}};
    auto series = [&](const std::array<double, 3>& v, double t) {  // the value at time t
        const int u = t <= times[1] ? 1 : 2;
        return v[u - 1] + (v[u] - v[u - 1]) * (t - times[u - 1]) / (times[u] - times[u - 1]);
    };
    auto mean = [&](const std::array<double, 3>& v, double t1,
                    double t2) {  // exact average over [t1, t2]
        double area = 0, t = t1;
        for (double b : {times[1], t2}) {
            const double e = std::min(b, t2);
            if (e > t) area += 0.5 * (series(v, t) + series(v, e)) * (e - t), t = e;
        }
        return area / (t2 - t1);
    };
    for (const auto& tag : kSolvers) {
        const auto grids = headGrids(mc, tag);
        int checked = 0;
        for (const auto& t : cellByCell(outPath(mc, tag, "cbc"), mc.ncols, mc.nrows, mc.nlays)) {
            if (t.label != " RESERV. LEAKAGE" && t.label != " SPECIFIED FLOWS") continue;
            ASSERT_TRUE(grids.count({t.kper, t.kstp})) << tag;
            const auto& h = grids.at({t.kper, t.kstp});
            double end = 0, periodTime = 0, periodLength = 0;
            for (const auto& [step, len] : dt) {
                if (step <= std::make_pair(t.kper, t.kstp)) end += len;
                if (step.first == t.kper && step.second <= t.kstp) periodTime += len;
                if (step.first == t.kper) periodLength += len;
            }
            std::vector<double> expect(t.values.size(), 0.0);
            double scale = 0;
            if (t.label == " RESERV. LEAKAGE") {
                const double s =
                    stages[t.kper - 1][0] +
                    (stages[t.kper - 1][1] - stages[t.kper - 1][0]) * periodTime / periodLength;
                for (int i = 6; i <= 8; ++i)
                    for (int j = 2; j <= 4; ++j) {
                        const double land = 46.5 + 0.5 * (j - 2) + 0.25 * (i - 6),
                                     bottom = land - 2.0;
                        const double c = 0.01 * aq.delr[j - 1] * aq.delc[i - 1] / 2.0;
                        const std::size_t n = static_cast<std::size_t>(i - 1) * mc.ncols + (j - 1);
                        if (s > land) expect[n] = c * (s - std::max(h[n], bottom));
                        scale = std::max(scale, c);
                    }
            } else {
                for (const auto& [cell, v] : flows) {
                    const std::size_t n = static_cast<std::size_t>(cell[0] - 1) * nlay +
                                          (cell[1] - 1) * mc.ncols + (cell[2] - 1);
                    expect[n] = mean(v, end - dt.at({t.kper, t.kstp}), end);
                    scale = std::max(scale, std::fabs(expect[n]) * 1.0e-1);
                }
            }
            for (std::size_t n = 0; n < expect.size(); ++n)
                EXPECT_NEAR(t.values[n], expect[n],
                            1.0e-5 * scale + 1.0e-5 * std::fabs(expect[n]) + 1.0e-6)
                    << tag << t.label << " period " << t.kper << " step " << t.kstp << " cell "
                    << n;
            ++checked;
        }
        EXPECT_EQ(checked, 2 * 5) << tag;  // two records at five steps
    }
}

// The held heads: the east edge of layer 1 runs linearly through each
// period from its start to its end head (time-variant specified heads); the
// west edge of layer 3 takes its series (47.8, 47.4, 47.6 at times 0, 100,
// 240) at the end of each step (heads specified at times). Drawdowns are the
// starting heads (48 falling 0.2 a column) less the heads, in every cell.
TEST_P(BoundaryModel, HeldHeadsFollowTheirInputAndDrawdownsTheStartingHeads) {
    const ModelCase& mc = GetParam();
    const std::size_t nlay = static_cast<std::size_t>(mc.ncols) * mc.nrows;
    const auto dt = stepLengths(mc);
    const double chd[3][2] = {{46.2, 46.2}, {46.2, 45.8}, {45.8, 46.0}};
    for (const auto& tag : kSolvers) {
        const auto grids = headGrids(mc, tag);
        ASSERT_FALSE(grids.empty()) << tag;
        for (const auto& [step, h] : grids) {
            double end = 0, periodTime = 0, periodLength = 0;
            for (const auto& [s, len] : dt) {
                if (s <= step) end += len;
                if (s.first == step.first && s.second <= step.second) periodTime += len;
                if (s.first == step.first) periodLength += len;
            }
            const double* c = chd[step.first - 1];
            const double east = c[0] + (c[1] - c[0]) * periodTime / periodLength;
            const double west =
                end <= 100.0 ? 47.8 - 0.4 * end / 100.0 : 47.4 + 0.2 * (end - 100.0) / 140.0;
            for (int i = 0; i < mc.nrows; ++i) {
                const std::string where = tag + " period " + std::to_string(step.first) + " step " +
                                          std::to_string(step.second) + " row " +
                                          std::to_string(i + 1);
                EXPECT_NEAR(h[static_cast<std::size_t>(i) * mc.ncols + mc.ncols - 1], east,
                            2.0e-6 * east)
                    << where;
                EXPECT_NEAR(h[2 * nlay + static_cast<std::size_t>(i) * mc.ncols], west,
                            2.0e-6 * west)
                    << where;
            }
        }
        std::size_t layers = 0;
        for (const auto& d : vtest::readSavedArrays(outPath(mc, tag, "ddn"))) {
            ASSERT_TRUE(grids.count({d.kper, d.kstp})) << tag;
            const auto& h = grids.at({d.kper, d.kstp});
            EXPECT_EQ(d.label, "        DRAWDOWN");
            for (std::size_t n = 0; n < d.values.size(); ++n) {
                const double start =
                    static_cast<float>(48.0 - 0.2 * static_cast<double>(n % mc.ncols));
                const double head = h[(static_cast<std::size_t>(d.layer) - 1) * nlay + n];
                EXPECT_NEAR(d.values[n], start - head, 1.0e-5)
                    << tag << " layer " << d.layer << " cell " << n;
            }
            ++layers;
        }
        EXPECT_EQ(layers, grids.size() * mc.nlays) << tag;
    }
}

INSTANTIATE_TEST_SUITE_P(Models, BoundaryModel, ::testing::Values(kAll, kGfd),
                         [](const auto& p) { return std::string(p.param.stem); });

// The valley saves its drawdowns with a format and has a variant that saves
// its heads with a format too; both read back to the unformatted values.
TEST(SystemValley, FormattedSavesReadBackToTheBinaryValues) {
    const ModelCase& mc = kValley;
    ASSERT_EQ(runs(mc).status.at("fmt"), 0);
    const auto bin = vtest::readSavedArrays(outPath(mc, "de4", "hds"));
    const auto fmt = vtest::readFormattedSavedArrays(outPath(mc, "fmt", "hds"));
    ASSERT_EQ(fmt.size(), bin.size());
    for (std::size_t l = 0; l < bin.size(); ++l) {
        EXPECT_EQ(fmt[l].kper, bin[l].kper);
        EXPECT_EQ(fmt[l].kstp, bin[l].kstp);
        EXPECT_EQ(fmt[l].layer, bin[l].layer);
        EXPECT_EQ(fmt[l].label, bin[l].label);
        ASSERT_EQ(fmt[l].values.size(), bin[l].values.size());
        for (std::size_t n = 0; n < bin[l].values.size();
             ++n)  // F9.3: half a unit of the third decimal
            EXPECT_NEAR(fmt[l].values[n], bin[l].values[n],
                        5.0e-4 + 1e-6 * std::fabs(bin[l].values[n]))
                << "layer " << l << " cell " << n;
    }
    // The format changes nothing else.
    EXPECT_TRUE(vtest::readFile(outPath(mc, "fmt", "cbc")) ==
                vtest::readFile(outPath(mc, "de4", "cbc")));

    // Drawdowns (1P6E13.5): starting head minus head, or the head itself
    // at no-flow and dry cells. The starting heads fall 0.25 a column from 33.
    const auto ddn = vtest::readFormattedSavedArrays(outPath(mc, "de4", "ddn"));
    ASSERT_FALSE(ddn.empty());
    for (const auto& d : ddn) {
        const Layer* h = nullptr;
        for (const auto& b : bin)
            if (b.kper == d.kper && b.kstp == d.kstp && b.layer == d.layer) h = &b;
        ASSERT_NE(h, nullptr) << "no head for drawdown of period " << d.kper << " step " << d.kstp;
        EXPECT_EQ(d.label, "        DRAWDOWN");
        for (std::size_t n = 0; n < d.values.size(); ++n) {
            const double head = h->values[n];
            const bool inactive = head == static_cast<double>(999.99f) || head == -999.0;
            const double expect =
                inactive ? head : 33.0 - 0.25 * static_cast<double>(n % mc.ncols) - head;
            EXPECT_NEAR(d.values[n], expect, 5.0e-6 * std::fabs(expect) + 2.0e-5) << "cell " << n;
        }
    }
}

// The valley's boundary flows worked out by hand from its input and the saved
// heads: rivers, drains, general heads, wells, recharge to the highest active
// cell, ET falling linearly over the extinction depth, and, in the first step,
// storage from the starting heads.
TEST(SystemValley, BoundaryAndStorageFlowsFollowFromTheInputAndTheHeads) {
    const ModelCase& mc = kValley;
    const Aquifer& aq = mc.aquifer();
    const std::size_t nc = mc.ncols, nlay = nc * mc.nrows, ncells = nlay * mc.nlays;
    const auto dt = stepLengths(mc);
    auto cell = [&](int k, int i, int j) {
        return static_cast<std::size_t>(k - 1) * nlay + (i - 1) * nc + (j - 1);
    };
    const double recharge[] = {5.0e-4, 2.0e-4, 1.0e-3}, etRate[] = {1.5e-3, 2.0e-3, 1.0e-3},
                 ghbHead[] = {34.0, 34.0, 33.0};
    const std::vector<std::vector<std::array<double, 4>>> wells{
        {{3, 5, 4, -1500.0}},
        {{3, 5, 4, -3000.0}, {2, 3, 9, -1200.0}, {2, 7, 3, -400.0}},
        {{3, 5, 4, 2000.0}}};
    for (const auto& tag : kSolvers) {
        std::map<std::pair<int, int>, std::vector<double>> h;
        for (const auto& l : heads(mc, tag)) {
            auto& g = h[{l.kper, l.kstp}];
            g.resize(ncells);
            std::copy(l.values.begin(), l.values.end(),
                      g.begin() + static_cast<long>((l.layer - 1) * nlay));
        }
        int checked = 0;
        for (const auto& t : cellByCell(outPath(mc, tag, "cbc"), mc.ncols, mc.nrows, mc.nlays)) {
            const auto& hd = h.at({t.kper, t.kstp});
            const int p = t.kper - 1;
            auto active = [&](std::size_t n) {  // variable-head and wet
                const bool chd = n < nlay && n % nc == nc - 1;
                return !chd && hd[n] != aq.hinact && hd[n] != aq.hdry;
            };
            std::vector<double> expect(ncells, 0.0);
            double cond = 0;  // largest conductance of the term, for the head rounding
            if (t.label == "   RIVER LEAKAGE") {
                for (int i = 1; i <= mc.nrows; ++i) {
                    const std::size_t n = cell(1, i, 6);
                    const double stage = 33.0 - 0.25 * (i - 1), c = 2.0 * aq.delc[i - 1];
                    cond = std::max(cond, c);
                    if (active(n))
                        expect[n] = hd[n] > 29.0 ? c * (stage - hd[n]) : c * (stage - 29.0);
                }
            } else if (t.label == "          DRAINS") {
                cond = 200.0;
                for (int i = 2; i <= 7; ++i) {
                    const std::size_t n = cell(1, i, 10);
                    if (active(n) && hd[n] > 30.2) expect[n] = 200.0 * (30.2 - hd[n]);
                }
            } else if (t.label == " HEAD DEP BOUNDS") {
                cond = 40.0;
                for (int k = 2; k <= 3; ++k)
                    for (int i = 1; i <= mc.nrows; ++i)
                        expect[cell(k, i, 1)] = 40.0 * (ghbHead[p] - hd[cell(k, i, 1)]);
            } else if (t.label == "           WELLS") {
                for (const auto& w : wells[p])
                    expect[cell(static_cast<int>(w[0]), static_cast<int>(w[1]),
                                static_cast<int>(w[2]))] += w[3];
            } else if (t.label == "        RECHARGE" || t.label == "              ET") {
                for (int i = 1; i <= mc.nrows; ++i)
                    for (int j = 1; j <= mc.ncols; ++j) {
                        const double area = aq.delr[j - 1] * aq.delc[i - 1];
                        if (t.label == "        RECHARGE") {
                            // The highest cell that is not no-flow (dry cells are no-flow),
                            // unless it is a constant head.
                            if (j == mc.ncols) continue;
                            for (int k = 1; k <= mc.nlays; ++k)
                                if (active(cell(k, i, j))) {
                                    expect[cell(k, i, j)] = recharge[p] * area;
                                    break;
                                }
                        } else if (active(cell(1, i, j))) {
                            const double head = hd[cell(1, i, j)], c = etRate[p] * area,
                                         depth = 33.0 - head;
                            expect[cell(1, i, j)] = head >= 33.0   ? -c
                                                    : depth >= 4.0 ? 0.0
                                                                   : -c * (1 - depth / 4.0);
                            cond = std::max(cond, c / 4.0);
                        }
                    }
            } else if (t.label == "         STORAGE" && t.kper == 1 && t.kstp == 1) {
                // Heads stay below the top of layer 1 (36): its specific yield counts.
                const double coef[] = {0.15, 5.0e-4, 2.0e-4};
                for (std::size_t n = 0; n < ncells; ++n) {
                    if (!active(n)) continue;
                    const std::size_t j = n % nc, i = (n % nlay) / nc;
                    const double c = coef[n / nlay] * aq.delr[j] * aq.delc[i] / dt.at({1, 1});
                    const double start = static_cast<double>(
                        static_cast<float>(33.0 - 0.25 * static_cast<double>(j)));
                    expect[n] = c * (start - hd[n]);
                    cond = std::max(cond, c);
                }
            } else {
                continue;
            }
            for (std::size_t n = 0; n < ncells; ++n)
                EXPECT_NEAR(t.values[n], expect[n],
                            1.0e-5 * std::fabs(expect[n]) + 1.0e-5 * cond + 1.0e-6)
                    << tag << t.label << " period " << t.kper << " step " << t.kstp << " cell "
                    << n;
            ++checked;
        }
        EXPECT_EQ(checked, 4 * 6 + 1) << tag;  // six terms at four steps, storage once
    }
}

// Five different models one after another in a batch (different grids,
// layer types, flow packages, packages and solvers), the two models with
// every package each between two others: each writes what it writes alone.
TEST(SystemBatch, DifferentModelsInOneBatchWriteWhatTheyWriteAlone) {
    const std::string dir = vtest::freshDir("system_mixed_batch");
    const std::vector<std::pair<const ModelCase*, std::string>> list{
        {&kHillslope, "sor"}, {&kAll, "de4"}, {&kBasin, "pcg1"}, {&kGfd, "sip"}, {&kValley, "de4"}};
    std::string bf;
    for (const auto& [mc, tag] : list) {
        vtest::copyDir(std::string(VORLANE_TEST_MODELS) + "/" + mc->dir, dir);
        bf += std::string(mc->stem) + "_" + tag + ".nam\n";
    }
    vtest::writeFile(dir + "/vorlane.bf", bf);
    ASSERT_EQ(vtest::runIn(dir, "").status, 0);
    for (const auto& [mc, tag] : list)
        for (const char* ext : {"lst", "hds", "ddn", "cbc"}) {
            const std::string alone = vtest::readFile(outPath(*mc, tag, ext));
            if (alone.empty() && std::string(ext) == "ddn") continue;
            ASSERT_FALSE(alone.empty()) << mc->stem << "_" << tag << "." << ext;
            EXPECT_TRUE(alone == vtest::readFile(dir + "/" + mc->stem + "_" + tag + "." + ext))
                << mc->stem << "_" << tag << "." << ext << " differs in the batch";
        }
}

}  // namespace
