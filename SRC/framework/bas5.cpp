// bas5.cpp: the basic package. BAS5DF reads the name file (SBAS5O), opens
// every file and reads the title, dimensions and options; BAS5AL reserves the
// shared grid arrays at the start of X; BAS5RP reads the boundary array and
// the starting heads and starts output control (SBAS5I, SBAS5J); BAS5ST,
// BAS5AD and BAS5FM keep the clock and clear the equations; BAS5OC sets the
// output flags of each time step (numeric form, or the word form through
// SBAS5N and SBAS5L); BAS5OT reports a failed step, prints and saves heads
// (SBAS5H) and drawdowns (SBAS5D), and prints the volumetric budget (SBAS5V)
// and the time summary (SBAS5T).
#include "framework/bas5.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <vector>

#include "framework/format.h"
#include "framework/numeric.h"
#include "framework/stop.h"
#include "framework/text.h"
#include "framework/utl5.h"
#include "framework/xarray.h"

namespace {

constexpr int kRecord = 80;  // name-file, basic-input and output-control records

// URWORD found no word: both columns point at the blanked last column.
bool noWord(int istart, int lineLength) { return istart >= lineLength; }

BasState& bas(Model& m) {
    if (!m.bas) m.bas = std::make_unique<BasState>();
    return *m.bas;
}

// Flag `flag` (1 print head, 2 print drawdown, 3 save head, 4 save drawdown)
// of layer k in IOFLG.
std::int32_t& ioflg(Model& m, int k, int flag) {
    return m.I(m.LXIOFLG)[static_cast<int64>(flag - 1) * m.NLAYS + (k - 1)];
}

// ------------------------------------------------------------ name file ----

// A name-file record refused: the message and the record go to the listing
// file when it is open, else to the console in list form; then the stop.
[[noreturn]] void refuseRecord(Model& m, bool listingKnown, const std::string& what,
                               const std::string& record) {
    if (listingKnown) {
        m.lst(what);
        m.lst(" " + trimRight(record));
    } else {
        m.units.write(0, " " + what);
        m.units.write(0, "  " + trimRight(record));
    }
    stopRun(kExitErrorStop, trimmed(what) + " " + trimmed(record));
}

// ------------------------------------------------------- output control ----

[[noreturn]] void ocError(Model& m, const std::string& line) {
    m.lst("");
    m.lst(" ERROR READING OUTPUT CONTROL INPUT DATA:");
    m.lst(" " + line);
    stopRun(kExitErrorStop, "ERROR READING OUTPUT CONTROL INPUT DATA: " + trimmed(line));
}

// Next record of the output-control file that is not blank, cut or padded to
// 80 characters; false at the end of the file.
bool nextOcRecord(Model& m, int inoc, std::string& line) {
    std::string rec;
    while (m.units.readLine(inoc, rec)) {
        if (isBlank(rec)) continue;
        line = fixedText(rec, kRecord);
        return true;
    }
    return false;
}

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
    if (unit <= 0) return;
    const bool formatted = !isBlank(format);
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
    const std::string earlier =
        m.units.claim(unit, Units::Role::Output, std::string(what) + " SAVE FILE");
    if (!earlier.empty())
        m.stop({"", std::string(" OUTPUT CONTROL: ") + what + " ARE TO BE SAVED ON UNIT " +
                        intText(unit) + " (FILE " + m.units.fileName(unit) + "), WHICH IS ALSO " +
                        earlier + ": A UNIT IS EITHER READ OR WRITTEN"});
}

