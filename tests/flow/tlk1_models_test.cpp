// Transient leakage through confining units: whole runs of tests/models/tlk_pair,
// tlk_drained and tlk_long_step against answers worked out here (closed-form
// steady heads, the unit's storage after a head rise, the step-averaged
// convolution of the two exponential series, a run split by the restart
// record, the steady leakage after a step far past the unit's time constant).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/readers.h"
#include "support/vtest.h"

namespace {

namespace fs = std::filesystem;

// Heads of a two-layer, one-row, two-column model, one entry per saved step:
// {layer 1 column 1, layer 1 column 2, layer 2 column 1, layer 2 column 2}.
struct StepHeads {
    int kper, kstp;
    float totim;
    std::array<float, 4> h;
};
std::vector<StepHeads> stepHeads(const std::string& path) {
    const auto saved = vtest::readSavedArrays(path);
    std::vector<StepHeads> steps;
    for (std::size_t r = 0; r + 1 < saved.size(); r += 2) {
        const auto& upper = saved[r].values;
        const auto& lower = saved[r + 1].values;
        if (upper.size() < 2 || lower.size() < 2) break;
        steps.push_back({saved[r].kper,
                         saved[r].kstp,
                         static_cast<float>(saved[r].totim),
                         {static_cast<float>(upper[0]), static_cast<float>(upper[1]),
                          static_cast<float>(lower[0]), static_cast<float>(lower[1])}});
    }
    return steps;
}

// The values of the cell-by-cell term `label` of a period and step; null
// when there is none.
const std::vector<double>* flowsOf(const std::vector<vtest::BudgetTerm>& all, int kper, int kstp,
                                   const std::string& label) {
    const vtest::BudgetTerm* t = vtest::findTerm(all, label, kper, kstp);
    return t ? &t->values : nullptr;
}

// The cumulative volume the unit's storage has given (positive) or taken
// (negative) at the end of each saved step: the saved storage flows of every
// cell times the step lengths.
std::vector<double> bedStorageVolumes(const std::vector<StepHeads>& heads,
                                      const std::vector<vtest::BudgetTerm>& flows) {
    std::vector<double> volumes;
    double volume = 0.0, previous = 0.0;
    for (const auto& s : heads) {
        const auto* q = flowsOf(flows, s.kper, s.kstp, "    C.B. STORAGE");
        if (q == nullptr) {
            ADD_FAILURE() << "no storage flows in period " << s.kper << " step " << s.kstp;
            break;
        }
        double sum = 0.0;
        for (double v : *q) sum += v;
        volume += sum * (s.totim - previous);
        previous = s.totim;
        volumes.push_back(volume);
    }
    return volumes;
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
    const std::string dir = vtest::copyModel("tlk_pair", "pair_steady_limit");
    const vtest::ModelRun run = vtest::runIn(dir, "pair.nam");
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
    const vtest::ModelRun plain = vtest::runIn(dir, "plain.nam");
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
    const std::string dir = vtest::copyModel("tlk_pair", "pair_storage");
    const vtest::ModelRun run = vtest::runIn(dir, "pair.nam");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto heads = stepHeads(dir + "/pair.hds");
    const auto flows = vtest::readBudgetTerms(dir + "/pair.cbc");
    ASSERT_EQ(heads.size(), 46u);
    const std::vector<double> volumes = bedStorageVolumes(heads, flows);
    ASSERT_EQ(volumes.size(), 46u);
    // Ss b A (dha + dhb) / 2 with dha + dhb = 1: taken into storage.
    EXPECT_NEAR(-volumes.back(), 1e-3 * 1.0 * 100.0 * 0.5, 1e-5);
    // The listing's cumulative volume out says the same in its 5 digits.
    const auto budgets = vtest::printedBudgets(run.listing);
    ASSERT_FALSE(budgets.empty());
    const vtest::BudgetRow* row = budgets.back().row("    C.B. STORAGE");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->volumeOutText, "       5.0000E-02");
}

// With layer 2 of column 2 held at 0 as well, only the upper side rises:
// the unit is budgeted against a constant head below it.
TEST(TlkPair, ConstantHeadBelowTheUnitHasItsOwnRow) {
    const std::string dir = vtest::copyModel("tlk_pair", "pair_held_below");
    auto bas = vtest::readRecords(dir + "/pair.bas");
    bas[8] = "-1 -1";
    vtest::writeFile(dir + "/pair.bas", vtest::crlf(bas));
    const vtest::ModelRun run = vtest::runIn(dir, "pair.nam");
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
    const std::vector<double> volumes =
        bedStorageVolumes(heads, vtest::readBudgetTerms(dir + "/pair.cbc"));
    ASSERT_EQ(volumes.size(), 46u);
    EXPECT_NEAR(-volumes.back(), 1e-3 * 1.0 * 100.0 * ha / 2.0, 1e-5);
}

