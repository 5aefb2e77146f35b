// str1.cpp: streams with flow routing, tributaries and diversions.
//
// One routing pass (routeStreams) walks the reach list in order. A segment's
// first reach takes its specified flow; a negative one asks for the sum of
// the outflows of its tributary segments, and a diversion segment's flow is
// the amount it takes from its source segment. Every later reach takes the
// outflow of the reach before it. A reach with inflow Q and stage hs leaks
//   leak = C (hs - h)        into a cell with head h above the bottom b,
//   leak = C (hs - b)        when h is at or below b (cut off from the head),
// never more than Q; without inflow the stage is the streambed top, so a dry
// reach loses nothing but gains where the head stands above the top. With
// stage computation on, the stage is the streambed top plus Manning's depth
//   depth = (((Q + Qout) / 2) n / (CMANST w sqrt(slope)))^0.6.
// STR1FM adds the exchange to HCOF/RHS (head-dependent, or a constant when
// the reach is cut off or limited by its inflow); STR1BD routes once more with
// the final heads and writes the budget row, the cell-by-cell records and the
// reach table. Every value is a 4-byte real, the budget sums too.
//
// Diversions conserve water: when a source segment is complete, each of its
// diversions is tested in segment order against what is left; if any falls
// short, the source keeps its whole outflow and none of its diversions
// receives anything in that pass.
#include "boundaries/str1.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/budget.h"
#include "framework/format.h"
#include "framework/grid.h"
#include "framework/stop.h"
#include "framework/text.h"
#include "framework/utl5.h"
#include "framework/xarray.h"

namespace {

// The fields of a reach record: kReals reals in STRR, kInts integers in STRI.
constexpr int kSpecifiedFlow = 0;  // read; < 0 on a first reach: the tributaries' outflows
constexpr int kStage = 1;
constexpr int kConductance = 2;
constexpr int kBedBottom = 3;
constexpr int kBedTop = 4;
constexpr int kWidth = 5;  // channel data, read when stages are computed
constexpr int kSlope = 6;
constexpr int kRoughness = 7;
constexpr int kOutflow = 8;  // set by every routing pass
constexpr int kInflow = 9;
constexpr int kLeakage = 10;
constexpr int kReals = 11;

constexpr int kLayer = 0;
constexpr int kRow = 1;
constexpr int kColumn = 2;
constexpr int kSegment = 3;
constexpr int kReach = 4;
constexpr int kInts = 5;

constexpr const char* kLabel = "  STREAM LEAKAGE";
constexpr const char* kFlowLabel = "STREAM FLOW OUT ";

// The largest magnitude a 4-byte real holds, rounded down: a specified flow
// beyond it cannot be stored.
constexpr double kRealLimit = 3.4e38;

Str1State& state(Model& m) { return *m.str1; }

// The reals and the integers of reach L (0-based).
template <class T>
T* reachReals(T* STRR, int64 L) {
    return STRR + L * kReals;
}
template <class T>
T* reachInts(T* STRI, int64 L) {
    return STRI + L * kInts;
}

// " STR1: REACH L (SEGMENT s, REACH r)": how a refusal names a reach.
std::string reachName(int L, int seg, int rch) {
    return "STR1: REACH " + intText(L) + " (SEGMENT " + intText(seg) + ", REACH " + intText(rch) +
           ")";
}

[[noreturn]] void refuseReach(Model& m, int L, int seg, int rch, const std::string& why) {
    m.stop({"", " " + reachName(L, seg, rch) + ": " + why});
}

[[noreturn]] void refuseSegment(Model& m, int s, const std::string& why) {
    m.stop({"", " STR1: SEGMENT " + intText(s) + ": " + why});
}

// The specified flow of a reach (columns 26-40). A field that is no number
// is refused naming the reach, before the field reader would end the run
// with a bare run-time error.
float readSpecifiedFlow(Model& m, int in, const std::string& rec, int L, int seg, int rch) {
    const std::string_view field =
        rec.size() > 25 ? std::string_view(rec).substr(25, 15) : std::string_view();
    double v = 0.0;
    if (!parseRealField(field, 0, v) || !(std::fabs(v) <= kRealLimit))
        refuseReach(m, L, seg, rch, "SPECIFIED FLOW \"" + trimmed(field) + "\" IS NOT A NUMBER");
    return fieldReal(m.units, in, rec, 26, 15);
}

// The reach-table heading of STR1BD; the stage columns only when stages are
// computed.
void printReachHeading(Model& m, bool withStage) {
    std::string first = "0" + blanks(12) + "LAYER" + blanks(6) + "ROW" + blanks(5) + "COLUMN" +
                        blanks(5) + "STREAM" + blanks(4) + "REACH" + blanks(6) + "FLOW INTO" +
                        blanks(4) + "FLOW INTO" + blanks(6) + "FLOW OUT OF";
    std::string second = blanks(43) + "NUMBER" + blanks(3) + "NUMBER" + blanks(4) + "STREAM REACH" +
                         blanks(4) + "AQUIFER" + blanks(6) + "STREAM REACH";
    if (withStage) {
        first += blanks(5) + "HEAD IN";
        second += blanks(5) + "STREAM";
    }
    m.lst(first);
    m.lst(second);
    m.lst("");
    m.lst("");
}

// What the routing pass found for one reach, handed to the caller's action.
struct ReachFlow {
    int64 cell;    // 0-based cell index
    bool active;   // the cell is variable-head
    bool limited;  // the exchange is a constant (cut off or limited by Q)
    float Q;       // flow into the reach
    float leak;    // leakage into the aquifer
    float C;       // streambed conductance
    float hs;      // the stage the exchange was computed with
};

// The arrays and settings one routing pass works on, taken once a pass.
struct Routing {
    float* STRR;
    const std::int32_t* STRI;
    const std::int32_t* STTR;
    float* STSO;
    const std::int32_t* STDV;
    std::int32_t* STSF;
    const std::int32_t* IBOUND;
    const double* HNEW;
    const int* firstReach;
    const int* divStart;
    const int* divSegment;
    int nseg;
    int ntrib;
    bool calcStage;
    double cman;

