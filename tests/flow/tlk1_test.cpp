// Transient leakage through confining units. Whole runs of
// tests/models/tlk_pair and tlk_drained against answers worked out here
// (closed-form steady heads, the unit's storage after a head rise, the
// step-averaged convolution of the two exponential series, a run split by the
// restart record), and the package routines on hand-set grids: the listing
// texts and the X layout, the cells that take part in each routine, the steady
// limit of a long step and the budget rows and face records.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "flow/layers.h"
#include "flow/tlk1.h"
#include "framework/model.h"
#include "framework/stop.h"
#include "framework/units.h"
#include "framework/xarray.h"
#include "support/basic_arrays.h"
#include "support/vtest.h"

namespace {

namespace fs = std::filesystem;

// ------------------------------------------------------------ whole runs ----

struct ModelRun {
    int status = -1;
    std::string dir, err;
    std::vector<std::string> listing;
};

ModelRun runIn(const std::string& dir, const std::string& nameFile,
               const std::string& listingFile) {
    ModelRun r;
    r.dir = dir;
    const vtest::RunResult res = vtest::runVorlane(dir, nameFile + "\n");
    r.status = res.status;
    r.err = res.err;
    r.listing = vtest::readRecords(dir + "/" + listingFile);
    return r;
}

std::string modelCopy(const std::string& model, const std::string& tag) {
    const std::string dir = vtest::freshDir("tlk_" + tag);
    vtest::copyDir(std::string(VORLANE_TEST_MODELS) + "/" + model, dir);
    return dir;
}

// Heads of a two-layer, one-row, two-column model, one entry per saved step:
// {layer 1 column 1, layer 1 column 2, layer 2 column 1, layer 2 column 2}.
struct StepHeads {
    int kper, kstp;
    float totim;
    std::array<float, 4> h;
};
std::vector<StepHeads> stepHeads(const std::string& path) {
    const auto recs = vtest::readBinaryRecords(path);
    std::vector<StepHeads> steps;
    for (std::size_t r = 0; r + 3 < recs.size(); r += 4) {
        StepHeads s{
            vtest::i32At(recs[r], 4), vtest::i32At(recs[r], 0), vtest::f32At(recs[r], 12), {}};
        s.h = {vtest::f32At(recs[r + 1], 0), vtest::f32At(recs[r + 1], 4),
               vtest::f32At(recs[r + 3], 0), vtest::f32At(recs[r + 3], 4)};
        steps.push_back(s);
    }
    return steps;
}

// Full-array cell-by-cell records: a header (KSTP, KPER, 16-character label,
// NCOL, NROW, NLAY) and the values.
struct Flows {
    int kper, kstp;
    std::string label;
    std::vector<float> v;
};
std::vector<Flows> budgetRecords(const std::string& path) {
    const auto recs = vtest::readBinaryRecords(path);
    std::vector<Flows> out;
    for (std::size_t r = 0; r + 1 < recs.size(); r += 2) {
        Flows f{vtest::i32At(recs[r], 4),
                vtest::i32At(recs[r], 0),
                std::string(reinterpret_cast<const char*>(recs[r].data()) + 8, 16),
                {}};
        for (std::size_t b = 0; b + 4 <= recs[r + 1].size(); b += 4)
            f.v.push_back(vtest::f32At(recs[r + 1], b));
        out.push_back(std::move(f));
    }
    return out;
}
const std::vector<float>* flowsOf(const std::vector<Flows>& all, int kper, int kstp,
                                  const std::string& label) {
    for (const auto& f : all)
        if (f.kper == kper && f.kstp == kstp && f.label == label) return &f.v;
    return nullptr;
}

bool hasRecord(const std::vector<std::string>& lst, const std::string& rec) {
    for (const auto& r : lst)
        if (r == rec) return true;
    return false;
}

// tlk_pair: conductance 1 through the unit, 100 to each held head.
constexpr double kPairI = 1.0 / (2.0 / 100.0 + 1.0);
constexpr double kPairHa = 1.0 - kPairI / 100.0, kPairHb = kPairI / 100.0;

// The first series for 3 terms and the second series, as the package's
// documentation tabulates them.
constexpr double kA1[3] = {0.2648731, 0.0599943, 0.0084659};
constexpr double kB1[3] = {13.657589, 437.07623, 49639.1};
constexpr double kA2[2] = {-0.25754, 0.090873};
constexpr double kB2[2] = {10.764, 19.805};

// The flows into the upper (qa) and lower (qb) cell of a confining-unit cell
// of conductance C and rate constant rate, under heads that are constant
// over each of a run of equal steps dt and jump at the step starts: the
// steady leakage plus the step average of the response to every jump, each
// series term m responding to a jump as weight A_m times B_m exp(-B_m
// rate t), the first series to the own side's head, the second to the other
// side's. ha[0], hb[0] are the heads the unit starts in equilibrium with.
struct Convolution {
    double C, rate, dt;
    std::array<double, 2> step(const std::vector<double>& ha, const std::vector<double>& hb,
                               int k) const {
        const double x = rate * dt;
        // Average over step k of the response to a jump at the start of step j.
        const auto avg = [x](double A, double B, int age) {
            return A / x * (1.0 - std::exp(-B * x)) * std::exp(-B * x * age);
        };
        double qa = -ha[k] + hb[k], qb = -hb[k] + ha[k];
        for (int j = 1; j <= k; ++j) {
            const double da = ha[j] - ha[j - 1], db = hb[j] - hb[j - 1];
            for (int m = 0; m < 3; ++m) {
                qa -= avg(kA1[m], kB1[m], k - j) * da;
                qb -= avg(kA1[m], kB1[m], k - j) * db;
            }
            for (int m = 0; m < 2; ++m) {
                qa += avg(kA2[m], kB2[m], k - j) * db;
                qb += avg(kA2[m], kB2[m], k - j) * da;
            }
        }
        return {C * qa, C * qb};
    }
};

TEST(TlkPair, LongStepsGiveTheHeadsOfTheUnitsSteadyLeakance) {
    const std::string dir = modelCopy("tlk_pair", "pair_steady_limit");
    const ModelRun run = runIn(dir, "pair.nam", "pair.lst");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto heads = stepHeads(dir + "/pair.hds");
    ASSERT_EQ(heads.size(), 46u);
    const auto& last = heads.back();
    EXPECT_EQ(last.kper, 3);
    EXPECT_NEAR(last.h[1], kPairHa, 1e-6);
    EXPECT_NEAR(last.h[3], kPairHb, 1e-6);
    // Already at the end of the 5-day steps the unit is close to steady.
    EXPECT_NEAR(heads[43].h[1], kPairHa, 1e-5);

    // The same model without the package, steady, with K/b as leakance.
    const ModelRun plain = runIn(dir, "plain.nam", "plain.lst");
    ASSERT_EQ(plain.status, 0) << plain.err;
    const auto steady = vtest::savedLayers(dir + "/plain.hds");
    ASSERT_EQ(steady.size(), 2u);
    EXPECT_NEAR(steady[0][1], kPairHa, 1e-6);
    EXPECT_NEAR(last.h[1], steady[0][1], 1e-6);
    EXPECT_NEAR(last.h[3], steady[1][1], 1e-6);

    // The unit's storage has stopped taking water.
    const auto rates = vtest::lastBudgetRates(run.listing, "    C.B. STORAGE");
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_LT(rates[0], 1e-6);
    EXPECT_LT(rates[1], 1e-6);
}

TEST(TlkPair, UnitTakesHalfItsStorageTimesTheHeadRise) {
    const std::string dir = modelCopy("tlk_pair", "pair_storage");
    const ModelRun run = runIn(dir, "pair.nam", "pair.lst");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto heads = stepHeads(dir + "/pair.hds");
    const auto flows = budgetRecords(dir + "/pair.cbc");
    ASSERT_EQ(heads.size(), 46u);
    // Sum of the saved storage flows times the step lengths.
    double volume = 0.0, previous = 0.0;
    for (const auto& s : heads) {
        const auto* q = flowsOf(flows, s.kper, s.kstp, "    C.B. STORAGE");
        ASSERT_NE(q, nullptr) << s.kper << " " << s.kstp;
        double sum = 0.0;
        for (float v : *q) sum += v;
        volume += sum * (s.totim - previous);
        previous = s.totim;
    }
    // Ss b A (dha + dhb) / 2 with dha + dhb = 1: taken into storage.
    EXPECT_NEAR(-volume, 1e-3 * 1.0 * 100.0 * 0.5, 1e-5);
    // The listing's cumulative volume out says the same in its 5 digits.
    std::vector<std::string> rows;
    for (const auto& r : run.listing)
        if (r.rfind("        C.B. STORAGE =", 0) == 0) rows.push_back(r);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows.back().substr(0, 39), "        C.B. STORAGE =       5.0000E-02");
}

