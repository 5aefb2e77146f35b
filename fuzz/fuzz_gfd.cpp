// fuzz_gfd.cpp: general finite-difference flow input. The first bytes choose
// the grid (up to 3 layers, rows and columns), which cell is a constant
// head, the cell-by-cell flag, the number of iterations and the spread of the
// starting heads; the rest is the package file. The package allocates (with
// the driver's stop when X is too small), reads and prepares its arrays,
// then formulates and writes its budget over a few iterations with moving
// heads, so cells go dry and every budget and face array is written. Unit
// 40 is open unformatted for cell-by-cell flows.
#include <string>

#include "flow/gfd1.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const int nlay = 1 + data[0] % 3;
    const int nrow = 1 + (data[0] / 3) % 3;
    const int ncol = 1 + (data[0] / 9) % 3;
    const int ifree = (data[0] / 27) % 2;
    const int icbcfl = data[1] % 3;
    const int niter = 1 + (data[1] / 3) % 3;
    const int chCell = (data[1] / 9) % 28;  // 27: no constant head
    const double spread = 0.5 * (data[2] % 16);
    const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);

    Units units;
    Model m(units, 4000);
    fuzz::guarded([&] {
        fuzz::smallModel(m, nlay, nrow, ncol, ifree, 0);
        fuzz::openOutput(m, 40, Form::Unformatted);
        units.openMemory(11, "fuzz.gfd", text, Form::Formatted);
        m.PKGUNIT[SLOT_GFD] = 11;
        std::int32_t* ib = m.I(m.LXIBOUND);
        double* h = m.D(m.LXHNEW);
        for (int64 n = 0; n < m.NCELLS; ++n) {
            if (n == chCell) ib[n] = -1;
            h[n] = 1.0 + spread * static_cast<double>(n % 4);
        }
        GFD1AL(m);
        if (m.XNEXT - 1 > m.XSIZE) stopRun(kExitErrorStop);
        GFD1RP(m);
        for (int iter = 1; iter <= niter; ++iter) {
            m.ITERNUM = iter;
            BAS5FM(m);
            GFD1FM(m);
            // A crude step towards the balance, so that heads move.
            const float* hcof = m.R(m.LXHCOF);
            const float* rhs = m.R(m.LXRHS);
            for (int64 n = 0; n < m.NCELLS; ++n)
                if (ib[n] > 0 && hcof[n] != 0.0f)
                    h[n] = 0.5 * (h[n] + static_cast<double>(rhs[n]) / hcof[n]);
        }
        m.ICBCFL = icbcfl;
        m.NBUD = 1;
        GFD1BD(m);
    });
    return 0;
}
