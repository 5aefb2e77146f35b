// Interbed storage: the routines on hand-set cells (echo, preparation, the
// elastic and virgin terms of the formulation and the budget, refusals), and
// whole runs of the models in tests/models/ibs_*: pumped interbed cells that
// compact and recover, worked out as volume balances; elastic interbeds
// against a combined storage coefficient; the printed and saved output; a
// steady-state model that cancels the package.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flow/ibs1.h"
#include "framework/model.h"
#include "framework/stop.h"
#include "framework/units.h"
#include "framework/xarray.h"
#include "support/basic_arrays.h"
#include "support/stops.h"
#include "support/vtest.h"

namespace {

constexpr int kList = 6, kIbs = 14;

// A hand-built transient model context with the interbed input in memory on
// unit 14: unit cells, DELT 1, step 1 of 1, BUFF of its own.
struct Ibs {
    Units units;
    std::unique_ptr<Model> mp;
    Model& m;

    Ibs(int nlays, int nrows, int ncols, const std::string& input, int64 xsize = 100000)
        : mp(std::make_unique<Model>(units, xsize)), m(*mp) {
        units.openMemory(kList, "list", "", Form::Formatted);
        m.LSTUNIT = kList;
        vtest::reserveBasicArrays(m, nlays, nrows, ncols);
        m.IAPART = 1;
        for (int j = 0; j < ncols; ++j) m.R(m.LXDELR)[j] = 1.0f;
        for (int i = 0; i < nrows; ++i) m.R(m.LXDELC)[i] = 1.0f;
        m.DELT = 1.0f;
        m.KSTEP = m.KPERIOD = m.NSTEPS = 1;
        units.openMemory(kIbs, "ibs", input, Form::Formatted);
        m.PKGUNIT[SLOT_IBS] = kIbs;
    }
    std::vector<std::string> listing() const { return vtest::memoryRecords(units, kList); }
    const Ibs1State& s() const { return *m.ibs1; }
    float* hcrit() { return m.R(m.ibs1->LXIBHC); }
    float* stelas() { return m.R(m.ibs1->LXIBSE); }
    float* stvirg() { return m.R(m.ibs1->LXIBSV); }
    float* bedcmp() { return m.R(m.ibs1->LXIBCP); }
};

std::string lines(const std::vector<std::string>& recs) {
    std::string s;
    for (const auto& r : recs) s += "[" + r + "]\n";
    return s;
}

}  // namespace

// ------------------------------------------------------------ allocation ----

TEST(IbsAllocation, EchoLayerListAndWorkArrayReport) {
    // 85 flagged layers of one cell: flags on three records (40, 40, 5), the
    // layer list wraps after 80 numbers, four arrays of 85 elements.
    std::string flags[3];
    for (int k = 1; k <= 85; ++k) flags[(k - 1) / 40] += " 1";
    Ibs t(85, 1, 1, "        40         1\n" + flags[0] + "\n" + flags[1] + "\n" + flags[2] + "\n");
    t.units.openMemory(40, "cbc", "", Form::Unformatted);
    const int64 xnext0 = t.m.XNEXT;
    IBS1AL(t.m);
    std::string first = " INTERBED STORAGE IN LAYER(S) ";
    for (int k = 1; k <= 80; ++k) {
        char b[4];
        std::snprintf(b, sizeof b, "%2d", k);
        first += b;
    }
    char total[64];
    std::snprintf(total, sizeof total, " %8lld ELEMENTS OF X ARRAY USED OUT OF  100000",
                  static_cast<long long>(xnext0 - 1 + 340));
    const std::vector<std::string> want = {
        "0IBS1 -- INTERBED STORAGE PACKAGE, VERSION 1, 06/07/96 INPUT READ FROM UNIT 14",
        " CELL-BY-CELL FLOW TERMS WILL BE SAVED ON UNIT 40",
        " OUTPUT CONTROL RECORDS FOR IBS1 PACKAGE WILL BE READ EACH TIME STEP.",
        first,
        " INTERBED STORAGE IN LAYER(S) 8182838485",
        "      340 ELEMENTS OF X ARRAY USED FOR INTERBED STORAGE",
        total};
    EXPECT_EQ(t.listing(), want) << lines(t.listing());
    EXPECT_EQ(t.s().nib, 85);
    EXPECT_EQ(t.s().LXIBHC, xnext0);
    EXPECT_EQ(t.s().LXIBSE, xnext0 + 85);
    EXPECT_EQ(t.s().LXIBSV, xnext0 + 170);
    EXPECT_EQ(t.s().LXIBCP, xnext0 + 255);
    EXPECT_EQ(t.m.PKGUNIT[SLOT_IBS], kIbs);
}