// With layer 2 of column 2 held at 0 as well, only the upper side rises:
// the unit is budgeted against a constant head below it.
TEST(TlkPair, ConstantHeadBelowTheUnitHasItsOwnRow) {
    const std::string dir = modelCopy("tlk_pair", "pair_held_below");
    auto bas = vtest::readRecords(dir + "/pair.bas");
    bas[8] = "-1 -1";
    vtest::writeFile(dir + "/pair.bas", vtest::crlf(bas));
    const ModelRun run = runIn(dir, "pair.nam", "pair.lst");
    ASSERT_EQ(run.status, 0) << run.err;
    for (double d : vtest::budgetDiscrepancies(run.listing)) EXPECT_LT(std::fabs(d), 0.01);
    const auto heads = stepHeads(dir + "/pair.hds");
    ASSERT_EQ(heads.size(), 46u);
    const double ha = 100.0 / 101.0;  // 1 -(100)- ha -(1)- 0
    EXPECT_NEAR(heads.back().h[1], ha, 1e-6);
    // The leakage 1 x ha goes into the held cell: out of the model.
    const auto ch = vtest::lastBudgetRates(run.listing, "    C.H. LEAKAGE");
    ASSERT_EQ(ch.size(), 2u);
    EXPECT_EQ(ch[0], 0.0);
    EXPECT_NEAR(ch[1], ha, 1e-4);
    // One side rises by ha: the unit takes Ss b A ha / 2.
    const auto flows = budgetRecords(dir + "/pair.cbc");
    double volume = 0.0, previous = 0.0;
    for (const auto& s : heads) {
        const auto* q = flowsOf(flows, s.kper, s.kstp, "    C.B. STORAGE");
        ASSERT_NE(q, nullptr);
        volume += (*q)[1] * (s.totim - previous);
        previous = s.totim;
    }
    EXPECT_NEAR(-volume, 1e-3 * 1.0 * 100.0 * ha / 2.0, 1e-5);
}

