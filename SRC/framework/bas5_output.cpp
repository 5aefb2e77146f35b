// bas5_output.cpp: the basic package's output of a time step. BAS5OT reports
// a failed step, prints and saves heads (SBAS5H) and drawdowns (SBAS5D), and
// prints the volumetric budget (SBAS5V) and the time summary (SBAS5T);
// checkStepEnd then ends the run when any of those values is not finite.
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "framework/bas5.h"
#include "framework/bas5_internal.h"
#include "framework/format.h"
#include "framework/stop.h"
#include "framework/text.h"
#include "framework/utl5.h"

using namespace bas5_internal;

namespace {

// What SBAS5H and SBAS5D share once BUFF holds the values: print the layers
// whose print flag is set and save those whose save flag is set (in a cross
// section only layer 1's flags count, and the whole section is one array).
struct LayerOutput {
    int printFlag, saveFlag;  // IOFLG columns
    int printCode, saveUnit;
    const std::string* format;
    int labelFlag;
    std::string_view label;     // 16 characters
    std::string_view saveWhat;  // " HEAD" or " DRAWDOWN" in the save message
};

void printAndSave(Model& m, const LayerOutput& o, int& printed) {
    Units& u = m.units;
    const float* BUFF = m.R(m.LXBUFF);
    const std::int32_t* IBOUND = m.I(m.LXIBOUND);
    const int64 nrc = static_cast<int64>(m.NCOLS) * m.NROWS;
    auto print = [&](const float* a, int nrow, int layer) {
        // A negative code prints in strips; the most negative integer has no
        // positive counterpart and, like every code out of range, becomes 12.
        if (o.printCode < 0)
            ULAPRS(u, a, o.label, m.KSTEP, m.KPERIOD, m.NCOLS, nrow, layer,
                   o.printCode == std::numeric_limits<int>::min() ? 0 : -o.printCode, m.LSTUNIT);
        else
            ULAPRW(u, a, o.label, m.KSTEP, m.KPERIOD, m.NCOLS, nrow, layer, o.printCode, m.LSTUNIT);
        printed = 1;
    };
    bool announced = false;
    auto save = [&](const float* a, const std::int32_t* ib, int nrow, int layer) {
        if (!announced) {
            m.lst("");
            m.lst(std::string(o.saveWhat) + " WILL BE SAVED ON UNIT" + fmtI(o.saveUnit, 4) +
                  " AT END OF TIME STEP" + fmtI(m.KSTEP, 3) + ", STRESS PERIOD" +
                  fmtI(m.KPERIOD, 3));
            announced = true;
        }
        if (isBlank(*o.format))
            ULASAV(u, a, o.label, m.KSTEP, m.KPERIOD, m.TIMPER, m.TIMTOT, m.NCOLS, nrow, layer,
                   o.saveUnit);
        else
            ULASV2(u, a, o.label, m.KSTEP, m.KPERIOD, m.TIMPER, m.TIMTOT, m.NCOLS, nrow, layer,
                   o.saveUnit, *o.format, o.labelFlag, ib);
    };

    if (m.IXSECT == 0) {
        for (int k = 1; k <= m.NLAYS; ++k)
            if (ioflg(m, k, o.printFlag) != 0) print(BUFF + (k - 1) * nrc, m.NROWS, k);
    } else if (ioflg(m, 1, o.printFlag) != 0) {
        print(BUFF, m.NLAYS, -1);
    }
    if (o.saveUnit <= 0) return;
    if (m.IXSECT == 0) {
        for (int k = 1; k <= m.NLAYS; ++k)
            if (ioflg(m, k, o.saveFlag) != 0)
                save(BUFF + (k - 1) * nrc, IBOUND + (k - 1) * nrc, m.NROWS, k);
    } else if (ioflg(m, 1, o.saveFlag) != 0) {
        save(BUFF, IBOUND, m.NLAYS, -1);
    }
}

}  // namespace

void BAS5OT(Model& m) {
    int printed = 0;
    if (m.ICONV == 0) {
        m.lst("");
        m.lst(blanks(11) + "****FAILED TO CONVERGE IN TIME STEP" + fmtI(m.KSTEP, 3) +
              " OF STRESS PERIOD" + fmtI(m.KPERIOD, 3) + "****");
    }
    if (m.IHDOUT != 0) {
        SBAS5H(m, printed);
        SBAS5D(m, printed);
    }
    if (m.IBUDPRT != 0) {
        SBAS5V(m);
        printed = 1;
    }
    if (printed == 1) {
        SBAS5T(m);
        m.lst("1");
    }
}

