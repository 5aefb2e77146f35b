// bas5_oc.cpp: output control. SBAS5I (from BAS5RP) reads the first record
// and starts the numeric form or the word form (SBAS5J reads the word form's
// header records); BAS5OC sets the output flags of each time step (numeric
// form, or the word form through SBAS5N and SBAS5L).
#include <algorithm>
#include <string>
#include <vector>

#include "framework/bas5.h"
#include "framework/bas5_internal.h"
#include "framework/format.h"
#include "framework/stop.h"
#include "framework/text.h"
#include "framework/utl5.h"

using namespace bas5_internal;

namespace {

// Lists the offending record and ends the run. It does not return, so the readers below call it in
// their last else branch and need no recovery path after it.
[[noreturn]] void ocError(Model& m, const std::string& line) {
    m.lst("");
    m.lst(" ERROR READING OUTPUT CONTROL INPUT DATA:");
    m.lst(" " + line);
    stopRun(kExitErrorStop, "ERROR READING OUTPUT CONTROL INPUT DATA: " + trimmed(line));
}

// Next record of the output-control file that is not blank, cut or padded to
// 80 characters; false at the end of the file.
bool nextOcRecord(Model& m, int inoc, std::string& line) {
    // The record is read into a local string, so line keeps its old contents when the file ends.
    std::string rec;
    while (m.units.readLine(inoc, rec)) {
        if (isBlank(rec)) continue;
        line = fixedText(rec, kRecord);
        return true;
    }
    return false;
}

// Both forms call this once the four values are final: the numeric form right after its first
// record, the word form at the first PERIOD record. A word-form header that ends without PERIOD
// does not list them.
void ocSummaryLines(Model& m) {
    m.lst(" HEAD PRINT FORMAT CODE IS" + fmtI(m.IHDPRT, 4) + "    DRAWDOWN PRINT FORMAT CODE IS" +
          fmtI(m.IDDPRT, 4));
    m.lst(" HEADS WILL BE SAVED ON UNIT" + fmtI(m.IHDSAV, 4) +
          "    DRAWDOWNS WILL BE SAVED ON UNIT" + fmtI(m.IDDSAV, 4));
}

// A save unit must be a sequential file of the name file, formatted when a
// save format is given, unformatted otherwise, and none of the model's input
// files.
void checkSaveUnit(Model& m, const char* what, int unit, const std::string& format) {
    // A unit of 0 or less means nothing is to be saved, so there is no file to check.
    if (unit <= 0) return;
    const bool formatted = !isBlank(format);
    // The unit must have been opened through the name file and must still be open. Being open
    // alone is not enough.
    const bool opened = std::find(bas(m).openedUnits.begin(), bas(m).openedUnits.end(), unit) !=
                        bas(m).openedUnits.end();
    const bool right = opened && m.units.isOpen(unit) && !m.units.isDirect(unit) &&
                       (formatted ? m.units.isFormatted(unit) : m.units.isUnformatted(unit));
    // Saving onto the basic input or a package's input would overwrite it.
    bool input = unit == m.BASUNIT;
    for (int slot = 1; slot <= kPackageSlots; ++slot) input = input || m.PKGUNIT[slot] == unit;
    if (right && input)
        m.stop({"", std::string(" OUTPUT CONTROL: ") + what + " ARE TO BE SAVED ON UNIT " +
                        intText(unit) + ", WHICH IS AN INPUT FILE OF THE MODEL"});
    if (!right)
        m.stop({"", std::string(" OUTPUT CONTROL: ") + what + " ARE TO BE SAVED ON UNIT " +
                        intText(unit) + ", WHICH IS NOT A FILE OPENED " +
                        (formatted ? "FORMATTED" : "UNFORMATTED") +
                        " AND SEQUENTIAL BY THE NAME FILE"});
    // Claimed only after the checks above have passed. A non-empty answer is the text of the
    // unit's conflicting use and goes into the stop message.
    const std::string earlier =
        m.units.claim(unit, Units::Role::Output, std::string(what) + " SAVE FILE");
    if (!earlier.empty())
        m.stop({"", std::string(" OUTPUT CONTROL: ") + what + " ARE TO BE SAVED ON UNIT " +
                        intText(unit) + " (FILE " + m.units.fileName(unit) + "), WHICH IS ALSO " +
                        earlier + ": A UNIT IS EITHER READ OR WRITTEN"});
}

// Reads one record of four flags straight into row k of IOFLG, k counted from 1. The columns are 1
// print head, 2 print drawdown, 3 save head and 4 save drawdown; the rest of the output code
// relies on this order.
void readLayerFlags(Model& m, int inoc, int k) {
    std::int32_t& ph = ioflg(m, k, 1);
    std::int32_t& pd = ioflg(m, k, 2);
    std::int32_t& sh = ioflg(m, k, 3);
    std::int32_t& sd = ioflg(m, k, 4);
    if (m.IFREE != 0) {
        listRead(m.units, inoc, {ph, pd, sh, sd});
    } else {
        // Without free format the flags stand in four fields of 10 characters, starting at columns
        // 1, 11, 21 and 31.
        const std::string rec = m.units.read(inoc, kRecord);
        ph = fieldInt(m.units, inoc, rec, 1, 10);
        pd = fieldInt(m.units, inoc, rec, 11, 10);
        sh = fieldInt(m.units, inoc, rec, 21, 10);
        sd = fieldInt(m.units, inoc, rec, 31, 10);
    }
}

// Numeric output control of one time step: the step record and, by its flag
// code, the layer flags.
void numericOutputControl(Model& m, int inoc) {
    // The code decides how many layer records follow: none when negative, one when 0, and when
    // positive one per layer, or a single one for a cross section. A wrong count would leave the
    // file out of step for the next time step.
    int code = 0;
    if (m.IFREE != 0) {
        listRead(m.units, inoc, {code, m.IHDOUT, m.IBUDPRT, m.ICBCFL});
    } else {
        const std::string rec = m.units.read(inoc, kRecord);
        code = fieldInt(m.units, inoc, rec, 1, 10);
        m.IHDOUT = fieldInt(m.units, inoc, rec, 11, 10);
        m.IBUDPRT = fieldInt(m.units, inoc, rec, 21, 10);
        m.ICBCFL = fieldInt(m.units, inoc, rec, 31, 10);
    }
    m.lst("");
    m.lst(" HEAD/DRAWDOWN PRINTOUT FLAG =" + fmtI(m.IHDOUT, 2) + blanks(5) +
          "TOTAL BUDGET PRINTOUT FLAG =" + fmtI(m.IBUDPRT, 2));
    m.lst(" CELL-BY-CELL FLOW TERM FLAG =" + fmtI(m.ICBCFL, 2));
    // The listing above shows the flag as it was entered. From here on any nonzero entry becomes
    // ICBFORM, which SBAS5I sets to 1, so an entry of 2 is listed as 2 and used as 1.
    if (m.ICBCFL != 0) m.ICBCFL = m.ICBFORM;

    // No layer record is read and IOFLG is left alone, so the flags of the preceding step stay in
    // force.
    if (code < 0) {
        m.lst(" REUSING PREVIOUS VALUES OF IOFLG");
    } else if (code == 0) {
        // Only layer 1 is read; its four flags are then copied to layers 2 to NLAYS. With one
        // layer the copy loop does nothing.
        readLayerFlags(m, inoc, 1);
        for (int f = 1; f <= 4; ++f)
            for (int k = 2; k <= m.NLAYS; ++k) ioflg(m, k, f) = ioflg(m, 1, f);
        m.lst("");
        m.lst(" OUTPUT FLAGS FOR ALL LAYERS ARE THE SAME:");
        m.lst("   HEAD    DRAWDOWN  HEAD  DRAWDOWN");
        m.lst(" PRINTOUT  PRINTOUT  SAVE    SAVE");
        m.lst(" " + std::string(34, '-'));
        m.lst(" " + fmtI(ioflg(m, 1, 1), 5) + fmtI(ioflg(m, 1, 2), 10) + fmtI(ioflg(m, 1, 3), 8) +
              fmtI(ioflg(m, 1, 4), 8));
    } else if (m.IXSECT == 0) {
        for (int k = 1; k <= m.NLAYS; ++k) readLayerFlags(m, inoc, k);
        m.lst("");
        m.lst(" OUTPUT FLAGS FOR EACH LAYER:");
        m.lst(blanks(10) + "HEAD    DRAWDOWN  HEAD  DRAWDOWN");
        m.lst(" LAYER  PRINTOUT  PRINTOUT  SAVE    SAVE");
        m.lst(" " + std::string(41, '-'));
        for (int k = 1; k <= m.NLAYS; ++k)
            m.lst(" " + fmtI(k, 4) + fmtI(ioflg(m, k, 1), 8) + fmtI(ioflg(m, k, 2), 10) +
                  fmtI(ioflg(m, k, 3), 8) + fmtI(ioflg(m, k, 4), 8));
    } else {
        // A cross section is printed and saved as one array under layer 1's flags, so one record
        // is read and the other rows of IOFLG are left as they are.
        readLayerFlags(m, inoc, 1);
        m.lst("");
        m.lst(" OUTPUT FLAGS FOR CROSS SECTION:");
        m.lst(blanks(10) + "HEAD    DRAWDOWN  HEAD  DRAWDOWN");
        m.lst(blanks(6) + "  PRINTOUT  PRINTOUT  SAVE    SAVE");
        m.lst(" " + std::string(41, '-'));
        m.lst(" " + fmtI(ioflg(m, 1, 1), 12) + fmtI(ioflg(m, 1, 2), 10) + fmtI(ioflg(m, 1, 3), 8) +
              fmtI(ioflg(m, 1, 4), 8));
    }
}

// The rest of a word-form "PERIOD <period> STEP <step>" record, after the
// word PERIOD: the time step the next block of output control is for.
void readPeriodStep(Model& m, std::string& line, int& icol, int inoc) {
    int istart = 0, istop = 0, period = 0, step = 0;
    float r = 0.0f;
    // URWORD moves icol past each word, so the calls must follow the order of the record. "PERIOD
    // 2 STEP 5" gives period 2, checks the word STEP, then gives step 5. Code 2 asks for an
    // integer and code 1 for a word.
    URWORD(m.units, line, icol, istart, istop, 2, period, r, m.LSTUNIT, inoc);
    URWORD(m.units, line, icol, istart, istop, 1, step, r, m.LSTUNIT, inoc);
    if (std::string(wordAt(line, istart, istop)) != "STEP") ocError(m, line);
    URWORD(m.units, line, icol, istart, istop, 2, step, r, m.LSTUNIT, inoc);
    m.KOCPER = period;
    m.KOCSTP = step;
}

// A word-form block for a step already passed (a step that does not exist,
// or blocks out of order) is applied to the current step, with a warning.
void applyPassedBlockToThisStep(Model& m) {
    // Periods are compared first and steps only within the same period: a block for period 1, step
    // 12 is passed once the run is at period 2, step 1. The value 9999, which stands for no block,
    // compares as later and gives no warning.
    if (m.KOCPER < m.KPERIOD || (m.KOCPER == m.KPERIOD && m.KOCSTP < m.KSTEP)) {
        m.lst("");
        m.lst(" OUTPUT CONTROL WAS SPECIFIED FOR A NONEXISTENT TIME STEP");
        m.lst(" OR OUTPUT CONTROL DATA ARE NOT ENTERED IN ASCENDING ORDER");
        m.lst(" OUTPUT CONTROL STRESS PERIOD" + fmtI(m.KOCPER, 3) + "   TIME STEP" +
              fmtI(m.KOCSTP, 3));
        m.lst(" MODEL STRESS PERIOD" + fmtI(m.KPERIOD, 3) + "   TIME STEP" + fmtI(m.KSTEP, 3));
        m.lst(" APPLYING THE SPECIFIED OUTPUT CONTROL TO THE CURRENT TIME STEP");
        // Taking over the current numbers makes the equality test in SBAS5N succeed, so the
        // block's records are read now.
        m.KOCPER = m.KPERIOD;
        m.KOCSTP = m.KSTEP;
    }
}

}  // namespace