TEST(TlkPair, FlowsOfTheFirstStepsFollowTheSeriesConvolution) {
    const std::string dir = modelCopy("tlk_pair", "pair_series");
    const ModelRun run = runIn(dir, "pair.nam", "pair.lst");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto heads = stepHeads(dir + "/pair.hds");
    const auto flows = budgetRecords(dir + "/pair.cbc");
    constexpr int kSteps = 6;
    ASSERT_GE(heads.size(), static_cast<std::size_t>(kSteps));
    std::vector<double> ha{0.0}, hb{0.0};  // starting heads of column 2
    for (int k = 1; k <= kSteps; ++k) {
        ha.push_back(heads[k - 1].h[1]);
        hb.push_back(heads[k - 1].h[3]);
    }
    const Convolution conv{1.0, 10.0, 0.01};
    for (int k = 1; k <= kSteps; ++k) {
        const auto q = conv.step(ha, hb, k);
        const auto* top = flowsOf(flows, 1, k, "     FLOW IN TOP");
        const auto* base = flowsOf(flows, 1, k, "    FLOW IN BASE");
        const auto* stor = flowsOf(flows, 1, k, "    C.B. STORAGE");
        ASSERT_TRUE(top && base && stor) << "step " << k;
        // The records hold -qa, -qb and qa + qb at layer 1, column 2.
        EXPECT_NEAR((*top)[1], -q[0], 2e-5) << "step " << k;
        EXPECT_NEAR((*base)[1], -q[1], 2e-5) << "step " << k;
        EXPECT_NEAR((*stor)[1], q[0] + q[1], 2e-5) << "step " << k;
        // Column 1 is left out of the unit, layer 2 carries nothing.
        for (const auto* rec : {top, base, stor})
            for (int n : {0, 2, 3})
                EXPECT_EQ((*rec)[static_cast<std::size_t>(n)], 0.0f) << "step " << k;
    }
    // The first step's storage flow is far from 0: the test sees the series.
    EXPECT_LT(conv.step(ha, hb, 1)[0] + conv.step(ha, hb, 1)[1], -0.1);
}

// The restart record: TKDTOLD, TKTIME, then TKP1, TKP2, TKQ1, TKQ2.
struct Restart {
    float dtold = 0, time = 0;
    std::vector<float> p1, p2, q1, q2;
};
Restart readRestart(const std::string& path, int cells, int m1, std::size_t& bytes) {
    const auto recs = vtest::readBinaryRecords(path);
    Restart r;
    bytes = recs.size() == 1 ? recs[0].size() : 0;
    if (recs.size() != 1 || recs[0].size() != static_cast<std::size_t>(8 + 8 * cells * (m1 + 2)))
        return r;
    std::size_t at = 0;
    const auto next = [&] {
        const float v = vtest::f32At(recs[0], at);
        at += 4;
        return v;
    };
    const auto take = [&](std::vector<float>& a, int n) {
        for (int i = 0; i < n; ++i) a.push_back(next());
    };
    r.dtold = next();
    r.time = next();
    take(r.p1, cells * m1);
    take(r.p2, cells * 2);
    take(r.q1, cells * m1);
    take(r.q2, cells * 2);
    return r;
}

TEST(TlkPair, RunSplitByTheRestartRecordContinuesTheRun) {
    const std::string whole = modelCopy("tlk_pair", "pair_whole");
    ASSERT_EQ(runIn(whole, "pair.nam", "pair.lst").status, 0);
    const auto wholeHeads = stepHeads(whole + "/pair.hds");
    ASSERT_EQ(wholeHeads.size(), 46u);

    // First part: period 1 only, the record saved at its end.
    const std::string first = modelCopy("tlk_pair", "pair_first");
    auto bas = vtest::readRecords(first + "/pair.bas");
    bas[2] = "         2         1         2         1         4";
    bas.resize(14);
    vtest::writeFile(first + "/pair.bas", vtest::crlf(bas));
    const ModelRun one = runIn(first, "pair.nam", "pair.lst");
    ASSERT_EQ(one.status, 0) << one.err;
    // The package clock after 40 steps of 0.01, general form 15.7.
    const std::string created =
        " A RESTART RECORD FOR TRANSIENT LEAKAGE HAS BEEN CREATED FOR TIME=";
    ASSERT_EQ(one.listing.back().size(), created.size() + 15);
    EXPECT_EQ(one.listing.back().substr(0, created.size()), created);
    const std::string clock = one.listing.back().substr(created.size());
    EXPECT_EQ(clock.substr(11), "    ");
    EXPECT_NEAR(std::stod(clock), 0.4, 1e-6);
    const auto firstHeads = stepHeads(first + "/pair.hds");
    ASSERT_EQ(firstHeads.size(), 40u);

    // The record read back: two cells, three first-series terms.
    std::size_t bytes = 0;
    const Restart rec = readRestart(first + "/pair.rst", 2, 3, bytes);
    ASSERT_EQ(bytes, 88u);
    EXPECT_FLOAT_EQ(rec.dtold, 0.01f);
    EXPECT_FLOAT_EQ(rec.time, 0.4f);
    // Cell 1 (left out) has no states; cell 2's states after the last
    // advance are the response to the jumps before step 40 less the series
    // weights times the heads at its start.
    std::vector<double> ha{0.0}, hb{0.0};
    for (const auto& s : firstHeads) {
        ha.push_back(s.h[1]);
        hb.push_back(s.h[3]);
    }
    const double x = 10.0 * 0.01;
    const auto state = [&](double A, double B, const std::vector<double>& h) {
        const double t = A / x * (1.0 - std::exp(-B * x));
        double memory = 0.0;
        for (int j = 1; j < 40; ++j) memory += (h[j] - h[j - 1]) * std::exp(-B * x * (40 - j));
        return t * memory - t * h[39];
    };
    for (int m = 0; m < 3; ++m) {
        EXPECT_EQ(rec.p1[static_cast<std::size_t>(m)], 0.0f);
        EXPECT_EQ(rec.q1[static_cast<std::size_t>(m)], 0.0f);
        EXPECT_NEAR(rec.p1[3 + static_cast<std::size_t>(m)], state(kA1[m], kB1[m], ha), 1e-6) << m;
        EXPECT_NEAR(rec.q1[3 + static_cast<std::size_t>(m)], state(kA1[m], kB1[m], hb), 1e-6) << m;
    }
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(rec.p2[static_cast<std::size_t>(m)], 0.0f);
        EXPECT_EQ(rec.q2[static_cast<std::size_t>(m)], 0.0f);
        EXPECT_NEAR(rec.p2[2 + static_cast<std::size_t>(m)], state(kA2[m], kB2[m], hb), 1e-6) << m;
        EXPECT_NEAR(rec.q2[2 + static_cast<std::size_t>(m)], state(kA2[m], kB2[m], ha), 1e-6) << m;
    }

    // Second part: periods 2 and 3 from the first part's heads and record.
    const std::string second = modelCopy("tlk_pair", "pair_second");
    bas = vtest::readRecords(second + "/pair.bas");
    char row1[64], row2[64];
    std::snprintf(row1, sizeof row1, "1.0 %.9g", static_cast<double>(firstHeads.back().h[1]));
    std::snprintf(row2, sizeof row2, "0.0 %.9g", static_cast<double>(firstHeads.back().h[3]));
    bas[2] = "         2         1         2         2         4";
    bas[11] = row1;
    bas[12] = "INTERNAL 1.0 (FREE) -1";
    bas[13] = row2;  // in place of period 1
    vtest::writeFile(second + "/pair.bas", vtest::crlf(bas));
    auto tlk = vtest::readRecords(second + "/pair.tlk");
    tlk[0] = "         1        40         3        50        51";
    vtest::writeFile(second + "/pair.tlk", vtest::crlf(tlk));
    auto nam = vtest::readRecords(second + "/pair.nam");
    nam.push_back("DATA(BINARY) 51 first.rst");
    vtest::writeFile(second + "/pair.nam", vtest::crlf(nam));
    fs::copy_file(first + "/pair.rst", second + "/first.rst");
    const ModelRun two = runIn(second, "pair.nam", "pair.lst");
    ASSERT_EQ(two.status, 0) << two.err;
    EXPECT_TRUE(hasRecord(
        two.listing, " A RESTART RECORD FOR TRANSIENT LEAKAGE HAS BEEN READ FOR TIME=" + clock));
    EXPECT_TRUE(hasRecord(two.listing,
                          " TIME SUMMARY WILL REFLECT TIME SINCE START OF THIS CONTINUATION OF A "
                          "PREVIOUS SIMULATION."));

    const auto secondHeads = stepHeads(second + "/pair.hds");
    ASSERT_EQ(secondHeads.size(), 6u);
    for (std::size_t n = 0; n < 6; ++n)
        for (int c : {1, 3})
            EXPECT_NEAR(secondHeads[n].h[static_cast<std::size_t>(c)],
                        wholeHeads[40 + n].h[static_cast<std::size_t>(c)], 1e-6)
                << "step " << n + 1 << " value " << c;
    // Both runs end with the same package clock and last step.
    std::size_t b1 = 0, b2 = 0;
    const Restart endWhole = readRestart(whole + "/pair.rst", 2, 3, b1);
    const Restart endSplit = readRestart(second + "/pair.rst", 2, 3, b2);
    ASSERT_EQ(b1, 88u);
    ASSERT_EQ(b2, 88u);
    EXPECT_EQ(endSplit.time, endWhole.time);
    EXPECT_EQ(endSplit.dtold, 200.0f);
    EXPECT_FLOAT_EQ(endWhole.time, 420.4f);
}

