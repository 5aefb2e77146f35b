// layers.h: the layer types of LAYCON and the layer-slot rule shared by the
// flow packages and the packages that read their arrays.
//
// Layer types: 0 confined, 1 unconfined (layer 1 only), 2 confined or
// unconfined with constant transmissivity, 3 confined or unconfined with
// transmissivity from the saturated thickness.
//
// Arrays that exist only for some layer types hold one layer slot per such
// layer: HYDK, BOTTOM, WETDRY (and the like) one slot for each layer of type 1
// or 3; TOP, STOR2 one slot for each layer of type 2 or 3. A layer's slot is
// its rank (from 1) among the layers of its group, counted from layer 1.
#pragma once
#include <cstdint>

#include "framework/format.h"
#include "framework/model.h"

// True when layers of this type have a slot in HYDK, BOTTOM, WETDRY.
inline bool hasSlot13(int laycon) { return laycon == 1 || laycon == 3; }
// True when layers of this type have a slot in TOP, STOR2.
inline bool hasSlot23(int laycon) { return laycon == 2 || laycon == 3; }

// The two slot counts of layer k (LayerSlots, model.h): the number of layers
// 1..k of type 1 or 3 (k13) and of type 2 or 3 (k23). When layer k itself has
// a slot of the group, that count is its slot; otherwise it is the slot of
// the last such layer above (0 if none), so slot k23 + 1 belongs to the next
// such layer. Counted from LAYCON on every call.
inline LayerSlots layerSlots(const Model& m, int k) {
    LayerSlots s;
    for (int l = 1; l <= k; ++l) {
        if (hasSlot13(m.LAYCON[l])) ++s.k13;
        if (hasSlot23(m.LAYCON[l])) ++s.k23;
    }
    return s;
}

// Number of layers of type 1 or 3 (N13) and of type 2 or 3 (N23).
inline LayerSlots layerSlotCounts(const Model& m) { return layerSlots(m, m.NLAYS); }

// The layer-slot table LAYSLOT, filled once by the flow package right after
// it has read LAYCON; every package that reads a slot array (TOP, BOTTOM,
// HYDK, WETDRY, STOR2, ...) then takes a layer's slots from m.LAYSLOT[k].
inline void fillLayerSlots(Model& m) {
    LayerSlots s;
    m.LAYSLOT[0] = s;
    for (int k = 1; k <= m.NLAYS && k <= kMaxLayers; ++k) {
        if (hasSlot13(m.LAYCON[k])) ++s.k13;
        if (hasSlot23(m.LAYCON[k])) ++s.k23;
        m.LAYSLOT[k] = s;
    }
}

// Offset (in elements, from the array's LX index) of cell (j, i) of layer
// slot `slot` in a slot array of NCOLS x NROWS per slot.
inline int64 slotCell(const Model& m, int slot, int i, int j) {
    return (static_cast<int64>(slot - 1) * m.NROWS + (i - 1)) * m.NCOLS + (j - 1);
}

// TOP of layer k, when the layer has a slot in it (types 2 and 3); null
// otherwise, so a caller limits a head by the top only where there is one.
inline const float* layerTop(Model& m, int k) {
    if (!hasSlot23(m.LAYCON[k])) return nullptr;
    return m.R(m.LXTOP) + static_cast<int64>(m.LAYSLOT[k].k23 - 1) * m.NCOLS * m.NROWS;
}

// A cell that no conductance connects is taken out of the model: IBOUND 0,
// its head the eliminated-cell value 888.88, and one listing line.
inline void eliminateCell(Model& m, int k, int i, int j) {
    const int64 n = m.cell(k, i, j);
    m.I(m.LXIBOUND)[n] = 0;
    m.D(m.LXHNEW)[n] = static_cast<double>(888.88f);
    m.lst(" NODE (LAYER,ROW,COL)" + fmtI(k, 4) + fmtI(i, 4) + fmtI(j, 4) +
          " ELIMINATED BECAUSE ALL CONDUCTANCES TO NODE ARE 0");
}
