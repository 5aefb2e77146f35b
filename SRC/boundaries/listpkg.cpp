// listpkg.cpp: the list reader and the budget writer shared by the well,
// drain, river and general-head boundary packages.
#include "boundaries/listpkg.h"

#include "framework/budget.h"
#include "framework/format.h"
#include "framework/grid.h"
#include "framework/stop.h"
#include "framework/text.h"
#include "framework/utl5.h"
#include "framework/xarray.h"

namespace {

constexpr int kFirstRecordWidth = 80;
constexpr int kEntryRecordWidth = 151;
constexpr int kNameWidth = 16;

// Refuses a layer, row or column outside 1..limit before the entry is stored.
void checkIndex(Model& m, const ListPackageText& t, int L, std::string_view what, int value,
                int limit) {
    // Valid values leave here, so the label strings below are built only for a value that is
    // refused.
    if (value >= 1 && value <= limit) return;
    checkGridIndex(m, std::string(t.package) + ": " + std::string(t.lineWord) + " " + intText(L),
                   what, value, limit, true, true);
}

// A negative conductance would make the entry move water against the head
// difference; zero (also -0) is an entry that does nothing, and NaN cannot be
// read. Refused in every entry, whatever its cell's IBOUND, so that a later
// change of IBOUND cannot bring it to life.
void checkConductance(Model& m, const ListPackageText& t, int L, int k, int i, int j, float c) {
    // The test asks for what is acceptable because each comparison with NaN is false: NaN falls
    // through to the refusal, as it would not with a test for c < 0.
    if (c >= 0.0f) return;
    m.lst("");
    checkNonNegative(m,
                     std::string(t.package) + ": " + std::string(t.lineWord) + " " + intText(L) +
                         ": CONDUCTANCE",
                     k, i, j, c);
}

}  // namespace

// The state keeps a pointer to t, not a copy, so t must outlive it; GHB passes a constant of
// namespace scope. A state already held is replaced by a fresh one.
void allocateList(Model& m, std::unique_ptr<ListPackageState>& state, const ListPackageText& t) {
    state = std::make_unique<ListPackageState>();
    ListPackageState& s = *state;
    s.text = &t;
    for (auto& name : s.AUXNAME) name = std::string(kNameWidth, ' ');
    // Taken before reserveX moves XNEXT, so that the usage report can start from the old value.
    const int64 xnextOnEntry = m.XNEXT;
    const int IN = m.PKGUNIT[t.slot];

    m.lst("");
    m.lst(std::string(t.banner) + fmtI(IN, 3));
    s.NLIST = 0;

    // First record: maximum and cell-by-cell unit, then the option words.
    std::string line = m.units.read(IN, kFirstRecordWidth);
    int lloc = 1, istart = 0, istop = 0, ival = 0;
    float rval = 0.0f;
    if (m.IFREE == 0) {
        s.MXLIST = fieldInt(m.units, IN, line, 1, 10);
        s.ICB = fieldInt(m.units, IN, line, 11, 10);
        // The option scan starts after the two ten-column fields. In free format URWORD has
        // already moved lloc past the second number.
        lloc = 21;
    } else {
        URWORD(m.units, line, lloc, istart, istop, 2, s.MXLIST, rval, m.LSTUNIT, IN);
        URWORD(m.units, line, lloc, istart, istop, 2, s.ICB, rval, m.LSTUNIT, IN);
    }
    m.lst(" MAXIMUM OF" + fmtI(s.MXLIST, 5) + std::string(t.noun));
    // Zero is accepted: the package then reserves no reals and can only be given empty lists.
    if (s.MXLIST < 0)
        m.stop({"", " " + std::string(t.package) + ": MAXIMUM " + std::string(t.maxWord) + " " +
                        intText(s.MXLIST) + " IS NEGATIVE"});
    if (s.ICB < 0) m.lst(" CELL-BY-CELL FLOWS WILL BE PRINTED WHEN ICBCFL NOT 0");
    if (s.ICB > 0) m.lst(" CELL-BY-CELL FLOWS WILL BE SAVED ON UNIT" + fmtI(s.ICB, 3));
    checkBudgetUnit(m, t.package, s.ICB);

    // Options, until the first word that is none of them (a blank one included).
    s.IQS = 0;
    s.NAXNAM = 0;
    // Each URWORD call moves lloc on, so options may come in any order. "AUX TEMP CBC" gives
    // NAXNAM 1 and IQS 1.
    for (;;) {
        URWORD(m.units, line, lloc, istart, istop, 1, ival, rval, m.LSTUNIT, IN);
        const std::string_view word = wordAt(line, istart, istop);
        if (word == "CBCALLOCATE" || word == "CBC") {
            s.IQS = 1;
            m.lst(" MEMORY IS ALLOCATED FOR CELL-BY-CELL BUDGET TERMS");
        } else if (word == "AUXILIARY" || word == "AUX") {
            // The name is read before the limit is tested. Left in the line, a sixth name would be
            // taken for an unknown option and end the loop, losing a CBC after it.
            URWORD(m.units, line, lloc, istart, istop, 1, ival, rval, m.LSTUNIT, IN);
            if (s.NAXNAM < kMaxAuxNames) {  // names past the fifth are consumed silently
                std::string& name = s.AUXNAME[static_cast<std::size_t>(s.NAXNAM)];
                name = fixedText(wordAt(line, istart, istop), kNameWidth);
                m.lst(std::string(t.auxLine) + name);
                ++s.NAXNAM;
            }
        } else {
            break;
        }
    }

    // The flow slot comes last, so auxiliary positions do not depend on it. GHB (nbase 5) with two
    // names and CBC has NV = 5 + 2 + 1 = 8, with the flow in entry[7].
    s.NV = t.nbase + s.NAXNAM + s.IQS;
    // The cast comes before the product so that a large list is sized in 64 bits.
    reserveX(m, s.LX, static_cast<int64>(s.MXLIST) * s.NV);
    reportXUsage(m, xnextOnEntry, t.shortName);
}

