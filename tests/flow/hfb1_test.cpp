// Horizontal flow barriers: the listing echo, the ordering and checking of
// each barrier's cells, the counts against the room reserved, the once-only
// reduction in confined layers and the per-iteration reduction from the mean
// saturated thickness in water-table layers, on hand-set grids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "flow/hfb1.h"
#include "flow/layers.h"
#include "framework/model.h"
#include "framework/stop.h"
#include "framework/units.h"
#include "framework/xarray.h"
#include "support/basic_arrays.h"
#include "support/stops.h"
#include "support/vtest.h"

namespace {

constexpr int kList = 6;
constexpr int kIn = 15;

std::string field(const std::string& v, std::size_t w = 10) {
    return std::string(w > v.size() ? w - v.size() : 0, ' ') + v;
}
std::string count(int n) { return field(std::to_string(n)); }
// A barrier record: IROW1, ICOL1, IROW2, ICOL2 and the characteristic as written.
std::string barrier(int i1, int j1, int i2, int j2, const std::string& h) {
    return field(std::to_string(i1)) + field(std::to_string(j1)) + field(std::to_string(i2)) +
           field(std::to_string(j2)) + field(h);
}
std::string file(const std::vector<std::string>& records) {
    std::string s;
    for (const auto& r : records) s += r + "\r\n";
    return s;
}

// How a grid gets its layer types, the layer-slot table and the slot arrays
// BOTTOM and TOP.
enum class Layers {
    // The flow package's own allocation (BCF5AL, the types given as layer
    // codes of harmonic averaging), as a run has them.
    FlowPackage,
    // For a layer type the flow package refuses: LAYCON set here, the slot
    // table filled by fillLayerSlots, BOTTOM and TOP reserved for its counts.
    ByHand,
};

// A model context with the basic arrays, the layer types and BOTTOM and TOP,
// every width 1, and the barrier input on an in-memory unit. The listing
// holds only what the barrier package writes.
struct Grid {
    Units units;
    std::unique_ptr<Model> mp;
    Model& m;

    Grid(int nrows, int ncols, const std::vector<int>& laycon,
         const std::vector<std::string>& input, Layers layers = Layers::FlowPackage)
        : mp(std::make_unique<Model>(units, 100000)), m(*mp) {
        units.openMemory(kList, "list", "", Form::Formatted);
        m.LSTUNIT = kList;
        vtest::reserveBasicArrays(m, static_cast<int>(laycon.size()), nrows, ncols);
        if (layers == Layers::FlowPackage) {
            vtest::reserveFlowArrays(m, laycon, false, false);
        } else {
            for (int k = 1; k <= m.NLAYS; ++k) m.LAYCON[k] = laycon[k - 1];
            fillLayerSlots(m);
            const LayerSlots n = layerSlotCounts(m);
            const int64 nlcell = static_cast<int64>(nrows) * ncols;
            reserveX(m, m.LXBOTTOM, nlcell * n.k13);
            reserveX(m, m.LXTOP, nlcell * n.k23);
        }
        for (int j = 0; j < ncols; ++j) m.R(m.LXDELR)[j] = 1.0f;
        for (int i = 0; i < nrows; ++i) m.R(m.LXDELC)[i] = 1.0f;
        units.openMemory(kIn, "barriers", file(input), Form::Formatted);
        m.PKGUNIT[SLOT_HFB] = kIn;
    }

    float& cr(int k, int i, int j) { return m.R(m.LXCR)[m.cell(k, i, j)]; }
    float& cc(int k, int i, int j) { return m.R(m.LXCC)[m.cell(k, i, j)]; }
    double& hnew(int k, int i, int j) { return m.D(m.LXHNEW)[m.cell(k, i, j)]; }
    float& bottom(int slot, int i, int j) { return m.R(m.LXBOTTOM)[slotCell(m, slot, i, j)]; }
    float& top(int slot, int i, int j) { return m.R(m.LXTOP)[slotCell(m, slot, i, j)]; }
    float& delr(int j) { return m.R(m.LXDELR)[j - 1]; }
    float& delc(int i) { return m.R(m.LXDELC)[i - 1]; }
    const float* entry(int n) { return m.R(m.hfb1->LXHFB) + 5 * (n - 1); }
    std::vector<std::string> listing() const { return vtest::memoryRecords(units, kList); }
    void readAll() {
        HFB1AL(m);
        HFB1RP(m);
    }
};

// C in series with a barrier conductance G.
double series(double C, double G) { return 1.0 / (1.0 / C + 1.0 / G); }

void expectRel(double got, double want, const std::string& what) {
    EXPECT_NEAR(got, want, std::fabs(want) * 1e-6) << what;
}

}  // namespace

