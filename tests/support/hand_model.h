// hand_model.h: hand-built model contexts for tests that call package
// routines directly on values they set. The shared arrays are reserved by the
// basic package's own allocation routine (BAS5AL) and the flow package's
// arrays by BCF5AL, each run on a record written here, so the layout in X is
// always the program's; their listing lines go to a scratch unit, so a test's
// listing holds only what the routines under test write.
//
//   HandModel              the context: grid sizes, shared arrays, every cell
//                          variable-head, the listing and package input in
//                          memory, the cells' arrays by layer, row and column
//   bcftest::Grid          with the flow package's arrays, unit widths
//   bndtest::Grid          unit squares, one step of length 1, a package input
//   gridtest::GridProblem  a solver's input, and a dense elimination of the
//                          equations to compare a solver's heads with
#pragma once
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flow/bcf5.h"
#include "flow/layers.h"
#include "framework/model.h"
#include "framework/units.h"
#include "support/basic_arrays.h"
#include "support/stops.h"
#include "support/vtest.h"

namespace vtest {

inline constexpr int kHandList = 6;
inline constexpr int kHandIn = 11;  // the unit of a package's input, unless a test names another

class HandModel {
public:
    Units units;
    std::unique_ptr<Model> mp;
    Model& m;

    HandModel(int nlays, int nrows, int ncols, int64 xsize = 1500000)
        : HandModel(SizesOnly{}, nlays, nrows, ncols, xsize) {
        reserveBasicArrays(m, nlays, nrows, ncols);
    }

    // The grid sizes alone, no array reserved: for a routine that runs before
    // the basic arrays are laid out.
    struct SizesOnly {};
    HandModel(SizesOnly, int nlays, int nrows, int ncols, int64 xsize)
        : mp(std::make_unique<Model>(units, xsize)), m(*mp) {
        units.openMemory(kHandList, "test.lst", "", Form::Formatted);
        m.LSTUNIT = kHandList;
        m.NLAYS = nlays;
        m.NROWS = nrows;
        m.NCOLS = ncols;
        m.NCELLS = static_cast<int64>(nlays) * nrows * ncols;
    }

    // Unit squares (DELR and DELC 1) and one time step of length 1, step 1
    // of period 1.
    void unitSquaresOneStep() {
        for (int j = 1; j <= m.NCOLS; ++j) delr(j) = 1.0f;
        for (int i = 1; i <= m.NROWS; ++i) delc(i) = 1.0f;
        m.DELT = 1.0f;
        m.KSTEP = 1;
        m.KPERIOD = 1;
    }
    // A package's input file on an in-memory unit, assigned to its slot: its
    // text as given, or its records ended by CR LF.
    void inputText(int slot, const std::string& text, int unit = kHandIn) {
        units.openMemory(unit, "pkg.in", text, Form::Formatted);
        m.PKGUNIT[slot] = unit;
    }
    void input(int slot, const std::vector<std::string>& records, int unit = kHandIn) {
        inputText(slot, crlf(records), unit);
    }

    int64 at(int k, int i, int j) const { return m.cell(k, i, j); }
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

    // Records written to the listing so far (CR LF stripped).
    std::vector<std::string> records() const { return memoryRecords(units, kHandList); }
    void clearListing() { units.openMemory(kHandList, "test.lst", "", Form::Formatted); }
};

}  // namespace vtest

// ------------------------------------------------------ block-centred flow ----
namespace bcftest {

inline constexpr int kList = vtest::kHandList;

struct GridSpec {
    int ncols = 1, nrows = 1;
    std::vector<int> codes;  // layer-type code of each layer (type + 10 x averaging)
    bool transient = false;
    bool wetting = false;
};

// The flow package's arrays reserved by BCF5AL (HDRY -999, wetting interval
// 1); DELR, DELC and ANISO 1; one step of length 1, first iteration.
struct Grid : vtest::HandModel {
    explicit Grid(const GridSpec& g)
        : HandModel(static_cast<int>(g.codes.size()), g.nrows, g.ncols, 100000) {
        unitSquaresOneStep();
        m.ITERNUM = 1;
        vtest::reserveFlowArrays(m, g.codes, g.transient, g.wetting);
        for (int k = 1; k <= m.NLAYS; ++k) aniso(k) = 1.0f;
    }