void SBAS5H(Model& m, int& printed) {
    const double* HNEW = m.D(m.LXHNEW);
    float* BUFF = m.R(m.LXBUFF);
    const int64 nrc = static_cast<int64>(m.NCOLS) * m.NROWS;
    for (int k = 1; k <= m.NLAYS; ++k) {
        const int kl = m.IXSECT != 0 ? 1 : k;
        if (ioflg(m, kl, 1) == 0 && ioflg(m, kl, 3) == 0) continue;
        const int64 first = (k - 1) * nrc;
        for (int64 n = first; n < first + nrc; ++n) BUFF[n] = static_cast<float>(HNEW[n]);
    }
    printAndSave(m, {1, 3, m.IHDPRT, m.IHDSAV, &m.CHDFMT, m.LHDLBL, "            HEAD", " HEAD"},
                 printed);
}

void SBAS5D(Model& m, int& printed) {
    const double* HNEW = m.D(m.LXHNEW);
    const std::int32_t* IBOUND = m.I(m.LXIBOUND);
    float* BUFF = m.R(m.LXBUFF);
    const int64 nrc = static_cast<int64>(m.NCOLS) * m.NROWS;
    for (int k = 1; k <= m.NLAYS; ++k) {
        const int kl = m.IXSECT != 0 ? 1 : k;
        if (ioflg(m, kl, 2) == 0 && ioflg(m, kl, 4) == 0) continue;
        if (m.ISTRT == 0)
            m.stop({"", " CANNOT CALCULATE DRAWDOWN BECAUSE INITIAL HEAD WAS NOT KEPT AFTER THE",
                    " SIMULATION STARTED.  SEE \"ISTRT\" PARAMETER IN BAS INPUT."});
        const float* STRT = m.R(m.LXSTRT);
        const int64 first = (k - 1) * nrc;
        for (int64 n = first; n < first + nrc; ++n) {
            BUFF[n] = static_cast<float>(HNEW[n]);
            // No-flow cells keep their head: a drawdown means nothing there.
            if (IBOUND[n] != 0)
                BUFF[n] = static_cast<float>(static_cast<double>(STRT[n]) - HNEW[n]);
        }
    }
    printAndSave(m,
                 {2, 4, m.IDDPRT, m.IDDSAV, &m.CDDFMT, m.LDDLBL, "        DRAWDOWN", " DRAWDOWN"},
                 printed);
}

// ----------------------------------------------------- budget and time ----

namespace {

// The four totals of the budget table over its rows, added in row order in
// 4 bytes: volume in, volume out, rate in, rate out.
std::array<float, 4> budgetTotals(const Model& m) {
    std::array<float, 4> total{0.0f, 0.0f, 0.0f, 0.0f};
    for (int n = 0; n < m.NBUD - 1; ++n)
        for (int q = 0; q < 4; ++q) total[q] = total[q] + m.BUDVAL[n][q];
    return total;
}

// IN - OUT and the percent discrepancy of one pair of totals. Each named
// result is rounded to 4 bytes; the expressions are evaluated in double
// precision.
float discrepancy(float in, float out, float& diff) {
    diff = static_cast<float>(static_cast<double>(in) - static_cast<double>(out));
    const float avg =
        static_cast<float>((static_cast<double>(in) + static_cast<double>(out)) / 2.0);
    if (avg == 0.0f) return 0.0f;
    return static_cast<float>(100.0 * static_cast<double>(diff) / static_cast<double>(avg));
}

// Seconds per time unit ITUNIT (1 seconds ... 5 years); 0 when undefined.
float secondsPerUnit(int itunit) {
    static const float kSecondsPerUnit[] = {0.0f, 1.0f, 60.0f, 3600.0f, 86400.0f, 31557600.0f};
    return itunit >= 1 && itunit <= 5 ? kSecondsPerUnit[itunit] : 0.0f;
}

}  // namespace

std::string budgetValueText(float v, float upper, bool testAbsolute) {
    const float t = testAbsolute ? std::fabs(v) : v;
    if (v == 0.0f || (t >= 0.1f && t < upper)) return fmtF(v, 17, 4);
    return fmtE(v, 17, 4, true);
}

