// hfb1.cpp: horizontal flow barriers. HFB1AL reads the number of barriers and
// reserves the barrier list BARLST in X (5 reals a barrier: IROW1, ICOL1,
// IROW2, ICOL2, hydraulic characteristic H); HFB1RP reads and echoes the
// barriers layer by layer and calls SHFB1N, which orders each barrier's cells
// (smaller row and column first), checks that they are two neighbours of one
// row or one column inside the grid, and lowers the face conductance of the
// barriers in layers that are neither type 1 nor 3 once:
//     C' = H x C x W / (H x W + C)      (W = DELC(row) along a row, DELR(col) along a column)
// which is C in series with the barrier's own conductance H x W. HFB1FM does
// the same in every iteration for layers of type 1 and 3, with H replaced by
// T = b x H, b the mean saturated thickness of the two cells.
//
// Several barriers on one face act in turn, each on the value the previous
// one left. A face whose conductance is 0 (a dry or inactive cell beside it)
// is left alone: the expression would be 0/0 there.
#include "flow/hfb1.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "flow/layers.h"
#include "framework/format.h"
#include "framework/grid.h"
#include "framework/numeric.h"
#include "framework/stop.h"
#include "framework/text.h"
#include "framework/xarray.h"

namespace {

constexpr int kEntry = 5;  // reals a barrier takes in BARLST

// A row or column stored as a real, truncated toward zero. The value came
// from a 4-byte integer, so it fits in 64 bits.
inline int64 stored(float v) { return static_cast<int64>(std::trunc(v)); }

// C in series with a barrier of transmissivity-per-width T across a face of
// width W, in double precision, rounded once.
inline float inSeries(float T, float C, float W) {
    return f4(static_cast<double>(T) * C * W / (static_cast<double>(T) * W + C));
}

// The transmissivity T = b x H of barrier `number` (entry e, in layer K) is
// not finite: the run-time error naming the mean saturated thickness b of
// its two cells and its hydraulic characteristic H.
[[noreturn]] void transmissivityError(const Model& m, int K, int64 number, const float* e, float T,
                                      float b) {
    const int R1 = static_cast<int>(e[0]), C1 = static_cast<int>(e[1]);
    const int R2 = static_cast<int>(e[2]), C2 = static_cast<int>(e[3]);
    nonFiniteValueError(m, "HFB1: TRANSMISSIVITY OF BARRIER NO. " + intText(number), K, R1, C1, T,
                        "MEAN SATURATED THICKNESS " + realText(b) + " OF THIS CELL AND ROW " +
                            intText(R2) + " COLUMN " + intText(C2) +
                            " TIMES HYDRAULIC CHARACTERISTIC " + realText(e[4]));
}

// Barriers for which room is reserved: a negative NBARR reserves none.
inline int64 room(const Hfb1State& s) { return s.NBARR > 0 ? s.NBARR : 0; }

}  // namespace

// ---------------------------------------------------------------- HFB1AL ----
void HFB1AL(Model& m) {
    m.hfb1 = std::make_unique<Hfb1State>();
    Hfb1State& s = *m.hfb1;
    Units& units = m.units;
    const int in = m.PKGUNIT[SLOT_HFB];

    m.lst("0HFB1 -- HORIZONTAL FLOW BARRIER PACKAGE, VERSION 1, 06/13/86 INPUT READ FROM UNIT" +
          fmtI(in, 3));
    // The records are read one after another; a direct-access file has none.
    if (units.isDirect(in))
        m.stop({" HFB1: INPUT UNIT " + intText(in) +
                " IS A DIRECT-ACCESS FILE; THE BARRIER RECORDS MUST BE A SEQUENTIAL FILE"});
    // One count is kept for each layer, 200 at most.
    if (m.NLAYS > kMaxLayers)
        m.stop({" HFB1: NLAYS " + intText(m.NLAYS) + " IS MORE THAN THE " + intText(kMaxLayers) +
                " LAYERS FOR WHICH BARRIER COUNTS ARE KEPT"});

    const std::string rec = units.read(in);
    s.NBARR = fieldInt(units, in, rec, 1, 10);
    m.lst(" A TOTAL OF" + fmtI(s.NBARR, 5) + " HORIZONTAL FLOW BARRIERS");

    const int64 used = sizeProduct(kEntry, room(s));
    reserveX(m, s.LXHFB, used);
    XUsageForm form;
    form.usedText = " ELEMENTS IN X ARRAY ARE USED FOR HORIZONTAL FLOW BARRIERS";
    form.usedWidth = 6;
    form.totalText = " ELEMENTS OF X ARRAY USED OUT OF";
    form.totalWidth = 6;
    form.sizeWidth = 7;
    reportXUsage(m, used, form);
}