TEST(IbsAllocation, NoLayerFlaggedStillAppendsAZeroBudgetRow) {
    // Nothing reserved, nothing read at preparation but the settings record.
    Ibs t(3, 2, 2,
          "         0         1\n 0 0 0\n         0         0         0         0         0        "
          " 0\n");
    const int64 xnext0 = t.m.XNEXT;
    IBS1AL(t.m);
    const auto lst = t.listing();
    ASSERT_GE(lst.size(), 4u);
    EXPECT_EQ(lst[2], " INTERBED STORAGE IN LAYER(S) ");
    EXPECT_EQ(lst[3], "        0 ELEMENTS OF X ARRAY USED FOR INTERBED STORAGE");
    EXPECT_EQ(t.m.XNEXT, xnext0);
    IBS1RP(t.m);
    IBS1FM(t.m);
    t.m.BUDVAL[0][0] = 7.0f;  // a row left from an earlier step keeps accumulating
    IBS1BD(t.m);
    EXPECT_EQ(t.m.NBUD, 2);
    EXPECT_EQ(t.m.BUDLBL[0], "INTERBED STORAGE");
    EXPECT_EQ(t.m.BUDVAL[0][0], 7.0f);
    EXPECT_EQ(t.m.BUDVAL[0][2], 0.0f);
    EXPECT_EQ(t.m.BUDVAL[0][3], 0.0f);
}

TEST(IbsAllocation, OverflowOfTheWorkArrayIsReportedNotStopped) {
    // The basic arrays of 100 cells take 924 elements; the interbeds 400 more.
    Ibs t(1, 10, 10, "         0         0\n 1\n", 1000);
    IBS1AL(t.m);
    const auto lst = t.listing();
    EXPECT_EQ(lst.back(), "    ***X ARRAY MUST BE MADE LARGER***");
    EXPECT_GT(t.m.XNEXT - 1, t.m.XSIZE);
}

TEST(IbsAllocation, SteadyStateWithdrawsAfterTheBanner) {
    Ibs t(1, 1, 1, "");  // nothing may be read
    t.m.ISTEADY = 1;
    const int64 xnext0 = t.m.XNEXT;
    IBS1AL(t.m);
    const std::vector<std::string> want = {
        "0IBS1 -- INTERBED STORAGE PACKAGE, VERSION 1, 06/07/96 INPUT READ FROM UNIT 14",
        " INTERBED STORAGE INAPPROPRIATE FOR STEADY-STATE PROBLEM.",
        " OPTION CANCELLED, SIMULATION CONTINUING."};
    EXPECT_EQ(t.listing(), want);
    EXPECT_EQ(t.m.PKGUNIT[SLOT_IBS], 0);
    EXPECT_EQ(t.m.XNEXT, xnext0);
}

// ----------------------------------------------------------- preparation ----

TEST(IbsPreparation, CriticalHeadLoweredOnlyWhereCellsTakePartAndCapacitiesTimesArea) {
    // Columns: variable head, constant head, no flow, variable head above.
    Ibs t(1, 1, 4,
          "         0         1\n 1\n"
          "CONSTANT 10.0\nCONSTANT 0.5\nCONSTANT 2.0\nCONSTANT 0.25\n"
          "        -4        12         0        51         0        53\n");
    t.units.openMemory(51, "sub", "", Form::Unformatted);
    t.units.openMemory(53, "crh", "", Form::Unformatted);
    const float delr[4] = {2, 3, 4, 5};
    for (int j = 0; j < 4; ++j) t.m.R(t.m.LXDELR)[j] = delr[j];
    t.m.R(t.m.LXDELC)[0] = 10.0f;
    const int ibound[4] = {1, -1, 0, 1};
    const double hnew[4] = {5.000000001, 5.0, -999.0, 20.0};
    for (int j = 0; j < 4; ++j) {
        t.m.I(t.m.LXIBOUND)[j] = ibound[j];
        t.m.D(t.m.LXHNEW)[j] = hnew[j];
    }
    IBS1AL(t.m);
    IBS1RP(t.m);
    const float hcrit[4] = {5.0f, 5.0f, 10.0f, 10.0f};  // the no-flow cell keeps the value read
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(t.hcrit()[j], hcrit[j]) << "column " << j + 1;
        EXPECT_FLOAT_EQ(t.stelas()[j], 0.5f * delr[j] * 10.0f) << "column " << j + 1;
        EXPECT_FLOAT_EQ(t.stvirg()[j], 2.0f * delr[j] * 10.0f) << "column " << j + 1;
        EXPECT_EQ(t.bedcmp()[j], 0.25f) << "compaction is a length, not multiplied";
    }
    const auto lst = t.listing();
    const std::vector<std::string> tail(lst.end() - 5, lst.end());
    const std::vector<std::string> want = {
        "0    SUBSIDENCE PRINT FORMAT IS NUMBER  -4", "     COMPACTION PRINT FORMAT IS NUMBER  12",
        "  CRITICAL HEAD PRINT FORMAT IS NUMBER   0", "0    UNIT FOR SAVING SUBSIDENCE IS  51",
        "  UNIT FOR SAVING CRITICAL HEAD IS  53"};
    EXPECT_EQ(tail, want) << lines(lst);
    EXPECT_EQ(t.s().IFMSUB, -4);
    EXPECT_EQ(t.s().IUNCOM, 0);
    EXPECT_EQ(t.s().IUNCRH, 53);
}