    Routing(Model& m, Str1State& s)
        : STRR(m.R(s.LXSTRR)),
          STRI(m.I(s.LXSTRI)),
          STTR(m.I(s.LXSTTR)),
          STSO(m.R(s.LXSTSO)),
          STDV(m.I(s.LXSTDV)),
          STSF(m.I(s.LXSTSF)),
          IBOUND(m.I(m.LXIBOUND)),
          HNEW(m.D(m.LXHNEW)),
          firstReach(s.firstReach.data()),
          divStart(s.divStart.data()),
          divSegment(s.divSegment.data()),
          nseg(s.NSEGST),
          ntrib(s.NTRBST),
          calcStage(s.ICALST > 0),
          cman(s.CMANST) {}

    int segmentOf(int L) const { return reachInts(STRI, L)[kSegment]; }
};

// Segment p is complete with outflow `gross`: STSO(p) becomes that outflow
// less each of its diversions while the water lasts. All or nothing: a
// shortfall gives back what was taken.
inline void settleDiversions(const Routing& v, int p, float gross) {
    v.STSO[p - 1] = gross;
    for (int k = v.divStart[p]; k < v.divStart[p + 1]; ++k) {
        const int LD = v.firstReach[v.divSegment[k]];
        if (LD < 0) continue;
        const float rest = v.STSO[p - 1] - reachReals(v.STRR, LD)[kSpecifiedFlow];
        if (rest >= 0.0f)
            v.STSO[p - 1] = rest;
        else
            v.STSF[p - 1] = 1;
    }
    if (v.STSF[p - 1] == 1) v.STSO[p - 1] = gross;
}

// The flow into reach L: a first reach takes its specified flow (nothing
// when its source segment fell short, its tributaries' outflows when the
// specified flow is negative), every later reach the outflow of the reach
// before it.
inline float reachInflow(const Routing& v, int L) {
    const float* r = reachReals(v.STRR, L);
    const std::int32_t* id = reachInts(v.STRI, L);
    const int seg = id[kSegment];
    const float* prev = L > 0 ? r - kReals : r;  // reach P; only read when L > 0
    if (id[kReach] > 1) return prev[kOutflow];

    float Q = r[kSpecifiedFlow];
    // The segment of reach P is complete.
    if (seg != 1) settleDiversions(v, v.segmentOf(L - 1), prev[kOutflow]);
    const int source = v.STDV[seg - 1];
    if (source > 0 && v.STSF[source - 1] == 1) Q = 0.0f;
    if (Q < 0.0f) {
        Q = 0.0f;
        for (int t = 0; t < v.ntrib; ++t) {
            const int trib = v.STTR[static_cast<int64>(t) * v.nseg + (seg - 1)];
            if (trib > 0) Q += v.STSO[trib - 1];
        }
    }
    return Q;
}

// The stage of a reach from Manning's formula, with the mean of its inflow Q
// and its outflow of the last pass.
inline void updateStage(const Routing& v, float* r, float Q) {
    const double exponent = 0.6f;  // the 4-byte constant
    const float qa =
        static_cast<float>((static_cast<double>(Q) + r[kOutflow]) / 2.0 * r[kRoughness]);
    const float qc =
        static_cast<float>(v.cman * r[kWidth] * std::sqrt(static_cast<double>(r[kSlope])));
    float depth = static_cast<float>(std::pow(static_cast<double>(qa) / qc, exponent));
    if (depth <= 0.0f) depth = 0.0f;
    r[kStage] = depth + r[kBedTop];
}

// The exchange of a reach with inflow Q and its cell (see the file header).
inline ReachFlow reachLeakage(const Model& m, const Routing& v, const float* r,
                              const std::int32_t* id, float Q) {
    ReachFlow f;
    f.cell = m.cell(id[kLayer], id[kRow], id[kColumn]);
    f.active = v.IBOUND[f.cell] > 0;
    f.limited = false;
    f.Q = Q;
    f.C = r[kConductance];
    f.hs = r[kStage];
    f.leak = 0.0f;
    if (f.active) {
        if (Q <= 0.0f) f.hs = r[kBedTop];
        const double h = static_cast<float>(v.HNEW[f.cell]);
        const double bottom = r[kBedBottom];
        f.leak = static_cast<float>((f.hs - h) * f.C);
        if (h <= bottom) {
            f.leak = static_cast<float>(f.C * (f.hs - bottom));
            f.limited = true;
        }
        if (f.leak > Q) {
            f.leak = Q;
            f.limited = true;
        }
    }
    return f;
}

// One routing pass over the reach list (see the file header). `after(L, f)`
// runs after each reach L (0-based) has stored its outflow, inflow and
// leakage. Views are taken once; nothing is allocated.
template <class After>
void routeStreams(Model& m, Str1State& s, After after) {
    const Routing v(m, s);
    std::fill(v.STSF, v.STSF + v.nseg, 0);
    for (int L = 0; L < s.NSTREM; ++L) {
        float* r = reachReals(v.STRR, L);
        const std::int32_t* id = reachInts(v.STRI, L);
        const float Q = reachInflow(v, L);
        if (v.calcStage) updateStage(v, r, Q);
        const ReachFlow f = reachLeakage(m, v, r, id, Q);
        const float outflow = Q - f.leak;

        // The last reach of the segment before shows its outflow net of
        // diversions.
        if (id[kSegment] > 1 && id[kReach] == 1)
            reachReals(v.STRR, L - 1)[kOutflow] = v.STSO[v.segmentOf(L - 1) - 1];
        r[kOutflow] = outflow;
        r[kInflow] = Q;
        r[kLeakage] = f.leak;
        after(L, f);
    }
}

// The routing's look-up tables for the list just read: the first reach of
// every segment, and the diversions of every source segment in segment order.
void SSTR1T(Str1State& s, const std::int32_t* STRI, const std::int32_t* STDV) {
    const int nseg = s.NSEGST;
    s.firstReach.assign(static_cast<std::size_t>(nseg) + 1, -1);
    for (int L = 0; L < s.NSTREM; ++L) {
        const std::int32_t* id = reachInts(STRI, L);
        if (id[kReach] == 1) s.firstReach[static_cast<std::size_t>(id[kSegment])] = L;
    }
    // Counted by source, then filled in segment order (a counting sort).
    std::vector<int>& start = s.divStart;
    start.assign(static_cast<std::size_t>(nseg) + 2, 0);
    for (int d = 1; d <= nseg; ++d)
        if (STDV[d - 1] > 0) ++start[static_cast<std::size_t>(STDV[d - 1]) + 1];
    for (std::size_t p = 1; p < start.size(); ++p) start[p] += start[p - 1];
    s.divSegment.assign(static_cast<std::size_t>(start.back()), 0);
    std::vector<int> next(start);
    for (int d = 1; d <= nseg; ++d)
        if (STDV[d - 1] > 0)
            s.divSegment[static_cast<std::size_t>(next[static_cast<std::size_t>(STDV[d - 1])]++)] =
                d;
}

}  // namespace