void readLayerFlags(Model& m, int inoc, int k) {
    std::int32_t& ph = ioflg(m, k, 1);
    std::int32_t& pd = ioflg(m, k, 2);
    std::int32_t& sh = ioflg(m, k, 3);
    std::int32_t& sd = ioflg(m, k, 4);
    if (m.IFREE != 0) {
        listRead(m.units, inoc, {ph, pd, sh, sd});
    } else {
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
    if (m.ICBCFL != 0) m.ICBCFL = m.ICBFORM;

    if (code < 0) {
        m.lst(" REUSING PREVIOUS VALUES OF IOFLG");
    } else if (code == 0) {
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

// ---------------------------------------------------------------- output ----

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

// ------------------------------------------------------------ name file ----

namespace {

// One record of the name file while it is read: the record (URWORD blanks
// and upper-cases the columns it has read), its word positions, and what the
// record says.
struct NameRecord {
    std::string line;
    std::string original;  // before URWORD blanks and upper-cases columns
    int icol = 1, istart = 0, istop = 0, n = 0;
    float r = 0.0f;
    std::string type, name;
    int unit = 0, recl = 0;
    bool haveUnit = false, direct = false;
    Form form = Form::Formatted;
    int slot = 0;  // > 0: a package slot
    bool isBas = false;

    void word(Model& m, int code, int& value) {
        URWORD(m.units, line, icol, istart, istop, code, value, r, m.LSTUNIT, m.NAMUNIT);
    }
};

// The file type and the unit number, the first two words.
void readTypeAndUnit(Model& m, NameRecord& nr, bool listingKnown) {
    nr.word(m, 1, nr.n);
    nr.type = noWord(nr.istart, kRecord) ? std::string()
                                         : std::string(wordAt(nr.line, nr.istart, nr.istop));
    if (isBlank(nr.type))
        refuseRecord(m, listingKnown, " NAME FILE RECORD WITHOUT A FILE TYPE:", nr.original);
    nr.word(m, 2, nr.unit);
    nr.haveUnit = !noWord(nr.istart, kRecord);
}

// Classify the type: the listing first, then the basic package, data files
// (formatted or binary) and the package slots of FILETYPE.
void classifyType(Model& m, NameRecord& nr, bool listingKnown) {
    const std::string& type = nr.type;
    if (!listingKnown) {
        if (type != "LIST") {
            m.units.write(0, "  FIRST ENTRY IN NAME FILE MUST BE \"LIST\".");
            stopRun(kExitErrorStop);
        }
    } else if (type == "BAS") {
        nr.isBas = true;
    } else if (type == "DATA(BINARY)") {
        nr.form = Form::Unformatted;
    } else if (type == "DATA") {
    } else {
        for (int k = 1; k <= kPackageSlots && nr.slot == 0; ++k)
            if (type.size() <= 4 && fixedText(type, 4) == FILETYPE[k] && !isBlank(FILETYPE[k]))
                nr.slot = k;
        if (nr.slot == 0) {
            m.lst(" ILLEGAL FILE TYPE IN NAME FILE: " + type);
            stopRun(kExitErrorStop);
        }
    }
}

// The unit must be given, positive, not one of the driver's units and not
// used by an earlier record.
void checkUnit(Model& m, const BasState& st, const NameRecord& nr, bool listingKnown) {
    const int unit = nr.unit;
    if (!nr.haveUnit)
        refuseRecord(m, listingKnown, " NAME FILE RECORD WITHOUT A UNIT NUMBER:", nr.original);
    if (unit < 1)
        refuseRecord(
            m, listingKnown,
            " NAME FILE RECORD WITH UNIT " + intText(unit) + ": A UNIT MUST BE GREATER THAN 0:",
            nr.original);
    if (unit == m.IBRUNIT || unit == m.IBFUNIT || unit == m.NAMUNIT)
        refuseRecord(m, listingKnown,
                     " NAME FILE RECORD WITH UNIT " + intText(unit) + ": UNITS " +
                         intText(kBatchReportUnit) + ", " + intText(kBatchListUnit) + " AND " +
                         intText(kNameFileUnit) +
                         " ARE RESERVED FOR THE BATCH REPORT, BATCH LIST AND NAME FILE:",
                     nr.original);
    if (std::find(st.openedUnits.begin(), st.openedUnits.end(), unit) != st.openedUnits.end())
        refuseRecord(m, listingKnown,
                     " NAME FILE RECORD WITH UNIT " + intText(unit) +
                         ": THE UNIT IS ALREADY USED BY AN EARLIER RECORD:",
                     nr.original);
}

// The file name, then the optional DIRECT and its record length.
void readNameAndAccess(Model& m, NameRecord& nr, bool listingKnown) {
    nr.word(m, 0, nr.n);
    if (noWord(nr.istart, kRecord))
        refuseRecord(m, listingKnown, " NAME FILE RECORD WITHOUT A FILE NAME:", nr.original);
    nr.name = std::string(wordAt(nr.line, nr.istart, nr.istop));
    nr.word(m, 1, nr.n);
    nr.direct = std::string(wordAt(nr.line, nr.istart, nr.istop)) == "DIRECT";
    if (nr.direct) {
        nr.word(m, 2, nr.recl);
        if (nr.recl < 1)
            refuseRecord(m, listingKnown,
                         " NAME FILE RECORD WITH DIRECT-ACCESS RECORD LENGTH " + intText(nr.recl) +
                             ": THE LENGTH MUST BE GREATER THAN 0:",
                         nr.original);
    }
}

// Identity of a file named in the name file: device and inode when it exists
// (as Units::identity gives them for an open file), else its absolute path,
// made canonical as far as it exists, so that two spellings of one name meet.
std::string fileKey(const std::string& name) {
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0)
        return std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
               std::to_string(static_cast<unsigned long long>(st.st_ino));
    std::error_code ec;
    const auto abs = std::filesystem::absolute(name, ec);
    return "path:" + std::filesystem::weakly_canonical(abs, ec).string();
}

// A record as echoed in a refusal, its control characters shown as '?'.
std::string shown(const std::string& record) {
    std::string s = trimRight(record);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 32) c = '?';
    return s;
}

// Before the listing is opened on its file: no later record of the name file
// names that file too (it would be written over before that record is read).
// Returns that record, or "" when there is none.
std::string laterRecordOnFile(const std::string& nameFile, const std::string& listingName) {
    std::ifstream in(nameFile, std::ios::binary);
    const std::string key = fileKey(listingName);
    std::string rec;
    int seen = 0;
    while (std::getline(in, rec)) {
        if (!rec.empty() && rec.back() == '\r') rec.pop_back();
        std::vector<std::string> words;
        std::string w;
        for (char c : rec.substr(0, std::min<std::size_t>(rec.size(), kRecord)) + " ") {
            if (c == ' ' || c == ',') {
                if (!w.empty()) words.push_back(w);
                w.clear();
            } else {
                w += c;
            }
        }
        if (words.size() < 3 || words[0][0] == '#') continue;
        if (fileKey(words[2]) == key && ++seen == 2) return rec;
    }
    return {};
}

// The checks of one name-file record made before its file is opened: a file
// name without control characters; an input file that exists (an input is
// never created); one record for each file type; one file in one role (not
// another record's file, not the name file, the batch list or the report).
void checkNameRecord(Model& m, bool listingKnown, const std::string& type, bool input,
                     const std::string& name, const std::string& original,
                     std::vector<std::pair<std::string, std::string>>& files,
                     std::map<std::string, std::string>& types) {
    auto refuse = [&](const std::string& what, const std::string& earlier) {
        if (listingKnown) {
            m.lst("");
            m.lst(what);
            if (!earlier.empty()) m.lst("  " + shown(earlier));
            m.lst("  " + shown(original));
        } else {
            m.units.write(0, " " + what);
            if (!earlier.empty()) m.units.write(0, "  " + shown(earlier));
            m.units.write(0, "  " + shown(original));
        }
        stopRun(kExitErrorStop, trimmed(what) + " " +
                                    (earlier.empty() ? "" : shown(trimmed(earlier)) + " AND ") +
                                    shown(trimmed(original)));
    };
    for (char c : name)
        if (static_cast<unsigned char>(c) < 32)
            refuse(" NAME FILE RECORD WITH A CONTROL CHARACTER IN ITS FILE NAME:", "");
    if (type != "DATA" && type != "DATA(BINARY)" && type != "LIST") {
        if (types.count(type))
            refuse(" FILE TYPE " + type + " IS LISTED TWICE IN THE NAME FILE:", types[type]);
        types[type] = original;
    }
    if (input) {
        struct stat st {};
        if (::stat(name.c_str(), &st) != 0) {
            std::error_code ec;
            refuse(" NAME FILE RECORD OF AN INPUT FILE THAT DOES NOT EXIST (WORKING DIRECTORY " +
                       std::filesystem::current_path(ec).string() + "):",
                   "");
        }
    }
    const std::string key = fileKey(name);
    const Units& u = m.units;
    if (key == u.identity(m.NAMUNIT)) refuse(" NAME FILE RECORD NAMING THE NAME FILE ITSELF:", "");
    for (int held : {kBatchListUnit, kBatchReportUnit})
        if (u.isOpen(held) && key == u.identity(held))
            refuse(" NAME FILE RECORD NAMING THE BATCH LIST OR THE BATCH REPORT:", "");
    for (const auto& [k, rec] : files)
        if (k == key) refuse(" TWO NAME FILE RECORDS NAME ONE FILE:", rec);
    if (!listingKnown) {
        const std::string later = laterRecordOnFile(u.fileName(m.NAMUNIT), name);
        if (!later.empty()) {
            m.units.write(0, " TWO NAME FILE RECORDS NAME ONE FILE:");
            m.units.write(0, "  " + shown(original));
            m.units.write(0, "  " + shown(later));
            stopRun(kExitErrorStop, "TWO NAME FILE RECORDS NAME ONE FILE: " +
                                        shown(trimmed(original)) + " AND " + shown(trimmed(later)));
        }
    }
}

// Record the unit of a package or of the basic package, echo the record on
// the listing and open the file (an input file only when it exists); the
// first record opens the listing itself. The file's identity is kept for the
// checks of the later records, and the unit's direction is claimed: an input
// read, the listing written.
void openRecord(Model& m, BasState& st, const NameRecord& nr, bool& listingKnown,
                std::vector<std::pair<std::string, std::string>>& files) {
    const bool input = nr.isBas || nr.slot > 0;
    const int unit = nr.unit;
    if (nr.slot > 0) m.PKGUNIT[nr.slot] = unit;
    if (nr.isBas) m.BASUNIT = unit;
    if (listingKnown) {
        m.lst("");
        m.lst(" OPENING " + nr.name);
        std::string echo = " FILE TYPE:" + nr.type + "   UNIT" + fmtI(unit, 4);
        if (nr.direct) echo += "   DIRECT ACCESS" + fmtI(nr.recl, 10);
        m.lst(echo);
    }
    m.units.open(unit, nr.name, nr.form, nr.direct ? Access::Direct : Access::Sequential, nr.recl,
                 input ? Status::Old : Status::Unknown);
    st.openedUnits.push_back(unit);
    files.emplace_back(m.units.identity(unit), nr.original);
    if (input) m.units.claim(unit, Units::Role::Input, "THE " + nr.type + " INPUT FILE");
    if (!listingKnown) m.units.claim(unit, Units::Role::Output, "THE LISTING FILE");
    if (!listingKnown) {
        m.LSTUNIT = unit;
        listingKnown = true;
        m.lst(" LISTING FILE: " + nr.name);
        m.lst(blanks(25) + "UNIT" + fmtI(unit, 4));
    }
}

// After the last record: a listing and a basic package were opened, at most
// one solver, one flow package, and transient leakage only with BCF.
void checkPackageSet(Model& m, bool listingKnown) {
    if (!listingKnown) {
        m.units.write(0, "  NAME FILE IS EMPTY.");
        stopRun(kExitErrorStop);
    }
    if (m.BASUNIT == 0) {
        m.lst("  BAS PACKAGE FILE HAS NOT BEEN OPENED.");
        stopRun(kExitErrorStop);
    }
    // One solver and one flow package: their routines share the solver words
    // and the conductance arrays of the main program.
    std::string solvers;
    int nsolvers = 0;
    std::vector<std::string> flows;
    for (const auto& p : kPackages)
        if (m.PKGUNIT[p.slot] > 0) {
            if (p.kind == PackageKind::Solver) {
                solvers += " " + trimRight(p.fileType);
                ++nsolvers;
            }
            if (p.kind == PackageKind::Flow) flows.push_back(trimRight(p.fileType));
        }
    if (nsolvers > 1)
        m.stop({"", " THE NAME FILE LISTS MORE THAN ONE SOLVER PACKAGE:" + solvers,
                " ONLY ONE SOLVER PACKAGE MAY BE USED IN A MODEL"});
    if (flows.size() > 1)
        m.stop({"", " THE NAME FILE LISTS BOTH " + flows[0] + " AND " + flows[1] +
                        ": ONLY ONE FLOW PACKAGE MAY BE USED IN A MODEL"});
    // Transient leakage allocates before GFD has set the layer types, the
    // steady-state flag and the widths it needs: it works with BCF only.
    if (m.PKGUNIT[SLOT_TLK] > 0 && m.PKGUNIT[SLOT_GFD] > 0)
        m.stop({"",
                " THE NAME FILE LISTS BOTH TLK AND GFD: TRANSIENT LEAKAGE WORKS ONLY WITH THE BCF "
                "PACKAGE"});
}

}  // namespace

bool openedByNameFile(const Model& m, int unit) {
    if (!m.bas) return true;
    const auto& opened = m.bas->openedUnits;
    return std::find(opened.begin(), opened.end(), unit) != opened.end();
}

void SBAS5O(Model& m) {
    BasState& st = bas(m);
    st.openedUnits.clear();
    m.BASUNIT = 0;
    m.LSTUNIT = 0;
    m.PKGUNIT.fill(0);
    bool listingKnown = false;
    std::vector<std::pair<std::string, std::string>>
        files;                                 // identity and record of each file opened
    std::map<std::string, std::string> types;  // the record of each file type

    std::string rec;
    while (m.units.readLine(m.NAMUNIT, rec)) {
        NameRecord nr;
        nr.line = fixedText(rec, kRecord);
        if (isBlank(nr.line)) continue;
        if (nr.line[0] == '#') {
            if (listingKnown) m.lst(nr.line);
            continue;
        }
        nr.original = nr.line;
        readTypeAndUnit(m, nr, listingKnown);
        classifyType(m, nr, listingKnown);
        checkUnit(m, st, nr, listingKnown);
        readNameAndAccess(m, nr, listingKnown);
        checkNameRecord(m, listingKnown, nr.type, nr.isBas || nr.slot > 0, nr.name, nr.original,
                        files, types);
        openRecord(m, st, nr, listingKnown, files);
    }
    checkPackageSet(m, listingKnown);
    m.units.close(m.NAMUNIT);
}

// --------------------------------------------------- model definition ----

void BAS5DF(Model& m) {
    Units& u = m.units;
    SBAS5O(m);
    m.lst("1" + blanks(33) + "VORLANE");
    m.lst(blanks(6) + "VELMORA INSTITUTE MODULAR FINITE-DIFFERENCE GROUND-WATER FLOW MODEL");

    const int in = m.BASUNIT;
    m.TITLE[0] = u.read(in, kRecord);
    m.TITLE[1] = u.read(in, kRecord);
    m.lst("");
    m.lst(" " + m.TITLE[0]);
    m.lst(" " + m.TITLE[1]);

    // The options decide how the dimensions record is decoded.
    std::string dims = u.read(in, kRecord);
    const std::int64_t dimsRecord = u.recordNumber(in);  // decoded after the options record is read
    std::string options = u.read(in, kRecord);
    m.IXSECT = m.ICHFLOW = m.IFREE = 0;
    int icol = 1, istart = 0, istop = 0, n = 0;
    float r = 0.0f;
    while (icol < kRecord) {
        URWORD(u, options, icol, istart, istop, 1, n, r, m.LSTUNIT, in);
        const std::string word = std::string(wordAt(options, istart, istop));
        if (word == "XSECTION") {
            m.IXSECT = 1;
        } else if (word == "CHTOCH") {
            m.ICHFLOW = 1;
        } else if (word == "FREE") {
            m.IFREE = 1;
            m.lst(" THE FREE FORMAT OPTION HAS BEEN SELECTED");
        }
    }

    if (m.IFREE != 0) {
        icol = 1;
        int* words[] = {&m.NLAYS, &m.NROWS, &m.NCOLS, &m.NPERIODS, &m.ITUNIT};
        for (int* w : words) URWORD(u, dims, icol, istart, istop, 2, *w, r, m.LSTUNIT, in);
    } else {
        m.NLAYS = fieldInt(u, in, dims, dimsRecord, 1, 10);
        m.NROWS = fieldInt(u, in, dims, dimsRecord, 11, 10);
        m.NCOLS = fieldInt(u, in, dims, dimsRecord, 21, 10);
        m.NPERIODS = fieldInt(u, in, dims, dimsRecord, 31, 10);
        m.ITUNIT = fieldInt(u, in, dims, dimsRecord, 41, 10);
    }
    m.lst(" " + fmtI(m.NLAYS, 4) + " LAYERS" + fmtI(m.NROWS, 10) + " ROWS" + fmtI(m.NCOLS, 10) +
          " COLUMNS");
    m.lst(" " + fmtI(m.NPERIODS, 3) + " STRESS PERIOD(S) IN SIMULATION");

    if (m.ITUNIT < 0 || m.ITUNIT > 5) m.ITUNIT = 0;
    static const char* const kTimeUnitLine[] = {
        " MODEL TIME UNITS ARE UNDEFINED", " MODEL TIME UNIT IS SECONDS",
        " MODEL TIME UNIT IS MINUTES",     " MODEL TIME UNIT IS HOURS",
        " MODEL TIME UNIT IS DAYS",        " MODEL TIME UNIT IS YEARS"};
    m.lst(kTimeUnitLine[m.ITUNIT]);
    if (m.IXSECT != 0) m.lst(" CROSS SECTION OPTION IS SPECIFIED");
    if (m.ICHFLOW != 0) m.lst(" CALCULATE FLOW BETWEEN ADJACENT CONSTANT-HEAD CELLS");

    const std::pair<const char*, int> dimensions[] = {
        {"NLAYS", m.NLAYS}, {"NROWS", m.NROWS}, {"NCOLS", m.NCOLS}};
    for (auto [dimName, value] : dimensions)
        if (value < 1)
            m.stop({"", std::string(" BAS: GRID DIMENSION ") + dimName + " = " + intText(value) +
                            " IS BELOW 1; THE GRID NEEDS AT LEAST ONE LAYER, ROW AND COLUMN"});
    if (m.IXSECT != 0 && m.NROWS != 1)
        m.stop({"",
                " BAS: THE CROSS SECTION OPTION NEEDS NROWS = 1, BUT NROWS = " + intText(m.NROWS)});
    // Counts stay far from the 64-bit limit so that every package's sizes
    // (a few arrays per cell) add up without wrapping; such a grid could never
    // fit in X anyway.
    constexpr int64 kMaxCells = int64{1} << 56;
    const int64 layerCells = static_cast<int64>(m.NCOLS) * m.NROWS;
    if (layerCells > kMaxCells / m.NLAYS)
        m.stop({"", " BAS: A GRID OF " + intText(m.NLAYS) + " LAYERS, " + intText(m.NROWS) +
                        " ROWS AND " + intText(m.NCOLS) + " COLUMNS HAS TOO MANY CELLS"});

    m.TIMTOT = 0.0f;
    m.XNEXT = 1;
    m.NCELLS = layerCells * m.NLAYS;
}

void BAS5AL(Model& m) {
    Units& u = m.units;
    const int64 xnextOnEntry = m.XNEXT;
    m.lst("");
    m.lst(" BAS5 -- BASIC MODEL PACKAGE, VERSION 5, 1/1/95 INPUT READ FROM UNIT" +
          fmtI(m.BASUNIT, 3));
    if (m.IFREE != 0) {
        listRead(u, m.BASUNIT, {m.IAPART, m.ISTRT});
    } else {
        const std::string rec = u.read(m.BASUNIT, kRecord);
        m.IAPART = fieldInt(u, m.BASUNIT, rec, 1, 10);
        m.ISTRT = fieldInt(u, m.BASUNIT, rec, 11, 10);
    }
    if (m.IAPART != 0)
        m.lst(" ARRAYS RHS AND BUFF WILL HAVE SEPARATE MEMORY ALLOCATIONS");
    else
        m.lst(" ARRAYS RHS AND BUFF WILL SHARE MEMORY");
    if (m.ISTRT != 0) {
        m.lst(" INITIAL HEAD WILL BE KEPT THROUGHOUT THE SIMULATION");
    } else {
        m.lst(" INITIAL HEAD WILL NOT BE KEPT THROUGHOUT THE SIMULATION, WHICH MEANS");
        m.lst(" DRAWDOWN CANNOT BE CALCULATED");
    }

    const int64 ncells = m.NCELLS;
    const int64 layerCells = static_cast<int64>(m.NCOLS) * m.NROWS;
    auto reserve = [&m](int64 count) {
        int64 lx = 0;
        reserveX(m, lx, count);
        return lx;
    };
    m.LXHNEW = reserve(2 * ncells);  // 8-byte heads: two elements each
    m.LXHPREV = reserve(ncells);
    m.LXIBOUND = reserve(ncells);
    m.LXCR = reserve(ncells);
    m.LXCC = reserve(ncells);
    m.LXCV = reserve(layerCells * (m.NLAYS - 1));
    m.LXHCOF = reserve(ncells);
    m.LXRHS = reserve(ncells);
    m.LXDELR = reserve(m.NCOLS);
    m.LXDELC = reserve(m.NROWS);
    m.LXIOFLG = reserve(4 * static_cast<int64>(m.NLAYS));
    m.LXBUFF = m.IAPART != 0 ? reserve(ncells) : m.LXRHS;
    m.LXSTRT = reserve(m.ISTRT != 0 ? ncells : 0);
    reportXUsage(m, xnextOnEntry, "BAS");
}

// ---------------------------------------------- boundary array, heads ----

void BAS5RP(Model& m) {
    Units& u = m.units;
    const int in = m.BASUNIT;
    m.lst("1");
    m.lst(" " + m.TITLE[0]);
    m.lst(" " + m.TITLE[1]);

    const int64 nrc = static_cast<int64>(m.NCOLS) * m.NROWS;
    std::int32_t* IBOUND = m.I(m.LXIBOUND);
    float* HPREV = m.R(m.LXHPREV);
    if (m.IXSECT == 0) {
        for (int k = 1; k <= m.NLAYS; ++k)
            U2DINT(u, IBOUND + (k - 1) * nrc, "          BOUNDARY ARRAY", m.NROWS, m.NCOLS, k, in,
                   m.LSTUNIT);
    } else {
        U2DINT(u, IBOUND, "          BOUNDARY ARRAY", m.NLAYS, m.NCOLS, -1, in, m.LSTUNIT);
    }

    if (m.IFREE != 0) {
        listRead(u, in, {m.HINACT});
    } else {
        const std::string rec = u.read(in, kRecord);
        m.HINACT = fieldReal(u, in, rec, 1, 10, 0);
    }
    m.lst("");
    m.lst(" AQUIFER HEAD WILL BE SET TO " + fmtG(m.HINACT, 11, 5, true) +
          " AT ALL NO-FLOW NODES (IBOUND=0).");

    if (m.IXSECT == 0) {
        for (int k = 1; k <= m.NLAYS; ++k)
            U2DREL(u, HPREV + (k - 1) * nrc, "            INITIAL HEAD", m.NROWS, m.NCOLS, k, in,
                   m.LSTUNIT);
    } else {
        U2DREL(u, HPREV, "            INITIAL HEAD", m.NLAYS, m.NCOLS, -1, in, m.LSTUNIT);
    }

    double* HNEW = m.D(m.LXHNEW);
    const double hinact = m.HINACT;
    const int64 ncells = m.NCELLS;
    for (int64 n = 0; n < ncells; ++n) {
        HNEW[n] = HPREV[n];
        if (IBOUND[n] == 0) HNEW[n] = hinact;
    }
    if (m.ISTRT != 0) {
        float* STRT = m.R(m.LXSTRT);
        for (int64 n = 0; n < ncells; ++n) STRT[n] = HPREV[n];
    }
    for (auto& row : m.BUDVAL)
        for (float& v : row) v = 0.0f;
    SBAS5I(m);
}

// ------------------------------------------------ periods and steps ----

void BAS5ST(Model& m) {
    Units& u = m.units;
    const int in = m.BASUNIT;
    if (m.IFREE != 0) {
        listRead(u, in, {m.PERLEN, m.NSTEPS, m.TSMULT});
    } else {
        const std::string rec = u.read(in, kRecord);
        m.PERLEN = fieldReal(u, in, rec, 1, 10, 0);
        m.NSTEPS = fieldInt(u, in, rec, 11, 10);
        m.TSMULT = fieldReal(u, in, rec, 21, 10, 0);
    }
    m.lst("1");
    m.lst(blanks(28) + "STRESS PERIOD NO." + fmtI(m.KPERIOD, 4) +
          ", LENGTH =" + fmtG(m.PERLEN, 15, 7, false));
    m.lst(blanks(28) + std::string(46, '-'));
    m.lst("");
    m.lst(blanks(30) + "NUMBER OF TIME STEPS =" + fmtI(m.NSTEPS, 6));
    m.lst("");
    m.lst(blanks(31) + "MULTIPLIER FOR DELT =" + fmtF(m.TSMULT, 10, 3));

    if (m.NSTEPS <= 0) m.stop({"", " THERE MUST BE AT LEAST ONE TIME STEP"});
    if (m.PERLEN <= 0.0f) m.stop({"", " PERLEN MUST BE GREATER THAN 0.0"});
    if (m.TSMULT <= 0.0f) m.stop({"", " TSMULT MUST BE GREATER THAN 0.0"});

    m.DELT = static_cast<float>(static_cast<double>(m.PERLEN) / m.NSTEPS);
    if (m.TSMULT != 1.0f) {
        // Geometric series: the NSTEPS lengths DELT * TSMULT**k sum to PERLEN.
        const float numerator = static_cast<float>((1.0 - static_cast<double>(m.TSMULT)) *
                                                   static_cast<double>(m.PERLEN));
        const double power = powInt(m.TSMULT, m.NSTEPS);
        m.DELT = static_cast<float>(static_cast<double>(numerator) / (1.0 - power));
    }
    m.lst("");
    m.lst(blanks(28) + "INITIAL TIME STEP SIZE =" + fmtG(m.DELT, 15, 7, false));
    m.TIMPER = 0.0f;
}

void BAS5AD(Model& m) {
    if (m.KSTEP != 1) m.DELT = m.TSMULT * m.DELT;
    m.TIMTOT = m.TIMTOT + m.DELT;
    m.TIMPER = m.TIMPER + m.DELT;
    const double* HNEW = m.D(m.LXHNEW);
    float* HPREV = m.R(m.LXHPREV);
    const int64 ncells = m.NCELLS;
    for (int64 n = 0; n < ncells; ++n) HPREV[n] = static_cast<float>(HNEW[n]);
}

void BAS5FM(Model& m) {
    // With IAPART = 0 this clears BUFF too, which shares the storage of RHS.
    float* HCOF = m.R(m.LXHCOF);
    float* RHS = m.R(m.LXRHS);
    const int64 ncells = m.NCELLS;
    for (int64 n = 0; n < ncells; ++n) {
        HCOF[n] = 0.0f;
        RHS[n] = 0.0f;
    }
}

// ------------------------------------------------------- output control ----

void SBAS5I(Model& m) {
    Units& u = m.units;
    BasState& st = bas(m);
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
    if (word == "COMPACT" || word == "DRAWDOWN" || word == "PERIOD" || word == "HEAD") {
        st.ocWordForm = true;
        SBAS5J(m, line, icol, istart, istop);
    } else {
        m.lst("");
        m.lst(" OUTPUT CONTROL IS SPECIFIED EVERY TIME STEP");
        if (m.IFREE != 0) {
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
    checkSaveUnit(m, "HEADS", m.IHDSAV, m.CHDFMT);
    checkSaveUnit(m, "DRAWDOWNS", m.IDDSAV, m.CDDFMT);
}

// The rest of a word-form "PERIOD <period> STEP <step>" record, after the
// word PERIOD: the time step the next block of output control is for.
static void readPeriodStep(Model& m, std::string& line, int& icol, int inoc) {
    int istart = 0, istop = 0, period = 0, step = 0;
    float r = 0.0f;
    URWORD(m.units, line, icol, istart, istop, 2, period, r, m.LSTUNIT, inoc);
    URWORD(m.units, line, icol, istart, istop, 1, step, r, m.LSTUNIT, inoc);
    if (std::string(wordAt(line, istart, istop)) != "STEP") ocError(m, line);
    URWORD(m.units, line, icol, istart, istop, 2, step, r, m.LSTUNIT, inoc);
    m.KOCPER = period;
    m.KOCSTP = step;
}

void SBAS5J(Model& m, std::string& line, int& icol, int& istart, int& istop) {
    Units& u = m.units;
    const int inoc = m.PKGUNIT[SLOT_OC];
    int n = 0;
    float r = 0.0f;
    auto next = [&](int code) {
        URWORD(u, line, icol, istart, istop, code, n, r, m.LSTUNIT, inoc);
        return std::string(wordAt(line, istart, istop));
    };
    m.lst("");
    m.lst(" OUTPUT CONTROL IS SPECIFIED ONLY AT TIME STEPS FOR WHICH OUTPUT IS DESIRED");
    m.KOCPER = m.KOCSTP = 9999;
    for (;;) {
        const std::string word = std::string(wordAt(line, istart, istop));
        if (word == "PERIOD") {
            readPeriodStep(m, line, icol, inoc);
            ocSummaryLines(m);
            return;
        } else if (word == "HEAD" || word == "DRAWDOWN") {
            const bool head = word == "HEAD";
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
                    if (noWord(istart, kRecord)) ocError(m, line);
                    std::string& fmt = head ? m.CHDFMT : m.CDDFMT;
                    fmt = fixedText(format, 20);
                    m.lst((head ? " HEADS WILL BE SAVED WITH FORMAT: "
                                : " DRAWDOWN WILL BE SAVED WITH FORMAT: ") +
                          fmt);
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
            m.ICBFORM = 2;
            m.lst(" COMPACT CELL-BY-CELL BUDGET FILES WILL BE WRITTEN");
        } else {
            ocError(m, line);
        }
        if (!nextOcRecord(m, inoc, line)) return;  // no block: KOCPER stays 9999
        icol = 1;
        next(1);
    }
}

void BAS5OC(Model& m) {
    const int inoc = m.PKGUNIT[SLOT_OC];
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
    if (periodEnd) m.IBUDPRT = 1;
}

void SBAS5N(Model& m) {
    Units& u = m.units;
    const int inoc = m.PKGUNIT[SLOT_OC];
    if (m.KOCPER < m.KPERIOD || (m.KOCPER == m.KPERIOD && m.KOCSTP < m.KSTEP)) {
        m.lst("");
        m.lst(" OUTPUT CONTROL WAS SPECIFIED FOR A NONEXISTENT TIME STEP");
        m.lst(" OR OUTPUT CONTROL DATA ARE NOT ENTERED IN ASCENDING ORDER");
        m.lst(" OUTPUT CONTROL STRESS PERIOD" + fmtI(m.KOCPER, 3) + "   TIME STEP" +
              fmtI(m.KOCSTP, 3));
        m.lst(" MODEL STRESS PERIOD" + fmtI(m.KPERIOD, 3) + "   TIME STEP" + fmtI(m.KSTEP, 3));
        m.lst(" APPLYING THE SPECIFIED OUTPUT CONTROL TO THE CURRENT TIME STEP");
        m.KOCPER = m.KPERIOD;
        m.KOCSTP = m.KSTEP;
    }
    m.IHDOUT = m.IBUDPRT = m.ICBCFL = 0;
    for (int f = 1; f <= 4; ++f)
        for (int k = 1; k <= m.NLAYS; ++k) ioflg(m, k, f) = 0;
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
                const int flag = print ? (head ? 1 : 2) : (head ? 3 : 4);
                SBAS5L(m, flag, line, icol, std::string(print ? "PRINT " : "SAVE ") + what);
                m.IHDOUT = 1;
            } else {
                ocError(m, line);
            }
        } else if (word == "PERIOD") {
            readPeriodStep(m, line, icol, inoc);
            return;
        } else {
            ocError(m, line);
        }
    }
    m.KOCPER = m.KOCSTP = 9999;
}