TEST(TlkPair, SteadyStateModelCancelsThePackage) {
    const std::string dir = modelCopy("tlk_pair", "pair_cancelled");
    const ModelRun withTlk = runIn(dir, "steady.nam", "steady.lst");
    const ModelRun without = runIn(dir, "plain.nam", "plain.lst");
    ASSERT_EQ(withTlk.status, 0) << withTlk.err;
    ASSERT_EQ(without.status, 0) << without.err;
    const auto& lst = withTlk.listing;
    std::size_t at = 0;
    while (at < lst.size() && lst[at] != "0TLK1--TRANSIENT LEAKAGE PACKAGE, VERSION 1, 04/07/93")
        ++at;
    ASSERT_LT(at + 2, lst.size());
    EXPECT_EQ(lst[at + 1], " TRANSIENT-LEAKAGE INAPPROPRIATE FOR STEADY-STATE PROBLEM.");
    EXPECT_EQ(lst[at + 2], " OPTION CANCELLED, SIMULATION CONTINUING.");
    for (const auto& r : lst) {
        EXPECT_EQ(r.find("C.B. STORAGE"), std::string::npos) << r;
        EXPECT_EQ(r.find("TRANSIENT LEAKAGE\""), std::string::npos) << r;
    }
    EXPECT_EQ(vtest::readFile(dir + "/steady.hds"), vtest::readFile(dir + "/plain.hds"));
}

TEST(TlkModels, EveryPrintedBudgetBalancesAndStartsWithTheUnitsRows) {
    struct Case {
        const char* model;
        const char* name;
        std::size_t budgets;
    };
    for (const Case& c : {Case{"tlk_pair", "pair", 46}, Case{"tlk_drained", "drained", 42}}) {
        const std::string dir = modelCopy(c.model, std::string("balance_") + c.name);
        const ModelRun run = runIn(dir, std::string(c.name) + ".nam", std::string(c.name) + ".lst");
        ASSERT_EQ(run.status, 0) << run.err;
        const auto d = vtest::budgetDiscrepancies(run.listing);
        EXPECT_EQ(d.size(), 2 * c.budgets) << c.model;
        for (double v : d) EXPECT_LT(std::fabs(v), 0.01) << c.model;
        std::vector<std::string> labels;
        for (const auto& r : run.listing) {
            if (r.rfind("           IN:", 0) == 0) labels.clear();
            if (r.rfind("            TOTAL IN", 0) == 0) break;
            if (r.size() > 22 && r.compare(20, 2, " =") == 0) labels.push_back(r.substr(4, 16));
        }
        ASSERT_GE(labels.size(), 4u) << c.model;
        EXPECT_EQ(labels[0], "    C.B. STORAGE");
        EXPECT_EQ(labels[1], "    C.H. LEAKAGE");
        EXPECT_EQ(labels[2], "         STORAGE");
        EXPECT_EQ(labels[3], "   CONSTANT HEAD");
    }
}