// Allocation lines and the echo of every kind of layer: a water-table layer
// (type 1) with a small characteristic in exponent form, a confined layer
// with characteristics in fixed form (one written without a decimal point), a
// layer type that is none of 0 to 3 (no heading), an empty layer and a
// negative count (heading, no records). NBARR leaves one spare entry.
TEST(HfbEcho, ListingRecordsOfEveryLayerKind) {
    Grid g(
        3, 5, {1, 0, 5, 2, 3},
        {count(5), count(1), barrier(1, 1, 1, 2, "2.5E-5"), count(2), barrier(2, 3, 1, 3, "12.5"),
         barrier(3, 5, 3, 4, "25"), count(1), barrier(1, 4, 1, 5, "0.1"), count(0), count(-3)},
        Layers::ByHand);
    const int64 before = g.m.XNEXT;
    g.readAll();
    EXPECT_EQ(g.m.XNEXT, before + 25);

    const std::string lead(21, ' ');
    const std::string hyphens = lead + std::string(71, '-');
    const std::string confined =
        lead + "IROW1     ICOL1     IROW2     ICOL2   TRANSMIS./WIDTH   BARRIER NO.";
    const std::string unconfined =
        lead + "IROW1     ICOL1     IROW2     ICOL2  HYD. COND./WIDTH  BARRIER NO.";
    const std::vector<std::string> want = {
        "0HFB1 -- HORIZONTAL FLOW BARRIER PACKAGE, VERSION 1, 06/13/86 INPUT READ FROM UNIT 15",
        " A TOTAL OF    5 HORIZONTAL FLOW BARRIERS",
        "     25 ELEMENTS IN X ARRAY ARE USED FOR HORIZONTAL FLOW BARRIERS",
        " " + field(std::to_string(before + 24), 6) + " ELEMENTS OF X ARRAY USED OUT OF 100000",
        "",
        "",
        "",
        " HORIZONTAL FLOW BARRIERS -- LISTED BY LAYERS.  WITHIN EACH LAYER, THE LOCATION OF A "
        "BARRIER IS IDENTIFIED BY",
        " THE 2 CELLS ON BOTH SIDES OF THE BARRIER.  THE ROW AND COLUMN NUMBER OF THE TWO CELLS "
        "ARE RESPECTIVELY ",
        " IROW1, ICOL1, AND IROW2, ICOL2.",
        "0    1 HORIZONTAL FLOW BARRIERS IN LAYER  1",
        unconfined,
        hyphens,
        "                        1         1         1         2       0.2500E-04          1",
        "0    2 HORIZONTAL FLOW BARRIERS IN LAYER  2",
        confined,
        hyphens,
        "                        2         3         1         3        12.50              2",
        "                        3         5         3         4        25.00              3",
        "0    1 HORIZONTAL FLOW BARRIERS IN LAYER  3",
        "                        1         4         1         5       0.1000              4",
        "0    0 HORIZONTAL FLOW BARRIERS IN LAYER  4",
        "0   -3 HORIZONTAL FLOW BARRIERS IN LAYER  5",
        unconfined,
        hyphens,
    };
    EXPECT_EQ(g.listing(), want);
    EXPECT_EQ(g.m.hfb1->NBRLAY[5], -3);
}