    int64 slotAt(int slot, int i, int j) const { return slotCell(m, slot, i, j); }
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
        std::vector<std::string> out = records();
        clearListing();
        return out;
    }
};

}  // namespace bcftest

// ------------------------------------------------------ boundary packages ----
namespace bndtest {

inline constexpr int kLst = vtest::kHandList;
inline constexpr int kIn = vtest::kHandIn;
inline constexpr int kCbc = 40;

// Unit squares, every cell variable-head at head 0, one time step of length
// 1; the package input on unit kIn.
class Grid : public vtest::HandModel {
public:
    Grid(int nlay, int nrow, int ncol) : HandModel(nlay, nrow, ncol, 100000) {
        unitSquaresOneStep();
        m.NBUD = 1;
    }

    std::vector<std::string> listing() const { return records(); }
};

}  // namespace bndtest

// ---------------------------------------------------------------- solvers ----
namespace gridtest {

inline constexpr int kListUnit = vtest::kHandList;
inline constexpr int kSolverUnit = 19;

// Heads of the variable-head cells of an nlays x nrows x ncols grid from a
// dense elimination (with partial pivoting, in double) of its flow equations;
// the arrays in cell order, CV one layer fewer. A conductance counts only
// towards a cell inside the grid with IBOUND not 0 (the last column's CR and
// the last row's CC are never read). Other cells keep their head.
inline std::vector<double> denseSolve(int nlays, int nrows, int ncols, const std::int32_t* ibound,
                                      const double* hnew, const float* cr, const float* cc,
                                      const float* cv, const float* hcof, const float* rhs) {
    const int64 n = static_cast<int64>(nlays) * nrows * ncols;
    auto at = [&](int k, int i, int j) {
        return (static_cast<int64>(k - 1) * nrows + (i - 1)) * ncols + (j - 1);
    };
    std::vector<int64> eq(n, -1);
    std::vector<int64> cellOf;
    for (int64 c = 0; c < n; ++c)
        if (ibound[c] > 0) {
            eq[c] = static_cast<int64>(cellOf.size());
            cellOf.push_back(c);
        }
    const std::size_t ne = cellOf.size();
    std::vector<double> a(ne * ne, 0.0), b(ne, 0.0);
    auto couple = [&](int64 p, int64 q, double c) {
        // Face conductance c between cells p and q, entered for p.
        if (eq[p] < 0 || ibound[q] == 0) return;
        const std::size_t r = static_cast<std::size_t>(eq[p]);
        a[r * ne + r] -= c;
        if (eq[q] >= 0)
            a[r * ne + static_cast<std::size_t>(eq[q])] += c;
        else
            b[r] -= c * hnew[q];
    };
    for (int k = 1; k <= nlays; ++k)
        for (int i = 1; i <= nrows; ++i)
            for (int j = 1; j <= ncols; ++j) {
                const int64 p = at(k, i, j);
                if (j < ncols) {
                    couple(p, at(k, i, j + 1), cr[p]);
                    couple(at(k, i, j + 1), p, cr[p]);
                }
                if (i < nrows) {
                    couple(p, at(k, i + 1, j), cc[p]);
                    couple(at(k, i + 1, j), p, cc[p]);
                }
                if (k < nlays) {
                    couple(p, at(k + 1, i, j), cv[p]);
                    couple(at(k + 1, i, j), p, cv[p]);
                }
            }
    for (std::size_t r = 0; r < ne; ++r) {
        a[r * ne + r] += hcof[cellOf[r]];
        b[r] += rhs[cellOf[r]];
    }
    for (std::size_t col = 0; col < ne; ++col) {
        std::size_t piv = col;
        for (std::size_t r = col + 1; r < ne; ++r)
            if (std::fabs(a[r * ne + col]) > std::fabs(a[piv * ne + col])) piv = r;
        if (piv != col) {
            for (std::size_t c = 0; c < ne; ++c) std::swap(a[col * ne + c], a[piv * ne + c]);
            std::swap(b[col], b[piv]);
        }
        for (std::size_t r = col + 1; r < ne; ++r) {
            const double f = a[r * ne + col] / a[col * ne + col];
            for (std::size_t c = col; c < ne; ++c) a[r * ne + c] -= f * a[col * ne + c];
            b[r] -= f * b[col];
        }
    }
    std::vector<double> x(ne);
    for (std::size_t r = ne; r-- > 0;) {
        double s = b[r];
        for (std::size_t c = r + 1; c < ne; ++c) s -= a[r * ne + c] * x[c];
        x[r] = s / a[r * ne + r];
    }
    std::vector<double> heads(hnew, hnew + n);
    for (std::size_t r = 0; r < ne; ++r) heads[cellOf[r]] = x[r];
    return heads;
}

// The shared arrays only (a solver's view of the model); one step of one.
struct GridProblem : vtest::HandModel {
    GridProblem(int nlays, int nrows, int ncols) : HandModel(nlays, nrows, ncols) {
        m.KPERIOD = 1;
        m.KSTEP = 1;
        m.NSTEPS = 1;
    }

