// fuzz_tlk.cpp: transient leakage input and restart records. The first bytes
// choose the grid (2 or 3 layers, up to 3 rows and columns), the layer types
// (0, 2 or 3 below the first layer, so TOP slots exist), the boundary array
// (some cells constant head or no flow), the number of time steps and whether
// cell-by-cell flows are saved; the rest is the package file, and what follows
// a record "#RST" is the restart file on unit 51 (unformatted). The layer
// types, the layer-slot table and TOP come from the flow package's own
// allocation, as in a run. The package allocates (with the driver's stop when
// X is too small), reads and prepares, then advances, formulates and budgets
// every step and writes its restart record, so a unit layer or cell outside
// the grid is a sanitizer finding. Unit 40 takes cell-by-cell flows, 50 a
// saved restart record. The package file is claimed as read and the listing
// as written, as the name file claims them; choices of the first byte claim
// unit 51 as a head save file first (a restart record read from it is then
// refused) and unit 50 as an array input (a record saved on it is refused).
#include <string>

#include "flow/layers.h"
#include "flow/tlk1.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const int nlay = 2 + data[0] % 2;
    const int nrow = 1 + (data[0] / 2) % 3;
    const int ncol = 1 + (data[0] / 6) % 3;
    const int icbcfl = (data[0] / 18) % 2;
    const int claims = (data[0] / 36) % 4;  // 1: unit 51 written, 2: unit 50 read, 3: both
    const int types = data[1];
    const int nsteps = 1 + data[2] % 4;
    const int boundary = data[2] / 4;
    std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
    std::string restart;
    const auto mark = text.find("#RST\n");
    if (mark != std::string::npos) {
        restart = text.substr(mark + 5);
        text.resize(mark);
    }

    Units units;
    Model m(units, 4000);
    fuzz::guarded([&] {
        fuzz::smallModel(m, nlay, nrow, ncol, 0, 0);
        fuzz::openOutput(m, 40, Form::Unformatted);
        fuzz::openOutput(m, 50, Form::Unformatted);
        units.openMemory(51, "fuzz.rst", restart, Form::Unformatted);
        m.bas->openedUnits.push_back(51);
        static constexpr int kTypes[3] = {0, 2, 3};
        int laycon[4] = {};
        for (int k = 1; k <= nlay; ++k) laycon[k] = k == 1 ? 0 : kTypes[(types >> (2 * k)) % 3];
        fuzz::flowPackageLayers(m, laycon, true);
        if (m.XNEXT - 1 > m.XSIZE) stopRun(kExitErrorStop);
        const int64 nlcell = static_cast<int64>(nrow) * ncol;
        for (int64 n = 0; n < nlcell * layerSlotCounts(m).k23; ++n) m.R(m.LXTOP)[n] = 1.5f;
        for (int j = 0; j < ncol; ++j) m.R(m.LXDELR)[j] = 1.0f + static_cast<float>(j);
        for (int i = 0; i < nrow; ++i) m.R(m.LXDELC)[i] = 2.0f;
        for (int64 n = 0; n < m.NCELLS; ++n) {
            const int pick = (boundary >> (n % 6)) & 3;
            if (pick == 1) m.I(m.LXIBOUND)[n] = -1;
            if (pick == 2 && n % 2 == 1) m.I(m.LXIBOUND)[n] = 0;
            m.D(m.LXHNEW)[n] = 1.0 + 0.5 * static_cast<double>(n % 3);
        }
        units.openMemory(12, "fuzz.tlk", text, Form::Formatted);
        m.PKGUNIT[SLOT_TLK] = 12;
        fuzz::claimAsNameFile(m, 12, "TLK");
        if (claims & 1) units.claim(51, Units::Role::Output, "HEADS SAVE FILE");
        if (claims & 2) units.claim(50, Units::Role::Input, "ARRAY INPUT (INITIAL HEAD)");
        TLK1AL(m);
        if (m.XNEXT - 1 > m.XSIZE) stopRun(kExitErrorStop);
        TLK1RP(m);
        for (int kstp = 1; kstp <= nsteps; ++kstp) {
            m.KSTEP = kstp;
            m.TIMPER = m.DELT * static_cast<float>(kstp);
            m.TIMTOT = m.TIMPER;
            TLK1AD(m);
            TLK1FM(m);
            m.ICBCFL = icbcfl;
            m.NBUD = 1;
            TLK1BD(m);
        }
        TLK1OT(m);
    });
    return 0;
}
