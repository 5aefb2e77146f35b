// fuzz_hfb.cpp: horizontal-flow-barrier input. The first bytes choose the
// layer types of up to three layers (two bits a layer), the grid (up to 3
// layers, 3 rows and 6 columns) and the number of iterations; the rest is the
// barrier file. The layer types, the layer-slot table and the slot arrays
// BOTTOM and TOP come from the flow package's own allocation; a type 1 below
// the first layer, which that package refuses, is set here with the slot
// table filled as the flow package fills it. The package allocates (with the
// driver's stop when X is too small), reads and prepares its barriers, then
// lowers the water-table conductances in each iteration from conductances
// rebuilt as the flow package would, so a barrier stored or applied outside
// its arrays is a sanitizer finding.
#include <string>

#include "flow/hfb1.h"
#include "flow/layers.h"
#include "framework/xarray.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const int nlay = 1 + data[1] % 3;
    const int nrow = 1 + (data[1] / 3) % 3;
    const int ncol = 1 + (data[1] / 9) % 6;
    const int iterations = 1 + data[2] % 3;
    const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);

    Units units;
    Model m(units, 4000);
    fuzz::guarded([&] {
        fuzz::smallModel(m, nlay, nrow, ncol, 0, 0);
        int type[4] = {};
        bool refused = false;  // type 1 below the first layer
        for (int k = 1; k <= nlay; ++k) {
            type[k] = (data[0] >> (2 * (k - 1))) & 3;
            refused = refused || (type[k] == 1 && k > 1);
        }
        const int64 nlcell = static_cast<int64>(nrow) * ncol;
        if (!refused) {
            fuzz::flowPackageLayers(m, type, false);
        } else {
            for (int k = 1; k <= nlay; ++k) m.LAYCON[k] = type[k];
            fillLayerSlots(m);
            reserveX(m, m.LXBOTTOM, nlcell * layerSlotCounts(m).k13);
            reserveX(m, m.LXTOP, nlcell * layerSlotCounts(m).k23);
        }
        if (m.XNEXT - 1 > m.XSIZE) return;
        const LayerSlots n = layerSlotCounts(m);
        for (int64 c = 0; c < nlcell * n.k13; ++c)
            m.R(m.LXBOTTOM)[c] = static_cast<float>(c % 3) - 1.0f;
        for (int64 c = 0; c < nlcell * n.k23; ++c) m.R(m.LXTOP)[c] = 0.5f;
        for (int j = 0; j < ncol; ++j) m.R(m.LXDELR)[j] = 1.0f + j;
        for (int i = 0; i < nrow; ++i) m.R(m.LXDELC)[i] = 2.0f;
        // Conductances as a flow package leaves them: one face in three closed.
        const auto rebuild = [&] {
            for (int64 c = 0; c < m.NCELLS; ++c) {
                m.R(m.LXCR)[c] = c % 3 == 0 ? 0.0f : 1.0f;
                m.R(m.LXCC)[c] = c % 3 == 1 ? 0.0f : 2.0f;
            }
        };
        rebuild();
        units.openMemory(15, "fuzz.hfb", text, Form::Formatted);
        m.PKGUNIT[SLOT_HFB] = 15;
        HFB1AL(m);
        if (m.XNEXT - 1 > m.XSIZE) stopRun(kExitErrorStop);
        HFB1RP(m);
        for (int it = 1; it <= iterations; ++it) {
            m.ITERNUM = it;
            rebuild();
            HFB1FM(m);
        }
    });
    return 0;
}
