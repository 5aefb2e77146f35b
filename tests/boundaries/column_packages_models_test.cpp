// Whole runs of recharge, evapotranspiration and time-variant specified-head
// models built by the test: one row of unit cells (transmissivity 1, so every
// inter-cell conductance is 1), solved by SIP to a tight closure, with the
// answer worked out here (a discrete parabola, the ET rule, interpolated
// heads, implicit Euler).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/readers.h"
#include "support/vtest.h"

namespace {

struct Period {
    double perlen;
    int nsteps;
    double tsmult;
};

// A free-format model of NLAYS layers of one row of NCOLS unit cells.
struct ModelSpec {
    int nlays = 1, ncols = 5;
    std::vector<std::vector<int>> ibound;  // per layer, per column
    double strt = 10.0;
    std::vector<Period> periods = {{1.0, 1, 1.0}};
    bool transient = false;
    double storage = 0.0;
    std::string package;      // name-file type of the package under test ("" for none)
    std::string packageText;  // its input file
};

std::string joinInts(const std::vector<int>& v) {
    std::ostringstream s;
    for (int x : v) s << x << ' ';
    return s.str();
}

// Writes the model `def` as m.nam and its files in a fresh directory named
// `name` and runs it there.
vtest::ModelRun runSpec(const std::string& name, const ModelSpec& def) {
    const std::string dir = vtest::freshDir(name);
    std::ostringstream nam, bas, bcf, oc;
    nam << "LIST 6 m.lst\nBAS 1 m.bas\nBCF 11 m.bcf\nOC 22 m.oc\nSIP 23 m.sip\n"
        << "DATA(BINARY) 30 m.hds\n";
    if (!def.package.empty()) nam << def.package << " 12 m.pkg\n";
    bas << "test model\n"
        << name << "\n"
        << def.nlays << " 1 " << def.ncols << " " << def.periods.size() << " 4\nFREE\n0 0\n";
    for (int k = 0; k < def.nlays; ++k)
        bas << "INTERNAL 1 (FREE) -1\n" << joinInts(def.ibound[k]) << "\n";
    bas << "999.99\n";
    for (int k = 0; k < def.nlays; ++k) bas << "CONSTANT " << def.strt << "\n";
    for (const auto& p : def.periods) bas << p.perlen << " " << p.nsteps << " " << p.tsmult << "\n";
    bcf << (def.transient ? 0 : 1) << " 0 -888.0 0 1.0 1 0\n";
    for (int k = 0; k < def.nlays; ++k) bcf << "0 ";
    bcf << "\nCONSTANT 1.0\nCONSTANT 1.0\nCONSTANT 1.0\n";
    for (int k = 0; k < def.nlays; ++k) {
        if (def.transient) bcf << "CONSTANT " << def.storage << "\n";
        bcf << "CONSTANT 1.0\n";
        if (k + 1 < def.nlays) bcf << "CONSTANT 1.0\n";
    }
    oc << "HEAD SAVE UNIT 30\n";
    for (std::size_t p = 0; p < def.periods.size(); ++p)
        for (int s = 1; s <= def.periods[p].nsteps; ++s)
            oc << "PERIOD " << p + 1 << " STEP " << s << "\n  SAVE HEAD\n  PRINT BUDGET\n";
    vtest::writeFile(dir + "/m.nam", nam.str());
    vtest::writeFile(dir + "/m.bas", bas.str());
    vtest::writeFile(dir + "/m.bcf", bcf.str());
    vtest::writeFile(dir + "/m.oc", oc.str());
    vtest::writeFile(dir + "/m.sip", "500 5\n1.0 1.0E-7 1 0.0 999\n");
    if (!def.package.empty()) vtest::writeFile(dir + "/m.pkg", def.packageText);
    return vtest::runIn(dir, "m.nam");
}

// Every saved layer record of a run, in order.
std::vector<std::vector<float>> savedHeads(const vtest::ModelRun& run) {
    return vtest::savedLayers(run.path("m.hds"));
}

}  // namespace