void SBAS5I(Model& m) {
    Units& u = m.units;
    BasState& st = bas(m);
    // Defaults come first because word-form header records may name only some of the settings. A
    // blank save format selects unformatted saving.
    m.CHDFMT = std::string(20, ' ');
    m.CDDFMT = std::string(20, ' ');
    m.IHDPRT = m.IDDPRT = m.IHDSAV = m.IDDSAV = 0;
    m.ICBFORM = 1;
    m.LHDLBL = m.LDDLBL = 0;
    st.ocWordForm = false;

    const int inoc = m.PKGUNIT[SLOT_OC];
    if (inoc <= 0) {
        m.lst("");
        m.lst(" DEFAULT OUTPUT CONTROL");
        m.lst(" THE FOLLOWING OUTPUT COMES AT THE END OF EACH STRESS PERIOD:");
        m.lst(" TOTAL VOLUMETRIC BUDGET");
        m.lst(blanks(11) + "HEAD");
        if (m.ISTRT != 0) m.lst(blanks(11) + "DRAWDOWN");
        // These flags hold for the whole run; BAS5OC decides by IHDOUT at which steps they take
        // effect. Drawdown is asked for only when ISTRT is nonzero, because SBAS5D stops the run
        // if starting heads were not kept.
        for (int k = 1; k <= m.NLAYS; ++k) {
            ioflg(m, k, 1) = 1;
            ioflg(m, k, 2) = m.ISTRT != 0 ? 1 : 0;
            ioflg(m, k, 3) = 0;
            ioflg(m, k, 4) = 0;
        }
        return;
    }

    std::string line = u.read(inoc, kRecord);
    int icol = 1, istart = 0, istop = 0, n = 0;
    float r = 0.0f;
    URWORD(u, line, icol, istart, istop, 1, n, r, m.LSTUNIT, inoc);
    const std::string word = std::string(wordAt(line, istart, istop));
    // The first word alone chooses the form. Any other first word, a number included, leads to the
    // numeric form.
    if (word == "COMPACT" || word == "DRAWDOWN" || word == "PERIOD" || word == "HEAD") {
        st.ocWordForm = true;
        SBAS5J(m, line, icol, istart, istop);
    } else {
        m.lst("");
        m.lst(" OUTPUT CONTROL IS SPECIFIED EVERY TIME STEP");
        if (m.IFREE != 0) {
            // The test for the form has already moved icol past the first word. Without going back
            // to 1, a record "10 5 30 31" would give IHDPRT the 5 instead of the 10.
            icol = 1;
            int* words[] = {&m.IHDPRT, &m.IDDPRT, &m.IHDSAV, &m.IDDSAV};
            for (int* w : words) URWORD(u, line, icol, istart, istop, 2, *w, r, m.LSTUNIT, inoc);
        } else {
            m.IHDPRT = fieldInt(u, inoc, line, 1, 10);
            m.IDDPRT = fieldInt(u, inoc, line, 11, 10);
            m.IHDSAV = fieldInt(u, inoc, line, 21, 10);
            m.IDDSAV = fieldInt(u, inoc, line, 31, 10);
        }
        ocSummaryLines(m);
        m.KOCPER = m.KOCSTP = -1;
    }
    // Checked after the whole header, since the format decides whether the file must be formatted,
    // and a SAVE FORMAT record may come after the SAVE UNIT record.
    checkSaveUnit(m, "HEADS", m.IHDSAV, m.CHDFMT);
    checkSaveUnit(m, "DRAWDOWNS", m.IDDSAV, m.CDDFMT);
}