TEST(TlkDrained, LowerLayerBelowItsTopTakesTheLeakageFromItsTop) {
    const std::string dir = modelCopy("tlk_drained", "drained");
    const ModelRun run = runIn(dir, "drained.nam", "drained.lst");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto heads = stepHeads(dir + "/drained.hds");
    ASSERT_EQ(heads.size(), 42u);
    const double ha = (100.0 * 10.0 + 5.0) / 101.0, hb = (ha - 5.0) / 100.0;
    EXPECT_NEAR(heads.back().h[1], ha, 1e-5);
    EXPECT_NEAR(heads.back().h[3], hb, 1e-6);
    const auto flows = budgetRecords(dir + "/drained.cbc");
    const auto* top = flowsOf(flows, 2, 2, "     FLOW IN TOP");
    const auto* base = flowsOf(flows, 2, 2, "    FLOW IN BASE");
    ASSERT_TRUE(top && base);
    EXPECT_NEAR((*top)[1], ha - 5.0, 1e-5);
    EXPECT_NEAR((*base)[1], -(ha - 5.0), 1e-5);
    // The flow package no longer connects the two layers at the unit's cell.
    for (const auto& s : heads) {
        const auto* lower = flowsOf(flows, s.kper, s.kstp, "FLOW LOWER FACE ");
        ASSERT_NE(lower, nullptr);
        EXPECT_EQ((*lower)[1], 0.0f) << s.kper << " " << s.kstp;
    }
}

// ------------------------------------------------------ hand-set grids ----

constexpr int kList = 6;

// A model context with the basic arrays, the layer types and TOP in X, the
// block-centred slot on, and the package's input on in-memory unit 12.
struct Hand {
    Units units;
    std::unique_ptr<Model> mp;
    Model& m;
    Hand(int nl, int nr, int nc, const std::vector<int>& laycon, const std::string& input)
        : mp(std::make_unique<Model>(units, 40000)), m(*mp) {
        units.openMemory(kList, "hand.lst", "", Form::Formatted);
        m.LSTUNIT = kList;
        vtest::reserveBasicArrays(m, nl, nr, nc);
        for (int k = 1; k <= nl; ++k) m.LAYCON[k] = laycon[static_cast<std::size_t>(k - 1)];
        fillLayerSlots(m);
        reserveX(m, m.LXTOP, static_cast<int64>(nr) * nc * layerSlotCounts(m).k23);
        for (int j = 0; j < nc; ++j) m.R(m.LXDELR)[j] = 1.0f;
        for (int i = 0; i < nr; ++i) m.R(m.LXDELC)[i] = 1.0f;
        m.PKGUNIT[SLOT_BCF] = 11;
        m.PKGUNIT[SLOT_TLK] = 12;
        units.openMemory(12, "hand.tlk", input, Form::Formatted);
        m.DELT = 1.0f;
        m.KPERIOD = m.KSTEP = 1;
    }
    std::vector<std::string> listing() const { return vtest::memoryRecords(units, kList); }
    Tlk1State& s() { return *m.tlk1; }
    float* X(int64 lx) { return m.R(lx); }
};

std::string fixedInts(std::initializer_list<int> v) {
    std::string s;
    char f[16];
    for (int x : v) {
        std::snprintf(f, sizeof f, "%10d", x);
        s += f;
    }
    return s;
}

TEST(TlkAllocation, ListingAndArraysInTheirStorageOrder) {
    Hand h(3, 2, 3, {0, 2, 3}, fixedInts({2, -1, 0, 31, 32}) + "\n 1 2\n");
    h.units.openMemory(31, "save.rst", "", Form::Unformatted);
    h.units.openMemory(32, "read.rst", "", Form::Unformatted);
    const int64 before = h.m.XNEXT - 1;
    TLK1AL(h.m);
    char total[64];
    std::snprintf(total, sizeof total, " %6lldELEMENTS OF X ARRAY USED OUT OF   40000",
                  static_cast<long long>(before + 202));
    const std::vector<std::string> want = {
        "0TLK1--TRANSIENT LEAKAGE PACKAGE, VERSION 1, 04/07/93",
        "   2 CONFINING UNITS INCLUDE TRANSIENT LEAKAGE",
        " CELL-BY-CELL FLOWS WILL BE PRINTED WHEN ICBCFL NOT 0",
        " DEFAULT OF 3 TERMS WILL BE USED IN M1 SERIES",
        " RESTART RECORDS WILL BE SAVED AT END OF SIMULATION ON UNIT  31",
        " RESTART RECORDS WILL BE READ AT START OF SIMULATION ON UNIT  32",
        "    202ELEMENTS IN X ARRAY ARE USED FOR TRANSIENT LEAKAGE",  // 12 cells x 16 + 6 + 4
        total,
    };
    EXPECT_EQ(h.listing(), want);
    const Tlk1State& s = h.s();
    EXPECT_EQ(s.NTKCEL, 12);
    EXPECT_EQ(s.NTKCM1, 36);
    EXPECT_EQ(s.NTKC2, 24);
    EXPECT_EQ(s.ITKLAY, (std::vector<int>{0, 1, 2}));
    // Storage order TKC, TKD, TKCB, TKCA, TKSA, TKSB, TKA1, TKA2, TKB1, TKB2,
    // TKP1, TKP2, TKQ1, TKQ2.
    const std::pair<int64, int64> order[] = {
        {s.LXTKC, 0},   {s.LXTKD, 12},   {s.LXTKCB, 24},  {s.LXTKCA, 36}, {s.LXTKSA, 48},
        {s.LXTKSB, 60}, {s.LXTKA1, 72},  {s.LXTKA2, 75},  {s.LXTKB1, 77}, {s.LXTKB2, 80},
        {s.LXTKP1, 82}, {s.LXTKP2, 118}, {s.LXTKQ1, 142}, {s.LXTKQ2, 178}};
    for (const auto& [lx, offset] : order) EXPECT_EQ(lx, before + 1 + offset);
}