void STR1AL(Model& m) {
    m.str1 = std::make_unique<Str1State>();
    Str1State& s = *m.str1;
    const int in = m.PKGUNIT[SLOT_STR];
    const int64 xnextOnEntry = m.XNEXT;

    m.lst("0STRM -- STREAM PACKAGE, VERSION 2, 12/18/90 INPUT READ FROM UNIT" + fmtI(in, 3));
    s.NSTREM = 0;
    const std::string rec = m.units.read(in);
    s.MXSTRM = std::max(0, fieldInt(m.units, in, rec, 1, 10));
    s.NSEGST = std::max(0, fieldInt(m.units, in, rec, 11, 10));
    s.NTRBST = fieldInt(m.units, in, rec, 21, 10);
    s.NDIVST = fieldInt(m.units, in, rec, 31, 10);
    s.ICALST = fieldInt(m.units, in, rec, 41, 10);
    s.CMANST = fieldReal(m.units, in, rec, 51, 10);
    s.ICBSTR = fieldInt(m.units, in, rec, 61, 10);
    s.ICBSTQ = fieldInt(m.units, in, rec, 71, 10);

    m.lst(" MAXIMUM OF" + fmtI(s.MXSTRM, 5) + " STREAM NODES");
    m.lst("");
    m.lst(" NUMBER OF STREAM SEGMENTS IS " + fmtI(s.NSEGST, 5));
    m.lst("");
    m.lst(" NUMBER OF STREAM TRIBUTARIES IS " + fmtI(s.NTRBST, 5));
    m.lst("");
    m.lst("");
    // A negative count of tributary places would give the tributary table a
    // negative size.
    if (s.NTRBST < 0)
        m.stop({" STR1: NUMBER OF TRIBUTARY PLACES NTRBST " + intText(s.NTRBST) + " IS NEGATIVE"});
    if (s.NDIVST < 0)
        m.stop({" STR1: DIVERSION FLAG NDIVST " + intText(s.NDIVST) + " IS NEGATIVE"});

    if (s.NDIVST > 0) m.lst(" DIVERSIONS FROM STREAMS HAVE BEEN SPECIFIED");
    if (s.ICALST > 0) {
        m.lst(" STREAM STAGES WILL BE CALCULATED USING A CONSTANT OF" + fmtF(s.CMANST, 10, 4));
        // The constant divides the flow in Manning's formula.
        if (!(s.CMANST > 0.0f))
            m.stop({" STR1: MANNING CONSTANT CMANST " + realText(s.CMANST) +
                    " MUST BE GREATER THAN ZERO WHEN STAGES ARE CALCULATED (ICALST > 0)"});
    }
    if (s.ICBSTR > 0)
        m.lst(" CELL BUDGETS WILL BE SAVED ON UNITS" + fmtI(s.ICBSTR, 3) + "AND" +
              fmtI(s.ICBSTQ, 3));
    checkBudgetUnit(m, "STR1", s.ICBSTR);
    checkBudgetUnit(m, "STR1", s.ICBSTQ);

    reserveX(m, s.LXSTRR, sizeProduct(kReals, s.MXSTRM));
    reserveX(m, s.LXSTRI, sizeProduct(kInts, s.MXSTRM));
    reserveX(m, s.LXSTTR, sizeProduct(s.NTRBST, s.NSEGST));
    reserveX(m, s.LXSTSO, s.NSEGST);
    reserveX(m, s.LXSTDV, s.NSEGST);
    reserveX(m, s.LXSTSF, s.NSEGST);
    XUsageForm form;
    form.usedText = " ELEMENTS IN X ARRAY ARE USED FOR STREAMS";
    form.usedWidth = 8;
    form.totalText = " ELEMENTS OF X ARRAY USED OUT OF";
    form.totalWidth = 8;
    form.sizeWidth = 7;
    reportXUsage(m, m.XNEXT - xnextOnEntry, form);
    // The routing's look-up tables are built by STR1RP with the first list;
    // until then there are no reaches to route.
}