// Recharge r on a strip between equal constant heads h0 gives the discrete
// parabola h(j) = h0 + r/2 (j-1)(N-j), whichever option delivers it; with
// options 2 and 3 the strip is layer 2 under a no-flow layer 1.
TEST(RechargeModels, StripBetweenEqualHeadsIsADiscreteParabola) {
    constexpr int N = 7;
    constexpr double r = 0.5, h0 = 10.0;
    const std::vector<int> strip = {-1, 1, 1, 1, 1, 1, -1}, none(N, 0), ones(N, 1);
    struct Case {
        const char* name;
        int nlays;
        std::string input;
    };
    const std::string twos = "INTERNAL 1 (FREE) -1\n2 2 2 2 2 2 2\n";
    const Case cases[] = {
        {"rch_option1", 1, "1 0\n1\nCONSTANT 0.5\n"},
        {"rch_option2", 2, "2 0\n1 1\nCONSTANT 0.5\n" + twos},
        {"rch_option3", 2, "3 0\n1\nCONSTANT 0.5\n"},
    };
    for (const auto& c : cases) {
        ModelSpec def;
        def.nlays = c.nlays;
        def.ncols = N;
        def.ibound = c.nlays == 1 ? std::vector<std::vector<int>>{strip}
                                  : std::vector<std::vector<int>>{none, strip};
        def.strt = h0;
        def.package = "RCH";
        def.packageText = c.input;
        const vtest::ModelRun run = runSpec(c.name, def);
        const auto heads = savedHeads(run);
        ASSERT_EQ(run.status, 0) << c.name;
        ASSERT_EQ(heads.size(), static_cast<std::size_t>(c.nlays)) << c.name;
        const std::vector<float>& h = heads.back();
        ASSERT_EQ(h.size(), static_cast<std::size_t>(N));
        for (int j = 1; j <= N; ++j)
            EXPECT_NEAR(h[j - 1], h0 + r / 2 * (j - 1) * (N - j), 1e-4)
                << c.name << " column " << j;
        // Five interior cells receive 0.5 each; the constant-head cells none.
        const auto rates = vtest::lastBudgetRates(run.listing, "        RECHARGE");
        ASSERT_EQ(rates.size(), 2u) << c.name;
        EXPECT_NEAR(rates[0], 2.5, 1e-4) << c.name;
        EXPECT_EQ(rates[1], 0.0) << c.name;
        EXPECT_LE(std::fabs(vtest::lastRateDiscrepancy(run.listing)), 0.01) << c.name;
    }
}

TEST(RechargeModels, RefusesALayerIndexOutsideTheGrid) {
    ModelSpec def;
    def.ibound = {{-1, 1, 1, 1, -1}};
    def.package = "RCH";
    def.packageText = "2 0\n1 1\nCONSTANT 0.5\nCONSTANT 3\n";
    const vtest::ModelRun run = runSpec("rch_badlayer", def);
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(vtest::hasRecord(
        run.listing,
        " RCH5: RECHARGE LAYER INDEX IRCH AT ROW 1, COLUMN 1 IS LAYER 3, OUTSIDE LAYERS 1 TO 1"));
}

// One variable-head cell fed from a constant head of 10 through a conductance
// of 1 loses ET at maximum rate 1: the steady head h solves
// 10 - h = ET(h), ET = 1 above the surface S, 0 at or below S - X, linear
// between.
TEST(EvapotranspirationModels, HeadAboveBetweenAndBelowTheLinearRule) {
    struct Case {
        const char* name;
        double surface, depth, head, et;
    };
    const Case cases[] = {
        {"evt_above", 5.0, 2.0, 9.0, 1.0},     // h = 9 >= S: full rate
        {"evt_between", 10.5, 2.0, 9.5, 0.5},  // 10 - h = 1 - (10.5 - h)/2
        {"evt_below", 20.0, 5.0, 10.0, 0.0},   // S - h = 10 >= X: none
    };
    for (const auto& c : cases) {
        ModelSpec def;
        def.ncols = 2;
        def.ibound = {{-1, 1}};
        def.package = "EVT";
        std::ostringstream in;
        in << "1 0\n0 0 0\nCONSTANT " << c.surface << "\nCONSTANT 1.0\nCONSTANT " << c.depth
           << "\n";
        def.packageText = in.str();
        const vtest::ModelRun run = runSpec(c.name, def);
        const auto heads = savedHeads(run);
        ASSERT_EQ(run.status, 0) << c.name;
        ASSERT_EQ(heads.size(), 1u) << c.name;
        EXPECT_NEAR(heads[0][1], c.head, 1e-4) << c.name;
        const auto rates = vtest::lastBudgetRates(run.listing, "              ET");
        ASSERT_EQ(rates.size(), 2u) << c.name;
        EXPECT_EQ(rates[0], 0.0) << c.name;
        EXPECT_NEAR(rates[1], c.et, 1e-4) << c.name;
        EXPECT_LE(std::fabs(vtest::lastRateDiscrepancy(run.listing)), 0.01) << c.name;
    }
}

// A specified-head cell gets, at the end of every step, the head interpolated
// at the time elapsed in the period over the period's length.
TEST(SpecifiedHeadModels, InterpolatesOverEachPeriodsLength) {
    ModelSpec def;
    def.ncols = 3;
    def.ibound = {{1, 1, 1}};
    def.transient = true;
    def.storage = 0.001;
    // Equal steps of 2.5; steps 1, 2, 4 long (multiplier 2); one step; and a
    // reused list over a period of a new length.
    def.periods = {{10.0, 4, 1.0}, {7.0, 3, 2.0}, {3.0, 1, 1.0}, {8.0, 2, 1.0}};
    def.package = "CHD";
    def.packageText =
        "         1\n"
        "         1\n         1         1         1      10.0      20.0\n"
        "         1\n         1         1         1      20.0      27.0\n"
        "         1\n         1         1         1      27.0      30.0\n"
        "        -1\n";
    const vtest::ModelRun run = runSpec("chd_interp", def);
    const auto heads = savedHeads(run);
    ASSERT_EQ(run.status, 0);
    const double expected[] = {12.5, 15.0, 17.5, 20.0, 21.0, 23.0, 27.0, 30.0, 28.5, 30.0};
    ASSERT_EQ(heads.size(), std::size(expected));
    for (std::size_t s = 0; s < std::size(expected); ++s)
        EXPECT_NEAR(heads[s][0], expected[s], 1e-5) << "step " << s + 1;
    EXPECT_TRUE(
        vtest::hasRecord(run.listing, "0REUSING CONSTANT-HEAD CELLS FROM LAST STRESS PERIOD"));
}

