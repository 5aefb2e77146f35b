// tlk1.cpp: transient leakage through confining units, with restart records.
//
// Each confining-unit cell L (unit i, row r, column c; column fastest, then
// row, then unit) has a conductance TKC = area * K / b and a rate constant
// TKD = K / (b^2 * Ss). Once per step TLK1AD advances the convolution states
// TKP1, TKQ1 (first series, NTKM1 terms) and TKP2, TKQ2 (second series, two
// terms) with the heads at the start of the step and forms the step's
// coefficients:
//   TKCA = -(1 + s1) * TKC,  TKCB = (1 + s2) * TKC,
//   TKSA = TKC * (sum TKP2 - sum TKP1),  TKSB = TKC * (sum TKQ2 - sum TKQ1),
// s1, s2 the sums of the step's series weights. TLK1FM puts TKCB into CV of
// the upper layer (the flow package's matrix then carries the coupling) and
// a + b, the memory terms and the correction for a lower cell below its top
// into HCOF/RHS. TLK1BD budgets the flows and clears CV at the package's
// cells, so the flow package's budget does not count them again and its
// formulation of the next step starts from a clean CV. A lower layer of type
// 2 or 3 takes its top from the flow package's TOP at the layer's slot
// (layerTop); a lower head below that top counts as the top.
//
// Every quantity is a 4-byte real rounded once where it is stored; the
// expressions are evaluated in double in the written order. Heads are taken
// from HNEW rounded to 4 bytes.
#include "flow/tlk1.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "flow/layers.h"
#include "framework/budget.h"
#include "framework/format.h"
#include "framework/numeric.h"
#include "framework/stop.h"
#include "framework/text.h"
#include "framework/utl5.h"
#include "framework/xarray.h"

namespace {

// The first series for NTKM1 = 2..5 (row NTKM1 - 2) and the second series.
constexpr float kA1[4][5] = {{0.2868101f, 0.0465232f},
                             {0.2648731f, 0.0599943f, 0.0084659f},
                             {0.2375983f, 0.073663f, 0.0184244f, 0.0036476f},
                             {0.2243858f, 0.0744159f, 0.025325f, 0.0073358f, 0.0018708f}};
constexpr float kB1[4][5] = {{16.351557f, 1702.46f},
                             {13.657589f, 437.07623f, 49639.1f},
                             {11.464295f, 151.83186f, 3590.24f, 211276.0f},
                             {10.700549f, 94.3073f, 1075.2f, 17848.6f, 631121.0f}};
constexpr float kA2[2] = {-0.25754f, 0.090873f};
constexpr float kB2[2] = {10.764f, 19.805f};

// Data length of the restart record of this run, in bytes.
int64 restartBytes(const Tlk1State& s) { return 8 + 8 * s.NTKCEL * (s.NTKM1 + 2); }

// A restart unit must be a file the name file opened unformatted and
// sequential: the record is one framed binary record.
void checkRestartUnit(Model& m, const char* word, int unit) {
    if (unit <= 0) return;
    if (!m.units.isUnformatted(unit) || m.units.isDirect(unit))
        m.stop({" TLK1: RESTART UNIT " + std::string(word) + " = " + intText(unit) +
                " IS NOT A FILE OPENED UNFORMATTED AND SEQUENTIAL BY THE NAME FILE"});
}

}  // namespace

float STLK1E(float y) {
    const double yd = y;
    float e = f4(((((4.0 - yd) * yd - 12.0) * yd + 24.0) * yd) / 24.0);
    if (y > 0.1f) e = f4(1.0 - std::exp(-yd));
    return e;
}