// ---------------------------------------------------------------- HFB1RP ----
void HFB1RP(Model& m) {
    Hfb1State& s = *m.hfb1;
    Units& units = m.units;
    const int in = m.PKGUNIT[SLOT_HFB];
    const int64 capacity = room(s);
    float* BARLST = m.R(s.LXHFB);

    m.lst("");
    m.lst("");
    m.lst("");
    m.lst(
        " HORIZONTAL FLOW BARRIERS -- LISTED BY LAYERS.  WITHIN EACH LAYER, THE LOCATION OF A "
        "BARRIER IS "
        "IDENTIFIED BY");
    m.lst(
        " THE 2 CELLS ON BOTH SIDES OF THE BARRIER.  THE ROW AND COLUMN NUMBER OF THE TWO CELLS "
        "ARE "
        "RESPECTIVELY ");
    m.lst(" IROW1, ICOL1, AND IROW2, ICOL2.");

    const std::string lead(21, ' ');
    int64 number = 0;  // barrier number over all layers
    for (int K = 1; K <= m.NLAYS; ++K) {
        std::string rec = units.read(in);
        const int count = fieldInt(units, in, rec, 1, 10);
        s.NBRLAY[K] = count;
        m.lst("0" + fmtI(count, 5) + " HORIZONTAL FLOW BARRIERS IN LAYER" + fmtI(K, 3));
        if (count != 0) {
            const int type = m.LAYCON[K];
            const std::string cells = lead + "IROW1     ICOL1     IROW2     ICOL2";
            if (type == 0 || type == 2) {
                m.lst(cells + "   TRANSMIS./WIDTH   BARRIER NO.");
                m.lst(lead + std::string(71, '-'));
            } else if (type == 1 || type == 3) {
                m.lst(cells + "  HYD. COND./WIDTH  BARRIER NO.");
                m.lst(lead + std::string(71, '-'));
            }
        }
        // A negative count reads no records and gives the layer no barriers.
        for (int b = 1; b <= count; ++b) {
            ++number;
            // The list holds NBARR entries: a barrier beyond them would be
            // stored outside it.
            if (number > capacity)
                m.stop({" HFB1: BARRIER NO. " + intText(number) + " (LAYER " + intText(K) +
                        ") IS BEYOND NBARR = " + intText(s.NBARR) +
                        ", THE NUMBER OF BARRIERS FOR WHICH ROOM IS RESERVED"});
            rec = units.read(in);
            const std::int32_t IROW1 = fieldInt(units, in, rec, 1, 10);
            const std::int32_t ICOL1 = fieldInt(units, in, rec, 11, 10);
            const std::int32_t IROW2 = fieldInt(units, in, rec, 21, 10);
            const std::int32_t ICOL2 = fieldInt(units, in, rec, 31, 10);
            const float H = fieldReal(units, in, rec, 41, 10, 0);
            m.lst(blanks(20) + fmtI(IROW1, 5) + fmtI(ICOL1, 10) + fmtI(IROW2, 10) +
                  fmtI(ICOL2, 10) + blanks(5) + fmtG(H, 12, 4, false) + fmtI(number, 11));
            // A negative characteristic would give a negative face conductance,
            // or an infinite one where H x width equals minus the conductance.
            if (!(H >= 0.0f))
                m.stop({" HFB1: HYDRAULIC CHARACTERISTIC OF BARRIER NO. " + intText(number) +
                        " IS " + realText(H) + "; ONLY VALUES OF 0 OR MORE ARE ALLOWED"});
            float* e = BARLST + (number - 1) * kEntry;
            e[0] = static_cast<float>(IROW1);
            e[1] = static_cast<float>(ICOL1);
            e[2] = static_cast<float>(IROW2);
            e[3] = static_cast<float>(ICOL2);
            e[4] = H;
        }
    }
    SHFB1N(m);
}