void readList(Model& m, ListPackageState& s) {
    const ListPackageText& t = *s.text;
    const int IN = m.PKGUNIT[t.slot];
    const int nvalues = t.nbase - 3;

    std::int32_t count = 0;
    if (m.IFREE == 0) {
        const std::string rec = m.units.read(IN);
        count = fieldInt(m.units, IN, rec, 1, 10);
    } else {
        listRead(m.units, IN, {count});
    }
    // Returning before NLIST is assigned is what keeps the old list. In the first period NLIST is
    // still 0 from allocateList, so a negative count there means an empty list.
    if (count < 0) {
        m.lst("");
        m.lst(t.reuse);
        return;
    }
    // X holds room for MXLIST entries and no more, so this must precede the storing loop; a count
    // equal to MXLIST fits.
    if (count > s.MXLIST)
        m.stop({"", " " + std::string(t.countWord) + "(" + fmtI(count, 4) + ") IS GREATER THAN " +
                        std::string(t.maxWord) + "(" + fmtI(s.MXLIST, 4) + ")"});
    s.NLIST = count;

    m.lst("");
    m.lst("");
    m.lst(" " + fmtI(s.NLIST, 5) + std::string(t.noun));
    // The old entries stay in X but are out of reach with NLIST 0, and a negative count next
    // period keeps the list empty.
    if (s.NLIST == 0) return;

    const int naux = s.NV - s.IQS - t.nbase;
    std::string heading(t.heading);
    for (int a = 0; a < naux; ++a) heading += "  " + s.AUXNAME[static_cast<std::size_t>(a)];
    m.lst("");
    m.lst(heading);
    // Each auxiliary column is two blanks and 16 characters wide: GHB with two names draws 55 + 36
    // = 91 hyphens.
    m.lst(" " + std::string(static_cast<std::size_t>(t.hyphens + 18 * naux), '-'));

    float* list = m.R(s.LX);
    for (int L = 1; L <= s.NLIST; ++L) {
        std::string line = m.units.read(IN, kEntryRecordWidth);
        std::int32_t k = 0, i = 0, j = 0;
        float values[kMaxListValues] = {};
        float aux[kMaxAuxNames] = {};
        int lloc = 1, istart = 0, istop = 0, ival = 0;
        float rval = 0.0f;
        if (m.IFREE == 0) {
            k = fieldInt(m.units, IN, line, 1, 10);
            i = fieldInt(m.units, IN, line, 11, 10);
            j = fieldInt(m.units, IN, line, 21, 10);
            for (int f = 0; f < nvalues; ++f)
                values[f] = fieldReal(m.units, IN, line, 31 + 10 * f, 10, 0);
            // Auxiliary values are scanned by word even in fixed format, starting after the last
            // ten-column field: for GHB the values fill columns 31-50 and the scan starts at 51.
            lloc = 10 * t.nbase + 1;
        } else {
            URWORD(m.units, line, lloc, istart, istop, 2, k, rval, m.LSTUNIT, IN);
            URWORD(m.units, line, lloc, istart, istop, 2, i, rval, m.LSTUNIT, IN);
            URWORD(m.units, line, lloc, istart, istop, 2, j, rval, m.LSTUNIT, IN);
            for (int f = 0; f < nvalues; ++f)
                URWORD(m.units, line, lloc, istart, istop, 3, ival, values[f], m.LSTUNIT, IN);
        }
        for (int a = 0; a < naux; ++a)
            URWORD(m.units, line, lloc, istart, istop, 3, ival, aux[a], m.LSTUNIT, IN);

        // An entry naming no cell of the grid is refused before it is stored.
        checkIndex(m, t, L, "LAYER", k, m.NLAYS);
        checkIndex(m, t, L, "ROW", i, m.NROWS);
        checkIndex(m, t, L, "COLUMN", j, m.NCOLS);
        // The index counts from the first package value: GHB's 1 is values[1], stored as entry[4].
        if (t.conductance != kNoConductance)
            checkConductance(m, t, L, k, i, j, values[t.conductance]);

        std::string echo = " " + fmtI(k, 4) + fmtI(i, 7) + fmtI(j, 6);
        for (int f = 0; f < nvalues; ++f) {
            const auto& field = t.echo[static_cast<std::size_t>(f)];
            echo += fmtG(values[f], field.width, field.digits, false);
        }
        echo += fmtI(L, t.entryWidth);
        for (int a = 0; a < naux; ++a) echo += "  " + fmtG(aux[a], 16, 5, false);
        m.lst(echo);

        // L counts from 1: with NV 8, entry 3 starts 16 reals into the list. The flow slot, if
        // there is one, is not set here; ListBudget::entry fills it.
        float* entry = list + static_cast<int64>(L - 1) * s.NV;
        // Whole numbers up to 16777216 are exact in a 4-byte real, so entryCell gets the same
        // index back by truncating.
        entry[0] = static_cast<float>(k);
        entry[1] = static_cast<float>(i);
        entry[2] = static_cast<float>(j);
        for (int f = 0; f < nvalues; ++f) entry[3 + f] = values[f];
        for (int a = 0; a < naux; ++a) entry[t.nbase + a] = aux[a];
    }
}