// ---------------------------------------------------------------- TLK1AL ----
namespace {

// First record, always in fixed columns, and the refusals of its values.
void readTlkOptions(Model& m, Tlk1State& s, int in) {
    Units& units = m.units;
    const std::string rec = units.read(in);
    s.NTKUNT = fieldInt(units, in, rec, 1, 10);
    s.ICBTLK = fieldInt(units, in, rec, 11, 10);
    s.NTKM1 = fieldInt(units, in, rec, 21, 10);
    s.ITKSAV = fieldInt(units, in, rec, 31, 10);
    s.ITKRST = fieldInt(units, in, rec, 41, 10);
    // Writing the record on the unit it was read from would destroy the
    // record this run starts from.
    if (s.ITKSAV > 0 && s.ITKSAV == s.ITKRST)
        m.stop({" TLK1: ITKSAV AND ITKRST ARE BOTH UNIT " + intText(s.ITKSAV) +
                "; THE RESTART RECORD MUST BE SAVED ON ANOTHER UNIT THAN THE ONE IT IS READ FROM"});

    if (m.NLAYS <= s.NTKUNT)
        m.stop({" " + fmtI(s.NTKUNT, 3) +
                " CONFINING UNITS EXCEED THE MAXIMUM ALLOWABLE FOR THIS PROBLEM"});
    if (s.NTKUNT < 1)
        m.stop({" TLK1: NTKUNT = " + intText(s.NTKUNT) +
                " IS BELOW 1; AT LEAST ONE CONFINING UNIT IS NEEDED"});
}

// The options on the listing (a number of terms outside 2..5 becomes 3), and
// the checks of the cell-by-cell and restart units.
void printTlkOptions(Model& m, Tlk1State& s) {
    m.lst(" " + fmtI(s.NTKUNT, 3) + " CONFINING UNITS INCLUDE TRANSIENT LEAKAGE");
    if (s.ICBTLK < 0)
        m.lst(" CELL-BY-CELL FLOWS WILL BE PRINTED WHEN ICBCFL NOT 0");
    else if (s.ICBTLK == 0)
        m.lst(" CELL-BY-CELL FLOWS WILL NOT BE PRINTED OR RECORDED");
    else
        m.lst(" CELL-BY-CELL FLOWS WILL BE RECORDED ON UNIT" + fmtI(s.ICBTLK, 3));
    if (s.NTKM1 < 2 || s.NTKM1 > 5) {
        s.NTKM1 = 3;
        m.lst(" DEFAULT OF 3 TERMS WILL BE USED IN M1 SERIES");
    } else {
        m.lst(" NUMBER OF TERMS IN M1 SERIES IS" + fmtI(s.NTKM1, 2));
    }
    if (s.ITKSAV > 0)
        m.lst(" RESTART RECORDS WILL BE SAVED AT END OF SIMULATION ON UNIT" + fmtI(s.ITKSAV, 4));
    if (s.ITKRST > 0)
        m.lst(" RESTART RECORDS WILL BE READ AT START OF SIMULATION ON UNIT" + fmtI(s.ITKRST, 4));
    checkBudgetUnit(m, "TLK1", s.ICBTLK);
    checkRestartUnit(m, "ITKSAV", s.ITKSAV);
    checkRestartUnit(m, "ITKRST", s.ITKRST);
}

// Upper layers: 2 columns a value, 40 values a record. Each unit needs a
// layer below it, and two units between the same layers would share their
// CV and face records.
void readUpperLayers(Model& m, Tlk1State& s, int in) {
    Units& units = m.units;
    s.ITKLAY.assign(static_cast<std::size_t>(s.NTKUNT) + 1, 0);
    std::string layers;
    for (int i = 1; i <= s.NTKUNT; ++i) {
        const int field = (i - 1) % 40;
        if (field == 0) layers = units.read(in);
        const int ka = fieldInt(units, in, layers, 2 * field + 1, 2);
        if (ka < 1 || ka > m.NLAYS - 1)
            m.stop({" TLK1: CONFINING UNIT " + intText(i) +
                    ": UPPER LAYER ITKLAY = " + intText(ka) + " IS OUTSIDE 1 TO " +
                    intText(m.NLAYS - 1) + " (A MODEL LAYER MUST LIE BELOW THE UNIT)"});
        for (int e = 1; e < i; ++e)
            if (s.ITKLAY[e] == ka)
                m.stop({" TLK1: CONFINING UNIT " + intText(i) +
                        ": UPPER LAYER ITKLAY = " + intText(ka) +
                        " IS ALREADY THE UPPER LAYER OF CONFINING UNIT " + intText(e)});
        s.ITKLAY[i] = ka;
    }
}

// The package's arrays in X, in this order: one value a confining-unit cell
// for TKC, TKD, TKCB, TKCA, TKSA, TKSB; the series tables; the states.
void reserveTlkArrays(Model& m, Tlk1State& s) {
    s.NTKCEL = sizeProduct(s.NTKUNT, m.NROWS, m.NCOLS);
    reserveX(m, s.LXTKC, s.NTKCEL);
    reserveX(m, s.LXTKD, s.NTKCEL);
    reserveX(m, s.LXTKCB, s.NTKCEL);
    reserveX(m, s.LXTKCA, s.NTKCEL);
    reserveX(m, s.LXTKSA, s.NTKCEL);
    reserveX(m, s.LXTKSB, s.NTKCEL);
    reserveX(m, s.LXTKA1, s.NTKM1);
    reserveX(m, s.LXTKA2, 2);
    reserveX(m, s.LXTKB1, s.NTKM1);
    reserveX(m, s.LXTKB2, 2);
    s.NTKCM1 = sizeProduct(s.NTKCEL, s.NTKM1);
    s.NTKC2 = sizeProduct(s.NTKCEL, 2);
    reserveX(m, s.LXTKP1, s.NTKCM1);
    reserveX(m, s.LXTKP2, s.NTKC2);
    reserveX(m, s.LXTKQ1, s.NTKCM1);
    reserveX(m, s.LXTKQ2, s.NTKC2);
}

}  // namespace