    // The solver's input file on its unit and slot.
    void solverInput(int slot, const std::string& text) { inputText(slot, text, kSolverUnit); }

    double* hnew() { return m.D(m.LXHNEW); }
    std::int32_t* ibound() { return m.I(m.LXIBOUND); }
    float* cr() { return m.R(m.LXCR); }
    float* cc() { return m.R(m.LXCC); }
    float* cv() { return m.R(m.LXCV); }
    float* hcof() { return m.R(m.LXHCOF); }
    float* rhs() { return m.R(m.LXRHS); }

    // Every face conductance the same (none towards a no-flow cell, none
    // beyond the last column, row or layer), as the flow package leaves them.
    void uniformConductance(float crValue, float ccValue, float cvValue) {
        for (int k = 1; k <= m.NLAYS; ++k)
            for (int i = 1; i <= m.NROWS; ++i)
                for (int j = 1; j <= m.NCOLS; ++j) {
                    const int64 n = at(k, i, j);
                    const bool active = ibound()[n] != 0;
                    cr()[n] =
                        active && j < m.NCOLS && ibound()[at(k, i, j + 1)] != 0 ? crValue : 0.0f;
                    cc()[n] =
                        active && i < m.NROWS && ibound()[at(k, i + 1, j)] != 0 ? ccValue : 0.0f;
                    if (k < m.NLAYS)
                        cv()[n] = active && ibound()[at(k + 1, i, j)] != 0 ? cvValue : 0.0f;
                }
    }

    // Call the solver's AP routine as the run driver does, until ICONV or
    // MXITER calls; returns the number of calls.
    int solveStep(const std::function<void(Model&)>& ap) {
        m.ICONV = 0;
        int calls = 0;
        for (m.ITERNUM = 1; m.ITERNUM <= m.MXITER; ++m.ITERNUM) {
            ap(m);
            calls = m.ITERNUM;
            if (m.ICONV == 1) break;
        }
        return calls;
    }

    std::vector<std::string> listing() const { return records(); }