// On entry line holds the first record, and istart and istop mark its first word, already found by
// SBAS5I. The header is read up to the first PERIOD record, whose block stays in the file for
// SBAS5N.
void SBAS5J(Model& m, std::string& line, int& icol, int& istart, int& istop) {
    Units& u = m.units;
    const int inoc = m.PKGUNIT[SLOT_OC];
    int n = 0;
    float r = 0.0f;
    // After next(2) the integer is in n, which the following call may overwrite, so it is stored
    // at once.
    auto next = [&](int code) {
        URWORD(u, line, icol, istart, istop, code, n, r, m.LSTUNIT, inoc);
        return std::string(wordAt(line, istart, istop));
    };
    m.lst("");
    m.lst(" OUTPUT CONTROL IS SPECIFIED ONLY AT TIME STEPS FOR WHICH OUTPUT IS DESIRED");
    // 9999 means that no block is waiting. It stays if the header ends without a PERIOD record.
    m.KOCPER = m.KOCSTP = 9999;
    for (;;) {
        const std::string word = std::string(wordAt(line, istart, istop));
        if (word == "PERIOD") {
            readPeriodStep(m, line, icol, inoc);
            ocSummaryLines(m);
            return;
        } else if (word == "HEAD" || word == "DRAWDOWN") {
            const bool head = word == "HEAD";
            // The accepted forms are PRINT FORMAT with a number, SAVE UNIT with a number, and SAVE
            // FORMAT with a format and an optional LABEL. "HEAD SAVE UNIT 30" sets IHDSAV to 30.
            const std::string what = next(1);
            if (what == "PRINT") {
                if (next(1) != "FORMAT") ocError(m, line);
                next(2);
                (head ? m.IHDPRT : m.IDDPRT) = n;
            } else if (what == "SAVE") {
                const std::string how = next(1);
                if (how == "UNIT") {
                    next(2);
                    (head ? m.IHDSAV : m.IDDSAV) = n;
                } else if (how == "FORMAT") {
                    const std::string format = next(0);  // case kept
                    // A missing format is an error here; stored as blank it would silently mean
                    // unformatted saving.
                    if (noWord(istart, kRecord)) ocError(m, line);
                    std::string& fmt = head ? m.CHDFMT : m.CDDFMT;
                    fmt = fixedText(format, 20);
                    m.lst((head ? " HEADS WILL BE SAVED WITH FORMAT: "
                                : " DRAWDOWN WILL BE SAVED WITH FORMAT: ") +
                          fmt);
                    // LABEL is optional; another word here, or none, leaves the label flag
                    // unchanged.
                    if (next(1) == "LABEL") {
                        (head ? m.LHDLBL : m.LDDLBL) = 1;
                        m.lst(head ? " SAVED HEADS WILL BE LABELED"
                                   : " SAVED DRAWDOWN WILL BE LABELED");
                    }
                } else {
                    ocError(m, line);
                }
            } else {
                ocError(m, line);
            }
        } else if (word == "COMPACT") {
            // SBAS5N copies this 2 into ICBCFL at each SAVE BUDGET. Words after COMPACT are not
            // looked at.
            m.ICBFORM = 2;
            m.lst(" COMPACT CELL-BY-CELL BUDGET FILES WILL BE WRITTEN");
        } else {
            ocError(m, line);
        }
        if (!nextOcRecord(m, inoc, line)) return;  // no block: KOCPER stays 9999
        // Finds the first word of the new record, which the top of the loop expects istart and
        // istop to mark.
        icol = 1;
        next(1);
    }
}