// Cells put in order (smaller row and column first) and confined faces
// lowered once by C in series with H x width: a barrier given in reverse
// order, one along a column, H = 0 (face closed), two barriers on one face
// (in turn, so in series), a face whose conductance is 0 already. DELR(j) = j,
// DELC(i) = 10 i; CR 4 and CC 6 everywhere. A barrier in the type-3 layer 2
// is left for the iterations.
TEST(HfbConfined, CellsOrderedAndFacesLoweredOnce) {
    Grid g(3, 5, {0, 3},
           {count(7), count(6), barrier(3, 5, 3, 4, "0.5"), barrier(2, 1, 1, 1, "0.25"),
            barrier(2, 2, 2, 3, "0"), barrier(1, 2, 1, 3, "1.0"), barrier(1, 3, 1, 2, "1.0"),
            barrier(2, 4, 2, 5, "3.0"), count(1), barrier(1, 1, 1, 2, "1.0")});
    for (int j = 1; j <= 5; ++j) g.delr(j) = static_cast<float>(j);
    for (int i = 1; i <= 3; ++i) g.delc(i) = static_cast<float>(10 * i);
    for (int k = 1; k <= 2; ++k)
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 5; ++j) {
                g.cr(k, i, j) = 4.0f;
                g.cc(k, i, j) = 6.0f;
            }
    g.cr(1, 2, 4) = 0.0f;
    g.readAll();

    const float* e = g.entry(1);
    EXPECT_EQ((std::vector<float>{e[0], e[1], e[2], e[3], e[4]}),
              (std::vector<float>{3, 4, 3, 5, 0.5f}));
    e = g.entry(2);
    EXPECT_EQ((std::vector<float>{e[0], e[1], e[2], e[3]}), (std::vector<float>{1, 1, 2, 1}));

    expectRel(g.cr(1, 3, 4), series(4, 0.5 * 30),
              "reversed cells act on CR of column 4, width DELC(3)");
    EXPECT_EQ(g.cr(1, 3, 5), 4.0f) << "the other cell's face is untouched";
    expectRel(g.cc(1, 1, 1), series(6, 0.25 * 1), "column barrier acts on CC, width DELR(1)");
    EXPECT_EQ(g.cr(1, 2, 2), 0.0f) << "H = 0 closes the face";
    expectRel(g.cr(1, 1, 2), 1.0 / (1.0 / 4 + 2.0 / (1.0 * 10)),
              "two barriers on one face in series");
    EXPECT_EQ(g.cr(1, 2, 4), 0.0f) << "a face of conductance 0 stays 0 (not 0/0)";
    EXPECT_EQ(g.cr(2, 1, 1), 4.0f) << "water-table layer: left for HFB1FM";
    EXPECT_EQ(g.cc(1, 2, 2), 6.0f);
}

// Every bad location gets its message, the good barriers between them are
// still examined, and the run stops once the last barrier has been seen.
TEST(HfbLocation, EveryBadBarrierReportedThenTheStop) {
    Grid g(3, 5, {0},
           {count(8), count(8), barrier(1, 1, 1, 2, "1"), barrier(2, 2, 3, 3, "1"),
            barrier(2, 2, 2, 2, "1"), barrier(1, 1, 1, 3, "1"), barrier(0, 1, 1, 1, "1"),
            barrier(1, 5, 1, 6, "1"), barrier(-999999999, 1, -999999999, 2, "1"),
            barrier(3, 4, 3, 5, "1")});
    HFB1AL(g.m);
    EXPECT_EQ(vtest::stopStatus([&] { HFB1RP(g.m); }), kExitErrorStop);
    const auto lst = g.listing();
    ASSERT_GE(lst.size(), 6u);
    const std::vector<std::string> tail(lst.end() - 6, lst.end());
    std::vector<std::string> want;
    for (int n : {2, 3, 4, 5, 6, 7})
        want.push_back(" ERROR DETECTED IN LOCATION DATA OF BARRIER NO." +
                       field(std::to_string(n), 4));
    EXPECT_EQ(tail, want);
    EXPECT_EQ(lst[lst.size() - 7].substr(0, 40), "                        3         4     ")
        << "barrier 8 echoed";
}

// The layer counts against the room NBARR reserves: a barrier beyond it stops
// the run before its record is read; a negative NBARR reserves nothing; a
// negative count reads no records and gives its layer no barriers.
TEST(HfbCounts, RoomReservedAndNegativeCounts) {
    struct Case {
        const char* name;
        std::vector<std::string> input;
        int stopStatus;          // 0: reads to the end
        const char* lastRecord;  // last listing record
        int64 reserved;          // elements HFB1AL takes
    };
    const std::string b = barrier(1, 1, 1, 2, "1");
    const Case cases[] = {
        {"counts past NBARR",
         {count(2), count(1), b, count(2), b, b},
         kExitErrorStop,
         " HFB1: BARRIER NO. 3 (LAYER 2) IS BEYOND NBARR = 2, THE NUMBER OF BARRIERS FOR WHICH "
         "ROOM IS RESERVED",
         10},
        {"NBARR negative, one barrier",
         {count(-4), count(1), b, count(0)},
         kExitErrorStop,
         " HFB1: BARRIER NO. 1 (LAYER 1) IS BEYOND NBARR = -4, THE NUMBER OF BARRIERS FOR WHICH "
         "ROOM IS RESERVED",
         0},
        {"NBARR negative, no barriers",
         {count(-4), count(0), count(0)},
         0,
         "0    0 HORIZONTAL FLOW BARRIERS IN LAYER  2",
         0},
        {"negative count skips no record",
         {count(1), count(-2), count(1), barrier(2, 1, 2, 2, "1")},
         0,
         "                        2         1         2         2        1.000              1",
         5},
    };
    for (const Case& c : cases) {
        Grid g(2, 2, {0, 0}, c.input);
        const int64 before = g.m.XNEXT;
        HFB1AL(g.m);
        EXPECT_EQ(g.m.XNEXT - before, c.reserved) << c.name;
        if (c.stopStatus != 0)
            EXPECT_EQ(vtest::stopStatus([&] { HFB1RP(g.m); }), c.stopStatus) << c.name;
        else
            HFB1RP(g.m);
        EXPECT_EQ(g.listing().back(), c.lastRecord) << c.name;
    }
    // The reserved-elements line of a negative NBARR shows what was taken.
    Grid g(1, 2, {0}, {count(-4), count(0)});
    HFB1AL(g.m);
    EXPECT_EQ(g.listing()[2], "      0 ELEMENTS IN X ARRAY ARE USED FOR HORIZONTAL FLOW BARRIERS");
}