TEST(TlkAllocation, TermsOfTheFirstSeries) {
    struct Case {
        int given, used;
        const char* line;
        float a1First, b1Last;
    };
    const Case cases[] = {
        {0, 3, " DEFAULT OF 3 TERMS WILL BE USED IN M1 SERIES", 0.2648731f, 49639.1f},
        {1, 3, " DEFAULT OF 3 TERMS WILL BE USED IN M1 SERIES", 0.2648731f, 49639.1f},
        {6, 3, " DEFAULT OF 3 TERMS WILL BE USED IN M1 SERIES", 0.2648731f, 49639.1f},
        {-3, 3, " DEFAULT OF 3 TERMS WILL BE USED IN M1 SERIES", 0.2648731f, 49639.1f},
        {2, 2, " NUMBER OF TERMS IN M1 SERIES IS 2", 0.2868101f, 1702.46f},
        {3, 3, " NUMBER OF TERMS IN M1 SERIES IS 3", 0.2648731f, 49639.1f},
        {4, 4, " NUMBER OF TERMS IN M1 SERIES IS 4", 0.2375983f, 211276.0f},
        {5, 5, " NUMBER OF TERMS IN M1 SERIES IS 5", 0.2243858f, 631121.0f},
    };
    for (const Case& c : cases) {
        Hand h(
            2, 1, 1, {0, 0},
            fixedInts({1, 0, c.given, 0, 0}) + "\n 1\nCONSTANT 1.0\nCONSTANT 1.0\nCONSTANT 1.0\n");
        TLK1AL(h.m);
        TLK1RP(h.m);
        const auto lst = h.listing();
        ASSERT_GE(lst.size(), 4u);
        EXPECT_EQ(lst[3], c.line) << c.given;
        EXPECT_EQ(h.s().NTKM1, c.used) << c.given;
        EXPECT_EQ(h.X(h.s().LXTKA1)[0], c.a1First) << c.given;
        EXPECT_EQ(h.X(h.s().LXTKB1)[c.used - 1], c.b1Last) << c.given;
        EXPECT_EQ(h.X(h.s().LXTKA2)[0], -0.25754f);
        EXPECT_EQ(h.X(h.s().LXTKB2)[1], 19.805f);
    }
}

TEST(TlkAllocation, UpperLayersContinueOnTheNextRecordAfterForty) {
    std::string layers;
    for (int k = 1; k <= 40; ++k) layers += (k < 10 ? " " : "") + std::to_string(k);
    std::vector<int> laycon(42, 0);
    Hand h(42, 1, 1, laycon, fixedInts({41, 0, 3, 0, 0}) + "\n" + layers + "\n41\n");
    TLK1AL(h.m);
    ASSERT_EQ(h.s().ITKLAY.size(), 42u);
    for (int i = 1; i <= 41; ++i) EXPECT_EQ(h.s().ITKLAY[static_cast<std::size_t>(i)], i);
}

TEST(TlkAllocation, SameUpperLayerTwiceStops) {
    Hand h(3, 1, 1, {0, 0, 0}, fixedInts({2, 0, 3, 0, 0}) + "\n 2 2\n");
    EXPECT_THROW(TLK1AL(h.m), OrderlyStop);
    EXPECT_EQ(h.listing().back(),
              " TLK1: CONFINING UNIT 2: UPPER LAYER ITKLAY = 2 IS ALREADY THE UPPER LAYER OF "
              "CONFINING UNIT 1");
}

TEST(TlkPrepare, TableOfUnitsAndCellsLeftOut) {
    // Cells 2 by 3 (area 6); column 2 has no conductivity, 3 no thickness,
    // 4 no specific storage.
    Hand h(2, 1, 4, {0, 0},
           fixedInts({1, 0, 3, 0, 0}) +
               "\n 1\nINTERNAL 1.0 (FREE) -1\n2 0 2 2\nINTERNAL 1.0 (FREE) -1\n4 4 0 4\n"
               "INTERNAL 1.0 (FREE) -1\n0.25 0.25 0.25 0\n");
    for (int j = 0; j < 4; ++j) h.m.R(h.m.LXDELR)[j] = 2.0f;
    h.m.R(h.m.LXDELC)[0] = 3.0f;
    TLK1AL(h.m);
    const std::size_t from = h.listing().size();
    TLK1RP(h.m);
    const auto lst = h.listing();
    const std::vector<std::string> table = {
        "0     The following confining units with transient leakage are active:",
        "                       Model     Model",
        "        Confining      layer     layer",
        "           unit        above     below",
        "      ----------------------------------",
        "            1            1         2",
        "",
    };
    ASSERT_GE(lst.size(), from + table.size());
    EXPECT_EQ(std::vector<std::string>(lst.begin() + static_cast<long>(from),
                                       lst.begin() + static_cast<long>(from + table.size())),
              table);
    const float* TKC = h.X(h.s().LXTKC);
    const float* TKD = h.X(h.s().LXTKD);
    EXPECT_FLOAT_EQ(TKC[0], 6.0f * 2.0f / 4.0f);            // area K / b
    EXPECT_FLOAT_EQ(TKD[0], 2.0f / (4.0f * 4.0f * 0.25f));  // K / (b^2 Ss)
    for (int c = 1; c < 4; ++c) {
        EXPECT_EQ(TKC[c], 0.0f) << c;
        EXPECT_EQ(TKD[c], 0.0f) << c;
    }
}