// ---------------------------------------------------------------- SHFB1N ----
void SHFB1N(Model& m) {
    const Hfb1State& s = *m.hfb1;
    const int NC = m.NCOLS, NR = m.NROWS;
    float* BARLST = m.R(s.LXHFB);
    float* CR = m.R(m.LXCR);
    float* CC = m.R(m.LXCC);
    const float* DELR = m.R(m.LXDELR);
    const float* DELC = m.R(m.LXDELC);

    bool error = false;
    int64 number = 0;
    for (int K = 1; K <= m.NLAYS; ++K) {
        const int count = s.NBRLAY[K];
        const bool everyIteration = hasSlot13(m.LAYCON[K]);
        for (int b = 1; b <= count; ++b) {
            ++number;
            float* e = BARLST + (number - 1) * kEntry;
            const int64 R1 = std::min(stored(e[0]), stored(e[2]));
            const int64 R2 = std::max(stored(e[0]), stored(e[2]));
            const int64 C1 = std::min(stored(e[1]), stored(e[3]));
            const int64 C2 = std::max(stored(e[1]), stored(e[3]));
            e[0] = static_cast<float>(R1);
            e[1] = static_cast<float>(C1);
            e[2] = static_cast<float>(R2);
            e[3] = static_cast<float>(C2);

            // Two neighbours of one row or one column, both inside the grid.
            const bool alongRow = R1 == R2 && C2 - C1 == 1;
            const bool alongColumn = C1 == C2 && R2 - R1 == 1;
            const bool inside = R1 >= 1 && R2 <= NR && C1 >= 1 && C2 <= NC;
            if (!(alongRow || alongColumn) || !inside) {
                m.lst(" ERROR DETECTED IN LOCATION DATA OF BARRIER NO." + fmtI(number, 4));
                error = true;
                continue;
            }
            if (everyIteration) continue;  // HFB1FM applies it

            const float H = e[4];
            const int64 n = m.cell(K, static_cast<int>(R1), static_cast<int>(C1));
            float& C = alongRow ? CR[n] : CC[n];
            const float W = alongRow ? DELC[R1 - 1] : DELR[C1 - 1];
            if (C != 0.0f) C = inSeries(H, C, W);
        }
    }
    if (error) m.stop({});
}

// ---------------------------------------------------------------- HFB1FM ----
void HFB1FM(Model& m) {
    const Hfb1State& s = *m.hfb1;
    const int NC = m.NCOLS;
    const int64 nlcell = static_cast<int64>(NC) * m.NROWS;
    const float* BARLST = m.R(s.LXHFB);
    const double* HNEW = m.D(m.LXHNEW);
    float* CR = m.R(m.LXCR);
    float* CC = m.R(m.LXCC);
    const float* DELR = m.R(m.LXDELR);
    const float* DELC = m.R(m.LXDELC);

    int64 first = 0;  // list index of the layer's first barrier
    for (int K = 1; K <= m.NLAYS; ++K) {
        const int count = s.NBRLAY[K];
        if (count <= 0) continue;
        const int type = m.LAYCON[K];
        if (hasSlot13(type)) {
            const float* BOTTOM = m.R(m.LXBOTTOM) + (m.LAYSLOT[K].k13 - 1) * nlcell;
            const float* TOP = layerTop(m, K);  // null in type 1
            const int64 base = (K - 1) * nlcell;
            const float* end = BARLST + (first + count) * kEntry;
            for (const float* e = BARLST + first * kEntry; e < end; e += kEntry) {
                const int R1 = static_cast<int>(e[0]), C1 = static_cast<int>(e[1]);
                const int R2 = static_cast<int>(e[2]), C2 = static_cast<int>(e[3]);
                const bool alongRow = R1 == R2;
                const int64 c1 = static_cast<int64>(R1 - 1) * NC + (C1 - 1);
                const int64 c2 = static_cast<int64>(R2 - 1) * NC + (C2 - 1);
                float& C = alongRow ? CR[base + c1] : CC[base + c1];
                if (C == 0.0f) continue;
                float h1 = static_cast<float>(HNEW[base + c1]);
                float h2 = static_cast<float>(HNEW[base + c2]);
                if (TOP != nullptr) {
                    if (h1 > TOP[c1]) h1 = TOP[c1];
                    if (h2 > TOP[c2]) h2 = TOP[c2];
                }
                const float b = f4(((static_cast<double>(h1) - BOTTOM[c1]) +
                                    (static_cast<double>(h2) - BOTTOM[c2])) /
                                   2.0);
                const float T = f4(static_cast<double>(b) * e[4]);
                if (!std::isfinite(T)) [[unlikely]]
                    transmissivityError(m, K, (e - BARLST) / kEntry + 1, e, T, b);
                C = inSeries(T, C, alongRow ? DELC[R1 - 1] : DELR[C1 - 1]);
            }
        }
        first += count;
    }
}
