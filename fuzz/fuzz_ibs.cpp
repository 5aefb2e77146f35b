// fuzz_ibs.cpp: interbed storage input. The first bytes choose the grid (up
// to 3 layers, rows and columns), the steady-state flag, the cell-by-cell
// switch and the number of time steps (1 to 3); the rest is the package file.
// The package allocates (with the driver's stop when X is too small), reads
// and prepares its arrays, then for every step formulates its terms with the
// head falling by 0.5 (so the heads cross the critical heads), writes its
// budget and its output. Units 40 and 51 to 53 are open unformatted, unit 50
// formatted, as the name file would open them. The package file is claimed
// as read and the listing as written, as the name file claims them; a choice
// of the first byte claims one of the units 51 to 53 as an array input first
// (saving on it is then refused).
#include <string>

#include "flow/ibs1.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int nlay = 1 + data[0] % 3;
    const int nrow = 1 + (data[0] / 3) % 3;
    const int ncol = 1 + (data[0] / 9) % 3;
    const int steady = (data[0] / 27) % 2;
    const int readUnit = (data[0] / 54) % 4;  // 0 none, else unit 50 + readUnit
    const int nstp = 1 + data[1] % 3;
    const int icbcfl = (data[1] / 3) % 3;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

    Units units;
    Model m(units, 4000);
    fuzz::guarded([&] {
        fuzz::smallModel(m, nlay, nrow, ncol, 0, 0);
        for (int j = 0; j < ncol; ++j) m.R(m.LXDELR)[j] = 1.0f + static_cast<float>(j);
        for (int i = 0; i < nrow; ++i) m.R(m.LXDELC)[i] = 2.0f;
        m.ISTEADY = steady;
        fuzz::openOutput(m, 40, Form::Unformatted);
        fuzz::openOutput(m, 50, Form::Formatted);
        for (int unit = 51; unit <= 53; ++unit) fuzz::openOutput(m, unit, Form::Unformatted);
        units.openMemory(14, "fuzz.ibs", text, Form::Formatted);
        m.PKGUNIT[SLOT_IBS] = 14;
        fuzz::claimAsNameFile(m, 14, "IBS");
        if (readUnit > 0)
            units.claim(50 + readUnit, Units::Role::Input, "ARRAY INPUT (INITIAL HEAD)");
        IBS1AL(m);
        if (m.XNEXT - 1 > m.XSIZE) stopRun(kExitErrorStop);
        if (m.PKGUNIT[SLOT_IBS] <= 0) return;
        IBS1RP(m);
        m.NSTEPS = nstp;
        double* h = m.D(m.LXHNEW);
        float* hp = m.R(m.LXHPREV);
        for (int kstp = 1; kstp <= nstp; ++kstp) {
            m.KSTEP = kstp;
            m.TIMPER = m.TIMTOT = static_cast<float>(kstp);
            for (int64 n = 0; n < m.NCELLS; ++n) {
                hp[n] = static_cast<float>(h[n]);
                h[n] -= 0.5;
            }
            IBS1FM(m);
            m.ICBCFL = icbcfl;
            m.NBUD = 1;
            IBS1BD(m);
            IBS1OT(m);
        }
    });
    return 0;
}