TEST(TlkSeriesFunction, PolynomialUpToOneTenthThenTheExponential) {
    // The polynomial is the series of 1 - exp(-y) cut after y^4: at 0.1 it
    // lies 8e-8 below the exponential form, about ten float steps.
    const auto taylor = [](double y) { return y - y * y / 2 + y * y * y / 6 - y * y * y * y / 24; };
    struct Case {
        float y;
        bool polynomial;
    };
    for (const Case& c : {Case{0.0f, true}, Case{0.05f, true}, Case{0.1f, true},
                          Case{0.1000001f, false}, Case{2.0f, false}}) {
        const double y = c.y;
        const double want = c.polynomial ? taylor(y) : 1.0 - std::exp(-y);
        EXPECT_NEAR(STLK1E(c.y), want, 1e-7 * want) << c.y;  // within a float step
    }
    EXPECT_GT(
        std::fabs(static_cast<double>(STLK1E(0.1f)) - (1.0 - std::exp(-static_cast<double>(0.1f)))),
        5e-8);
}

// One unit between two layers of six cells, area 6, conductance 3, rate
// constant 0.5. Column 1: both sides variable; 2: constant head above; 3:
// constant head on both sides; 4: no-flow below; 5: left out (no specific
// storage); 6: constant head below. Heads 2, 3, 3, 2, 2, 2 above, 1 below.
struct SixCells : Hand {
    SixCells()
        : Hand(2, 1, 6, {0, 0},
               fixedInts({1, 40, 3, 0, 0}) +
                   "\n 1\nCONSTANT 2.0\nCONSTANT 4.0\nINTERNAL 1.0 (FREE) -1\n0.25 0.25 0.25 0.25 "
                   "0 0.25\n") {
        units.openMemory(40, "hand.cbc", "", Form::Unformatted);
        m.R(m.LXDELC)[0] = 6.0f;
        TLK1AL(m);
        TLK1RP(m);
        const std::int32_t ib[12] = {1, -1, -1, 1, 1, 1, 1, 1, -1, 0, 1, -1};
        const double head[12] = {2, 3, 3, 2, 2, 2, 1, 1, 1, 1, 1, 1};
        for (int n = 0; n < 12; ++n) {
            m.I(m.LXIBOUND)[n] = ib[n];
            m.D(m.LXHNEW)[n] = head[n];
        }
        for (int c = 0; c < 6; ++c) {
            m.R(m.LXCV)[c] = 7.0f;                       // the flow package's own values
            X(s().LXTKSA)[c] = X(s().LXTKSB)[c] = 9.0f;  // terms of an earlier step
        }
    }
};

TEST(TlkStep, CellsTakingPartInAdvanceFormulationAndBudget) {
    SixCells h;
    const Tlk1State& s = h.s();
    ASSERT_FLOAT_EQ(h.X(s.LXTKC)[0], 3.0f);
    TLK1AD(h.m);
    const float* TKCA = h.X(s.LXTKCA);
    const float* TKCB = h.X(s.LXTKCB);
    for (int c : {0, 1, 5}) {
        EXPECT_LT(TKCA[c], -3.0f) << c;
        EXPECT_GT(TKCB[c], 0.0f) << c;
    }
    for (int c = 2; c < 5; ++c) {
        EXPECT_EQ(TKCA[c], 0.0f) << c;
        EXPECT_EQ(TKCB[c], 0.0f) << c;
        EXPECT_EQ(h.X(s.LXTKSA)[c], 0.0f) << c;  // skipped: old terms cleared
        EXPECT_EQ(h.X(s.LXTKSB)[c], 0.0f) << c;
    }

    TLK1FM(h.m);
    const float* CV = h.m.R(h.m.LXCV);
    const float* HCOF = h.m.R(h.m.LXHCOF);
    EXPECT_EQ(CV[0], TKCB[0]);
    EXPECT_EQ(CV[1], TKCB[1]);
    EXPECT_EQ(CV[2], 0.0f);  // both constant head: no coupling this step
    EXPECT_EQ(CV[3], 0.0f);  // no-flow below: no connection
    EXPECT_EQ(CV[4], 7.0f);  // left out: the flow package's own leakance
    EXPECT_EQ(CV[5], TKCB[5]);
    EXPECT_FLOAT_EQ(HCOF[0], TKCA[0] + TKCB[0]);
    EXPECT_FLOAT_EQ(HCOF[5], TKCA[0] + TKCB[0]);
    for (int n : {3, 4, 9, 10}) EXPECT_EQ(HCOF[n], 0.0f) << n;

    // Heads unchanged since the start of the first step: the flows are the
    // steady leakage 3 (hb - ha) and 3 (ha - hb), nothing goes to storage.
    h.m.ICBCFL = 1;
    h.m.NBUD = 1;
    TLK1BD(h.m);
    EXPECT_EQ(h.m.NBUD, 3);
    EXPECT_EQ(h.m.BUDLBL[0], "    C.B. STORAGE");
    EXPECT_EQ(h.m.BUDLBL[1], "    C.H. LEAKAGE");
    EXPECT_NEAR(h.m.BUDVAL[0][2], 0.0, 1e-5);
    EXPECT_NEAR(h.m.BUDVAL[0][3], 0.0, 1e-5);
    EXPECT_NEAR(h.m.BUDVAL[1][2], 6.0, 1e-5);  // column 2 gives 3 x (3 - 1) from its constant head
    EXPECT_NEAR(h.m.BUDVAL[1][3], 3.0, 1e-5);  // column 6 gives 3 x (2 - 1) to its constant head
    for (int c : {0, 1, 2, 3, 5}) EXPECT_EQ(CV[c], 0.0f) << c;
    EXPECT_EQ(CV[4], 7.0f);

    // Three full-array records; face values only at budgeted cells.
    std::vector<std::vector<float>> data;
    std::vector<std::string> labels;
    const std::string bytes = h.units.memoryContents(40);
    for (std::size_t p = 0; p + 4 <= bytes.size();) {
        std::uint32_t n;
        std::memcpy(&n, bytes.data() + p, 4);
        const char* d = bytes.data() + p + 4;
        if (n == 36) {
            labels.emplace_back(d + 8, 16);
        } else {
            data.emplace_back(n / 4);
            std::memcpy(data.back().data(), d, n);
        }
        p += 8 + n;
    }
    ASSERT_EQ(labels, (std::vector<std::string>{"    C.B. STORAGE", "     FLOW IN TOP",
                                                "    FLOW IN BASE"}));
    ASSERT_EQ(data.size(), 3u);
    const float top[6] = {3, 6, 0, 0, 0, 3}, base[6] = {-3, -6, 0, 0, 0, -3};
    for (int c = 0; c < 6; ++c) {
        EXPECT_NEAR(data[0][static_cast<std::size_t>(c)], 0.0, 1e-5) << c;
        EXPECT_NEAR(data[1][static_cast<std::size_t>(c)], top[c], 1e-5) << c;
        EXPECT_NEAR(data[2][static_cast<std::size_t>(c)], base[c], 1e-5) << c;
    }
    for (int n = 6; n < 12; ++n)
        for (const auto& rec : data) EXPECT_EQ(rec[static_cast<std::size_t>(n)], 0.0f) << n;
}