// Withdraws in a steady-state model and refuses a model without the
// block-centred package; then reads the options and the upper layers and
// reserves the arrays, in this order.
void TLK1AL(Model& m) {
    const int in = m.PKGUNIT[SLOT_TLK];
    m.lst("0TLK1--TRANSIENT LEAKAGE PACKAGE, VERSION 1, 04/07/93");
    if (m.ISTEADY != 0) {
        m.lst(" TRANSIENT-LEAKAGE INAPPROPRIATE FOR STEADY-STATE PROBLEM.");
        m.lst(" OPTION CANCELLED, SIMULATION CONTINUING.");
        m.PKGUNIT[SLOT_TLK] = 0;
        return;
    }
    // Without the block-centred package there are no layer types, widths or
    // TOP: every conductance would be 0 and the package would do nothing.
    if (m.PKGUNIT[SLOT_BCF] <= 0)
        m.stop(
            {" TLK1: TRANSIENT LEAKAGE WORKS ONLY WITH THE BCF PACKAGE, WHICH THE NAME FILE DOES "
             "NOT LIST"});

    const int64 xnextOnEntry = m.XNEXT;
    m.tlk1 = std::make_unique<Tlk1State>();
    Tlk1State& s = *m.tlk1;
    readTlkOptions(m, s, in);
    printTlkOptions(m, s);
    readUpperLayers(m, s, in);
    reserveTlkArrays(m, s);

    XUsageForm form;
    form.usedText = "ELEMENTS IN X ARRAY ARE USED FOR TRANSIENT LEAKAGE";
    form.usedWidth = 6;
    form.totalText = "ELEMENTS OF X ARRAY USED OUT OF ";
    form.totalWidth = 6;
    form.sizeWidth = 7;
    form.overflowLine = "    *** X ARRAY MUST BE DIMENSIONED LARGER ***";
    reportXUsage(m, m.XNEXT - xnextOnEntry, form);
}

