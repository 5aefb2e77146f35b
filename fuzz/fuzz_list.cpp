// fuzz_list.cpp: list-package input: wells, drains, rivers, general-head
// boundaries and time-variant specified heads. The first bytes choose the
// package, the grid (up to 3 layers, rows and columns), the free-format
// option, the cell-by-cell save form and the number of stress periods; the
// rest is the package file. The package allocates (with the driver's stop when
// X is too small), then reads every stress period, formulates its terms and
// writes its budget, so a stored entry that addresses outside the grid is a
// sanitizer finding. Unit 40 is open unformatted for cell-by-cell flows.
#include <string>

#include "boundaries/chd1.h"
#include "boundaries/drn5.h"
#include "boundaries/ghb5.h"
#include "boundaries/riv5.h"
#include "boundaries/wel5.h"
#include "harness.h"

namespace {

struct Package {
    int slot;
    void (*AL)(Model&);
    void (*RP)(Model&);
    void (*FM)(Model&);
    void (*BD)(Model&);
};

const Package kListPackages[] = {
    {SLOT_WEL, WEL5AL, WEL5RP, WEL5FM, WEL5BD},  {SLOT_DRN, DRN5AL, DRN5RP, DRN5FM, DRN5BD},
    {SLOT_RIV, RIV5AL, RIV5RP, RIV5FM, RIV5BD},  {SLOT_GHB, GHB5AL, GHB5RP, GHB5FM, GHB5BD},
    {SLOT_CHD, CHD1AL, CHD1RP, CHD1FM, nullptr},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const Package& p = kListPackages[data[0] % 5];
    const int ifree = (data[0] / 5) % 2;
    const int icbform = 1 + (data[0] / 10) % 2;
    const int nlay = 1 + data[1] % 3;
    const int nrow = 1 + (data[1] / 3) % 3;
    const int ncol = 1 + (data[1] / 9) % 3;
    const int nper = 1 + data[2] % 4;
    const int icbcfl = (data[2] / 4) % 2;
    const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);

    Units units;
    Model m(units, 4000);
    fuzz::guarded([&] {
        fuzz::smallModel(m, nlay, nrow, ncol, ifree, 0);
        fuzz::openOutput(m, 40, Form::Unformatted);
        units.openMemory(12, "fuzz.pkg", text, Form::Formatted);
        m.PKGUNIT[p.slot] = 12;
        p.AL(m);
        if (m.XNEXT - 1 > m.XSIZE) stopRun(kExitErrorStop);
        for (int kper = 1; kper <= nper; ++kper) {
            m.KPERIOD = kper;
            m.TIMPER = 0.0f;
            p.RP(m);
            m.TIMPER = m.DELT;
            m.TIMTOT = m.TIMTOT + m.DELT;
            p.FM(m);
            if (p.BD) {
                m.ICBCFL = icbcfl ? icbform : 0;
                m.NBUD = 1;
                p.BD(m);
            }
        }
    });
    return 0;
}
