// basic_arrays.cpp: the allocation routines run on records written here.
#include "support/basic_arrays.h"

#include "flow/bcf5.h"
#include "framework/bas5.h"
#include "framework/format.h"

namespace vtest {

namespace {

// Units of the records handed to the allocation routines and of the scratch
// listing their lines go to; above any unit a test opens.
constexpr int kBasInput = 91, kBcfInput = 92, kScratchListing = 93;

// Run one allocation routine on `records` from `unit`, in fixed form, with
// its listing lines sent to a scratch unit.
template <class Routine>
void allocateFrom(Model& m, int unit, const std::vector<std::string>& records, Routine routine) {
    const int listing = m.LSTUNIT, ifree = m.IFREE;
    m.units.openMemory(unit, "hand.in", crlf(records), Form::Formatted);
    m.units.openMemory(kScratchListing, "scratch.lst", "", Form::Formatted);
    m.LSTUNIT = kScratchListing;
    m.IFREE = 0;
    routine();
    m.IFREE = ifree;
    m.LSTUNIT = listing;
    m.units.close(kScratchListing);
    m.units.close(unit);
}

}  // namespace

void reserveBasicArrays(Model& m, int nlays, int nrows, int ncols, int iapart) {
    m.NLAYS = nlays;
    m.NROWS = nrows;
    m.NCOLS = ncols;
    m.NCELLS = static_cast<int64>(nlays) * nrows * ncols;
    const int basUnit = m.BASUNIT;
    m.BASUNIT = kBasInput;
    allocateFrom(m, kBasInput, {fmtI(iapart, 10) + fmtI(0, 10)}, [&] { BAS5AL(m); });
    m.BASUNIT = basUnit;
    std::int32_t* ibound = m.I(m.LXIBOUND);
    for (int64 c = 0; c < m.NCELLS; ++c) ibound[c] = 1;
}

void reserveFlowArrays(Model& m, const std::vector<int>& codes, bool transient, bool wetting) {
    std::vector<std::string> records = {fmtI(transient ? 0 : 1, 10) + fmtI(0, 10) + "    -999.0" +
                                        fmtI(wetting ? 1 : 0, 10) + "       0.0" + fmtI(1, 10) +
                                        fmtI(0, 10)};
    for (std::size_t k = 0; k < codes.size(); ++k) {
        if (k % 40 == 0) records.emplace_back();
        records.back() += fmtI(codes[k], 2);
    }
    const int bcfUnit = m.PKGUNIT[SLOT_BCF];
    m.PKGUNIT[SLOT_BCF] = kBcfInput;
    allocateFrom(m, kBcfInput, records, [&] { BCF5AL(m); });
    m.PKGUNIT[SLOT_BCF] = bcfUnit;
}

}  // namespace vtest
