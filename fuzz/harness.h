// harness.h: what every fuzz target shares. A target feeds one input to a
// reader through the unit table; an orderly stop or a run-time error is a
// normal way for the reader to refuse an input. Any other exception, a
// sanitizer report or a hang is a finding.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "flow/bcf5.h"
#include "framework/bas5.h"
#include "framework/format.h"
#include "framework/model.h"
#include "framework/stop.h"
#include "framework/units.h"

namespace fuzz {

// Run one reader call; the two refusal paths count as normal ends.
template <class F>
void guarded(F&& f) {
    try {
        f();
    } catch (const OrderlyStop&) {
    } catch (const RunTimeError&) {}
}

// A private working directory for the process: readers that open files by
// name (the name file, OPEN/CLOSE array records) then only reach files in it.
// It is made under $TMPDIR (else /dev/shm, else /tmp) and removed when the
// process returns from main; fuzz/run.sh gives each run its own $TMPDIR and
// removes that too, since libFuzzer may end the process without returning.
inline const std::filesystem::path& privateDir() {
    static const std::filesystem::path dir = [] {
        const char* t = std::getenv("TMPDIR");
        std::string base = t && *t ? t : "/dev/shm";
        if (::access(base.c_str(), W_OK) != 0) base = "/tmp";
        std::string templ = base + "/vorlane-fuzz-XXXXXX";
        if (!::mkdtemp(templ.data())) std::abort();
        std::filesystem::path p = templ;
        if (::chdir(p.c_str()) != 0) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(privateDir(), ec);
        });
        return p;
    }();
    return dir;
}

// Remove every file a run left in the private directory except `keep`.
inline void clearPrivateDir(std::initializer_list<std::string_view> keep = {}) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(privateDir(), ec)) {
        bool kept = false;
        for (auto k : keep) kept = kept || e.path().filename() == k;
        if (!kept) std::filesystem::remove_all(e.path(), ec);
    }
}

inline void writeFile(const std::string& name, std::string_view bytes) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) std::abort();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A small model with the basic package's arrays in X, as the driver has it
// after BAS5DF and BAS5AL: listing on unit 6, every cell variable-head except
// the last (no flow), heads 1, one time step of length 1. The basic package
// reads its allocation record from an in-memory file.
inline void smallModel(Model& m, int nlay, int nrow, int ncol, int ifree, int ixsect) {
    Units& u = m.units;
    u.openMemory(6, "fuzz.lst", "", Form::Formatted);
    m.LSTUNIT = 6;
    m.BASUNIT = 1;
    m.NLAYS = nlay;
    m.NROWS = nrow;
    m.NCOLS = ncol;
    m.NCELLS = static_cast<int64>(nlay) * nrow * ncol;
    m.IFREE = ifree;
    m.IXSECT = ixsect;
    m.bas = std::make_unique<BasState>();
    u.openMemory(1, "fuzz.bas", "         1         1\r\n", Form::Formatted);
    BAS5AL(m);
    std::int32_t* ib = m.I(m.LXIBOUND);
    double* h = m.D(m.LXHNEW);
    float* hp = m.R(m.LXHPREV);
    float* strt = m.R(m.LXSTRT);
    for (int64 n = 0; n < m.NCELLS; ++n) {
        ib[n] = n + 1 == m.NCELLS && n > 0 ? 0 : 1;
        h[n] = 1.0;
        hp[n] = 1.0f;
        strt[n] = 2.0f;
    }
    m.DELT = 1.0f;
    m.PERLEN = 1.0f;
    m.TSMULT = 1.0f;
    m.NSTEPS = 1;
    m.KPERIOD = 1;
    m.KSTEP = 1;
    m.NBUD = 1;
    m.ICONV = 1;
}

// The flow package's allocation (BCF5AL) on records written here, read from
// unit 11: steady state or transient, no cell-by-cell unit, no wetting and
// the layer types `types[1..NLAYS]` with harmonic means. LAYCON, the
// layer-slot table and the slot arrays BOTTOM and TOP are then as a run has
// them. The flow package refuses type 1 below the first layer.
inline void flowPackageLayers(Model& m, const int* types, bool transient) {
    const std::string options = fmtI(transient ? 0 : 1, 10) + fmtI(0, 10) + "    -999.0" +
                                fmtI(0, 10) + "       0.0" + fmtI(1, 10) + fmtI(0, 10);
    std::string codes;
    for (int k = 1; k <= m.NLAYS; ++k) codes += fmtI(types[k], 2);
    m.units.openMemory(11, "fuzz.bcf", options + "\r\n" + codes + "\r\n", Form::Formatted);
    m.PKGUNIT[SLOT_BCF] = 11;
    BCF5AL(m);
}

// The directions the name file claims for a model's own files: the package
// file on `unit` (its file type `type`) is read, the listing written.
inline void claimAsNameFile(Model& m, int unit, const std::string& type) {
    m.units.claim(unit, Units::Role::Input, "THE " + type + " INPUT FILE");
    m.units.claim(m.LSTUNIT, Units::Role::Output, "THE LISTING FILE");
}

// Open a save or budget unit as the name file would and record it as opened.
inline void openOutput(Model& m, int unit, Form form, Access access = Access::Sequential,
                       std::int64_t recl = 0) {
    m.units.openMemory(unit, "fuzz.out" + std::to_string(unit), "", form, access, recl);
    m.bas->openedUnits.push_back(unit);
}

}  // namespace fuzz