// ---------------------------------------------------------------- TLK1RP ----
namespace {

// The table of the confining units with the model layers above and below.
void printUnitTable(Model& m, const Tlk1State& s) {
    m.lst("0     The following confining units with transient leakage are active:");
    m.lst(blanks(23) + "Model     Model");
    m.lst(blanks(8) + "Confining      layer     layer");
    m.lst(blanks(11) + "unit        above     below");
    m.lst(blanks(6) + std::string(34, '-'));
    for (int i = 1; i <= s.NTKUNT; ++i)
        m.lst(fmtI(i, 13) + fmtI(s.ITKLAY[i], 13) + fmtI(s.ITKLAY[i] + 1, 10));
    m.lst("");
}

// A run without restart starts from zero states and a clock at 0.
void clearStates(Model& m, Tlk1State& s) {
    float* TKP1 = m.R(s.LXTKP1);
    float* TKP2 = m.R(s.LXTKP2);
    float* TKQ1 = m.R(s.LXTKQ1);
    float* TKQ2 = m.R(s.LXTKQ2);
    for (int64 n = 0; n < s.NTKCM1; ++n) TKP1[n] = TKQ1[n] = 0.0f;
    for (int64 n = 0; n < s.NTKC2; ++n) TKP2[n] = TKQ2[n] = 0.0f;
    s.TKTIME = 0.0f;
}

// The restart record: the previous step's length, the clock and the states
// TKP1, TKP2, TKQ1, TKQ2, in this order.
void readRestartRecord(Model& m, Tlk1State& s) {
    Units& units = m.units;
    // The record carries no sizes: its length is the only check that it was
    // written by a run of the same confining units, grid and series.
    const int unit = s.ITKRST;
    const int64 expected = restartBytes(s);
    std::vector<unsigned char> data;
    if (!units.readRecord(unit, data))
        m.stop({" TLK1: NO RESTART RECORD ON UNIT ITKRST = " + intText(unit) + " (FILE " +
                units.fileName(unit) + "); A RECORD OF " + intText(expected) +
                " BYTES IS EXPECTED"});
    if (static_cast<int64>(data.size()) != expected)
        m.stop({" TLK1: THE RESTART RECORD ON UNIT ITKRST = " + intText(unit) + " HAS " +
                intText(static_cast<int64>(data.size())) + " BYTES; THIS RUN EXPECTS " +
                intText(expected) + " BYTES"});
    const unsigned char* p = data.data();
    const auto take = [&p](float* dst, int64 n) {
        std::memcpy(dst, p, static_cast<std::size_t>(n) * 4);
        p += n * 4;
    };
    take(&s.TKDTOLD, 1);
    take(&s.TKTIME, 1);
    take(m.R(s.LXTKP1), s.NTKCM1);
    take(m.R(s.LXTKP2), s.NTKC2);
    take(m.R(s.LXTKQ1), s.NTKCM1);
    take(m.R(s.LXTKQ2), s.NTKC2);
    m.lst(" A RESTART RECORD FOR TRANSIENT LEAKAGE HAS BEEN READ FOR TIME=" +
          fmtG(s.TKTIME, 15, 7, false));
    m.lst(
        " TIME SUMMARY WILL REFLECT TIME SINCE START OF THIS CONTINUATION OF A PREVIOUS "
        "SIMULATION.");
}

// Conductivity (read into TKC), thickness (TKD) and specific storage (BUFF)
// to conductance and rate constant; a cell without all three positive takes
// no part.
void prepareCells(Model& m, const Tlk1State& s) {
    const int NC = m.NCOLS, NR = m.NROWS;
    float* TKC = m.R(s.LXTKC);
    float* TKD = m.R(s.LXTKD);
    const float* BUFF = m.R(m.LXBUFF);
    const float* DELR = m.R(m.LXDELR);
    const float* DELC = m.R(m.LXDELC);
    int64 L = 0;
    for (int i = 1; i <= s.NTKUNT; ++i)
        for (int r = 0; r < NR; ++r)
            for (int c = 0; c < NC; ++c, ++L) {
                const float kv = TKC[L], b = TKD[L], ss = BUFF[L];
                if (ss > 0.0f && kv > 0.0f && b > 0.0f) {
                    const float leak = f4(static_cast<double>(kv) / b);
                    TKD[L] = f4(static_cast<double>(leak) / (static_cast<double>(b) * ss));
                    TKC[L] = f4((static_cast<double>(DELR[c]) * DELC[r]) * leak);
                } else {
                    TKC[L] = 0.0f;
                    TKD[L] = 0.0f;
                }
            }
}

// The series tables for the run's number of terms of the first series.
void storeSeriesTables(Model& m, const Tlk1State& s) {
    const int row = s.NTKM1 >= 2 && s.NTKM1 <= 4 ? s.NTKM1 - 2 : 3;
    float* TKA1 = m.R(s.LXTKA1);
    float* TKB1 = m.R(s.LXTKB1);
    for (int k = 0; k < s.NTKM1; ++k) {
        TKA1[k] = kA1[row][k];
        TKB1[k] = kB1[row][k];
    }
    for (int k = 0; k < 2; ++k) {
        m.R(s.LXTKA2)[k] = kA2[k];
        m.R(s.LXTKB2)[k] = kB2[k];
    }
}

}  // namespace