    // Heads from a dense elimination of the same equations (denseSolve).
    std::vector<double> denseHeads() {
        return denseSolve(m.NLAYS, m.NROWS, m.NCOLS, ibound(), hnew(), cr(), cc(), cv(), hcof(),
                          rhs());
    }
};

// Three cells in a row, constant heads 10 and 2 at the ends: the middle cell's
// equation is -2h + 10 + 2 = 0, so one exact step of 6 from 0, then a zero change.
inline std::unique_ptr<GridProblem> threeCells() {
    auto p = std::make_unique<GridProblem>(1, 1, 3);
    p->ibound()[0] = -1;
    p->ibound()[2] = -1;
    p->uniformConductance(1.0f, 0.0f, 0.0f);
    p->hnew()[0] = 10.0;
    p->hnew()[1] = 0.0;
    p->hnew()[2] = 2.0;
    return p;
}

using vtest::stopStatus;

}  // namespace gridtest

namespace gridtest {

// One input record of 10-column fields, each right-justified.
inline std::string fixedRecord(std::initializer_list<const char*> fields) {
    std::string r;
    for (const char* f : fields) {
        std::string t(f);
        r += std::string(t.size() < 10 ? 10 - t.size() : 0, ' ') + t;
    }
    return r + "\r\n";
}

// Test problems whose answers come from the dense elimination.
//  strip:   one row of 10 cells between constant heads 10 and 1 (a straight line).
//  block2d: 6 rows x 7 columns, constant heads 10 and 0 on the first and last
//           columns, a 2 x 2 no-flow block, anisotropic conductances, a well
//           and storage-like HCOF/RHS terms.
//  layered: 3 layers x 4 rows x 5 columns, constant heads at two corners of
//           layer 1, a no-flow cell inside layer 2, recharge on layer 1.
inline std::unique_ptr<GridProblem> makeCase(const std::string& name) {
    std::unique_ptr<GridProblem> p;
    if (name == "strip") {
        p = std::make_unique<GridProblem>(1, 1, 10);
        p->ibound()[0] = -1;
        p->ibound()[9] = -1;
        p->uniformConductance(1.0f, 0.0f, 0.0f);
        for (int j = 0; j < 10; ++j) p->hnew()[j] = 0.0;
        p->hnew()[0] = 10.0;
        p->hnew()[9] = 1.0;
    } else if (name == "block2d") {
        p = std::make_unique<GridProblem>(1, 6, 7);
        for (int i = 1; i <= 6; ++i) {
            p->ibound()[p->at(1, i, 1)] = -1;
            p->ibound()[p->at(1, i, 7)] = -1;
        }
        for (int i = 3; i <= 4; ++i)
            for (int j = 3; j <= 4; ++j) p->ibound()[p->at(1, i, j)] = 0;
        p->uniformConductance(1.5f, 0.7f, 0.0f);
        for (int i = 1; i <= 6; ++i)
            for (int j = 1; j <= 7; ++j) {
                const int64 n = p->at(1, i, j);
                p->hnew()[n] = j == 1 ? 10.0 : j == 7 ? 0.0 : 5.0;
                if (p->ibound()[n] > 0) {
                    p->hcof()[n] = -0.05f;
                    p->rhs()[n] = -0.25f;  // -0.05 x previous head 5
                }
            }
        p->rhs()[p->at(1, 5, 5)] += 0.8f;  // a well taking 0.8
    } else if (name == "layered") {
        p = std::make_unique<GridProblem>(3, 4, 5);
        p->ibound()[p->at(1, 1, 1)] = -1;
        p->ibound()[p->at(1, 4, 5)] = -1;
        p->ibound()[p->at(2, 2, 3)] = 0;
        p->uniformConductance(1.0f, 2.0f, 0.3f);
        for (int64 n = 0; n < p->m.NCELLS; ++n) p->hnew()[n] = 3.0;
        p->hnew()[p->at(1, 1, 1)] = 8.0;
        p->hnew()[p->at(1, 4, 5)] = 2.0;
        for (int i = 1; i <= 4; ++i)
            for (int j = 1; j <= 5; ++j)
                if (p->ibound()[p->at(1, i, j)] > 0) p->rhs()[p->at(1, i, j)] = -0.1f;
    }
    return p;
}

inline const char* const kCases[] = {"strip", "block2d", "layered"};

}  // namespace gridtest
