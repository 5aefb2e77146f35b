// chd1.cpp: time-variant specified heads. Every record is read in fixed
// columns whatever the free-format option says.
#include "boundaries/chd1.h"

#include "boundaries/perdur.h"
#include "framework/format.h"
#include "framework/grid.h"
#include "framework/stop.h"
#include "framework/text.h"
#include "framework/xarray.h"

// Holds a list of cells at heads that are interpolated over the stress period. CHD1AL must run
// first, since it creates the state and reserves the list in X. CHD1RP then fills the list and
// marks the cells in IBOUND, and CHD1FM reads it to overwrite HNEW and HPREV. The list and NCHDC
// persist from one period to the next, which is what lets a period reuse them.
void CHD1AL(Model& m) {
    m.chd1 = std::make_unique<Chd1State>();
    Chd1State& s = *m.chd1;
    const int in = m.PKGUNIT[SLOT_CHD];
    m.lst("0CHD1 -- CHD PACKAGE, VERSION 1, 09/23/87 INPUT READ FROM UNIT" + fmtI(in, 3));
    s.NCHDC = 0;
    const std::string rec = m.units.read(in);
    const int mx = fieldInt(m.units, in, rec, 1, 10);
    if (mx < 0)
        m.stop({" CHD1: MAXIMUM NUMBER OF SPECIFIED-HEAD CELLS MXCHDC IS NEGATIVE: " +
                std::to_string(mx)});
    s.MXCHDC = mx;
    m.lst(" A TOTAL OF" + fmtI(s.MXCHDC, 5) +
          " CONSTANT-HEAD CELLS MAY BE SPECIFIED EACH STRESS PERIOD.");
    // Widened before multiplying, so a large MXCHDC cannot overflow a 32-bit product. Zero is
    // accepted and asks for no elements.
    const int64 used = 5 * static_cast<int64>(s.MXCHDC);
    reserveX(m, s.LXCHD, used);
    XUsageForm form;
    form.usedText = " ELEMENTS IN X ARRAY ARE USED FOR CONSTANT-HEAD CELLS";
    form.usedWidth = 6;
    form.totalText = " ELEMENTS OF X ARRAY USED OUT OF";
    form.totalWidth = 6;
    form.sizeWidth = 7;
    reportXUsage(m, used, form);
}

void CHD1RP(Model& m) {
    Chd1State& s = *m.chd1;
    const int in = m.PKGUNIT[SLOT_CHD];
    const std::string countRec = m.units.read(in);
    const int count = fieldInt(m.units, in, countRec, 1, 10);
    // A negative count leaves NCHDC, the list and IBOUND as they are. A count of 0 empties the
    // list instead, but cells marked earlier stay negative in IBOUND.
    if (count < 0) {
        m.lst("0REUSING CONSTANT-HEAD CELLS FROM LAST STRESS PERIOD");
    } else {
        if (count > s.MXCHDC)
            m.stop({"", " NCHDC(" + fmtI(count, 4) + ") IS GREATER THAN MXCHDC(" +
                            fmtI(s.MXCHDC, 4) + ")"});
        s.NCHDC = count;
        m.lst("0");
        m.lst("");
        m.lst(" " + fmtI(s.NCHDC, 5) + " SPECIFIED-HEAD CELLS");
        if (s.NCHDC > 0) {
            m.lst("0               LAYER     ROW     COL   STRT HEAD   ENDING HEAD");
            m.lst(blanks(16) + std::string(48, '-'));
            float* list = m.R(s.LXCHD);
            std::int32_t* ibound = m.I(m.LXIBOUND);
            for (int l = 1; l <= s.NCHDC; ++l) {
                const std::string rec = m.units.read(in);
                const int k = fieldInt(m.units, in, rec, 1, 10);
                const int i = fieldInt(m.units, in, rec, 11, 10);
                const int j = fieldInt(m.units, in, rec, 21, 10);
                const float start = fieldReal(m.units, in, rec, 31, 10);
                const float end = fieldReal(m.units, in, rec, 41, 10);
                const std::string where = "CHD1: ENTRY " + intText(l);
                checkGridIndex(m, where, "LAYER", k, m.NLAYS, false);
                checkGridIndex(m, where, "ROW", i, m.NROWS, false);
                checkGridIndex(m, where, "COLUMN", j, m.NCOLS, false);
                // l counts from 1, so entry 2 starts 5 reals into the list.
                float* e = list + 5 * static_cast<int64>(l - 1);
                e[3] = start;
                e[4] = end;
                m.lst(blanks(16) + fmtI(k, 4) + fmtI(i, 9) + fmtI(j, 8) +
                      fmtG(start, 13, 4, false) + fmtG(end, 14, 4, false));
                // The indices share the real array with the heads; CHD1FM casts them back to int.
                // A float holds whole numbers exactly up to 16777216.
                e[0] = static_cast<float>(k);
                e[1] = static_cast<float>(i);
                e[2] = static_cast<float>(j);
                std::int32_t& ib = ibound[m.cell(k, i, j)];
                // Only a positive code is negated: 1 becomes -1, and a cell listed again, in this
                // period or a later one, stays -1 instead of flipping back. An inactive cell keeps
                // its 0.
                if (ib != 0) ib = ib < 0 ? ib : -ib;
            }
        }
    }
    // Also runs when the list is reused, because CHD1FM divides by PERDUR in that case too.
    rebuildPERDUR(m);
}

void CHD1FM(Model& m) {
    const Chd1State& s = *m.chd1;
    if (s.NCHDC <= 0) return;
    const float tfrac =
        static_cast<float>(static_cast<double>(m.TIMPER) / static_cast<double>(m.PERDUR));
    const float* list = m.R(s.LXCHD);
    double* hnew = m.D(m.LXHNEW);
    float* hprev = m.R(m.LXHPREV);
    for (int l = 0; l < s.NCHDC; ++l) {
        const float* e = list + 5 * static_cast<int64>(l);
        const int64 n =
            m.cell(static_cast<int>(e[0]), static_cast<int>(e[1]), static_cast<int>(e[2]));
        const double start = e[3], end = e[4];
        // With TIMPER 2.5 and PERDUR 10 the fraction is 0.25, so a head going from 100 to 80 is
        // set to 95.
        const float head = static_cast<float>(start + (end - start) * static_cast<double>(tfrac));
        hnew[n] = head;
        hprev[n] = head;
    }
}