void SBAS5V(Model& m) {
    const int nterms = m.NBUD - 1;
    if (nterms < 1) return;
    constexpr float kBig = 9.99999E11f, kBigDiff = 9.99999E10f;
    auto text = [&](float v) { return budgetValueText(v, kBig, false); };

    const std::array<float, 4> total = budgetTotals(m);

    m.lst("1");
    m.lst("  VOLUMETRIC BUDGET FOR ENTIRE MODEL AT END OF TIME STEP" + fmtI(m.KSTEP, 3) +
          " IN STRESS PERIOD" + fmtI(m.KPERIOD, 3));
    m.lst("  " + std::string(77, '-'));
    m.lst("");
    m.lst(blanks(5) + "CUMULATIVE VOLUMES" + blanks(6) + "L**3" + blanks(7) +
          "RATES FOR THIS TIME STEP" + blanks(6) + "L**3/T");
    m.lst(blanks(5) + std::string(18, '-') + blanks(17) + std::string(24, '-'));
    m.lst("");
    m.lst(blanks(11) + "IN:" + blanks(38) + "IN:");
    m.lst(blanks(11) + "---" + blanks(38) + "---");
    auto rows = [&](int volume, int rate) {
        for (int n = 0; n < nterms; ++n) {
            const std::string& label = m.BUDLBL[n];
            m.lst(blanks(4) + label + " =" + text(m.BUDVAL[n][volume]) + blanks(6) + label + " =" +
                  text(m.BUDVAL[n][rate]));
        }
    };
    rows(0, 2);
    m.lst("");
    m.lst(blanks(12) + "TOTAL IN =" + text(total[0]) + blanks(14) + "TOTAL IN =" + text(total[2]));
    m.lst("");
    m.lst(blanks(10) + "OUT:" + blanks(37) + "OUT:");
    m.lst(blanks(10) + "----" + blanks(37) + "----");
    rows(1, 3);
    m.lst("");
    m.lst(blanks(11) + "TOTAL OUT =" + text(total[1]) + blanks(13) +
          "TOTAL OUT =" + text(total[3]));

    float diffVolume = 0.0f, diffRate = 0.0f;
    const float percentVolume = discrepancy(total[0], total[1], diffVolume);
    const float percentRate = discrepancy(total[2], total[3], diffRate);
    m.lst("");
    m.lst(blanks(12) + "IN - OUT =" + budgetValueText(diffVolume, kBigDiff, true) + blanks(14) +
          "IN - OUT =" + budgetValueText(diffRate, kBigDiff, true));
    m.lst("");
    m.lst(" PERCENT DISCREPANCY =" + fmtF(percentVolume, 15, 2) + blanks(5) +
          "PERCENT DISCREPANCY =" + fmtF(percentRate, 15, 2));
    m.lst("");
    m.lst("");
    m.lst("");
}

void SBAS5T(Model& m) {
    m.lst("");
    m.lst("");
    m.lst("");
    m.lst(blanks(10) + "TIME SUMMARY AT END OF TIME STEP" + fmtI(m.KSTEP, 3) + " IN STRESS PERIOD" +
          fmtI(m.KPERIOD, 3));
    const float cnv = secondsPerUnit(m.ITUNIT);
    if (cnv == 0.0f) {
        m.lst(blanks(21) + "     TIME STEP LENGTH =" + fmtG(m.DELT, 15, 6, false));
        m.lst(blanks(21) + "   STRESS PERIOD TIME =" + fmtG(m.TIMPER, 15, 6, false));
        m.lst(blanks(21) + "TOTAL SIMULATION TIME =" + fmtG(m.TIMTOT, 15, 6, false));
        return;
    }
    m.lst(blanks(19) + " SECONDS     MINUTES      HOURS" + blanks(7) + "DAYS        YEARS");
    m.lst(blanks(20) + std::string(59, '-'));
    auto row = [&](const char* title, float value) {
        const float seconds = cnv * value;
        const float minutes = seconds / 60.0f;
        const float hours = minutes / 60.0f;
        const float days = hours / 24.0f;
        const float years = days / 365.25f;
        std::string rec = std::string(" ") + title;
        for (float v : {seconds, minutes, hours, days, years}) rec += fmtG(v, 12, 5, true);
        m.lst(rec);
    };
    row("  TIME STEP LENGTH", m.DELT);
    row("STRESS PERIOD TIME", m.TIMPER);
    row("        TOTAL TIME", m.TIMTOT);
}

// ----------------------------------------------------------- normal end ----