// --------------------------------------------- formulation and budget ----

namespace {

// One interbed layer over the whole grid with hand-set capacities.
void handSetInterbeds(Ibs& t, float se, float sv, float hc, float compaction) {
    t.m.ibs1 = std::make_unique<Ibs1State>();
    Ibs1State& s = *t.m.ibs1;
    s.nib = 1;
    s.LAYER[1] = 1;
    s.IBSFLG[1] = 1;
    const int64 n = static_cast<int64>(t.m.NCOLS) * t.m.NROWS;
    reserveX(t.m, s.LXIBHC, n);
    reserveX(t.m, s.LXIBSE, n);
    reserveX(t.m, s.LXIBSV, n);
    reserveX(t.m, s.LXIBCP, n);
    for (int64 c = 0; c < n; ++c) {
        t.hcrit()[c] = hc;
        t.stelas()[c] = se;
        t.stvirg()[c] = sv;
        t.bedcmp()[c] = compaction;
    }
}

}  // namespace

TEST(IbsFormulation, ElasticAtAndAboveTheCriticalHeadVirginBelowIt) {
    // DELT 2: rd 0.5, elastic 4 -> s1 2, virgin 40 -> s2 20; hc 10, HPREV 12,
    // HCOF and RHS 1 on entry.
    //   elastic: HCOF 1 - 2 = -1,   RHS 1 - 2 x 12 = -23
    //   virgin:  HCOF 1 - 20 = -19, RHS (1 - 18 x 10) - 2 x 12 = -203
    struct Case {
        const char* name;
        double hnew;
        int ibound;
        float hcof, rhs;
    };
    const Case cases[] = {
        {"above", 11.0, 1, -1.0f, -23.0f},
        {"equal", 10.0, 1, -1.0f, -23.0f},
        {"below in 8 bytes only", 10.0 - 1e-9, 1, -19.0f, -203.0f},
        {"below", 8.0, 1, -19.0f, -203.0f},
        {"constant head", 8.0, -1, 1.0f, 1.0f},
        {"no flow", 8.0, 0, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        Ibs t(1, 1, 1, "");
        handSetInterbeds(t, 4.0f, 40.0f, 10.0f, 0.0f);
        t.m.DELT = 2.0f;
        t.m.I(t.m.LXIBOUND)[0] = c.ibound;
        t.m.D(t.m.LXHNEW)[0] = c.hnew;
        t.m.R(t.m.LXHPREV)[0] = 12.0f;
        t.m.R(t.m.LXHCOF)[0] = 1.0f;
        t.m.R(t.m.LXRHS)[0] = 1.0f;
        IBS1FM(t.m);
        EXPECT_EQ(t.m.R(t.m.LXHCOF)[0], c.hcof) << c.name;
        EXPECT_EQ(t.m.R(t.m.LXRHS)[0], c.rhs) << c.name;
    }
}

TEST(IbsBudget, VolumesCompactionCriticalHeadAndCellByCellRecord) {
    // Cells of area 10, capacities se 4 and sv 40, hc 10, HPREV 12, DELT 3,
    // starting compaction 0.5:
    //   1 h 11: elastic, v = 4 x 1 = 4
    //   2 h 8: virgin, v = 36 x 10 + 48 - 320 = 88, hc -> 8
    //   3 h 10 - 1e-9: 10 in 4 bytes, elastic, v = 8, hc stays
    //   4 h 14: elastic, v = -8 (the interbeds take water)
    //   5 no flow: nothing
    Ibs t(1, 1, 5, "");
    handSetInterbeds(t, 4.0f, 40.0f, 10.0f, 0.5f);
    for (int j = 0; j < 5; ++j) t.m.R(t.m.LXDELR)[j] = 2.0f;
    t.m.R(t.m.LXDELC)[0] = 5.0f;
    t.m.DELT = 3.0f;
    const double h[5] = {11.0, 8.0, 10.0 - 1e-9, 14.0, 0.0};
    for (int j = 0; j < 5; ++j) {
        t.m.D(t.m.LXHNEW)[j] = h[j];
        t.m.R(t.m.LXHPREV)[j] = 12.0f;
    }
    t.m.I(t.m.LXIBOUND)[4] = 0;
    t.m.ibs1->ICBIBS = 40;
    t.units.openMemory(40, "cbc", "", Form::Unformatted);
    t.m.ICBCFL = 2;  // the compact form asked for: the interbeds write the full array anyway
    IBS1BD(t.m);

    const float rd = static_cast<float>(1.0 / 3.0);
    const float compaction[5] = {0.9f, 9.3f, 1.3f, -0.3f, 0.5f};
    const float hcrit[5] = {10.0f, 8.0f, 10.0f, 10.0f, 10.0f};
    const float v[5] = {4.0f, 88.0f, 8.0f, -8.0f, 0.0f};
    for (int j = 0; j < 5; ++j) {
        EXPECT_FLOAT_EQ(t.bedcmp()[j], compaction[j]) << "column " << j + 1;
        EXPECT_EQ(t.hcrit()[j], hcrit[j]) << "column " << j + 1;
    }
    EXPECT_EQ(t.m.NBUD, 2);
    EXPECT_EQ(t.m.BUDLBL[0], "INTERBED STORAGE");
    EXPECT_EQ(t.m.BUDVAL[0][0], 100.0f) << "cumulative in is the volume itself";
    EXPECT_EQ(t.m.BUDVAL[0][1], 8.0f);
    EXPECT_EQ(t.m.BUDVAL[0][2], static_cast<float>(100.0 * rd));
    EXPECT_EQ(t.m.BUDVAL[0][3], static_cast<float>(8.0 * rd));

    const auto recs = vtest::readBinaryRecords([&] {
        const std::string path = vtest::freshDir("ibs_budget") + "/cbc";
        vtest::writeFile(path, t.units.memoryContents(40));
        return path;
    }());
    ASSERT_EQ(recs.size(), 2u);
    ASSERT_EQ(recs[0].size(), 36u);
    EXPECT_EQ(std::string(recs[0].begin() + 8, recs[0].begin() + 24), "INTERBED STORAGE");
    EXPECT_EQ(vtest::i32At(recs[0], 32), 1) << "full-array form: a positive layer count";
    ASSERT_EQ(recs[1].size(), 20u);
    for (int j = 0; j < 5; ++j)
        EXPECT_EQ(vtest::f32At(recs[1], 4 * j), static_cast<float>(static_cast<double>(v[j]) * rd))
            << j + 1;
    EXPECT_EQ(t.listing().back(),
              " UBUDSV SAVING \"INTERBED STORAGE\" ON UNIT 40 AT TIME STEP  1, STRESS PERIOD  1");

    // A second step on the same heads: cell 2 is now at its critical head
    // (elastic, 16), so the cumulative volume in grows by 4 + 16 + 8.
    t.m.NBUD = 1;
    t.m.ICBCFL = 0;
    IBS1BD(t.m);
    EXPECT_EQ(t.m.BUDVAL[0][0], 128.0f);
    EXPECT_EQ(t.m.BUDVAL[0][1], 16.0f);
    EXPECT_FLOAT_EQ(t.bedcmp()[1], 10.9f);
    EXPECT_EQ(t.units.memoryContents(40).size(), 2u * 8u + 36u + 20u) << "no record without ICBCFL";
}

// -------------------------------------------------------------- refusals ----

TEST(IbsRefusals, StopWithAMessageNamingTheEntryAndValue) {
    const std::string good = "CONSTANT 5.0\nCONSTANT 1.0E-4\nCONSTANT 1.0E-3\nCONSTANT 0.0\n";
    struct Case {
        const char* name;
        std::string input;
        std::function<void(Ibs&)> setup;
        const char* message;
    };
    const auto noSetup = [](Ibs&) {};
    const Case cases[] = {
        {"negative elastic storage",
         "         0         0\n 1\nCONSTANT 5.0\nINTERNAL 1.0 (FREE) -1\n1.0E-4 -0.05\nCONSTANT "
         "1.0E-3\nCONSTANT 0.0\n",
         noSetup,
         " IBS1: ELASTIC INTERBED STORAGE OF LAYER 1 ROW 1 COLUMN 2 IS -5.000000E-02; ONLY VALUES "
         "OF 0 OR MORE ARE ALLOWED"},
        {"negative virgin storage",
         "         0         0\n 1\nCONSTANT 5.0\nCONSTANT 1.0E-4\nINTERNAL 1.0 (FREE) -1\n-1.0 "
         "1.0\nCONSTANT 0.0\n",
         noSetup, " IBS1: VIRGIN INTERBED STORAGE OF LAYER 1 ROW 1 COLUMN 1 IS -1.00000"},
        {"budget unit not opened", "        40         0\n 1\n" + good, noSetup,
         " IBS1: CELL-BY-CELL UNIT 40 IS NOT A FILE OPENED UNFORMATTED IN THE NAME FILE"},
        {"save unit formatted",
         "         0         1\n 1\n" + good +
             "         0         0         0         0         0        53\n",
         [](Ibs& t) { t.units.openMemory(53, "crh", "", Form::Formatted); },
         " IBS1: CRITICAL HEAD IS TO BE SAVED ON UNIT 53, WHICH IS NOT A FILE OPENED UNFORMATTED "
         "AND SEQUENTIAL BY THE NAME FILE"},
        {"save unit direct access",
         "         0         1\n 1\n" + good +
             "         0         0         0        51         0         0\n",
         [](Ibs& t) { t.units.openMemory(51, "sub", "", Form::Unformatted, Access::Direct, 4); },
         " IBS1: SUBSIDENCE IS TO BE SAVED ON UNIT 51, WHICH IS NOT A FILE OPENED UNFORMATTED AND "
         "SEQUENTIAL BY THE NAME FILE"},
        {"save asked without a unit",
         "         0         1\n 1\n" + good +
             "         0         0         0         0         0         0\n"
             "         0         1         0         0         1         0\n",
         noSetup,
         " IBS1: COMPACTION IS TO BE SAVED IN TIME STEP 1 OF STRESS PERIOD 1, BUT IUNCOM = 0 NAMES "
         "NO SAVE UNIT"},
    };
    for (const Case& c : cases) {
        Ibs t(1, 1, 2, c.input);
        c.setup(t);
        const int status = vtest::stopStatus([&] {
            IBS1AL(t.m);
            IBS1RP(t.m);
            IBS1BD(t.m);
            IBS1OT(t.m);
        });
        EXPECT_EQ(status, kExitErrorStop) << c.name;
        EXPECT_EQ(t.listing().back().rfind(c.message, 0), 0u)
            << c.name << ": " << t.listing().back();
    }
}

TEST(IbsRefusals, NegativeStorageWhereInterbedsNeverTakePartIsAccepted) {
    // A no-flow cell (no wetting) and a constant-head cell.
    Ibs t(1, 1, 3,
          "         0         0\n 1\nCONSTANT 5.0\nINTERNAL 1.0 (FREE) -1\n1.0E-4 -0.05 -1\n"
          "INTERNAL 1.0 (FREE) -1\n1.0E-3 -1 -0.05\nCONSTANT 0.0\n");
    t.m.I(t.m.LXIBOUND)[1] = 0;
    t.m.I(t.m.LXIBOUND)[2] = -1;
    IBS1AL(t.m);
    EXPECT_NO_THROW(IBS1RP(t.m));
}

// ----------------------------------------------------------- model runs ----

namespace {

struct ModelRun {
    int status = -1;
    std::string dir;
    std::vector<std::string> listing;
};

ModelRun runModel(const std::string& model, const std::string& name) {
    ModelRun run;
    run.dir = vtest::freshDir(model + "_" + name);
    vtest::copyDir(std::string(VORLANE_TEST_MODELS) + "/" + model, run.dir);
    run.status = vtest::runVorlane(run.dir, name + ".nam\n").status;
    run.listing = vtest::readRecords(run.dir + "/" + name + ".lst");
    return run;
}

// Cumulative volumes {in, out} of the last printed budget row `label`.
std::vector<double> lastCumulative(const std::vector<std::string>& lst, const std::string& label) {
    std::vector<double> v;
    for (const auto& r : lst)
        if (r.rfind("    " + label + " =", 0) == 0) v.push_back(std::stod(r.substr(22, 17)));
    if (v.size() < 2) return {};
    return {v[v.size() - 2], v[v.size() - 1]};
}

// A layer save record pair as the test reads it: header fields and values.
struct SavedLayer {
    int kstp, kper, ncol, nrow, layer;
    float pertim, totim;
    std::string label;
    std::vector<float> values;
};

std::vector<SavedLayer> savedRecords(const std::string& path) {
    const auto recs = vtest::readBinaryRecords(path);
    std::vector<SavedLayer> out;
    for (std::size_t r = 0; r + 1 < recs.size(); r += 2) {
        const auto& h = recs[r];
        EXPECT_EQ(h.size(), 44u) << path;
        if (h.size() != 44u) break;
        SavedLayer s{vtest::i32At(h, 0),
                     vtest::i32At(h, 4),
                     vtest::i32At(h, 32),
                     vtest::i32At(h, 36),
                     vtest::i32At(h, 40),
                     vtest::f32At(h, 8),
                     vtest::f32At(h, 12),
                     std::string(h.begin() + 16, h.begin() + 32),
                     {}};
        for (std::size_t b = 0; b + 4 <= recs[r + 1].size(); b += 4)
            s.values.push_back(vtest::f32At(recs[r + 1], b));
        out.push_back(std::move(s));
    }
    EXPECT_EQ(recs.size() % 2, 0u) << path;
    return out;
}

// One interbed cell pumped (or recharged) with no flow to its neighbours:
// every step balances the volume withdrawn against the storage released,
//   aquifer Sa (h0 - h), interbeds Se (h0 - hc) + Sv (hc - h) below hc,
// capacities per cell. While the withdrawal W grows the head declines; when
// it shrinks from its largest value Wmax the head recovers elastically from
// the lowest head.
struct InterbedCell {
    double h0, hc, Sa, Se, Sv;
    struct State {
        double head, released, lowest;
    };
    State decline(double W) const {
        const double elastic = (Sa + Se) * (h0 - hc);
        if (W <= elastic) {
            const double h = h0 - W / (Sa + Se);
            return {h, Se * (h0 - h), h};
        }
        const double h = hc - (W - elastic) / (Sa + Sv);
        return {h, Se * (h0 - hc) + Sv * (hc - h), h};
    }
    State at(double W, double Wmax) const {
        const State low = decline(Wmax);
        const double h = low.head + (Wmax - W) / (Sa + Se);
        return {h, low.released - Se * (h - low.head), low.head};
    }
};

}  // namespace

TEST(IbsModels, PumpedInterbedsCompactInelasticallyAndRecoverElastically) {
    // tests/models/ibs_decline: cells of area 1e4, Sa 1e-4, Sske 2e-4,
    // Sskv 5e-3 (capacities 1, 2, 50), starting head 100, starting
    // compaction 0.01; columns 1-2 read a critical head of 98, columns 4-5
    // of 105 (so 100 applies), column 3 is no-flow. Each cell pumps 10 for
    // 4 steps of 2.5 days, then takes in 10 for 2 steps of 0.5 days.
    const ModelRun run = runModel("ibs_decline", "decline");
    ASSERT_EQ(run.status, 0);
    const double area = 1.0e4;
    const InterbedCell pairs[2] = {{100, 98, 1, 2, 50}, {100, 100, 1, 2, 50}};
    const int pairOf[5] = {0, 0, -1, 1, 1};
    const double dt[6] = {2.5, 2.5, 2.5, 2.5, 0.5, 0.5};
    double W[7] = {0};
    for (int n = 1; n <= 6; ++n) W[n] = n <= 4 ? 25.0 * n : 100.0 - 5.0 * (n - 4);

    const auto heads = vtest::savedLayers(run.dir + "/decline.hds");
    const auto sub = savedRecords(run.dir + "/decline.sub");
    const auto com = savedRecords(run.dir + "/decline.com");
    const auto crh = savedRecords(run.dir + "/decline.crh");
    ASSERT_EQ(heads.size(), 6u);
    ASSERT_EQ(sub.size(), 6u);
    ASSERT_EQ(com.size(), 6u);
    ASSERT_EQ(crh.size(), 6u);
    // Cell-by-cell interbed flows: one header and one array per step.
    const auto cbc = vtest::readBinaryRecords(run.dir + "/decline.cbc");
    ASSERT_EQ(cbc.size(), 12u);

    for (int n = 1; n <= 6; ++n) {
        const std::string step = "step " + std::to_string(n);
        EXPECT_EQ(com[n - 1].label, "      COMPACTION") << step;
        EXPECT_EQ(com[n - 1].layer, 1) << step;
        EXPECT_EQ(crh[n - 1].label, "   CRITICAL HEAD") << step;
        EXPECT_EQ(sub[n - 1].label, "      SUBSIDENCE") << step;
        for (int j = 0; j < 5; ++j) {
            const std::string cell = step + " column " + std::to_string(j + 1);
            const float flow = vtest::f32At(cbc[2 * (n - 1) + 1], 4 * j);
            if (pairOf[j] < 0) {
                EXPECT_EQ(com[n - 1].values[j], 0.01f) << cell;
                EXPECT_EQ(crh[n - 1].values[j], 98.0f)
                    << cell << ": no-flow cell keeps the value read";
                EXPECT_EQ(flow, 0.0f) << cell;
                continue;
            }
            const InterbedCell& c = pairs[pairOf[j]];
            const auto now = c.at(W[n], std::max(W[n], 100.0 * (n > 4)));
            const auto before = c.at(W[n - 1], std::max(W[n - 1], 100.0 * (n - 1 > 4)));
            EXPECT_NEAR(heads[n - 1][j], now.head, 1e-4) << cell;
            EXPECT_NEAR(com[n - 1].values[j], 0.01 + now.released / area, 1e-6) << cell;
            EXPECT_NEAR(sub[n - 1].values[j], com[n - 1].values[j], 0.0)
                << cell << ": one interbed layer";
            EXPECT_NEAR(crh[n - 1].values[j], std::min(c.hc, now.lowest), 1e-4) << cell;
            EXPECT_NEAR(flow, (now.released - before.released) / dt[n - 1], 1e-3) << cell;
        }
    }

    // After the decline compaction - starting compaction = Se (h0 - hc) +
    // Sv (hc - h), with h the saved head.
    for (int j : {0, 1, 3, 4}) {
        const InterbedCell& c = pairs[pairOf[j]];
        const double h = heads[3][j];
        EXPECT_NEAR(com[3].values[j] - 0.01, (c.Se * (c.h0 - c.hc) + c.Sv * (c.hc - h)) / area,
                    1e-6)
            << j + 1;
    }

    // Cumulative interbed volumes: in, the compaction of the decline times
    // the area; out, the elastic recovery (Se x 10/3 a cell).
    const auto cum = lastCumulative(run.listing, "INTERBED STORAGE");
    ASSERT_EQ(cum.size(), 2u);
    const double in = 2 * (pairs[0].decline(100).released + pairs[1].decline(100).released);
    EXPECT_NEAR(cum[0], in, 1e-2);
    EXPECT_NEAR(cum[1], 4 * 2.0 * 10.0 / 3.0, 1e-3);

    // The subsidence is printed at the end of each period only (flags 1 in
    // steps 4 and 6).
    int printed = 0;
    for (const auto& r : run.listing)
        if (r.find("SUBSIDENCE IN LAYER  1 AT END OF TIME STEP") != std::string::npos) ++printed;
    EXPECT_EQ(printed, 2);

    const auto d = vtest::budgetDiscrepancies(run.listing);
    ASSERT_EQ(d.size(), 12u);
    for (double x : d) EXPECT_LT(std::fabs(x), 0.01);
}

TEST(IbsModels, ElasticInterbedsActAsExtraAquiferStorage) {
    // tests/models/ibs_elastic: the same strip with interbeds (Sske 2e-4
    // over an aquifer 1e-4, critical head far below) and without them with
    // an aquifer coefficient of 3e-4 gives the same heads.
    const ModelRun with = runModel("ibs_elastic", "interbeds");
    const ModelRun combined = runModel("ibs_elastic", "combined");
    ASSERT_EQ(with.status, 0);
    ASSERT_EQ(combined.status, 0);
    const auto a = vtest::savedLayers(with.dir + "/interbeds.hds");
    const auto b = vtest::savedLayers(combined.dir + "/combined.hds");
    ASSERT_EQ(a.size(), 5u);
    ASSERT_EQ(b.size(), 5u);
    for (std::size_t n = 0; n < a.size(); ++n)
        for (std::size_t j = 0; j < 5; ++j)
            EXPECT_NEAR(a[n][j], b[n][j], 1e-4) << "step " << n + 1 << " column " << j + 1;
    for (const auto& run : {with, combined})
        for (double x : vtest::budgetDiscrepancies(run.listing)) EXPECT_LT(std::fabs(x), 0.01);

    // Without flags records the subsidence is printed once, after the last
    // step, in wrapped rows of print code 0 (general 11.4): elastic
    // compaction Sske (100 - h), h the saved final heads.
    std::vector<std::size_t> titles;
    for (std::size_t r = 0; r < with.listing.size(); ++r)
        if (with.listing[r].find("SUBSIDENCE IN LAYER") != std::string::npos) titles.push_back(r);
    ASSERT_EQ(titles.size(), 1u) << "subsidence printed in other steps too";
    const std::size_t at = titles[0];
    EXPECT_EQ(with.listing[at],
              "        SUBSIDENCE IN LAYER  1 AT END OF TIME STEP  5 IN STRESS PERIOD  1");
    ASSERT_LT(at + 5, with.listing.size());
    EXPECT_EQ(with.listing[at + 3], " " + std::string(11, ' ') + "1" + std::string(11, ' ') + "2" +
                                        std::string(11, ' ') + "3" + std::string(11, ' ') + "4" +
                                        std::string(11, ' ') + "5");
    const std::string row = with.listing[at + 5];
    ASSERT_EQ(row.size(), 5u + 5 * 12);
    EXPECT_EQ(row.substr(0, 5), "   1 ");
    for (int j = 1; j < 5; ++j) {
        const double want = 2.0e-4 * (100.0 - a[4][j]);
        EXPECT_NEAR(std::stod(row.substr(5 + 12 * j, 12)), want, want * 6e-4) << "column " << j + 1;
    }
}

TEST(IbsModels, PrintedAndSavedOutputOfTwoInterbedLayers) {
    // tests/models/ibs_output: heads at rest at 10 in three layers of 2 x 3
    // cells; interbeds in layers 2 and 3. Step 1 has six zero flags, step 2
    // asks for everything: subsidence in wrapped rows of code 6, compaction in
    // strips of code 4 (-4), critical head in wrapped rows of code 0.
    const ModelRun run = runModel("ibs_output", "output");
    ASSERT_EQ(run.status, 0);
    const auto& lst = run.listing;
    const auto find = [&](const std::vector<std::string>& block) {
        for (std::size_t r = 0; r + block.size() <= lst.size(); ++r)
            if (std::equal(block.begin(), block.end(), lst.begin() + static_cast<long>(r)))
                return static_cast<long>(r);
        return -1L;
    };
    const std::string flagsHead =
        "0FLAGS FOR PRINTING AND STORING SUBSIDENCE, COMPACTION, AND CRITICAL HEAD:";
    const std::string flagsNames = "   ISUBPR    ICOMPR    IHCPR     ISUBSV    ICOMSV    IHCSV   ";
    const std::string rule = " " + std::string(60, '-');
    // Only the flags heading and line in step 1: the solver's lines of step
    // 2 follow at once.
    EXPECT_GE(find({flagsHead, flagsNames, rule,
                    "     0         0         0         0         0         0",
                    "     1 CALLS TO PCG ROUTINE FOR TIME STEP   2 IN STRESS PERIOD  1"}),
              0);
    const std::string dashes = "  " + std::string(71, '-');
    const auto title = [&](const std::string& text, int layer) {
        return "  " + text + " IN LAYER  " + std::to_string(layer) +
               " AT END OF TIME STEP  2 IN STRESS PERIOD  1";
    };
    const std::string narrow = "           1       2       3",
                      narrowDots = " " + std::string(27, '.');
    const std::string wide = "            1           2           3",
                      wideDots = " " + std::string(36, '.');
    const std::vector<std::string> step2 = {
        flagsHead,
        flagsNames,
        rule,
        "     1         1         1         1         1         1",
        "1",
        title("      SUBSIDENCE", 1),
        dashes,
        " ",
        narrow,
        narrowDots,
        "   1   0.6250  0.3750  0.2500",
        "   2   1.1250  2.1250  0.8750",
        "1",
        title("      COMPACTION", 2),
        dashes,
        " ",
        narrow,
        narrowDots,
        "   1     0.50    0.25    0.13",
        "   2     1.00    2.00    0.75",
        "1",
        title("      COMPACTION", 3),
        dashes,
        " ",
        narrow,
        narrowDots,
        "   1     0.13    0.13    0.13",
        "   2     0.13    0.13    0.13",
        "1",
        title("   CRITICAL HEAD", 2),
        dashes,
        " ",
        wide,
        wideDots,
        "   1    5.000       10.00       7.500    ",
        "   2    9.250       3.000       10.00    ",
        "1",
        title("   CRITICAL HEAD", 3),
        dashes,
        " ",
        wide,
        wideDots,
        "   1    10.00       10.00       10.00    ",
        "   2    10.00       10.00       10.00    ",
    };
    EXPECT_GE(find(step2), 0) << "step 2 output not found as one block";

    // Saved in step 2 only, as layer record pairs.
    const auto sub = savedRecords(run.dir + "/output.sub");
    const auto com = savedRecords(run.dir + "/output.com");
    const auto crh = savedRecords(run.dir + "/output.crh");
    ASSERT_EQ(sub.size(), 1u);
    ASSERT_EQ(com.size(), 2u);
    ASSERT_EQ(crh.size(), 2u);
    struct Want {
        const SavedLayer& saved;
        const char* label;
        int layer;
        std::vector<float> values;
        float tolerance;
    };
    const Want wants[] = {
        {sub[0], "      SUBSIDENCE", 1, {0.625f, 0.375f, 0.25f, 1.125f, 2.125f, 0.875f}, 1e-6f},
        {com[0], "      COMPACTION", 2, {0.5f, 0.25f, 0.125f, 1.0f, 2.0f, 0.75f}, 1e-6f},
        {com[1], "      COMPACTION", 3, std::vector<float>(6, 0.125f), 1e-6f},
        {crh[0], "   CRITICAL HEAD", 2, {5.0f, 10.0f, 7.5f, 9.25f, 3.0f, 10.0f}, 1e-5f},
        {crh[1], "   CRITICAL HEAD", 3, std::vector<float>(6, 10.0f), 1e-5f},
    };
    for (const Want& w : wants) {
        EXPECT_EQ(w.saved.label, w.label);
        EXPECT_EQ(w.saved.layer, w.layer) << w.label;
        EXPECT_EQ(w.saved.kstp, 2) << w.label;
        EXPECT_EQ(w.saved.kper, 1) << w.label;
        EXPECT_EQ(w.saved.pertim, 2.0f) << w.label;
        EXPECT_EQ(w.saved.totim, 2.0f) << w.label;
        EXPECT_EQ(w.saved.ncol, 3) << w.label;
        EXPECT_EQ(w.saved.nrow, 2) << w.label;
        ASSERT_EQ(w.saved.values.size(), 6u) << w.label;
        for (int c = 0; c < 6; ++c)
            EXPECT_NEAR(w.saved.values[c], w.values[c], w.tolerance) << w.label << " " << c;
    }
    for (double x : vtest::budgetDiscrepancies(lst)) EXPECT_LT(std::fabs(x), 0.01);
}

TEST(IbsModels, SteadyStateModelCancelsThePackageAndRunsAsWithoutIt) {
    const ModelRun with = runModel("ibs_steady", "with_ibs");
    const ModelRun without = runModel("ibs_steady", "without_ibs");
    ASSERT_EQ(with.status, 0);
    ASSERT_EQ(without.status, 0);
    const auto& lst = with.listing;
    const auto banner =
        std::find(lst.begin(), lst.end(),
                  "0IBS1 -- INTERBED STORAGE PACKAGE, VERSION 1, 06/07/96 INPUT READ FROM UNIT 14");
    ASSERT_NE(banner, lst.end()) << "no banner";
    ASSERT_GE(std::distance(banner, lst.end()), 3);
    EXPECT_EQ(banner[1], " INTERBED STORAGE INAPPROPRIATE FOR STEADY-STATE PROBLEM.");
    EXPECT_EQ(banner[2], " OPTION CANCELLED, SIMULATION CONTINUING.");
    for (const auto& r : lst) EXPECT_EQ(r.find("    INTERBED STORAGE ="), std::string::npos) << r;
    EXPECT_EQ(vtest::readFile(with.dir + "/with_ibs.hds"),
              vtest::readFile(without.dir + "/without_ibs.hds"));
    EXPECT_FALSE(vtest::readFile(with.dir + "/with_ibs.hds").empty());
    for (double x : vtest::budgetDiscrepancies(lst)) EXPECT_LT(std::fabs(x), 0.01);
}
