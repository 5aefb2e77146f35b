// Contract: reads NLAYS NROWS NCOLS NCELLS IFREE DELT KSTEP KPERIOD TIMPER TIMTOT ICBCFL, HNEW IBOUND; writes XNEXT, HCOF RHS BUFF, budget rows.
// listpkg.h: the shared machinery of the list packages (wells, drains,
// rivers, general-head boundaries). Each package describes a boundary as a
// list of cells renewed every stress period; the list lives in X as entries of
// NV 4-byte reals:
//   1-3            layer, row, column (whole numbers stored as reals)
//   4..NBASE       the package's values (rate; elevation, conductance; ...)
//   NBASE+1..      one value per auxiliary name (stored and printed only)
//   NV             the entry's budget flow, when CBCALLOCATE was given
// One reader reads, echoes and stores a list and one budget writer sums,
// prints and saves the flows; a package supplies only its texts (a
// ListPackageText) and its term (the lambdas of its FM and BD routines).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "framework/model.h"

inline constexpr int kMaxAuxNames = 5;
inline constexpr int kMaxListValues = 3;   // package values after layer, row, column
inline constexpr int kNoConductance = -1;  // a package whose entries carry no conductance

// Everything in which the four list packages differ apart from their term.
struct ListPackageText {
    std::string_view package;    // "WEL5": refusal messages
    std::string_view shortName;  // "WEL": the X use line
    int slot;                    // package slot in PKGUNIT
    int nbase;                   // fields of an entry before the auxiliary values
    std::string_view banner;     // first line, followed by the input unit
    std::string_view noun;       // after the maximum and after the count
    std::string_view auxLine;    // followed by the auxiliary name
    std::string_view countWord;  // "NWELLS" in the too-many message
    std::string_view maxWord;    // "MXWELL" in the too-many message
    std::string_view reuse;      // the reuse message
    std::string_view heading;    // table heading of the entry echo
    int hyphens;                 // hyphens under the heading
    struct Field {
        int width, digits;
    };
    std::array<Field, kMaxListValues> echo;  // general form of each value in the echo
    int entryWidth;                          // width of the entry number in the echo
    std::string_view label;                  // 16-character budget label and record text
    std::string_view lineWord;               // "WELL" in the listing form of the flows
    bool inflowRow;  // false: every flow counts as outflow and the row has no inflow
    // The value (0-based, after layer, row and column) that is a conductance,
    // refused below 0 when the list is read.
    int conductance = kNoConductance;
};

// Words of one list package, created by its AL routine.
struct ListPackageState {
    const ListPackageText* text = nullptr;
    int MXLIST = 0;  // entries the list can hold
    int NLIST = 0;   // entries of the current stress period
    int ICB = 0;     // cell-by-cell unit (> 0 save, < 0 listing, 0 neither)
    int NV = 0;      // reals per entry
    int IQS = 0;     // 1: the last field of an entry holds its budget flow
    int NAXNAM = 0;  // auxiliary names stored
    int64 LX = 0;    // X index of the first element of the list
    std::array<std::string, kMaxAuxNames> AUXNAME;  // 16 characters each
};

// Allocation: banner, first record (maximum, cell-by-cell unit, options),
// the list reserved in X and the usage report. Creates the state.
void allocateList(Model& m, std::unique_ptr<ListPackageState>& state, const ListPackageText& text);
// Stress-period input: the count, then that many entries read, checked (a
// cell inside the grid, a conductance of 0 or more), echoed and stored; a
// negative count keeps the last period's list as it was checked.
void readList(Model& m, ListPackageState& s);

// The cell (0-based index) of an entry: layer, row and column truncated.
inline int64 entryCell(const Model& m, const float* entry) {
    return m.cell(static_cast<int>(entry[0]), static_cast<int>(entry[1]),
                  static_cast<int>(entry[2]));
}

// Formulate: for every entry in a variable-head cell, term(entry, h, hcof,
// rhs) adds the entry's term to the cell's HCOF and RHS (h its head).
template <class Term>
void formulateList(Model& m, const ListPackageState& s, Term term) {
    if (s.NLIST <= 0) return;
    const float* list = m.R(s.LX);
    const std::int32_t* IBOUND = m.I(m.LXIBOUND);
    const double* HNEW = m.D(m.LXHNEW);
    float* HCOF = m.R(m.LXHCOF);
    float* RHS = m.R(m.LXRHS);
    for (int L = 0; L < s.NLIST; ++L) {
        const float* entry = list + static_cast<int64>(L) * s.NV;
        const int64 n = entryCell(m, entry);
        if (IBOUND[n] > 0) term(entry, HNEW[n], HCOF[n], RHS[n]);
    }
}

// The shared budget writer behind budgetList: the save mode and the
// compact header on construction, then one call per entry (its cell n and,
// when the cell is variable-head, its 8-byte flow F), then the full-array
// record and the budget row.
class ListBudget {
public:
    ListBudget(Model& m, ListPackageState& s);
    void entry(int L, float* entry, int64 n, bool active, double F);
    void finish();

private:
    Model& m_;
    ListPackageState& s_;
    int mode_ = 0;
    bool headed_ = false;
    double in_ = 0.0, out_ = 0.0;
    float* BUFF_ = nullptr;
    const std::int32_t* IBOUND_ = nullptr;
};

// Budget: flow(entry, h) gives the 8-byte flow F of an entry in a
// variable-head cell; its 4-byte value Q is what is printed, saved and stored
// in the flow slot, F what is summed into the row.
template <class Flow>
void budgetList(Model& m, ListPackageState& s, Flow flow) {
    ListBudget budget(m, s);
    float* list = m.R(s.LX);
    const std::int32_t* IBOUND = m.I(m.LXIBOUND);
    const double* HNEW = m.D(m.LXHNEW);
    for (int L = 0; L < s.NLIST; ++L) {
        float* entry = list + static_cast<int64>(L) * s.NV;
        const int64 n = entryCell(m, entry);
        const bool active = IBOUND[n] > 0;
        budget.entry(L + 1, entry, n, active, active ? flow(entry, HNEW[n]) : 0.0);
    }
    budget.finish();
}