void BAS5OC(Model& m) {
    const int inoc = m.PKGUNIT[SLOT_OC];
    // A step that failed to converge (ICONV 0) counts as a period end, so its results are reported
    // even in mid-period.
    const bool periodEnd = m.ICONV == 0 || m.KSTEP == m.NSTEPS;
    if (inoc <= 0) {
        m.IHDOUT = m.IBUDPRT = periodEnd ? 1 : 0;
        m.ICBCFL = 0;
        return;
    }
    // The form is kept as its own flag: a word-form block may name a negative
    // period, which must not be taken for the numeric form's KOCPER = -1.
    if (bas(m).ocWordForm)
        SBAS5N(m);
    else
        numericOutputControl(m, inoc);
    // Must follow the readers, since both set IBUDPRT. The budget is thus printed at a period end
    // even if the input does not ask for it.
    if (periodEnd) m.IBUDPRT = 1;
}

void SBAS5N(Model& m) {
    Units& u = m.units;
    const int inoc = m.PKGUNIT[SLOT_OC];
    // Needed before the comparison below, as it may change KOCPER and KOCSTP.
    applyPassedBlockToThisStep(m);
    // Unlike the numeric form, nothing carries over from the step before: a block states all the
    // output of its step.
    m.IHDOUT = m.IBUDPRT = m.ICBCFL = 0;
    for (int f = 1; f <= 4; ++f)
        for (int k = 1; k <= m.NLAYS; ++k) ioflg(m, k, f) = 0;
    // The waiting block is for a later step. No record is read, so the file stays at that block's
    // first line.
    if (m.KOCPER != m.KPERIOD || m.KOCSTP != m.KSTEP) {
        m.lst("");
        m.lst(" NO OUTPUT CONTROL FOR STRESS PERIOD" + fmtI(m.KPERIOD, 3) + "   TIME STEP" +
              fmtI(m.KSTEP, 3));
        return;
    }
    m.lst("");
    m.lst(" OUTPUT CONTROL FOR STRESS PERIOD" + fmtI(m.KPERIOD, 3) + "   TIME STEP" +
          fmtI(m.KSTEP, 3));

    std::string line;
    int icol = 1, istart = 0, istop = 0, n = 0;
    float r = 0.0f;
    auto next = [&](int code) {
        URWORD(u, line, icol, istart, istop, code, n, r, m.LSTUNIT, inoc);
        return std::string(wordAt(line, istart, istop));
    };
    while (nextOcRecord(m, inoc, line)) {
        icol = 1;
        const std::string word = next(1);
        if (word == "PRINT" || word == "SAVE") {
            const bool print = word == "PRINT";
            const std::string what = next(1);
            if (what == "BUDGET") {
                if (print) {
                    m.lst("    PRINT BUDGET");
                    m.IBUDPRT = 1;
                } else {
                    m.lst("    SAVE BUDGET");
                    m.ICBCFL = m.ICBFORM;
                }
            } else if (what == "HEAD" || what == "DRAWDOWN") {
                const bool head = what == "HEAD";
                // Picks the IOFLG column: PRINT HEAD 1, PRINT DRAWDOWN 2, SAVE HEAD 3, SAVE
                // DRAWDOWN 4.
                const int flag = print ? (head ? 1 : 2) : (head ? 3 : 4);
                SBAS5L(m, flag, line, icol, std::string(print ? "PRINT " : "SAVE ") + what);
                // Set for SAVE as well as PRINT, because BAS5OT calls SBAS5H and SBAS5D, which
                // also do the saving, only when IHDOUT is nonzero.
                m.IHDOUT = 1;
            } else {
                ocError(m, line);
            }
        } else if (word == "PERIOD") {
            // This record opens the next block. Its period and step are kept for later calls, and
            // reading stops before that block's own records.
            readPeriodStep(m, line, icol, inoc);
            return;
        } else {
            ocError(m, line);
        }
    }
    // Reached only at the end of the file: no block is waiting any more, so later steps take the
    // branch without output control.
    m.KOCPER = m.KOCSTP = 9999;
}