// Echoes the units, reads their three arrays a unit at a time, starts the
// states (zero, or from the restart record) and prepares the cells and the
// series tables, in this order.
void TLK1RP(Model& m) {
    Tlk1State& s = *m.tlk1;
    Units& units = m.units;
    const int in = m.PKGUNIT[SLOT_TLK];
    const int out = m.LSTUNIT;
    const int NC = m.NCOLS, NR = m.NROWS;
    const int64 nlcell = static_cast<int64>(NC) * NR;

    printUnitTable(m, s);
    float* TKC = m.R(s.LXTKC);
    float* TKD = m.R(s.LXTKD);
    float* BUFF = m.R(m.LXBUFF);
    for (int i = 1; i <= s.NTKUNT; ++i) {
        const int64 l0 = (i - 1) * nlcell;
        U2DREL(units, TKC + l0, "   VERTICAL CONDUCTIVITY", NR, NC, s.ITKLAY[i], in, out);
        U2DREL(units, TKD + l0, " CONFINING BED THICKNESS", NR, NC, s.ITKLAY[i], in, out);
        U2DREL(units, BUFF + l0, "        SPECIFIC STORAGE", NR, NC, s.ITKLAY[i], in, out);
    }
    if (s.ITKRST < 1)
        clearStates(m, s);
    else
        readRestartRecord(m, s);
    prepareCells(m, s);
    storeSeriesTables(m, s);
}

// ---------------------------------------------------------------- TLK1AD ----
namespace {

// What one cell's confining unit gives for the step: the sums of the step's
// weights of the two series (s1, s2) and the memory terms of the upper and
// lower cell (sa, sb), already times the cell's conductance.
struct CellTerms {
    float s1 = 0.0f, s2 = 0.0f, sa = 0.0f, sb = 0.0f;
};

// The series tables and the step lengths that every cell of a step shares.
struct StepSeries {
    const float *A1, *B1, *A2, *B2;
    int M1;
    float DELT, TKDTOLD;
    bool continuing;  // a previous step exists whose heads enter the states

    // Advance the states P1, Q1 (M1 terms) and P2, Q2 (2 terms) of a cell of
    // conductance `cond` and rate constant `rate` with the heads ha, hb at
    // the start of the step. A rate so large that the series have died out
    // within the step (x1 > 1000) gives no terms: the step is the unit's
    // steady limit, and its states are those of a spent step.
    CellTerms advance(float cond, float rate, float ha, float hb, float* P1, float* Q1, float* P2,
                      float* Q2) const {
        const float x1 = f4(static_cast<double>(rate) * DELT);
        const float x0 = f4(static_cast<double>(rate) * TKDTOLD);
        float s1 = 0.0f, s2 = 0.0f, sa = 0.0f, sb = 0.0f;
        if (x1 <= 1000.0f) {
            const float r1 = f4(1.0 / static_cast<double>(x1));
            const float r0 = f4(1.0 / static_cast<double>(x0));
            for (int k = 0; k < M1; ++k) {
                const float e1 = STLK1E(f4(static_cast<double>(x1) * B1[k]));
                const float f1 = f4(1.0 - static_cast<double>(e1));
                const float t1 = f4(static_cast<double>(r1) * A1[k] * e1);
                s1 = f4(static_cast<double>(s1) + t1);
                const float u1 = f4(static_cast<double>(r0) * A1[k] *
                                    STLK1E(f4(static_cast<double>(x0) * B1[k])));
                float f2 = 0.0f, t2 = 0.0f, u2 = 0.0f;
                if (k < 2) {
                    const float e2 = STLK1E(f4(static_cast<double>(x1) * B2[k]));
                    f2 = f4(1.0 - static_cast<double>(e2));
                    t2 = f4(static_cast<double>(r1) * A2[k] * e2);
                    s2 = f4(static_cast<double>(s2) + t2);
                    u2 = f4(static_cast<double>(r0) * A2[k] *
                            STLK1E(f4(static_cast<double>(x0) * B2[k])));
                }
                if (continuing) {
                    P1[k] = f4(static_cast<double>(P1[k]) + static_cast<double>(u1) * ha);
                    Q1[k] = f4(static_cast<double>(Q1[k]) + static_cast<double>(u1) * hb);
                    if (k < 2) {
                        P2[k] = f4(static_cast<double>(P2[k]) + static_cast<double>(u2) * hb);
                        Q2[k] = f4(static_cast<double>(Q2[k]) + static_cast<double>(u2) * ha);
                    }
                }
                P1[k] = f4(static_cast<double>(f1) * P1[k] - static_cast<double>(t1) * ha);
                Q1[k] = f4(static_cast<double>(f1) * Q1[k] - static_cast<double>(t1) * hb);
                if (k < 2) {
                    P2[k] = f4(static_cast<double>(f2) * P2[k] - static_cast<double>(t2) * hb);
                    Q2[k] = f4(static_cast<double>(f2) * Q2[k] - static_cast<double>(t2) * ha);
                }
                sa = f4(static_cast<double>(sa) - P1[k]);
                sb = f4(static_cast<double>(sb) - Q1[k]);
                if (k < 2) {
                    sa = f4(static_cast<double>(sa) + P2[k]);
                    sb = f4(static_cast<double>(sb) + Q2[k]);
                }
            }
            sb = f4(static_cast<double>(cond) * sb);
            sa = f4(static_cast<double>(cond) * sa);
        } else {
            spendStates(x1, ha, hb, P1, Q1, P2, Q2);
        }
        return {s1, s2, sa, sb};
    }

