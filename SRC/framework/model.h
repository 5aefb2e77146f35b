// model.h: the model context. One Model owns every word of the main program
// (dimensions, units, options, time, counters, output-control flags, budget
// accumulators, solver words), the work array X in which every grid-sized
// array lives, and the private state of each package. A fresh Model is built
// for every model of a batch, so each starts from a clean state.
//
// Every package adds its terms to one equation per cell n:
//   sum over the neighbours m of C(n,m) x (h(m) - h(n)) + HCOF(n) x h(n) = RHS(n)
// with C the inter-cell conductances CR, CC and CV; a term's flow into the
// cell is its HCOF part times the head minus its RHS part.
//
// X holds XSIZE 4-byte elements addressed by 1-based LX indexes. An array is
// viewed as float (R), int32_t (I) or, for HNEW, double (D, two elements per
// value). The storage is 8-byte aligned, so a double view is aligned when its
// LX index is odd (LXHNEW is 1 in every model).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/packages.h"
#include "framework/units.h"

struct Bcf5State;
struct Sip5State;
struct Sor5State;
struct Pcg2State;
struct De45State;
struct ListPackageState;  // WEL, DRN, RIV, GHB share one state type
struct Chd1State;
struct Rch5State;
struct Evt5State;
struct BasState;
struct Gfd1State;
struct Hfb1State;
struct Tlk1State;
struct Ibs1State;
struct Res1State;
struct Fhb1State;
struct Str1State;

using int64 = std::int64_t;

inline constexpr int kMaxBudgetRows = 40;
inline constexpr int kMaxLayers = 200;
// The driver's own units: the name file, the batch list vorlane.bf and the
// batch report; a name file may not use them.
inline constexpr int kNameFileUnit = 99, kBatchListUnit = 98, kBatchReportUnit = 97;

// The slot counts of one layer (see flow/layers.h): k13 counts the layers
// 1..k of type 1 or 3, k23 those of type 2 or 3.
struct LayerSlots {
    int k13 = 0;
    int k23 = 0;
};

struct Model {
    explicit Model(Units& u, int64 xsize = 1500000);
    ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    Units& units;

    // ---- work array ----
    int64 XSIZE;
    int64 XNEXT = 1;
    float* R(int64 lx) {
        checkView(lx);
        return reinterpret_cast<float*>(xmem_.data()) + (lx - 1);
    }
    std::int32_t* I(int64 lx) {
        checkView(lx);
        return reinterpret_cast<std::int32_t*>(xmem_.data()) + (lx - 1);
    }
    double* D(int64 lx) {
        checkView(lx);
        return reinterpret_cast<double*>(reinterpret_cast<float*>(xmem_.data()) + (lx - 1));
    }
    // Storage actually present: XSIZE elements (the run stops after the
    // allocation phase when more were reserved, before any array is touched).
    int64 xStorage() const { return static_cast<int64>(xmem_.size()) * 2; }

    // ---- driver ----
    std::array<int, kPackageSlots + 1> PKGUNIT{};  // 1-based; [0] unused
    int NAMUNIT = kNameFileUnit, IBFUNIT = kBatchListUnit, IBRUNIT = kBatchReportUnit;

    // ---- model definition ----
    std::array<std::string, 2> TITLE;  // 80 characters each
    int NLAYS = 0, NROWS = 0, NCOLS = 0, NPERIODS = 0, ITUNIT = 0;
    int64 NCELLS = 0;
    int IXSECT = 0, ICHFLOW = 0, IFREE = 0;
    int IAPART = 0, ISTRT = 0;
    int BASUNIT = 0, LSTUNIT = 0;
    float HINACT = 0.0f;

    // LX words of the shared arrays
    int64 LXHNEW = 0, LXHPREV = 0, LXIBOUND = 0, LXCR = 0, LXCC = 0, LXCV = 0, LXHCOF = 0,
          LXRHS = 0, LXDELR = 0, LXDELC = 0, LXIOFLG = 0, LXBUFF = 0, LXSTRT = 0;

    // ---- time ----
    float DELT = 0.0f, PERLEN = 0.0f, TSMULT = 0.0f, TIMPER = 0.0f, TIMTOT = 0.0f;
    float PERDUR = 0.0f;
    int NSTEPS = 0;
    int KPERIOD = 0, KSTEP = 0, ITERNUM = 0;