// Reads the layer numbers left on the record from icol on and sets column flag of IOFLG for them.
// It relies on SBAS5N having cleared the column.
void SBAS5L(Model& m, int flag, std::string& line, int& icol, std::string_view label) {
    const int inoc = m.PKGUNIT[SLOT_OC];
    std::vector<int> layers;
    int istart = 0, istop = 0, layer = 0;
    float r = 0.0f;
    for (;;) {
        URWORD(m.units, line, icol, istart, istop, 2, layer, r, -1, inoc);
        // The first value outside 1 to NLAYS ends the list. With NLAYS 3, "1 3 5 2" sets layers 1
        // and 3; the 5 ends the loop and the 2 is not read. The test also keeps the index into
        // IOFLG in range.
        if (layer < 1 || layer > m.NLAYS) break;
        ioflg(m, layer, flag) = 1;
        layers.push_back(layer);
    }
    // No valid layer number, as in a plain "PRINT HEAD", means all layers.
    if (layers.empty()) {
        for (int k = 1; k <= m.NLAYS; ++k) ioflg(m, k, flag) = 1;
        m.lst("    " + std::string(label) + " FOR ALL LAYERS");
        return;
    }
    std::string rec = "    " + std::string(label) + " FOR LAYERS: ";
    for (std::size_t i = 0; i < layers.size(); ++i) {
        // Starts a new line after every 15 numbers: 20 layers give lines of 15 and 5. Testing i >
        // 0 avoids a break before the first number.
        if (i > 0 && i % 15 == 0) {
            m.lst(rec);
            rec = " ";
        }
        rec += fmtI(layers[i], 3);
    }
    // Writes the last line, which holds at least one number because each break is followed by an
    // append.
    m.lst(rec);
}
