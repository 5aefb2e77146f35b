// fuzz_res.cpp: reservoir input. The first bytes choose the grid (up to 3
// layers, rows and columns), which top cells are constant-head or no-flow,
// the number of stress periods, their step multiplier and the cell-by-cell
// flag; the rest is the package file. The package allocates (with the
// driver's stop when X is too small), then reads every stress period and,
// in two time steps each, sets the stage, formulates its terms and writes its
// budget, so a column array or layer index that reaches outside the grid is a
// sanitizer finding. Unit 40 is open unformatted for cell-by-cell flows.
#include <string>

#include "boundaries/res1.h"
#include "framework/format.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const int nlay = 1 + data[0] % 3;
    const int nrow = 1 + (data[0] / 3) % 3;
    const int ncol = 1 + (data[0] / 9) % 3;
    const int ifree = (data[0] / 27) % 2;
    const unsigned topPattern = data[1];  // two bits a top cell: 1 constant head, 2 no flow
    const int nper = 1 + data[2] % 4;
    const float tsmult = (data[2] / 4) % 2 ? 1.5f : 1.0f;
    const int icbcfl = (data[2] / 8) % 3;
    const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);

    // A long stage-volume-area table costs only listing length: inputs that
    // ask for more than 64 rows are left out.
    const std::string first = text.substr(0, text.find('\n'));
    std::int32_t nptres = 0;
    if (first.size() > 40 && parseIntField(first.substr(40, 10), nptres) && nptres > 64) return 0;

    Units units;
    Model m(units, 4000);
    fuzz::guarded([&] {
        fuzz::smallModel(m, nlay, nrow, ncol, ifree, 0);
        fuzz::openOutput(m, 40, Form::Unformatted);
        std::int32_t* ib = m.I(m.LXIBOUND);
        for (int c = 0; c < nrow * ncol && c < 4; ++c) {
            const unsigned code = (topPattern >> (2 * c)) & 3u;
            if (code == 1) ib[c] = -1;
            if (code == 2) ib[c] = 0;
        }
        units.openMemory(12, "fuzz.res", text, Form::Formatted);
        m.PKGUNIT[SLOT_RES] = 12;
        RES1AL(m);
        if (m.XNEXT - 1 > m.XSIZE) stopRun(kExitErrorStop);
        for (int kper = 1; kper <= nper; ++kper) {
            m.KPERIOD = kper;
            m.NSTEPS = 2;
            m.TSMULT = tsmult;
            m.DELT = 1.0f;
            m.TIMPER = 0.0f;
            RES1RP(m);
            for (int kstp = 1; kstp <= 2; ++kstp) {
                m.KSTEP = kstp;
                if (kstp == 2) m.DELT = m.DELT * tsmult;
                m.TIMPER = m.TIMPER + m.DELT;
                m.TIMTOT = m.TIMTOT + m.DELT;
                RES1AD(m);
                RES1FM(m);
                m.ICBCFL = icbcfl;
                m.NBUD = 1;
                RES1BD(m);
            }
        }
    });
    return 0;
}
