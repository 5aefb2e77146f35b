// fuzz_bas.cpp: the basic package input. The input is the basic package file
// of a model whose name file lists only the listing and that file; the run
// goes through the definition (title, dimensions, options), the allocation
// (with the driver's stop when X is too small), the boundary array, no-flow
// head and starting heads, and the stress-period records with their steps and
// the default output (heads and the empty budget at the end of a period) and
// the end-of-step check of its values.
// The files live in the private directory.
#include <string>

#include "harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::privateDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::writeFile("f.bas", std::string_view(reinterpret_cast<const char*>(data), size));
    {
        Units units;
        // A work array small enough that large grids reach the X limit.
        Model m(units, 200000);
        units.openMemory(m.NAMUNIT, "f.nam", "LIST 6 f.lst\r\nBAS 1 f.bas\r\n", Form::Formatted);
        fuzz::guarded([&] {
            BAS5DF(m);
            BAS5AL(m);
            if (m.XNEXT - 1 > m.XSIZE) stopRun(kExitErrorStop);
            BAS5RP(m);
            for (int kper = 1; kper <= m.NPERIODS; ++kper) {
                m.KPERIOD = kper;
                BAS5ST(m);
                // The steps of a long period add nothing the first few do not.
                for (int kstp = 1; kstp <= m.NSTEPS && kstp <= 3; ++kstp) {
                    m.KSTEP = kstp;
                    BAS5AD(m);
                    BAS5FM(m);
                    // The default output control prints the heads read at
                    // the end of each period.
                    m.ICONV = 1;
                    BAS5OC(m);
                    m.NBUD = 1;
                    BAS5OT(m);
                    checkStepEnd(m);
                }
            }
        });
    }
    return 0;
}
