// fuzz_str.cpp: stream input. The first bytes choose the grid (up to 3
// layers, rows and columns), the number of stress periods, the cell-by-cell
// flag and the heads; the rest is the stream file. The package allocates
// (with the driver's stop when X is too small), then every stress period
// reads its reaches and tables, routes twice as the iterations do and writes
// its budget, so a stored reach or segment number that addresses outside
// the grid or the segment tables is a sanitizer finding. Units 40 and 41 are
// open unformatted for the two cell-by-cell records; ICBSTR < 0 prints the
// reach table.
#include <string>

#include "boundaries/str1.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const int nlay = 1 + data[0] % 3;
    const int nrow = 1 + (data[0] / 3) % 3;
    const int ncol = 1 + (data[0] / 9) % 3;
    const int nper = 1 + data[1] % 4;
    const int icbcfl = (data[1] / 4) % 3;  // 0 none, 1 full arrays, 2 compact (ignored by streams)
    const double head = 0.25 * (data[2] % 64);
    const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);

    Units units;
    Model m(units, 4000);
    fuzz::guarded([&] {
        fuzz::smallModel(m, nlay, nrow, ncol, 0, 0);
        fuzz::openOutput(m, 40, Form::Unformatted);
        fuzz::openOutput(m, 41, Form::Unformatted);
        double* h = m.D(m.LXHNEW);
        for (int64 n = 0; n < m.NCELLS; ++n) h[n] = head + 0.5 * static_cast<double>(n % 5);
        units.openMemory(14, "fuzz.str", text, Form::Formatted);
        m.PKGUNIT[SLOT_STR] = 14;
        STR1AL(m);
        if (m.XNEXT - 1 > m.XSIZE) stopRun(kExitErrorStop);
        for (int kper = 1; kper <= nper; ++kper) {
            m.KPERIOD = kper;
            STR1RP(m);
            STR1FM(m);
            STR1FM(m);
            m.ICBCFL = icbcfl;
            m.NBUD = 1;
            STR1BD(m);
        }
    });
    return 0;
}