namespace {

// The count record: NSTREM, NOECST (0: echo the input) and NOPRST. True when
// a new list of at least one reach follows; a negative count keeps the list
// of the last stress period.
bool readReachCount(Model& m, Str1State& s, int in, bool& echo) {
    const std::string countRec = m.units.read(in);
    const int count = fieldInt(m.units, in, countRec, 1, 10);
    const int NOECST = fieldInt(m.units, in, countRec, 11, 10);
    s.NOPRST = fieldInt(m.units, in, countRec, 21, 10);
    echo = NOECST == 0;
    if (count < 0) {
        m.lst("0REUSING STREAM NODES FROM LAST STRESS PERIOD");
        return false;
    }
    if (count > s.MXSTRM)
        m.stop(
            {"0NSTREM(" + fmtI(count, 4) + ") IS GREATER THAN MXSTRM(" + fmtI(s.MXSTRM, 4) + ")"});
    s.NSTREM = count;
    if (echo) {
        m.lst("0");
        m.lst("");
        m.lst(" " + fmtI(s.NSTREM, 5) + " STREAM NODES");
    }
    return s.NSTREM != 0;
}

// The routing relies on the list order: it starts with reach 1 of segment 1,
// a segment's reaches follow one another from reach 1, and segments come in
// increasing order (so a segment's first reach finds the previous segment
// complete). L is the 1-based place of the reach in the list.
void checkReachOrder(Model& m, const Str1State& s, int L, int seg, int rch) {
    if (seg < 1 || seg > s.NSEGST)
        refuseReach(m, L, seg, rch,
                    "SEGMENT NUMBER " + intText(seg) + " IS OUTSIDE 1 TO " + intText(s.NSEGST) +
                        " (NSEGST)");
    if (L == 1) {
        if (seg != 1 || rch != 1)
            refuseReach(m, L, seg, rch, "THE LIST MUST BEGIN WITH REACH 1 OF SEGMENT 1");
        return;
    }
    const std::int32_t* prev = reachInts(m.I(s.LXSTRI), L - 2);
    const int prevSeg = prev[kSegment];
    const int prevRch = prev[kReach];
    if (seg < prevSeg)
        refuseReach(m, L, seg, rch,
                    "SEGMENT " + intText(seg) + " COMES AFTER SEGMENT " + intText(prevSeg) +
                        "; SEGMENTS MUST APPEAR IN INCREASING ORDER");
    if (seg > prevSeg && rch != 1)
        refuseReach(m, L, seg, rch,
                    "SEGMENT " + intText(seg) + " BEGINS WITH REACH " + intText(rch) +
                        "; A SEGMENT MUST BEGIN WITH REACH 1");
    if (seg == prevSeg && rch != prevRch + 1)
        refuseReach(m, L, seg, rch,
                    "REACH NUMBER " + intText(rch) + " FOLLOWS REACH " + intText(prevRch) +
                        " OF ITS SEGMENT; REACHES MUST BE NUMBERED 1, 2, 3, ... DOWNSTREAM");
}

// One reach record of the list (L 1-based): cell, segment, reach, specified
// flow, stage, conductance, streambed bottom and top, checked before they
// are stored.
void readReach(Model& m, Str1State& s, int in, int L, bool echo) {
    const std::string rec = m.units.read(in);
    const int k = fieldInt(m.units, in, rec, 1, 5);
    const int i = fieldInt(m.units, in, rec, 6, 5);
    const int j = fieldInt(m.units, in, rec, 11, 5);
    const int seg = fieldInt(m.units, in, rec, 16, 5);
    const int rch = fieldInt(m.units, in, rec, 21, 5);
    const float flow = readSpecifiedFlow(m, in, rec, L, seg, rch);
    const float stage = fieldReal(m.units, in, rec, 41, 10);
    const float cond = fieldReal(m.units, in, rec, 51, 10);
    const float bottom = fieldReal(m.units, in, rec, 61, 10);
    const float top = fieldReal(m.units, in, rec, 71, 10);

    checkReachOrder(m, s, L, seg, rch);
    const std::string where = reachName(L, seg, rch);
    checkGridIndex(m, where, "LAYER", k, m.NLAYS, true, true);
    checkGridIndex(m, where, "ROW", i, m.NROWS, true, true);
    checkGridIndex(m, where, "COLUMN", j, m.NCOLS, true, true);
    // A negative conductance would drive water against the head difference:
    // a reach above the head would take water out of the aquifer. Zero is a
    // reach that exchanges nothing.
    if (!(cond >= 0.0f))
        refuseReach(m, L, seg, rch, "STREAMBED CONDUCTANCE " + realText(cond) + " IS NEGATIVE");

    std::int32_t* id = reachInts(m.I(s.LXSTRI), L - 1);
    id[kLayer] = k;
    id[kRow] = i;
    id[kColumn] = j;
    id[kSegment] = seg;
    id[kReach] = rch;
    float* r = reachReals(m.R(s.LXSTRR), L - 1);
    r[kSpecifiedFlow] = flow;
    r[kStage] = stage;
    r[kConductance] = cond;
    r[kBedBottom] = bottom;
    r[kBedTop] = top;
    if (echo)
        m.lst(blanks(4) + fmtI(k, 4) + fmtI(i, 7) + fmtI(j, 7) + fmtI(seg, 9) + fmtI(rch, 9) +
              blanks(7) + fmtG(flow, 11, 4, false) + fmtG(stage, 12, 4, false) +
              fmtG(cond, 11, 4, false) + blanks(4) + fmtG(bottom, 13, 4, false) +
              fmtG(top, 13, 4, false));
}

void readReaches(Model& m, Str1State& s, int in, bool echo) {
    if (echo) {
        m.lst(" " + blanks(3) +
              "LAYER   ROW    COL    SEGMENT   REACH   STREAMFLOW     STREAM    STREAMBED     "
              "STREAMBED BOT  "
              "STREAMBED TOP");
        m.lst(
            blanks(27) +
            "NUMBER   NUMBER                   STAGE   CONDUCTANCE      ELEVATION      ELEVATION");
        m.lst(blanks(3) + std::string(110, '-'));
    }
    for (int L = 1; L <= s.NSTREM; ++L) readReach(m, s, in, L, echo);
}

// The channel data of every reach, read when stages are computed: width,
// slope and roughness coefficient.
void readChannels(Model& m, Str1State& s, int in, bool echo) {
    if (echo) {
        m.lst("0" + blanks(3) + "LAYER" + blanks(3) + "ROW" + blanks(4) + "COL   " + " SEGMENT" +
              blanks(3) + "REACH" + blanks(8) + "STREAM" + blanks(13) + "STREAM" + blanks(10) +
              "ROUGH");
        m.lst(blanks(27) + "NUMBER" + blanks(3) + "NUMBER" + blanks(8) + "WIDTH" + blanks(14) +
              "SLOPE" + blanks(10) + "COEF.");
        m.lst(blanks(3) + std::string(110, '-'));
    }
    for (int L = 1; L <= s.NSTREM; ++L) {
        const std::string rec = m.units.read(in);
        const float width = fieldReal(m.units, in, rec, 1, 10);
        const float slope = fieldReal(m.units, in, rec, 11, 10);
        const float rough = fieldReal(m.units, in, rec, 21, 10);
        const std::int32_t* id = reachInts(m.I(s.LXSTRI), L - 1);
        const int seg = id[kSegment], rch = id[kReach];
        // Width and slope divide the flow in Manning's formula; a negative
        // roughness would raise a negative number to the power 0.6.
        if (!(width > 0.0f))
            refuseReach(m, L, seg, rch,
                        "CHANNEL WIDTH " + realText(width) + " MUST BE GREATER THAN ZERO");
        if (!(slope > 0.0f))
            refuseReach(m, L, seg, rch,
                        "CHANNEL SLOPE " + realText(slope) + " MUST BE GREATER THAN ZERO");
        if (rough < 0.0f)
            refuseReach(m, L, seg, rch,
                        "ROUGHNESS COEFFICIENT " + realText(rough) + " IS NEGATIVE");
        float* r = reachReals(m.R(s.LXSTRR), L - 1);
        r[kWidth] = width;
        r[kSlope] = slope;
        r[kRoughness] = rough;
        if (echo)
            m.lst(blanks(4) + fmtI(id[kLayer], 4) + fmtI(id[kRow], 7) + fmtI(id[kColumn], 7) +
                  fmtI(seg, 9) + fmtI(rch, 9) + blanks(7) + fmtG(width, 12, 4, false) + blanks(4) +
                  fmtG(slope, 13, 4, false) + blanks(4) + fmtG(rough, 12, 4, false));
    }
}

// The tributary table: for every segment NTRBST places, each 0 or a segment
// that comes before it.
void readTributaries(Model& m, Str1State& s, int in, bool echo) {
    const int nseg = s.NSEGST;
    std::int32_t* STTR = m.I(s.LXSTTR);
    if (echo) {
        m.lst("0" + blanks(30) + "MAXIMUM NUMBER OF TRIBUTARY STREAMS IS " + fmtI(s.NTRBST, 5));
        m.lst("");
        m.lst(" " + blanks(20) + "STREAM SEGMENT" + blanks(15) +
              "TRIBUTARY STREAM SEGMENT NUMBERS");
    }
    const FormatText readForm("(10I5)");
    const FormatText echoForm("(20X,I5,20X,10I5)");
    std::vector<std::int32_t> line(static_cast<std::size_t>(s.NTRBST) + 1);
    for (int sg = 1; sg <= nseg; ++sg) {
        line[0] = sg;
        readForm.read(m.units, in, line.data() + 1, s.NTRBST);
        for (int t = 1; t <= s.NTRBST; ++t) {
            const int trib = line[static_cast<std::size_t>(t)];
            if (trib <= 0) continue;
            const std::string place = " (PLACE " + intText(t) + ")";
            if (trib > nseg)
                refuseSegment(m, sg,
                              "TRIBUTARY SEGMENT " + intText(trib) + place + " IS OUTSIDE 1 TO " +
                                  intText(nseg) + " (NSEGST)");
            if (trib >= sg)
                refuseSegment(m, sg,
                              "TRIBUTARY SEGMENT " + intText(trib) + place + " IS NOT BELOW " +
                                  intText(sg) + "; A SEGMENT MUST COME AFTER ITS TRIBUTARIES");
        }
        for (int t = 1; t <= s.NTRBST; ++t)
            STTR[static_cast<int64>(t - 1) * nseg + (sg - 1)] = line[static_cast<std::size_t>(t)];
        if (echo)
            for (const std::string& r : echoForm.write(line.data(), s.NTRBST + 1)) m.lst(r);
    }
}

// The diversion table: for every segment the segment it is taken from (0 or
// less: none), which must come before it.
void readDiversions(Model& m, Str1State& s, int in, bool echo) {
    const int nseg = s.NSEGST;
    std::int32_t* STDV = m.I(s.LXSTDV);
    if (echo)
        m.lst("0" + blanks(10) + "DIVERSION SEGMENT NUMBER" + blanks(10) +
              "UPSTREAM SEGMENT NUMBER");
    for (int sg = 1; sg <= nseg; ++sg) {
        const std::string rec = m.units.read(in);
        const int up = fieldInt(m.units, in, rec, 1, 10);
        if (up > nseg)
            refuseSegment(m, sg,
                          "UPSTREAM SEGMENT " + intText(up) + " IS OUTSIDE 1 TO " + intText(nseg) +
                              " (NSEGST)");
        if (up > 0 && up >= sg)
            refuseSegment(m, sg,
                          "UPSTREAM SEGMENT " + intText(up) + " IS NOT BELOW " + intText(sg) +
                              "; A DIVERSION MUST COME AFTER THE SEGMENT IT IS TAKEN FROM");
        STDV[sg - 1] = up;
        if (echo) m.lst(blanks(20) + fmtI(sg, 5) + blanks(28) + fmtI(up, 5));
    }
}

// The segment tables of a new list, each cleared and read when the first
// record asks for it.
void readSegmentTables(Model& m, Str1State& s, int in, bool echo) {
    std::int32_t* STTR = m.I(s.LXSTTR);
    std::int32_t* STDV = m.I(s.LXSTDV);
    std::fill(STTR, STTR + sizeProduct(s.NSEGST, s.NTRBST), 0);
    std::fill(STDV, STDV + s.NSEGST, 0);
    if (s.NTRBST > 0) readTributaries(m, s, in, echo);
    if (s.NDIVST > 0) readDiversions(m, s, in, echo);
}

// A diversion's flow is what it takes from its source: a negative one would
// hand the source water from nowhere.
void checkDiversionDemands(Model& m, const Str1State& s) {
    const float* STRR = m.R(s.LXSTRR);
    const std::int32_t* STRI = m.I(s.LXSTRI);
    const std::int32_t* STDV = m.I(s.LXSTDV);
    for (int L = 0; L < s.NSTREM; ++L) {
        const std::int32_t* id = reachInts(STRI, L);
        const int seg = id[kSegment];
        const float demand = reachReals(STRR, L)[kSpecifiedFlow];
        const int source = STDV[seg - 1];
        if (id[kReach] == 1 && source > 0 && demand < 0.0f)
            refuseReach(m, L + 1, seg, id[kReach],
                        "SEGMENT " + intText(seg) + " IS DIVERTED FROM SEGMENT " + intText(source) +
                            ", BUT ITS DIVERSION DEMAND " + realText(demand) + " IS NEGATIVE");
    }
}

// The network of a new list, checked segment by segment (only segments that
// have reaches in it): each tributary and the diversion source must have
// reaches too, or the routing would take their outflow of an earlier pass
// (or 0) as if they still carried water; and a segment may be named as a
// tributary once only, or its outflow would be counted twice.
void checkNetwork(Model& m, const Str1State& s) {
    const int nseg = s.NSEGST;
    const std::int32_t* STTR = m.I(s.LXSTTR);
    const std::int32_t* STDV = m.I(s.LXSTDV);
    const std::string period = " IN STRESS PERIOD " + intText(m.KPERIOD);
    auto hasReaches = [&s](int seg) { return s.firstReach[static_cast<std::size_t>(seg)] >= 0; };
    // For each segment already named as a tributary, the segment naming it
    // and the place (0: not named yet).
    std::vector<int> namedBy(static_cast<std::size_t>(nseg) + 1, 0);
    std::vector<int> namedAt(static_cast<std::size_t>(nseg) + 1, 0);
    for (int sg = 1; sg <= nseg; ++sg) {
        if (!hasReaches(sg)) continue;
        for (int t = 1; t <= s.NTRBST; ++t) {
            const int trib = STTR[static_cast<int64>(t - 1) * nseg + (sg - 1)];
            if (trib <= 0) continue;
            const std::string named =
                "TRIBUTARY SEGMENT " + intText(trib) + " (PLACE " + intText(t) + ")";
            if (!hasReaches(trib)) refuseSegment(m, sg, named + " HAS NO REACHES" + period);
            const auto k = static_cast<std::size_t>(trib);
            if (namedBy[k] != 0)
                refuseSegment(m, sg,
                              named + " IS ALREADY A TRIBUTARY OF SEGMENT " + intText(namedBy[k]) +
                                  " (PLACE " + intText(namedAt[k]) + ")" + period +
                                  "; ITS OUTFLOW CAN FEED ONE PLACE ONLY");
            namedBy[k] = sg;
            namedAt[k] = t;
        }
        const int source = STDV[sg - 1];
        if (source > 0 && !hasReaches(source))
            refuseSegment(m, sg,
                          "UPSTREAM SEGMENT " + intText(source) +
                              ", THE SOURCE OF ITS DIVERSION, HAS NO REACHES" + period);
    }
}

}  // namespace

