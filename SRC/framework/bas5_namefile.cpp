// bas5_namefile.cpp: the name file (SBAS5O, called by BAS5DF). Each record
// is read word by word, checked (type, unit, file name, one record per type,
// one file in one role) and its file opened; the first record opens the
// listing. After the last record the set of packages is checked.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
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
