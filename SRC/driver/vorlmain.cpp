// vorlmain.cpp: the run driver. Chooses each name file (from the batch list
// vorlane.bf when it exists, else from the console), runs the model through
// the fixed call sequence of every package, and turns the way the run ended
// into the exit status. Every model of a batch gets a fresh Model, so it
// starts from a clean state; only the batch list (unit 98) and the batch
// report (unit 97) stay open from one model to the next.
//
// A guard `on(slot)` is tested at each call, so a package that clears its own
// slot while it allocates takes part in no later phase.
#include "driver/vorlmain.h"

#include <sys/stat.h>

#include <exception>
#include <iostream>
#include <string>

#include "boundaries/chd1.h"
#include "boundaries/drn5.h"
#include "boundaries/evt5.h"
#include "boundaries/fhb1.h"
#include "boundaries/ghb5.h"
#include "boundaries/rch5.h"
#include "boundaries/res1.h"
#include "boundaries/riv5.h"
#include "boundaries/str1.h"
#include "boundaries/wel5.h"
#include "flow/bcf5.h"
#include "flow/gfd1.h"
#include "flow/hfb1.h"
#include "flow/ibs1.h"
#include "flow/tlk1.h"
#include "framework/bas5.h"
#include "framework/format.h"
#include "framework/model.h"
#include "framework/stop.h"
#include "framework/text.h"
#include "framework/units.h"
#include "solvers/de45.h"
#include "solvers/pcg2.h"
#include "solvers/sip5.h"
#include "solvers/sor5.h"

