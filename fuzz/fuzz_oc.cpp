// fuzz_oc.cpp: output-control input, numeric and word form. The first bytes
// choose the grid (up to 3 layers, rows and columns, a cross section), the
// free-format option and the periods and steps; the rest is the output-control
// file. Output control is started, then set for every time step, and the heads
// and drawdowns it asks for are printed and saved: units 30 (unformatted), 31
// (formatted) and 32 (direct access) are open as the name file would open them.
#include <string>

#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const int nlay = 1 + data[0] % 3;
    const int ixsect = (data[0] / 3) % 2;
    const int nrow = ixsect ? 1 : 1 + data[1] % 3;
    const int ncol = 1 + (data[1] / 3) % 3;
    const int ifree = (data[1] / 9) % 2;
    const int nper = 1 + data[2] % 3;
    const int nstp = 1 + (data[2] / 3) % 3;
    const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);

    Units units;
    Model m(units, 10000);
    fuzz::guarded([&] {
        fuzz::smallModel(m, nlay, nrow, ncol, ifree, ixsect);
        fuzz::openOutput(m, 30, Form::Unformatted);
        fuzz::openOutput(m, 31, Form::Formatted);
        fuzz::openOutput(m, 32, Form::Formatted, Access::Direct, 80);
        units.openMemory(22, "fuzz.oc", text, Form::Formatted);
        m.PKGUNIT[SLOT_OC] = 22;
        SBAS5I(m);
        for (int kper = 1; kper <= nper; ++kper) {
            m.KPERIOD = kper;
            m.NSTEPS = nstp;
            m.TIMPER = 0.0f;
            for (int kstp = 1; kstp <= nstp; ++kstp) {
                m.KSTEP = kstp;
                BAS5AD(m);
                BAS5OC(m);
                m.NBUD = 1;
                BAS5OT(m);
            }
        }
    });
    return 0;
}