void STR1RP(Model& m) {
    Str1State& s = state(m);
    if (s.MXSTRM <= 0) return;
    const int in = m.PKGUNIT[SLOT_STR];
    bool echo = false;
    if (!readReachCount(m, s, in, echo)) return;
    readReaches(m, s, in, echo);
    if (s.ICALST > 0) readChannels(m, s, in, echo);
    readSegmentTables(m, s, in, echo);
    SSTR1T(s, m.I(s.LXSTRI), m.I(s.LXSTDV));
    checkNetwork(m, s);
    checkDiversionDemands(m, s);

    // No routed flows yet: the first pass takes the mean of its inflow and
    // a zero outflow for the stage.
    float* STRR = m.R(s.LXSTRR);
    for (int L = 0; L < s.NSTREM; ++L) {
        float* r = reachReals(STRR, L);
        r[kOutflow] = r[kInflow] = r[kLeakage] = 0.0f;
    }
}

void STR1FM(Model& m) {
    Str1State& s = state(m);
    if (s.NSTREM <= 0) return;
    float* HCOF = m.R(m.LXHCOF);
    float* RHS = m.R(m.LXRHS);
    routeStreams(m, s, [HCOF, RHS](int, const ReachFlow& f) {
        if (!f.active || !(f.Q > 0.0f || f.leak < 0.0f)) return;
        if (f.limited) {
            RHS[f.cell] = RHS[f.cell] - f.leak;
        } else {
            HCOF[f.cell] = HCOF[f.cell] - f.C;
            RHS[f.cell] = static_cast<float>(static_cast<double>(RHS[f.cell]) -
                                             static_cast<double>(f.C) * static_cast<double>(f.hs));
        }
    });
}