namespace {

// A value as the listing and the save files hold it: in 4 bytes.
bool finite4(double v) { return std::isfinite(static_cast<float>(v)); }

std::string cellText(const Model& m, int64 n) {
    const int64 nrc = static_cast<int64>(m.NCOLS) * m.NROWS;
    return "LAYER " + intText(n / nrc + 1) + ", ROW " + intText(n % nrc / m.NCOLS + 1) +
           ", COLUMN " + intText(n % m.NCOLS + 1);
}

std::string doubleText(double v) { return trimmed(fmtG(v, 15, 6, true)); }

// The clock: the step's length, the time in the period and the total time,
// also in seconds as the time summary converts them (a finite time can
// overflow there).
std::string nonFiniteTime(const Model& m) {
    const std::pair<const char*, float> times[] = {
        {"TIME STEP LENGTH", m.DELT}, {"STRESS PERIOD TIME", m.TIMPER}, {"TOTAL TIME", m.TIMTOT}};
    const float cnv = secondsPerUnit(m.ITUNIT);
    for (auto [name, value] : times) {
        if (!std::isfinite(value)) return std::string(name) + " IS " + realText(value);
        const float seconds = cnv * value;
        if (!std::isfinite(seconds))
            return std::string(name) + " OF " + realText(value) + " TIME UNITS IS " +
                   realText(seconds) + " IN SECONDS";
    }
    return {};
}

// Heads, and drawdowns where they are formed (cells whose IBOUND is not 0,
// when the starting heads are kept). The first pass over the heads only
// tells whether any is not finite (a loop the compiler vectorises, cheap
// beside a time step's solve); the cell is looked for only then.
std::string nonFiniteHead(Model& m) {
    const double* HNEW = m.D(m.LXHNEW);
    const int64 ncells = m.NCELLS;
    int bad = 0;
    for (int64 n = 0; n < ncells; ++n) bad |= finite4(HNEW[n]) ? 0 : 1;
    if (bad != 0)
        for (int64 n = 0; n < ncells; ++n)
            if (!finite4(HNEW[n]))
                return "HEAD AT " + cellText(m, n) + " IS " + doubleText(HNEW[n]);
    if (m.ISTRT == 0) return {};
    const float* STRT = m.R(m.LXSTRT);
    const std::int32_t* IBOUND = m.I(m.LXIBOUND);
    for (int64 n = 0; n < ncells; ++n) {
        const double drawdown = static_cast<double>(STRT[n]) - HNEW[n];
        if (IBOUND[n] != 0 && !finite4(drawdown))
            return "DRAWDOWN AT " + cellText(m, n) + " IS " + doubleText(drawdown) +
                   " (STARTING HEAD " + realText(STRT[n]) + ", HEAD " + doubleText(HNEW[n]) + ")";
    }
    return {};
}

// The budget table: every value of every row, the totals, and IN - OUT and
// the percent discrepancy formed from them.
std::string nonFiniteBudget(const Model& m) {
    static const char* const kQuantity[] = {"CUMULATIVE VOLUME IN", "CUMULATIVE VOLUME OUT",
                                            "RATE IN", "RATE OUT"};
    for (int n = 0; n < m.NBUD - 1; ++n)
        for (int q = 0; q < 4; ++q)
            if (!std::isfinite(m.BUDVAL[n][q]))
                return std::string(kQuantity[q]) + " OF BUDGET TERM \"" + trimmed(m.BUDLBL[n]) +
                       "\" IS " + realText(m.BUDVAL[n][q]);
    const std::array<float, 4> total = budgetTotals(m);
    for (int q = 0; q < 4; ++q)
        if (!std::isfinite(total[q]))
            return std::string("TOTAL ") + kQuantity[q] + " OF THE BUDGET IS " + realText(total[q]);
    const std::pair<const char*, int> pairs[] = {{"VOLUMES", 0}, {"RATES", 2}};
    for (auto [name, q] : pairs) {
        float diff = 0.0f;
        const float percent = discrepancy(total[q], total[q + 1], diff);
        if (!std::isfinite(diff))
            return std::string("IN - OUT OF THE BUDGET'S ") + name + " IS " + realText(diff);
        if (!std::isfinite(percent))
            return std::string("PERCENT DISCREPANCY OF THE BUDGET'S ") + name + " IS " +
                   realText(percent);
    }
    return {};
}

}  // namespace

void checkStepEnd(Model& m) {
    std::string what = nonFiniteTime(m);
    if (what.empty()) what = m.nonFinite;
    if (what.empty()) what = nonFiniteHead(m);
    if (what.empty()) what = nonFiniteBudget(m);
    if (what.empty()) return;
    const std::string message = "TIME STEP " + intText(m.KSTEP) + " OF STRESS PERIOD " +
                                intText(m.KPERIOD) +
                                " ENDED WITH A VALUE THAT IS NOT FINITE: " + what;
    m.lst("");
    m.lst(" " + message);
    runTimeError(message);
}