TEST(TlkPair, FlowsOfTheFirstStepsFollowTheSeriesConvolution) {
    const std::string dir = vtest::copyModel("tlk_pair", "pair_series");
    const vtest::ModelRun run = vtest::runIn(dir, "pair.nam");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto heads = stepHeads(dir + "/pair.hds");
    const auto flows = vtest::readBudgetTerms(dir + "/pair.cbc");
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
    const std::string whole = vtest::copyModel("tlk_pair", "pair_whole");
    ASSERT_EQ(vtest::runIn(whole, "pair.nam").status, 0);
    const auto wholeHeads = stepHeads(whole + "/pair.hds");
    ASSERT_EQ(wholeHeads.size(), 46u);

    // First part: period 1 only, the record saved at its end.
    const std::string first = vtest::copyModel("tlk_pair", "pair_first");
    auto bas = vtest::readRecords(first + "/pair.bas");
    bas[2] = "         2         1         2         1         4";
    bas.resize(14);
    vtest::writeFile(first + "/pair.bas", vtest::crlf(bas));
    const vtest::ModelRun one = vtest::runIn(first, "pair.nam");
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
    const std::string second = vtest::copyModel("tlk_pair", "pair_second");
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
    const vtest::ModelRun two = vtest::runIn(second, "pair.nam");
    ASSERT_EQ(two.status, 0) << two.err;
    EXPECT_TRUE(vtest::hasRecord(
        two.listing, " A RESTART RECORD FOR TRANSIENT LEAKAGE HAS BEEN READ FOR TIME=" + clock));
    EXPECT_TRUE(
        vtest::hasRecord(two.listing,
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
    const std::string dir = vtest::copyModel("tlk_pair", "pair_cancelled");
    const vtest::ModelRun withTlk = vtest::runIn(dir, "steady.nam");
    const vtest::ModelRun without = vtest::runIn(dir, "plain.nam");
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
    for (const Case& c : {Case{"tlk_pair", "pair", 46}, Case{"tlk_drained", "drained", 42},
                          Case{"tlk_long_step", "long", 9}}) {
        const std::string dir = vtest::copyModel(c.model, std::string("balance_") + c.name);
        const vtest::ModelRun run = vtest::runIn(dir, std::string(c.name) + ".nam");
        ASSERT_EQ(run.status, 0) << run.err;
        const auto d = vtest::budgetDiscrepancies(run.listing);
        EXPECT_EQ(d.size(), 2 * c.budgets) << c.model;
        for (double v : d) EXPECT_LT(std::fabs(v), 0.01) << c.model;
        const auto budgets = vtest::printedBudgets(run.listing);
        ASSERT_FALSE(budgets.empty()) << c.model;
        const std::vector<std::string> labels = budgets.front().labels();
        ASSERT_GE(labels.size(), 4u) << c.model;
        EXPECT_EQ(labels[0], "    C.B. STORAGE");
        EXPECT_EQ(labels[1], "    C.H. LEAKAGE");
        EXPECT_EQ(labels[2], "         STORAGE");
        EXPECT_EQ(labels[3], "   CONSTANT HEAD");
    }
}

TEST(TlkDrained, LowerLayerBelowItsTopTakesTheLeakageFromItsTop) {
    const std::string dir = vtest::copyModel("tlk_drained", "drained");
    const vtest::ModelRun run = vtest::runIn(dir, "drained.nam");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto heads = stepHeads(dir + "/drained.hds");
    ASSERT_EQ(heads.size(), 42u);
    const double ha = (100.0 * 10.0 + 5.0) / 101.0, hb = (ha - 5.0) / 100.0;
    EXPECT_NEAR(heads.back().h[1], ha, 1e-5);
    EXPECT_NEAR(heads.back().h[3], hb, 1e-6);
    const auto flows = vtest::readBudgetTerms(dir + "/drained.cbc");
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

// tlk_long_step: conductance 1 through the unit, rate constant 10, column 2
// tied to the held heads 1 and 0 by a transmissivity of 1e6.
TEST(TlkLongStep, StepsAfterTheLongOneHaveTheSteadyLeakageAndNoBedStorage) {
    const vtest::ModelRun run = vtest::runModel("tlk_long_step", "long.nam");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto heads = stepHeads(run.path("long.hds"));
    const auto flows = vtest::readBudgetTerms(run.path("long.cbc"));
    ASSERT_EQ(heads.size(), 9u);
    // Before the long step the unit still takes water: its history counts.
    const auto* first = flowsOf(flows, 1, 1, "    C.B. STORAGE");
    ASSERT_NE(first, nullptr);
    EXPECT_LT((*first)[1], -1.0);
    for (const auto& s : heads) {
        if (s.kper == 1) continue;
        const auto* top = flowsOf(flows, s.kper, s.kstp, "     FLOW IN TOP");
        const auto* base = flowsOf(flows, s.kper, s.kstp, "    FLOW IN BASE");
        const auto* stor = flowsOf(flows, s.kper, s.kstp, "    C.B. STORAGE");
        ASSERT_TRUE(top && base && stor) << s.kper << " " << s.kstp;
        // The records hold -qa and -qb at layer 1, column 2.
        const double ha = s.h[1], hb = s.h[3];
        EXPECT_NEAR(-(*top)[1], 1.0 * (hb - ha), 1e-6) << s.kper << " " << s.kstp;
        EXPECT_NEAR(-(*base)[1], 1.0 * (ha - hb), 1e-6) << s.kper << " " << s.kstp;
        EXPECT_LT(std::fabs((*stor)[1]), 1e-6) << s.kper << " " << s.kstp;
    }
}

// Plans of stress periods for the model: the unit's cumulative storage with
// equal steps reaches Ss b A (dha + dhb) / 2; after a period of steps of
// rate x DELT 2000 it no longer changes, and it is that of the same plan
// with those steps at rate x DELT 1000 (half as long, still the series).
TEST(TlkLongStep, CumulativeBedStorageOverStepPlans) {
    struct Period {
        double length;
        int steps;
    };
    struct Plan {
        const char* name;
        std::vector<Period> periods;
        int longPeriod;  // the period of long steps; 0 for equal steps
    };
    const Plan plans[] = {
        {"40 steps of rate x DELT 0.1", {{0.4, 40}}, 0},
        {"10 steps of rate x DELT 1", {{1.0, 10}}, 0},
        {"the model's", {{0.03, 3}, {200.0, 1}, {0.05, 5}}, 2},
        {"two long steps after ten short", {{0.1, 10}, {400.0, 2}, {0.05, 5}}, 2},
    };
    // The plan written into a copy of the model, the long period's length
    // times `longScale`: the cumulative volumes at the end of every step, and
    // how many steps end with the long period.
    struct PlanRun {
        std::vector<double> volumes;
        std::size_t stepsToLongEnd = 0;
    };
    const auto run = [](const Plan& plan, double longScale) {
        const std::string dir = vtest::copyModel("tlk_long_step", "plan");
        auto bas = vtest::readRecords(dir + "/long.bas");
        char record[64];
        std::snprintf(record, sizeof record, "         2         1         2%10zu         4",
                      plan.periods.size());
        bas[2] = record;
        bas.resize(13);
        PlanRun out;
        int steps = 0;
        for (std::size_t p = 0; p < plan.periods.size(); ++p) {
            const bool isLong = static_cast<int>(p) + 1 == plan.longPeriod;
            const double length = plan.periods[p].length * (isLong ? longScale : 1.0);
            std::snprintf(record, sizeof record, "%10.4f%10d       1.0", length,
                          plan.periods[p].steps);
            bas.push_back(record);
            steps += plan.periods[p].steps;
            if (isLong) out.stepsToLongEnd = static_cast<std::size_t>(steps);
        }
        vtest::writeFile(dir + "/long.bas", vtest::crlf(bas));
        // Heads and flows saved in every step: the first step's records,
        // then one reusing them for each further step.
        auto oc = vtest::readRecords(dir + "/long.oc");
        oc.resize(3);
        oc.resize(static_cast<std::size_t>(steps) + 2, "        -1         1         1         1");
        vtest::writeFile(dir + "/long.oc", vtest::crlf(oc));
        const vtest::ModelRun r = vtest::runIn(dir, "long.nam");
        EXPECT_EQ(r.status, 0) << plan.name << ": " << r.err;
        const auto heads = stepHeads(dir + "/long.hds");
        EXPECT_EQ(heads.size(), static_cast<std::size_t>(steps)) << plan.name;
        out.volumes = bedStorageVolumes(heads, vtest::readBudgetTerms(dir + "/long.cbc"));
        return out;
    };
    for (const Plan& plan : plans) {
        const PlanRun given = run(plan, 1.0);
        ASSERT_FALSE(given.volumes.empty()) << plan.name;
        if (plan.longPeriod == 0) {
            EXPECT_NEAR(-given.volumes.back(), 1e-3 * 1.0 * 100.0 * 0.5, 1e-5) << plan.name;
            continue;
        }
        ASSERT_GE(given.volumes.size(), given.stepsToLongEnd) << plan.name;
        EXPECT_NEAR(given.volumes.back(), given.volumes[given.stepsToLongEnd - 1], 1e-7)
            << plan.name;
        const PlanRun series = run(plan, 0.5);
        ASSERT_FALSE(series.volumes.empty()) << plan.name;
        EXPECT_NEAR(given.volumes.back(), series.volumes.back(), 1e-7) << plan.name;
    }
}

}  // namespace