// Water-table layers: the barrier's transmissivity is H times the mean
// saturated thickness of the two cells, limited by TOP in type 3 (never in
// type 1), from the heads of each call. Layers 1 (type 1, slot 1 of BOTTOM),
// 2 and 3 (type 2, slots 1 and 2 of TOP; layer 2's barrier lowered once in
// HFB1RP) and 4 (type 3, slot 2 of BOTTOM, slot 3 of TOP). The other slots of
// TOP hold values that would show if a layer read the wrong one.
// DELR 2, 3; DELC 5, 7.
TEST(HfbWaterTable, ThicknessFromTheHeadsOfEachIteration) {
    Grid g(2, 2, {1, 2, 2, 3},
           {count(4), count(1), barrier(1, 2, 1, 1, "0.5"), count(1), barrier(2, 1, 2, 2, "0.25"),
            count(0), count(2), barrier(2, 2, 1, 2, "0.2"), barrier(1, 1, 2, 1, "0.2")});
    g.delr(1) = 2;
    g.delr(2) = 3;
    g.delc(1) = 5;
    g.delc(2) = 7;
    g.bottom(1, 1, 1) = 2;
    g.bottom(1, 1, 2) = 4;
    g.bottom(2, 1, 2) = 5;
    g.bottom(2, 2, 2) = 3;
    g.top(3, 1, 2) = 15;
    g.top(3, 2, 2) = 12;
    for (int slot : {1, 2})
        for (int i = 1; i <= 2; ++i)
            for (int j = 1; j <= 2; ++j) g.top(slot, i, j) = 1;
    g.cr(2, 2, 1) = 8;
    g.readAll();
    expectRel(g.cr(2, 2, 1), series(8, 0.25 * 7), "type 2: lowered once while reading");

    // Conductances as the flow package leaves them before HFB1FM, and heads.
    const auto iterate = [&](double h11, double h12, double h42top, double h42bottom) {
        g.cr(1, 1, 1) = 10;
        g.cc(4, 1, 2) = 6;
        g.cc(4, 1, 1) = 0;  // a dry cell beside the barrier
        g.hnew(1, 1, 1) = h11;
        g.hnew(1, 1, 2) = h12;
        g.hnew(4, 1, 2) = h42top;
        g.hnew(4, 2, 2) = h42bottom;
        HFB1FM(g.m);
    };
    iterate(12, 8, 20, 9);
    // type 1: b = ((12-2)+(8-4))/2 = 7, T = 3.5, width DELC(1) = 5
    expectRel(g.cr(1, 1, 1), series(10, 3.5 * 5), "type 1, first iteration");
    // type 3: head 20 limited to TOP 15: b = ((15-5)+(9-3))/2 = 8, T = 1.6, width DELR(2) = 3
    expectRel(g.cc(4, 1, 2), series(6, 1.6 * 3), "type 3, first iteration");
    EXPECT_EQ(g.cc(4, 1, 1), 0.0f) << "a face of conductance 0 is left alone";
    expectRel(g.cr(2, 2, 1), series(8, 0.25 * 7), "type 2: not lowered again");

    iterate(30, 4, 10, 5);
    // type 1, heads never limited: b = ((30-2)+(4-4))/2 = 14, T = 7
    expectRel(g.cr(1, 1, 1), series(10, 7.0 * 5), "type 1, next iteration");
    // type 3, both below TOP: b = ((10-5)+(5-3))/2 = 3.5, T = 0.7
    expectRel(g.cc(4, 1, 2), series(6, 0.7 * 3), "type 3, next iteration");
}