    // The states after a step in which every exponential dies out (E = 1,
    // f = 0): the memory of every earlier head change is gone, and each
    // state holds only the step's weight t = A / x1 times the head at the
    // start of the step. The next step's u terms, A / x0 with x0 = x1, are
    // these weights bit for bit, so they complete the states to t times the
    // head change over this step. Leaving the states untouched instead would
    // bring the memory from before this step back in the steps after it.
    void spendStates(float x1, float ha, float hb, float* P1, float* Q1, float* P2,
                     float* Q2) const {
        const float r1 = f4(1.0 / static_cast<double>(x1));
        for (int k = 0; k < M1; ++k) {
            const float t1 = f4(static_cast<double>(r1) * A1[k]);
            P1[k] = f4(-static_cast<double>(t1) * ha);
            Q1[k] = f4(-static_cast<double>(t1) * hb);
        }
        for (int k = 0; k < 2; ++k) {
            const float t2 = f4(static_cast<double>(r1) * A2[k]);
            P2[k] = f4(-static_cast<double>(t2) * hb);
            Q2[k] = f4(-static_cast<double>(t2) * ha);
        }
    }
};

}  // namespace

// Advances the clock, then for every confining-unit cell with both sides
// active and not both constant head the states and the step's coefficients;
// the other cells get no coupling and no memory terms.
void TLK1AD(Model& m) {
    Tlk1State& s = *m.tlk1;
    const int M1 = s.NTKM1;
    const int64 nlcell = static_cast<int64>(m.NCOLS) * m.NROWS;
    const float DELT = m.DELT;
    const float* TKC = m.R(s.LXTKC);
    const float* TKD = m.R(s.LXTKD);
    float* TKP1 = m.R(s.LXTKP1);
    float* TKP2 = m.R(s.LXTKP2);
    float* TKQ1 = m.R(s.LXTKQ1);
    float* TKQ2 = m.R(s.LXTKQ2);
    float* TKCA = m.R(s.LXTKCA);
    float* TKCB = m.R(s.LXTKCB);
    float* TKSA = m.R(s.LXTKSA);
    float* TKSB = m.R(s.LXTKSB);
    const std::int32_t* IBOUND = m.I(m.LXIBOUND);
    const double* HNEW = m.D(m.LXHNEW);

    s.TKTIME = f4(static_cast<double>(s.TKTIME) + DELT);
    if (s.TKTIME <= DELT) s.TKDTOLD = 1.0f;
    // The u terms carry the previous step's heads into the states; in the
    // first step of a run without restart there is no previous step.
    const StepSeries series{m.R(s.LXTKA1), m.R(s.LXTKB1), m.R(s.LXTKA2),  m.R(s.LXTKB2), M1,
                            DELT,          s.TKDTOLD,     s.TKTIME > DELT};

    int64 L = 0;
    for (int i = 1; i <= s.NTKUNT; ++i) {
        const int ka = s.ITKLAY[i], kb = ka + 1;
        const int64 baseA = (ka - 1) * nlcell, baseB = (kb - 1) * nlcell;
        const float* TOP = layerTop(m, kb);
        for (int64 c = 0; c < nlcell; ++c, ++L) {
            TKCA[L] = 0.0f;
            TKCB[L] = 0.0f;
            const std::int32_t iba = IBOUND[baseA + c], ibb = IBOUND[baseB + c];
            if (!(TKC[L] > 0.0f) || iba == 0 || ibb == 0 || (iba < 0 && ibb < 0)) {
                // Old memory terms must not come back if the cell is wetted
                // during the step.
                TKSA[L] = 0.0f;
                TKSB[L] = 0.0f;
                continue;
            }
            const float cond = TKC[L];
            const float ha = static_cast<float>(HNEW[baseA + c]);
            float hb = static_cast<float>(HNEW[baseB + c]);
            if (TOP != nullptr && hb < TOP[c]) hb = TOP[c];
            const CellTerms t = series.advance(cond, TKD[L], ha, hb, TKP1 + M1 * L, TKQ1 + M1 * L,
                                               TKP2 + 2 * L, TKQ2 + 2 * L);
            TKCB[L] = f4((static_cast<double>(t.s2) + 1.0) * cond);
            TKCA[L] = f4((-static_cast<double>(t.s1) - 1.0) * cond);
            TKSA[L] = t.sa;
            TKSB[L] = t.sb;
        }
    }
    s.TKDTOLD = DELT;
}