// Both ends of a transient strip driven by specified heads over two periods;
// every saved step equals an implicit-Euler step computed here.
TEST(SpecifiedHeadModels, TransientStripFollowsImplicitEuler) {
    constexpr int N = 6;
    constexpr double S = 0.5;  // storage capacity of every cell (coefficient x unit area)
    ModelSpec def;
    def.ncols = N;
    def.ibound = {std::vector<int>(N, 1)};
    def.strt = 0.0;
    def.transient = true;
    def.storage = S;
    def.periods = {{4.0, 4, 1.0}, {6.0, 3, 1.5}};
    def.package = "CHD";
    def.packageText =
        "         2\n"
        "         2\n         1         1         1       0.0       8.0\n"
        "         1         1         6       0.0       2.0\n"
        "         2\n         1         1         1       8.0       4.0\n"
        "         1         1         6       2.0       6.0\n";
    const vtest::ModelRun run = runSpec("chd_euler", def);
    const auto heads = savedHeads(run);
    ASSERT_EQ(run.status, 0);

    // Step lengths and end-of-step period times as the program forms them.
    std::vector<double> h(N, 0.0);
    std::size_t step = 0;
    const double ends[2][2][2] = {{{0.0, 8.0}, {0.0, 2.0}}, {{8.0, 4.0}, {2.0, 6.0}}};
    for (int p = 0; p < 2; ++p) {
        const Period& per = def.periods[static_cast<std::size_t>(p)];
        double delt = per.tsmult == 1.0
                          ? per.perlen / per.nsteps
                          : per.perlen * (1 - per.tsmult) / (1 - std::pow(per.tsmult, per.nsteps));
        double perdur = 0.0, d = delt;
        for (int s = 0; s < per.nsteps; ++s, d *= per.tsmult) perdur += d;
        double timper = 0.0;
        for (int s = 0; s < per.nsteps; ++s, ++step) {
            if (s > 0) delt *= per.tsmult;
            timper += delt;
            const double f = timper / perdur;
            const double left = ends[p][0][0] + (ends[p][0][1] - ends[p][0][0]) * f;
            const double right = ends[p][1][0] + (ends[p][1][1] - ends[p][1][0]) * f;
            // Interior cells: (h(j-1) - h(j)) + (h(j+1) - h(j)) = S (h(j) - hprev(j)) / dt,
            // a tridiagonal system solved by the Thomas algorithm.
            std::vector<double> a(N, -1.0), b(N, 2.0 + S / delt), c(N, -1.0), r(N);
            for (int j = 1; j < N - 1; ++j) r[j] = S / delt * h[j];
            r[1] += left;
            r[N - 2] += right;
            for (int j = 2; j < N - 1; ++j) {
                const double w = a[j] / b[j - 1];
                b[j] -= w * c[j - 1];
                r[j] -= w * r[j - 1];
            }
            std::vector<double> next(N);
            next[0] = left;
            next[N - 1] = right;
            next[N - 2] = r[N - 2] / b[N - 2];
            for (int j = N - 3; j >= 1; --j) next[j] = (r[j] - c[j] * next[j + 1]) / b[j];
            h = next;
            ASSERT_LT(step, heads.size());
            for (int j = 0; j < N; ++j)
                EXPECT_NEAR(heads[step][j], h[j], 2e-4)
                    << "step " << step + 1 << " column " << j + 1;
        }
    }
    EXPECT_EQ(heads.size(), step);
}

TEST(SpecifiedHeadModels, RefusesCountsAndCellsBeyondTheList) {
    struct Case {
        const char* name;
        std::string input, message;
    };
    const Case cases[] = {
        {"chd_toomany", "         1\n         2\n", " NCHDC(   2) IS GREATER THAN MXCHDC(   1)"},
        {"chd_outside",
         "         1\n         1\n         1         1         9       1.0       1.0\n",
         " CHD1: ENTRY 1: COLUMN 9 IS OUTSIDE THE GRID"},
        {"chd_negative", "        -1\n",
         " CHD1: MAXIMUM NUMBER OF SPECIFIED-HEAD CELLS MXCHDC IS NEGATIVE: -1"},
    };
    for (const auto& c : cases) {
        ModelSpec def;
        def.ibound = {{-1, 1, 1, 1, -1}};
        def.package = "CHD";
        def.packageText = c.input;
        const vtest::ModelRun run = runSpec(c.name, def);
        EXPECT_NE(run.status, 0) << c.name;
        EXPECT_TRUE(vtest::hasRecord(run.listing, c.message)) << c.name;
    }
}