void STR1BD(Model& m) {
    Str1State& s = state(m);
    float RATIN = 0.0f, RATOUT = 0.0f;
    float* BUFF = m.R(m.LXBUFF);
    if (s.NSTREM > 0) {
        const bool save = m.ICBCFL != 0 && s.ICBSTR > 0;
        if (save) clearBuff(m);
        routeStreams(m, s, [&](int, const ReachFlow& f) {
            if (save) BUFF[f.cell] += f.leak;
            if (f.leak > 0.0f) RATIN += f.leak;
            if (f.leak < 0.0f) RATOUT -= f.leak;
        });
        if (save)
            UBUDSV(m.units, m.KSTEP, m.KPERIOD, kLabel, s.ICBSTR, BUFF, m.NCOLS, m.NROWS, m.NLAYS,
                   m.LSTUNIT);
    }
    budgetRow(m, RATIN, RATOUT, kLabel);

    const float* STRR = m.R(s.LXSTRR);
    const std::int32_t* STRI = m.I(s.LXSTRI);
    if (m.ICBCFL != 0 && s.ICBSTQ > 0) {
        clearBuff(m);
        const std::int32_t* IBOUND = m.I(m.LXIBOUND);
        for (int L = 0; L < s.NSTREM; ++L) {
            const std::int32_t* id = reachInts(STRI, L);
            const int64 n = m.cell(id[kLayer], id[kRow], id[kColumn]);
            if (IBOUND[n] > 0) BUFF[n] += reachReals(STRR, L)[kOutflow];
        }
        UBUDSV(m.units, m.KSTEP, m.KPERIOD, kFlowLabel, s.ICBSTQ, BUFF, m.NCOLS, m.NROWS, m.NLAYS,
               m.LSTUNIT);
    }

    if (s.ICBSTR < 0 && m.ICBCFL > 0 && s.NOPRST <= 0) {
        const bool withStage = s.ICALST > 0;
        printReachHeading(m, withStage);
        for (int L = 0; L < s.NSTREM; ++L) {
            const std::int32_t* id = reachInts(STRI, L);
            const float* r = reachReals(STRR, L);
            std::string line = blanks(6);
            // The whole integer record: layer, row, column, segment, reach.
            for (int c = 0; c < kInts; ++c) line += fmtI(id[c], 10);
            line += blanks(8) + fmtG(r[kInflow], 9, 3, false) + blanks(5) +
                    fmtG(r[kLeakage], 9, 3, false);
            if (withStage)
                line +=
                    blanks(7) + fmtG(r[kOutflow], 9, 3, false) + blanks(4) + fmtF(r[kStage], 9, 2);
            else
                line += blanks(8) + fmtG(r[kOutflow], 9, 3, false);
            m.lst(line);
        }
    }
}