TEST(TlkStep, StepFarBeyondTheTimeConstantIsTheSteadyLimit) {
    // Rate constant 1: the step length is the series argument x1.
    struct Case {
        float delt;
        bool series;
    };
    for (const Case& c : {Case{1000.0f, true}, Case{1001.0f, false}}) {
        Hand h(2, 1, 1, {0, 0},
               fixedInts({1, 0, 3, 0, 0}) + "\n 1\nCONSTANT 1.0\nCONSTANT 1.0\nCONSTANT 1.0\n");
        TLK1AL(h.m);
        TLK1RP(h.m);
        Tlk1State& s = h.s();
        s.TKTIME = 5.0f;  // a later step: the previous heads enter the states
        s.TKDTOLD = 2.0f;
        for (int64 n = 0; n < s.NTKCM1; ++n) h.X(s.LXTKP1)[n] = h.X(s.LXTKQ1)[n] = 0.5f;
        for (int64 n = 0; n < s.NTKC2; ++n) h.X(s.LXTKP2)[n] = h.X(s.LXTKQ2)[n] = 0.5f;
        h.m.D(h.m.LXHNEW)[0] = 4.0;
        h.m.DELT = c.delt;
        TLK1AD(h.m);
        const float ca = h.X(s.LXTKCA)[0], cb = h.X(s.LXTKCB)[0];
        if (c.series) {
            // s1 = sum A1 / 1000 with every exponential spent.
            EXPECT_NEAR(ca, -(1.0 + 0.3333333 / 1000.0), 1e-6);
            EXPECT_NEAR(cb, 1.0 - 0.1666667 / 1000.0, 1e-6);
            EXPECT_NE(h.X(s.LXTKP1)[0], 0.5f);
        } else {
            EXPECT_EQ(ca, -1.0f);
            EXPECT_EQ(cb, 1.0f);
            EXPECT_EQ(h.X(s.LXTKSA)[0], 0.0f);
            EXPECT_EQ(h.X(s.LXTKSB)[0], 0.0f);
            for (int64 n = 0; n < s.NTKCM1; ++n) EXPECT_EQ(h.X(s.LXTKP1)[n], 0.5f);
            for (int64 n = 0; n < s.NTKC2; ++n) EXPECT_EQ(h.X(s.LXTKQ2)[n], 0.5f);
        }
        EXPECT_EQ(s.TKDTOLD, c.delt);
    }
}

// The lower cell's head is limited by the top of its own layer only. Layers
// of types 2, 0, 2 (TOP slot 1 is layer 1's, slot 2 layer 3's), a unit under
// each of the first two, every head 0, unit values 1. In the first step the
// states start at zero, so with ha = 0 the memory terms are TKSA = -cond s2 hb
// and TKSB = cond s1 hb: none below layer 2, which has no top (the top of
// layer 1, 100, must not be taken for it); below layer 3 its top 50 is hb.
TEST(TlkStep, LowerHeadLimitedByTheTopOfItsOwnLayer) {
    std::string input = fixedInts({2, 0, 3, 0, 0}) + "\n 1 2\n";
    for (int a = 0; a < 6; ++a) input += "CONSTANT 1.0\n";
    Hand h(3, 1, 1, {2, 0, 2}, input);
    h.m.R(h.m.LXTOP)[0] = 100.0f;
    h.m.R(h.m.LXTOP)[1] = 50.0f;
    TLK1AL(h.m);
    TLK1RP(h.m);
    TLK1AD(h.m);
    const Tlk1State& s = h.s();
    const float* TKSA = h.X(s.LXTKSA);
    const float* TKSB = h.X(s.LXTKSB);
    EXPECT_EQ(TKSA[0], 0.0f);
    EXPECT_EQ(TKSB[0], 0.0f);
    const double cond = h.X(s.LXTKC)[1];
    const double s1 = -h.X(s.LXTKCA)[1] / cond - 1.0, s2 = h.X(s.LXTKCB)[1] / cond - 1.0;
    EXPECT_NEAR(TKSA[1], -cond * s2 * 50.0, 1e-5);
    EXPECT_NEAR(TKSB[1], cond * s1 * 50.0, 1e-5);
}

}  // namespace
