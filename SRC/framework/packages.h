// packages.h: the package table. One row per package: its slot in PKGUNIT,
// the file type as the name file spells it (padded to four characters, as
// FILETYPE holds it) and its kind. The rows expand into enum Slot, the name
// file's FILETYPE table and the kinds the name-file reader checks (one flow
// package, one solver). Slots not in the table stay blank.
//
// Adding a package: one row here (a free slot), its state member in model.h,
// its header in driver/model_context.cpp and its calls in runModel.
#pragma once
#include <array>
#include <string_view>

inline constexpr int kPackageSlots = 40;

// Flow: the aquifer-flow package (one per model); FlowTerm: a package that
// adds to the aquifer flow (barriers, transient leakage, interbed storage);
// Solver: one per model; Boundary: a boundary condition; OutputControl.
enum class PackageKind { None, Flow, FlowTerm, Solver, Boundary, OutputControl };

//         slot  name  file type  kind
#define VORLANE_PACKAGES(ROW)          \
    ROW(1, BCF, "BCF ", Flow)          \
    ROW(2, WEL, "WEL ", Boundary)      \
    ROW(3, DRN, "DRN ", Boundary)      \
    ROW(4, RIV, "RIV ", Boundary)      \
    ROW(5, EVT, "EVT ", Boundary)      \
    ROW(6, TLK, "TLK ", FlowTerm)      \
    ROW(7, GHB, "GHB ", Boundary)      \
    ROW(8, RCH, "RCH ", Boundary)      \
    ROW(9, SIP, "SIP ", Solver)        \
    ROW(10, DE4, "DE4 ", Solver)       \
    ROW(11, SOR, "SOR ", Solver)       \
    ROW(12, OC, "OC  ", OutputControl) \
    ROW(13, PCG, "PCG ", Solver)       \
    ROW(14, GFD, "GFD ", Flow)         \
    ROW(16, HFB, "HFB ", FlowTerm)     \
    ROW(17, RES, "RES ", Boundary)     \
    ROW(18, STR, "STR ", Boundary)     \
    ROW(19, IBS, "IBS ", FlowTerm)     \
    ROW(20, CHD, "CHD ", Boundary)     \
    ROW(21, FHB, "FHB ", Boundary)

// Package slots (1-based, as in PKGUNIT).
enum Slot : int {
#define VORLANE_SLOT_ENUM(slot, name, type, kind) SLOT_##name = slot,
    VORLANE_PACKAGES(VORLANE_SLOT_ENUM)
#undef VORLANE_SLOT_ENUM
};

struct PackageRow {
    int slot;
    std::string_view name;  // the package's letters, as in SLOT_<name>
    std::string_view fileType;
    PackageKind kind;
};

inline constexpr PackageRow kPackages[] = {
#define VORLANE_PACKAGE_ROW(slot, name, type, kind) {slot, #name, type, PackageKind::kind},
    VORLANE_PACKAGES(VORLANE_PACKAGE_ROW)
#undef VORLANE_PACKAGE_ROW
};

namespace package_table_checks {
constexpr bool slotsValidAndUnique() {
    for (std::size_t a = 0; a < std::size(kPackages); ++a) {
        if (kPackages[a].slot < 1 || kPackages[a].slot > kPackageSlots) return false;
        if (kPackages[a].fileType.size() != 4) return false;
        for (std::size_t b = a + 1; b < std::size(kPackages); ++b)
            if (kPackages[a].slot == kPackages[b].slot ||
                kPackages[a].fileType == kPackages[b].fileType)
                return false;
    }
    return true;
}
}  // namespace package_table_checks
static_assert(package_table_checks::slotsValidAndUnique(),
              "package slots must be unique and between 1 and kPackageSlots, file types unique "
              "and four characters long");

// The file type of each slot as the name file spells it, four blanks for a
// blank slot ([0] unused and empty).
inline constexpr std::array<std::string_view, kPackageSlots + 1> FILETYPE = [] {
    std::array<std::string_view, kPackageSlots + 1> t{};
    for (int k = 1; k <= kPackageSlots; ++k) t[k] = "    ";
    for (const auto& p : kPackages) t[p.slot] = p.fileType;
    return t;
}();

// The kind of each slot (None for a blank slot).
inline constexpr std::array<PackageKind, kPackageSlots + 1> kSlotKinds = [] {
    std::array<PackageKind, kPackageSlots + 1> t{};
    for (const auto& p : kPackages) t[p.slot] = p.kind;
    return t;
}();
