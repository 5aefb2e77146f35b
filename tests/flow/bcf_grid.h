// bcf_grid.h: a small model context for the block-centred flow tests. The
// shared arrays are laid out in X as the basic package reserves them (HNEW at
// LX 1, then HPREV, IBOUND, CR, CC, CV, HCOF, RHS, DELR, DELC, IOFLG, BUFF of
// its own), then the flow package's arrays in their allocation order, so the
// package routines can be called directly on hand-set values.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "flow/bcf5.h"
#include "flow/layers.h"
#include "framework/model.h"
#include "framework/units.h"
#include "support/basic_arrays.h"

namespace bcftest {

inline constexpr int kList = 6;

struct GridSpec {
    int ncols = 1, nrows = 1;
    std::vector<int> codes;  // layer-type code of each layer (type + 10 x averaging)
    bool transient = false;
    bool wetting = false;
};

struct Grid {
    Units units;
    std::unique_ptr<Model> mp;
    Model& m;

    explicit Grid(const GridSpec& g) : mp(std::make_unique<Model>(units, 100000)), m(*mp) {
        units.openMemory(kList, "list", "", Form::Formatted);
        m.LSTUNIT = kList;
        vtest::reserveBasicArrays(m, static_cast<int>(g.codes.size()), g.nrows, g.ncols);
        m.IAPART = 1;
        m.ISTEADY = g.transient ? 0 : 1;
        m.KSTEP = 1;
        m.KPERIOD = 1;
        m.ITERNUM = 1;
        m.DELT = 1.0f;
        // The flow package's arrays follow, in its allocation order.
        const int64 L = static_cast<int64>(m.NCOLS) * m.NROWS;
        auto reserve = [&](int64& lx, int64 count) {
            lx = m.XNEXT;
            m.XNEXT += count;
        };
        m.bcf5 = std::make_unique<Bcf5State>();
        Bcf5State& s = *m.bcf5;
        s.IWETOPT = g.wetting ? 1 : 0;
        s.IWETINT = 1;
        s.HDRYVAL = -999.0f;
        for (int k = 1; k <= m.NLAYS; ++k) {
            m.LAYAVG[k] = 10 * (g.codes[k - 1] / 10);
            m.LAYCON[k] = g.codes[k - 1] - m.LAYAVG[k];
        }
        fillLayerSlots(m);
        const LayerSlots n = layerSlotCounts(m);
        reserve(m.LXSTOR1, g.transient ? L * m.NLAYS : 0);
        reserve(m.LXSTOR2, g.transient ? L * n.k23 : 0);
        reserve(s.LXANISO, m.NLAYS);
        reserve(m.LXBOTTOM, L * n.k13);
        reserve(s.LXHYDK, L * n.k13);
        reserve(m.LXTOP, L * n.k23);
        reserve(s.LXWETDRY, g.wetting ? L * n.k13 : 0);
        reserve(s.LXCVWET, g.wetting ? L * (m.NLAYS - 1) : 0);

        for (int j = 0; j < m.NCOLS; ++j) m.R(m.LXDELR)[j] = 1.0f;
        for (int i = 0; i < m.NROWS; ++i) m.R(m.LXDELC)[i] = 1.0f;
        for (int k = 0; k < m.NLAYS; ++k) m.R(s.LXANISO)[k] = 1.0f;
    }

    int64 at(int k, int i, int j) const { return m.cell(k, i, j); }
    int64 slotAt(int slot, int i, int j) const { return slotCell(m, slot, i, j); }
    double& hnew(int k, int i, int j) { return m.D(m.LXHNEW)[at(k, i, j)]; }
    float& hprev(int k, int i, int j) { return m.R(m.LXHPREV)[at(k, i, j)]; }
    std::int32_t& ibound(int k, int i, int j) { return m.I(m.LXIBOUND)[at(k, i, j)]; }
    float& cr(int k, int i, int j) { return m.R(m.LXCR)[at(k, i, j)]; }
    float& cc(int k, int i, int j) { return m.R(m.LXCC)[at(k, i, j)]; }
    float& cv(int k, int i, int j) { return m.R(m.LXCV)[at(k, i, j)]; }
    float& hcof(int k, int i, int j) { return m.R(m.LXHCOF)[at(k, i, j)]; }
    float& rhs(int k, int i, int j) { return m.R(m.LXRHS)[at(k, i, j)]; }
    float& buff(int k, int i, int j) { return m.R(m.LXBUFF)[at(k, i, j)]; }
    float& delr(int j) { return m.R(m.LXDELR)[j - 1]; }
    float& delc(int i) { return m.R(m.LXDELC)[i - 1]; }
    float& aniso(int k) { return m.R(m.bcf5->LXANISO)[k - 1]; }
    float& stor1(int k, int i, int j) { return m.R(m.LXSTOR1)[at(k, i, j)]; }
    // Slot arrays, by slot number.
    float& stor2(int s, int i, int j) { return m.R(m.LXSTOR2)[slotAt(s, i, j)]; }
    float& top(int s, int i, int j) { return m.R(m.LXTOP)[slotAt(s, i, j)]; }
    float& bottom(int s, int i, int j) { return m.R(m.LXBOTTOM)[slotAt(s, i, j)]; }
    float& hydk(int s, int i, int j) { return m.R(m.bcf5->LXHYDK)[slotAt(s, i, j)]; }
    float& wetdry(int s, int i, int j) { return m.R(m.bcf5->LXWETDRY)[slotAt(s, i, j)]; }
    float& cvwet(int k, int i, int j) { return m.R(m.bcf5->LXCVWET)[at(k, i, j)]; }

    // Fill a whole layer (or slot) of an array through an accessor.
    template <class F>
    void fill(int layerOrSlot, float v, F accessor) {
        for (int i = 1; i <= m.NROWS; ++i)
            for (int j = 1; j <= m.NCOLS; ++j) (this->*accessor)(layerOrSlot, i, j) = v;
    }

    // Listing records written so far (CR LF stripped); clears the listing.
    std::vector<std::string> listing() {
        std::vector<std::string> out = vtest::memoryRecords(units, kList);
        units.openMemory(kList, "list", "", Form::Formatted);
        return out;
    }
};

}  // namespace bcftest