// ---------------------------------------------------------------- TLK1FM ----
void TLK1FM(Model& m) {
    const Tlk1State& s = *m.tlk1;
    const int64 nlcell = static_cast<int64>(m.NCOLS) * m.NROWS;
    const float* TKC = m.R(s.LXTKC);
    const float* TKCA = m.R(s.LXTKCA);
    const float* TKCB = m.R(s.LXTKCB);
    const float* TKSA = m.R(s.LXTKSA);
    const float* TKSB = m.R(s.LXTKSB);
    const std::int32_t* IBOUND = m.I(m.LXIBOUND);
    const double* HNEW = m.D(m.LXHNEW);
    float* CV = m.R(m.LXCV);
    float* HCOF = m.R(m.LXHCOF);
    float* RHS = m.R(m.LXRHS);

    for (int i = 1; i <= s.NTKUNT; ++i) {
        const int ka = s.ITKLAY[i], kb = ka + 1;
        const int64 baseA = (ka - 1) * nlcell, baseB = (kb - 1) * nlcell, base = (i - 1) * nlcell;
        const float* TOP = layerTop(m, kb);
        // The coupling replaces the flow package's CV; a cell with an
        // inactive side has no connection through the unit.
        for (int64 c = 0; c < nlcell; ++c) {
            const int64 L = base + c;
            if (!(TKC[L] > 0.0f)) continue;
            CV[baseA + c] = IBOUND[baseA + c] != 0 && IBOUND[baseB + c] != 0 ? TKCB[L] : 0.0f;
        }
        for (int64 c = 0; c < nlcell; ++c) {
            const int64 L = base + c;
            const int64 na = baseA + c, nb = baseB + c;
            if (IBOUND[na] == 0 || IBOUND[nb] == 0 || !(TKC[L] > 0.0f)) continue;
            const double a = TKCA[L], b = TKCB[L];
            HCOF[na] = f4(a + HCOF[na] + b);
            HCOF[nb] = f4(a + HCOF[nb] + b);
            RHS[na] = f4(static_cast<double>(RHS[na]) - TKSA[L]);
            RHS[nb] = f4(static_cast<double>(RHS[nb]) - TKSB[L]);
            if (TOP != nullptr) {
                const float hb = static_cast<float>(HNEW[nb]);
                if (hb <= TOP[c])
                    RHS[nb] = f4(static_cast<double>(RHS[nb]) -
                                 (static_cast<double>(TOP[c]) - hb) * (a + b));
            }
        }
    }
}

