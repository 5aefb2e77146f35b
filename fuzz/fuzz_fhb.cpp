// fuzz_fhb.cpp: flow-and-head boundary input and its use over a few time
// steps. The first bytes choose the grid (up to 3 layers, rows and columns),
// whether the model is steady, the cell-by-cell save form, the number of time
// steps and their length; the rest is the package file up to the first NUL
// byte, and after it a data file on unit 50 that the blocks may name. The
// package allocates (with the driver's stop when X is too small), reads its
// series, then advances, formulates and writes its budget every step, so a
// stored cell that addresses outside the grid is a sanitizer finding. Unit 40
// is open unformatted for cell-by-cell flows. The package file is claimed as
// read and the listing as written, as the name file claims them; a choice of
// the first byte claims unit 50 as a head save file first (a block read from
// it is then refused).
#include <string>

#include "boundaries/fhb1.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const int isteady = data[0] % 2;
    const int icbcfl = (data[0] / 2) % 3;  // 0 none, 1 full arrays, 2 compact
    const bool dataWritten = (data[0] / 6) % 2 == 1;
    const int nlay = 1 + data[1] % 3;
    const int nrow = 1 + (data[1] / 3) % 3;
    const int ncol = 1 + (data[1] / 9) % 3;
    const int nsteps = 1 + data[2] % 4;
    const float delt = 0.5f + static_cast<float>(data[2] / 4) * 0.75f;
    const std::string rest(reinterpret_cast<const char*>(data + 3), size - 3);
    const std::size_t cut = rest.find('\0');
    const std::string pkg = rest.substr(0, cut);
    const std::string dat = cut == std::string::npos ? std::string() : rest.substr(cut + 1);

    Units units;
    Model m(units, 4000);
    fuzz::guarded([&] {
        fuzz::smallModel(m, nlay, nrow, ncol, 0, 0);
        m.ISTEADY = isteady;
        fuzz::openOutput(m, 40, Form::Unformatted);
        units.openMemory(50, "fuzz.dat", dat, Form::Formatted);
        m.bas->openedUnits.push_back(50);
        units.openMemory(12, "fuzz.fhb", pkg, Form::Formatted);
        m.PKGUNIT[SLOT_FHB] = 12;
        fuzz::claimAsNameFile(m, 12, "FHB");
        if (dataWritten) units.claim(50, Units::Role::Output, "HEADS SAVE FILE");
        FHB1AL(m);
        if (m.PKGUNIT[SLOT_FHB] == 0) return;
        if (m.XNEXT - 1 > m.XSIZE) stopRun(kExitErrorStop);
        FHB1RP(m);
        m.TIMTOT = 0.0f;
        for (int kstp = 1; kstp <= nsteps; ++kstp) {
            m.KSTEP = kstp;
            m.DELT = delt;
            m.TIMTOT = m.TIMTOT + m.DELT;
            m.TIMPER = m.TIMTOT;
            FHB1AD(m);
            FHB1FM(m);
            m.ICBCFL = icbcfl;
            m.NBUD = 1;
            FHB1BD(m);
        }
    });
    return 0;
}