void SBAS5L(Model& m, int flag, std::string& line, int& icol, std::string_view label) {
    const int inoc = m.PKGUNIT[SLOT_OC];
    std::vector<int> layers;
    int istart = 0, istop = 0, layer = 0;
    float r = 0.0f;
    for (;;) {
        URWORD(m.units, line, icol, istart, istop, 2, layer, r, -1, inoc);
        if (layer < 1 || layer > m.NLAYS) break;
        ioflg(m, layer, flag) = 1;
        layers.push_back(layer);
    }
    if (layers.empty()) {
        for (int k = 1; k <= m.NLAYS; ++k) ioflg(m, k, flag) = 1;
        m.lst("    " + std::string(label) + " FOR ALL LAYERS");
        return;
    }
    std::string rec = "    " + std::string(label) + " FOR LAYERS: ";
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (i > 0 && i % 15 == 0) {
            m.lst(rec);
            rec = " ";
        }
        rec += fmtI(layers[i], 3);
    }
    m.lst(rec);
}

// ---------------------------------------------------------------- output ----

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

    float total[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // volume in, volume out, rate in, rate out
    for (int n = 0; n < nterms; ++n)
        for (int q = 0; q < 4; ++q) total[q] = total[q] + m.BUDVAL[n][q];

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

    // Each named result is rounded to 4 bytes; the expressions are evaluated
    // in double precision.
    auto discrepancy = [](float in, float out, float& diff) {
        diff = static_cast<float>(static_cast<double>(in) - static_cast<double>(out));
        const float avg =
            static_cast<float>((static_cast<double>(in) + static_cast<double>(out)) / 2.0);
        if (avg == 0.0f) return 0.0f;
        return static_cast<float>(100.0 * static_cast<double>(diff) / static_cast<double>(avg));
    };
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
    if (m.ITUNIT < 1 || m.ITUNIT > 5) {
        m.lst(blanks(21) + "     TIME STEP LENGTH =" + fmtG(m.DELT, 15, 6, false));
        m.lst(blanks(21) + "   STRESS PERIOD TIME =" + fmtG(m.TIMPER, 15, 6, false));
        m.lst(blanks(21) + "TOTAL SIMULATION TIME =" + fmtG(m.TIMTOT, 15, 6, false));
        return;
    }
    static const float kSecondsPerUnit[] = {0.0f, 1.0f, 60.0f, 3600.0f, 86400.0f, 31557600.0f};
    const float cnv = kSecondsPerUnit[m.ITUNIT];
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