// ---------------------------------------------------------------- TLK1BD ----
void TLK1BD(Model& m) {
    Tlk1State& s = *m.tlk1;
    const int NC = m.NCOLS, NR = m.NROWS, NL = m.NLAYS;
    const int64 nlcell = static_cast<int64>(NC) * NR;
    const float* TKC = m.R(s.LXTKC);
    float* TKCA = m.R(s.LXTKCA);
    float* TKCB = m.R(s.LXTKCB);
    const float* TKSA = m.R(s.LXTKSA);
    const float* TKSB = m.R(s.LXTKSB);
    const std::int32_t* IBOUND = m.I(m.LXIBOUND);
    const double* HNEW = m.D(m.LXHNEW);
    float* CV = m.R(m.LXCV);
    float* BUFF = m.R(m.LXBUFF);
    const bool saving = budgetSaveForm(m, s.ICBTLK) != 0;
    if (saving) clearBuff(m);

    const auto budgeted = [&](int64 L, int64 na, int64 nb) {
        return TKC[L] > 0.0f && IBOUND[na] != 0 && IBOUND[nb] != 0 &&
               (IBOUND[na] > 0 || IBOUND[nb] > 0);
    };

    float SIN = 0.0f, SOUT = 0.0f, CHIN = 0.0f, CHOUT = 0.0f;
    for (int i = 1; i <= s.NTKUNT; ++i) {
        const int ka = s.ITKLAY[i], kb = ka + 1;
        const int64 baseA = (ka - 1) * nlcell, baseB = (kb - 1) * nlcell, base = (i - 1) * nlcell;
        const float* TOP = layerTop(m, kb);
        for (int c = 0; c < NC; ++c)
            for (int r = 0; r < NR; ++r) {
                const int64 cell = static_cast<int64>(r) * NC + c;
                const int64 L = base + cell, na = baseA + cell, nb = baseB + cell;
                // Every cell of the unit leaves CV clear for the flow
                // package's budget and its next formulation.
                if (TKC[L] > 0.0f) CV[na] = 0.0f;
                if (!budgeted(L, na, nb)) continue;
                float qch = 0.0f;
                const float ha = static_cast<float>(HNEW[na]);
                float hb = static_cast<float>(HNEW[nb]);
                if (TOP != nullptr && hb < TOP[cell]) hb = TOP[cell];
                const float qa = f4(static_cast<double>(hb) * TKCB[L] +
                                    static_cast<double>(ha) * TKCA[L] + TKSA[L]);
                const float qb = f4(static_cast<double>(ha) * TKCB[L] +
                                    (static_cast<double>(hb) * TKCA[L] + TKSB[L]));
                const float q = f4(static_cast<double>(qa) + qb);
                if (IBOUND[na] < 0) qch = qa;
                if (IBOUND[nb] < 0) qch = qb;
                if (saving) {
                    BUFF[na] = q;
                    TKCA[L] = -qa;
                    TKCB[L] = -qb;
                }
                if (q >= 0.0f)
                    SIN = f4(static_cast<double>(SIN) + q);
                else
                    SOUT = f4(static_cast<double>(SOUT) - q);
                if (qch >= 0.0f)
                    CHOUT = f4(static_cast<double>(CHOUT) + qch);
                else
                    CHIN = f4(static_cast<double>(CHIN) - qch);
            }
    }

    if (saving) {
        const int unit = s.ICBTLK;
        UBUDSV(m.units, m.KSTEP, m.KPERIOD, "    C.B. STORAGE", unit, BUFF, NC, NR, NL, m.LSTUNIT);
        // The face records carry flows of the budgeted cells and 0 (no flow)
        // elsewhere; TKCA and TKCB of the other cells are still coefficients.
        for (int pass = 0; pass < 2; ++pass) {
            const float* flow = pass == 0 ? TKCA : TKCB;
            for (int i = 1; i <= s.NTKUNT; ++i) {
                const int64 baseA = (s.ITKLAY[i] - 1) * nlcell, baseB = s.ITKLAY[i] * nlcell;
                const int64 base = (i - 1) * nlcell;
                for (int64 c = 0; c < nlcell; ++c)
                    BUFF[baseA + c] =
                        budgeted(base + c, baseA + c, baseB + c) ? flow[base + c] : 0.0f;
            }
            UBUDSV(m.units, m.KSTEP, m.KPERIOD, pass == 0 ? "     FLOW IN TOP" : "    FLOW IN BASE",
                   unit, BUFF, NC, NR, NL, m.LSTUNIT);
        }
    }

    budgetRow(m, SIN, SOUT, "    C.B. STORAGE");
    budgetRow(m, CHIN, CHOUT, "    C.H. LEAKAGE");
}

// ---------------------------------------------------------------- TLK1OT ----
void TLK1OT(Model& m) {
    const Tlk1State& s = *m.tlk1;
    if (s.ITKSAV <= 0) return;
    std::vector<float> record;
    record.reserve(static_cast<std::size_t>(2 + 2 * s.NTKCM1 + 2 * s.NTKC2));
    record.push_back(s.TKDTOLD);
    record.push_back(s.TKTIME);
    const auto append = [&record](const float* a, int64 n) {
        record.insert(record.end(), a, a + n);
    };
    append(m.R(s.LXTKP1), s.NTKCM1);
    append(m.R(s.LXTKP2), s.NTKC2);
    append(m.R(s.LXTKQ1), s.NTKCM1);
    append(m.R(s.LXTKQ2), s.NTKC2);
    m.units.writeRecord(s.ITKSAV, record.data(), record.size() * sizeof(float));
    m.lst(" A RESTART RECORD FOR TRANSIENT LEAKAGE HAS BEEN CREATED FOR TIME=" +
          fmtG(s.TKTIME, 15, 7, false));
}