namespace {

constexpr int kNameLength = 80;

// A file (not a directory) of that name exists.
bool fileExists(const std::string& name) {
    struct stat st {};
    return !name.empty() && ::stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// What the console line of a step that did not converge says of it.
std::string failedStepText(const Model& m) {
    std::string s =
        "TIME STEP " + std::to_string(m.KSTEP) + " OF STRESS PERIOD " + std::to_string(m.KPERIOD);
    if (m.MXITER <= 0) return s + " WAS NOT SOLVED: THE MODEL HAS NO SOLVER PACKAGE";
    const auto& c = m.LASTDHCELL;
    return s + " DID NOT CONVERGE IN " + std::to_string(m.MXITER) +
           (m.MXITER == 1 ? " ITERATION" : " ITERATIONS") + "; LARGEST HEAD CHANGE " +
           trimmed(fmtG(m.LASTDH, 14, 5, true)) + " AT LAYER " + std::to_string(c[0]) + ", ROW " +
           std::to_string(c[1]) + ", COLUMN " + std::to_string(c[2]);
}

}  // namespace

void runModel(Model& m, RunObserver* observer) {
    auto on = [&m](int slot) { return m.PKGUNIT[slot] > 0; };
    auto phase = [observer](RunPhase p) {
        if (observer) observer->enter(p);
    };
    phase(RunPhase::Setup);

    // ---- define and allocate ----
    BAS5DF(m);
    BAS5AL(m);
    if (on(SLOT_BCF)) BCF5AL(m);
    if (on(SLOT_WEL)) WEL5AL(m);
    if (on(SLOT_DRN)) DRN5AL(m);
    if (on(SLOT_RIV)) RIV5AL(m);
    if (on(SLOT_EVT)) EVT5AL(m);
    if (on(SLOT_TLK)) TLK1AL(m);
    if (on(SLOT_GHB)) GHB5AL(m);
    if (on(SLOT_RCH)) RCH5AL(m);
    if (on(SLOT_SIP)) SIP5AL(m);
    if (on(SLOT_DE4)) DE45AL(m);
    if (on(SLOT_SOR)) SOR5AL(m);
    if (on(SLOT_PCG)) PCG2AL(m);
    if (on(SLOT_GFD)) GFD1AL(m);
    if (on(SLOT_HFB)) HFB1AL(m);
    if (on(SLOT_RES)) RES1AL(m);
    if (on(SLOT_STR)) STR1AL(m);
    if (on(SLOT_IBS)) IBS1AL(m);
    if (on(SLOT_CHD)) CHD1AL(m);
    if (on(SLOT_FHB)) FHB1AL(m);

    // Every allocation routine has reported its use and the overflow line.
    if (m.XNEXT - 1 > m.XSIZE)
        stopRun(kExitErrorStop,
                "X ARRAY MUST BE DIMENSIONED LARGER: " + std::to_string(m.XNEXT - 1) +
                    " ELEMENTS NEEDED, " + std::to_string(m.XSIZE) + " AVAILABLE");

    // ---- read and prepare once ----
    BAS5RP(m);
    if (on(SLOT_BCF)) BCF5RP(m);
    if (on(SLOT_TLK)) TLK1RP(m);
    if (on(SLOT_SIP)) SIP5RP(m);
    if (on(SLOT_DE4)) DE45RP(m);
    if (on(SLOT_SOR)) SOR5RP(m);
    if (on(SLOT_PCG)) PCG2RP(m);
    if (on(SLOT_GFD)) GFD1RP(m);
    if (on(SLOT_HFB)) HFB1RP(m);
    if (on(SLOT_IBS)) IBS1RP(m);
    if (on(SLOT_FHB)) FHB1RP(m);

    // Loop counters are 64-bit so that a count of INT_MAX still ends.
    const int nperiods = m.NPERIODS;
    for (int64 kper = 1; kper <= nperiods; ++kper) {
        m.KPERIOD = static_cast<int>(kper);
        // ---- stress period ----
        phase(RunPhase::Setup);
        BAS5ST(m);
        if (on(SLOT_WEL)) WEL5RP(m);
        if (on(SLOT_DRN)) DRN5RP(m);
        if (on(SLOT_RIV)) RIV5RP(m);
        if (on(SLOT_EVT)) EVT5RP(m);
        if (on(SLOT_GHB)) GHB5RP(m);
        if (on(SLOT_RCH)) RCH5RP(m);
        if (on(SLOT_RES)) RES1RP(m);
        if (on(SLOT_STR)) STR1RP(m);
        if (on(SLOT_CHD)) CHD1RP(m);

        const int nsteps = m.NSTEPS;
        for (int64 kstp = 1; kstp <= nsteps; ++kstp) {
            m.KSTEP = static_cast<int>(kstp);
            // ---- advance ----
            phase(RunPhase::Advance);
            BAS5AD(m);
            if (on(SLOT_TLK)) TLK1AD(m);
            if (on(SLOT_CHD)) CHD1FM(m);  // once per time step, not per iteration
            if (on(SLOT_BCF)) BCF5AD(m);
            if (on(SLOT_RES)) RES1AD(m);
            if (on(SLOT_FHB)) FHB1AD(m);

            // ---- iterations ----
            const int mxiter = m.MXITER;
            for (int64 kiter = 1; kiter <= mxiter; ++kiter) {
                m.ITERNUM = static_cast<int>(kiter);
                phase(RunPhase::Formulation);
                BAS5FM(m);
                if (on(SLOT_BCF)) BCF5FM(m);
                if (on(SLOT_GFD)) GFD1FM(m);
                if (on(SLOT_HFB)) HFB1FM(m);
                if (on(SLOT_TLK)) TLK1FM(m);
                if (on(SLOT_WEL)) WEL5FM(m);
                if (on(SLOT_DRN)) DRN5FM(m);
                if (on(SLOT_RIV)) RIV5FM(m);
                if (on(SLOT_EVT)) EVT5FM(m);
                if (on(SLOT_GHB)) GHB5FM(m);
                if (on(SLOT_RCH)) RCH5FM(m);
                if (on(SLOT_RES)) RES1FM(m);
                if (on(SLOT_STR)) STR1FM(m);
                if (on(SLOT_IBS)) IBS1FM(m);
                if (on(SLOT_FHB)) FHB1FM(m);
                phase(RunPhase::Solver);
                if (on(SLOT_SIP)) SIP5AP(m);
                if (on(SLOT_DE4)) DE45AP(m);
                if (on(SLOT_SOR)) SOR5AP(m);
                if (on(SLOT_PCG)) PCG2AP(m);
                if (m.ICONV == 1) break;
            }

            // ---- output control, budget, output ----
            phase(RunPhase::Output);
            BAS5OC(m);
            phase(RunPhase::Budget);
            m.NBUD = 1;
            if (on(SLOT_TLK)) TLK1BD(m);
            if (on(SLOT_BCF)) SBCF5S(m);  // storage
            if (on(SLOT_BCF)) SBCF5F(m);  // constant-head flow
            for (int iface = 1; iface <= 3; ++iface)
                if (on(SLOT_BCF))
                    SBCF5B(m, iface);  // face flows over the whole grid; no budget row
            if (on(SLOT_GFD)) GFD1BD(m);
            if (on(SLOT_WEL)) WEL5BD(m);
            if (on(SLOT_DRN)) DRN5BD(m);
            if (on(SLOT_RIV)) RIV5BD(m);
            if (on(SLOT_EVT)) EVT5BD(m);
            if (on(SLOT_GHB)) GHB5BD(m);
            if (on(SLOT_RCH)) RCH5BD(m);
            if (on(SLOT_RES)) RES1BD(m);
            if (on(SLOT_STR)) STR1BD(m);
            if (on(SLOT_IBS)) IBS1BD(m);
            if (on(SLOT_FHB)) FHB1BD(m);
            phase(RunPhase::Output);
            BAS5OT(m);
            if (on(SLOT_IBS)) IBS1OT(m);

            // BAS5OT has written the failure line and this step's output. A
            // value that is no longer finite is named before a failed
            // convergence, which it usually causes.
            checkStepEnd(m);
            if (m.ICONV == 0) stopRun(kExitNotConverged, failedStepText(m));
        }
    }
    if (on(SLOT_TLK)) TLK1OT(m);
}

namespace {

// Where an early end leaves the user: the file the console line names (the
// listing when it is open, else the name file) and the last record written
// there, for a stop that did not name its message.
struct EndPlace {
    std::string file;
    std::string lastText;
};

// A batch goes on past a listed name file that does not exist, but does not
// end as a normal end: the names are kept for the console line.
std::string missingNameFiles;
int missingCount = 0;

// Choose the name files and run their models; returns the exit status of a
// normal end. Early ends leave by exception, with `end` filled in.
int runSession(Units& units, EndPlace& end) {
    const int NAMUNIT = kNameFileUnit, IBFUNIT = kBatchListUnit, IBRUNIT = kBatchReportUnit;
    int IBATFLG = 0;
    if (fileExists("vorlane.bf")) {
        IBATFLG = 1;
        units.open(IBFUNIT, "vorlane.bf", Form::Formatted, Access::Sequential, 0, Status::Old);
        units.open(IBRUNIT, "vorbatch.rpt", Form::Formatted, Access::Sequential, 0,
                   Status::Replace);
        units.hold(IBFUNIT, "THE BATCH LIST");
        units.hold(IBRUNIT, "THE BATCH REPORT");
        units.write(IBRUNIT, "  VLMI VORLANE MODEL BATCH-MODE REPORT");
    }

    for (;;) {
        std::string name;
        if (IBATFLG != 0) {
            std::string rec;
            if (!units.readLine(IBFUNIT, rec)) {  // end of the batch list
                if (missingCount == 0) return kExitNormal;
                end.file = "vorbatch.rpt";
                end.lastText =
                    (missingCount == 1 ? "THE LISTED NAME FILE " : "THE LISTED NAME FILES ") +
                    missingNameFiles + (missingCount == 1 ? " DOES NOT EXIST" : " DO NOT EXIST");
                return kExitErrorStop;
            }
            rec = fixedText(rec, kNameLength);
            if (rec.find_first_not_of(' ') == std::string::npos) continue;
            units.write(IBRUNIT, "");
            units.write(IBRUNIT, " " + rec);
            name = rec;
        } else {
            units.write(0, "  Enter the name of the NAME FILE:");
            std::string rec;
            if (!units.readLine(0, rec))
                runTimeError("END OF CONSOLE INPUT WHILE WAITING FOR THE NAME OF THE NAME FILE");
            name = fixedText(rec, kNameLength);
        }
        const std::string fileName = trimRight(name);
        if (!fileExists(fileName)) {
            if (IBATFLG != 0) {
                missingNameFiles += (missingCount++ == 0 ? "" : ", ") + fileName;
                units.write(IBRUNIT, "  Specified name file does not exist.");
                units.write(IBRUNIT,
                            "  Processing will continue with the next name file in vorlane.bf.");
            } else {
                units.write(0, "  File does not exist");
            }
            continue;
        }
        units.open(NAMUNIT, fileName, Form::Formatted, Access::Sequential, 0, Status::Old);
        units.hold(NAMUNIT, "THE NAME FILE");

        Model m(units);
        try {
            runModel(m);
        } catch (...) {
            const bool listing = m.LSTUNIT > 0 && units.isOpen(m.LSTUNIT);
            end.file = listing ? units.fileName(m.LSTUNIT) : fileName;
            end.lastText = trimmed(units.lastText(listing ? m.LSTUNIT : 0));
            throw;
        }
        // The model's last records reach its files when they are closed: a
        // failure to write them is reported with the model's listing.
        if (m.LSTUNIT > 0 && units.isOpen(m.LSTUNIT)) end.file = units.fileName(m.LSTUNIT);
        if (IBATFLG == 0) return kExitNormal;
        units.write(IBRUNIT, "  Normal termination of simulation.");
        units.closeRange(1, IBRUNIT - 1);
        // Units above the name file's that the name file opened are the model's too.
        if (m.bas)
            for (int unit : m.bas->openedUnits)
                if (unit > NAMUNIT) units.close(unit);
        end = EndPlace{};
    }
}

// The one console line of an early end: what the exit status means, the
// file to look in and the message that ended the run.
std::string endLine(int status, const EndPlace& end, const std::string& message) {
    std::string meaning;
    switch (status) {
        case kExitErrorStop: meaning = "stopped with an input error"; break;
        case kExitNotConverged: meaning = "stopped: a time step did not converge"; break;
        case kExitRunTimeError: meaning = "stopped by a run-time error"; break;
        default: meaning = "stopped"; break;
    }
    std::string line = "vorlane: " + meaning + " (exit " + std::to_string(status) + ")";
    if (!end.file.empty()) line += ": " + end.file;
    const std::string& text = message.empty() ? end.lastText : message;
    if (!text.empty()) line += ": " + text;
    return line;
}

}  // namespace

int VORLMAIN() {
    Units units;
    EndPlace end;
    int status = kExitNormal;
    std::string message;
    try {
        status = runSession(units, end);
    } catch (const OrderlyStop& stop) {
        status = stop.status;
        message = stop.message;
    } catch (const RunTimeError& error) {
        std::cerr << "RUN-TIME ERROR: " << error.what() << '\n';
        status = kExitRunTimeError;
        message = error.what();
    } catch (const std::exception& error) {
        std::cerr << "RUN-TIME ERROR: " << error.what() << '\n';
        status = kExitRunTimeError;
        message = error.what();
    }
    // Every way out flushes and closes every file (a failure to write the
    // last records is a run-time error too); then an early end says on the
    // console how the run ended and where to look.
    try {
        units.closeAll();
    } catch (const RunTimeError& error) {
        std::cerr << "RUN-TIME ERROR: " << error.what() << '\n';
        if (status == kExitNormal) {
            status = kExitRunTimeError;
            message = error.what();
        }
    }
    if (status != kExitNormal) std::cerr << endLine(status, end, message) << '\n';
    std::cerr.flush();
    return status;
}