ListBudget::ListBudget(Model& m, ListPackageState& s) : m_(m), s_(s) {
    const ListPackageText& t = *s.text;
    // Save mode: -1 listing lines, 1 full array, 2 compact list, 0 nothing.
    if (m.ICBCFL != 0 && s.ICB < 0)
        mode_ = -1;
    else
        mode_ = budgetSaveForm(m, s.ICB);
    IBOUND_ = m.I(m.LXIBOUND);
    // The compact header announces NLIST entries and has to be written before the first entry
    // record.
    if (mode_ == 2)
        UBDSV2(m.units, m.KSTEP, m.KPERIOD, t.label, s.ICB, m.NCOLS, m.NROWS, m.NLAYS, s.NLIST,
               m.LSTUNIT, m.DELT, m.TIMPER, m.TIMTOT, IBOUND_);
    BUFF_ = m.R(m.LXBUFF);
    // BUFF must start at zero because entry() adds to it.
    clearBuff(m);
}

void ListBudget::entry(int L, float* entry, int64 n, bool active, double F) {
    const ListPackageText& t = *s_.text;
    const int k = static_cast<int>(entry[0]);
    const int i = static_cast<int>(entry[1]);
    const int j = static_cast<int>(entry[2]);
    float Q = 0.0f;
    // An entry outside a variable-head cell is neither listed nor summed, but still passes on with
    // Q = 0 to the compact record and the flow slot.
    if (active) {
        Q = static_cast<float>(F);
        if (mode_ == -1) {
            // The heading waits for the first active entry, so a step without one prints none.
            if (!headed_) {
                m_.lst("");
                m_.lst(" " + std::string(t.label) + "   PERIOD" + fmtI(m_.KPERIOD, 3) + "   STEP" +
                       fmtI(m_.KSTEP, 3));
                headed_ = true;
            }
            m_.lst(" " + std::string(t.lineWord) + fmtI(L, 4) + "   LAYER" + fmtI(k, 3) + "   ROW" +
                   fmtI(i, 4) + "   COL" + fmtI(j, 4) + "   RATE" + fmtG(Q, 15, 6, true));
        }
        // Several entries may share a cell, so flows accumulate: 2.5 and -1.0 leave 1.5.
        BUFF_[n] += Q;
        // The sums take the 8-byte flow; its 4-byte value decides the side.
        if (!t.inflowRow)
            out_ -= F;
        else if (Q > 0.0f)
            in_ += F;
        else if (Q < 0.0f)
            out_ -= F;
    }
    // Called for inactive entries too, to keep the record count equal to the NLIST in the header.
    if (mode_ == 2) UBDSVA(m_.units, s_.ICB, m_.NCOLS, m_.NROWS, j, i, k, Q, IBOUND_, m_.NLAYS);
    if (s_.IQS == 1) entry[s_.NV - 1] = Q;
}

void ListBudget::finish() {
    const ListPackageText& t = *s_.text;
    // An empty list writes no array, but its budget row below is still written, with zeros.
    if (mode_ == 1 && s_.NLIST > 0)
        UBUDSV(m_.units, m_.KSTEP, m_.KPERIOD, t.label, s_.ICB, BUFF_, m_.NCOLS, m_.NROWS, m_.NLAYS,
               m_.LSTUNIT);
    budgetRow(m_, t.inflowRow ? static_cast<float>(in_) : 0.0f, static_cast<float>(out_), t.label);
}