    // ---- output control ----
    int IHDPRT = 0, IDDPRT = 0, IHDSAV = 0, IDDSAV = 0;
    int KOCPER = 0, KOCSTP = 0;
    std::string CHDFMT = std::string(20, ' '), CDDFMT = std::string(20, ' ');
    int ICBFORM = 0, LHDLBL = 0, LDDLBL = 0;
    int IHDOUT = 0, IBUDPRT = 0, ICBCFL = 0;

    // ---- budget ----
    float BUDVAL[kMaxBudgetRows][4] = {};            // BUDVAL[n-1][m-1] is BUDVAL(m, n)
    std::array<std::string, kMaxBudgetRows> BUDLBL;  // 16 characters each
    int NBUD = 1;

    // ---- flow packages (shared within the aquifer-flow subsystem) ----
    int ISTEADY = 0;
    std::array<int, kMaxLayers + 1> LAYCON{};  // 1-based
    std::array<int, kMaxLayers + 1> LAYAVG{};  // 1-based
    int64 LXSTOR1 = 0, LXSTOR2 = 0, LXTOP = 0, LXBOTTOM = 0;
    // Slot counts of every layer, filled by fillLayerSlots (flow/layers.h)
    // once the flow package has read LAYCON; [0] unused.
    std::array<LayerSlots, kMaxLayers + 1> LAYSLOT{};

    // ---- solver words ----
    int MXITER = 0, ICONV = 0, NINTIT = 0;
    float ACCFAC = 0.0f, DHLIM = 0.0f, RESLIM = 0.0f;
    int64 LXDHHIST = 0, LXLOCHIS = 0, LXWORKV = 0, LXIEQNUM = 0;
    // The kept head change of the solver's last iteration and its cell
    // (layer, row, column), for the console line of a step that failed.
    float LASTDH = 0.0f;
    std::array<int, 3> LASTDHCELL{};

    // ---- the normal end ----
    // The first value formed in this time step that is not finite, as named
    // by the package that formed it ("" when none): the run ends with a
    // run-time error once the step's output is written (checkStepEnd).
    std::string nonFinite;
    void noteNonFinite(std::string what) {
        if (nonFinite.empty()) nonFinite = std::move(what);
    }

    // ---- package private state (created by each package's AL routine) ----
    std::unique_ptr<BasState> bas;
    std::unique_ptr<Bcf5State> bcf5;
    std::unique_ptr<Sip5State> sip5;
    std::unique_ptr<Sor5State> sor5;
    std::unique_ptr<Pcg2State> pcg2;
    std::unique_ptr<De45State> de45;
    std::unique_ptr<ListPackageState> wel5, drn5, riv5, ghb5;
    std::unique_ptr<Chd1State> chd1;
    std::unique_ptr<Rch5State> rch5;
    std::unique_ptr<Evt5State> evt5;
    std::unique_ptr<Gfd1State> gfd1;
    std::unique_ptr<Hfb1State> hfb1;
    std::unique_ptr<Tlk1State> tlk1;
    std::unique_ptr<Ibs1State> ibs1;
    std::unique_ptr<Res1State> res1;
    std::unique_ptr<Fhb1State> fhb1;
    std::unique_ptr<Str1State> str1;

    // ---- helpers shared by every package ----
    // Write one record to the listing file.
    void lst(std::string_view record) { units.write(LSTUNIT, record); }
    // Write the records to the listing file, then stop the run (non-zero exit).
    [[noreturn]] void stop(std::initializer_list<std::string_view> records);
    // Cell index (0-based) of layer k, row i, column j (1-based).
    int64 cell(int k, int i, int j) const {
        return (static_cast<int64>(k - 1) * NROWS + (i - 1)) * NCOLS + (j - 1);
    }

private:
    // In the checking build (VORLANE_CHECK_VIEWS, set with the sanitizers) a
    // view must start inside X or just past its end (an empty array
    // reserved last); elsewhere the check costs nothing.
#ifdef VORLANE_CHECK_VIEWS
    void checkView(int64 lx) const {
        if (lx < 1 || lx > xStorage() + 1) viewOutsideX(lx);
    }
    [[noreturn]] void viewOutsideX(int64 lx) const;
#else
    void checkView(int64) const {}
#endif
    std::vector<double> xmem_;  // 8-byte aligned backing of the 4-byte elements
};
