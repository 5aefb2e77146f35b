// readers.cpp: the output files read back (budget tables, save records,
// cell-by-cell records).
#include "support/readers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "support/vtest.h"

namespace vtest {

// ------------------------------------------------------------- records ----

std::vector<Record> splitBinaryRecords(const std::string& s, const std::string& what) {
    // The scan keeps p at the start of a record frame. Bad framing throws instead of adding a test
    // failure, since once a length can't be relied on, no later record can be located.
    std::vector<Record> recs;
    std::size_t p = 0;
    // Builds the length from its bytes, lowest first, so the result doesn't depend on the byte
    // order of the host: 2C 00 00 00 gives 44. The cast to unsigned char keeps a byte above 127
    // from being sign-extended over the higher bits.
    auto len = [&](std::size_t at) {
        if (at + 4 > s.size()) throw std::runtime_error("truncated record frame in " + what);
        return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
    };
    while (p < s.size()) {
        std::uint32_t n = len(p);
        // A record takes its data plus two 4-byte lengths, so n = 44 needs 52 bytes from p. This
        // has to hold before the trailing length is read and before the iterators below are
        // formed.
        if (p + 8 + n > s.size()) throw std::runtime_error("truncated record in " + what);
        if (len(p + 4 + n) != n) throw std::runtime_error("record frames differ in " + what);
        // A record of length 0 is kept as an empty entry, so positions in the result match those
        // in the file.
        recs.emplace_back(s.begin() + static_cast<long>(p + 4),
                          s.begin() + static_cast<long>(p + 4 + n));
        p += 8 + n;
    }
    return recs;
}

std::vector<Record> readBinaryRecords(const std::string& path) {
    return splitBinaryRecords(readFile(path), path);
}

// Copies the bytes because an offset into a byte vector need not be aligned for a 32-bit read. The
// value is taken in host byte order and nothing is bounds-checked: the caller must know that
// offset + 4 lies within the record, which is why the readers below check record sizes first.
std::int32_t i32At(const Record& rec, std::size_t offset) {
    std::int32_t v;
    std::memcpy(&v, rec.data() + offset, 4);
    return v;
}

float f32At(const Record& rec, std::size_t offset) {
    float v;
    std::memcpy(&v, rec.data() + offset, 4);
    return v;
}

// Takes exactly n characters and keeps the padding blanks, so labels have to be compared at their
// full width.
std::string textAt(const Record& rec, std::size_t offset, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(rec.data()) + offset, n);
}

namespace {

// The number a printed field holds; NaN when it holds none, so that any
// comparison with it fails.
double number(const std::string& field) {
    const char* begin = field.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    // strtod leaves end at begin when it converts nothing, as for a field of asterisks. Leading
    // blanks are skipped.
    return end == begin ? std::numeric_limits<double>::quiet_NaN() : v;
}

// The integer after `key` in `line`; 0 when the key is missing.
int intAfter(const std::string& line, const std::string& key) {
    const std::size_t at = line.find(key);
    // atoi skips blanks and stops at the first character that is no digit, so a title line going
    // on "    3 IN STRESS PERIOD    2" gives 3 after the title and 2 after the second key.
    return at == std::string::npos ? 0 : std::atoi(line.c_str() + at + key.size());
}

}  // namespace

// ------------------------------------------------------- printed budgets ----

const BudgetRow* PrintedBudget::row(const std::string& label) const {
    // The pointer refers into rows, so it lasts only while this budget lives and its rows aren't
    // added to.
    for (const BudgetRow& r : rows)
        if (r.label == label) return &r;
    return nullptr;
}

std::vector<std::string> PrintedBudget::labels() const {
    std::vector<std::string> out;
    for (const BudgetRow& r : rows) out.push_back(r.label);
    return out;
}

std::vector<PrintedBudget> printedBudgets(const std::vector<std::string>& listing) {
    const std::string title = "  VOLUMETRIC BUDGET FOR ENTIRE MODEL AT END OF TIME STEP";
    std::vector<PrintedBudget> out;
    for (std::size_t i = 0; i < listing.size(); ++i) {
        if (listing[i].rfind(title, 0) != 0) continue;
        PrintedBudget b;
        b.kstp = intAfter(listing[i], title);
        b.kper = intAfter(listing[i], " IN STRESS PERIOD");
        bool outPart = false;
        // Advances the same i as the outer loop, so the search for the next title resumes where
        // this table ended.
        for (++i; i < listing.size(); ++i) {
            const std::string& s = listing[i];
            if (s.rfind(title, 0) == 0) {  // a table cut short: the next one starts
                // Steps back because the outer loop's increment follows; the title line is then
                // seen again and opens its own table.
                --i;
                break;
            }
            if (s.rfind("           IN:", 0) == 0) outPart = false;
            if (s.rfind("          OUT:", 0) == 0) outPart = true;
            // The second field ends at 63 + 15 = 78, hence the length test. This line closes the
            // table; a table that ends without it keeps the 1e30 defaults.
            if (s.rfind(" PERCENT DISCREPANCY =", 0) == 0 && s.size() >= 78) {
                b.volumeDiscrepancy = number(s.substr(22, 15));
                b.rateDiscrepancy = number(s.substr(63, 15));
                break;
            }
            // The second number ends at 63 + 17 = 80. The length is tested first because compare
            // throws when its start lies past the end of the string. The two " =" positions tell
            // rows from headings and rules.
            const bool rowShape = s.size() >= 80 && s.rfind("    ", 0) == 0 &&
                                  s.compare(20, 2, " =") == 0 && s.compare(61, 2, " =") == 0;
            if (!rowShape) continue;
            const std::string label = s.substr(4, 16);
            // Totals are left out so that rows holds budget terms only.
            if (label == "        TOTAL IN" || label == "       TOTAL OUT" ||
                label == "        IN - OUT")
                continue;
            // A label met in the IN part is found again in the OUT part, so both halves share one
            // row. A label that appears only under OUT gets a new row at the end, with zeros and
            // empty text for its IN half.
            auto r = std::find_if(b.rows.begin(), b.rows.end(),
                                  [&](const BudgetRow& x) { return x.label == label; });
            if (r == b.rows.end()) {
                // Takes the iterator that insert returns, since growing the vector invalidates the
                // old one.
                r = b.rows.insert(r, BudgetRow{});
                r->label = label;
            }
            const double volume = number(s.substr(22, 17)), rate = number(s.substr(63, 17));
            if (outPart) {
                r->volumeOut = volume;
                r->rateOut = rate;
                r->volumeOutText = s.substr(22, 17);
                r->rateOutText = s.substr(63, 17);
            } else {
                r->volumeIn = volume;
                r->rateIn = rate;
                r->volumeInText = s.substr(22, 17);
                r->rateInText = s.substr(63, 17);
            }
        }
        out.push_back(std::move(b));
    }
    return out;
}

namespace {

// The row `label` of the last printed budget that has it.
const BudgetRow* lastRow(const std::vector<PrintedBudget>& budgets, const std::string& label) {
    // Searches from the newest table back, so a term missing from the last table is still found in
    // an earlier one.
    for (auto b = budgets.rbegin(); b != budgets.rend(); ++b)
        if (const BudgetRow* r = b->row(label)) return r;
    return nullptr;
}

}  // namespace

std::vector<double> lastBudgetRates(const std::vector<std::string>& listing,
                                    const std::string& label) {
    // The budgets need a named local: r points into them and is read on the return line.
    const auto budgets = printedBudgets(listing);
    const BudgetRow* r = lastRow(budgets, label);
    return r ? std::vector<double>{r->rateIn, r->rateOut} : std::vector<double>{};
}

std::vector<double> lastBudgetVolumes(const std::vector<std::string>& listing,
                                      const std::string& label) {
    const auto budgets = printedBudgets(listing);
    const BudgetRow* r = lastRow(budgets, label);
    return r ? std::vector<double>{r->volumeIn, r->volumeOut} : std::vector<double>{};
}

std::vector<double> budgetDiscrepancies(const std::vector<std::string>& listing) {
    std::vector<double> d;
    // 1e30 is the untouched default of a table that was cut short, so such a table adds nothing. A
    // field that couldn't be read is NaN, which differs from 1e30 and is therefore passed on to
    // fail the caller's comparison.
    for (const PrintedBudget& b : printedBudgets(listing))
        if (b.rateDiscrepancy != 1e30) {
            d.push_back(b.volumeDiscrepancy);
            d.push_back(b.rateDiscrepancy);
        }
    return d;
}

double lastRateDiscrepancy(const std::vector<std::string>& listing) {
    const auto budgets = printedBudgets(listing);
    // 1e30 also comes back when the last table ended before its discrepancy line.
    return budgets.empty() ? 1e30 : budgets.back().rateDiscrepancy;
}

// ---------------------------------------------- head and drawdown saves ----

std::vector<SavedArray> readSavedArrays(const std::string& path) {
    const auto recs = readBinaryRecords(path);
    std::vector<SavedArray> out;
    // Records are taken in pairs, header then values; a header left over at the end is caught by
    // the count check after the loop.
    for (std::size_t r = 0; r + 1 < recs.size(); r += 2) {
        const Record& h = recs[r];
        // The fixed offsets below reach byte 40 + 4 = 44. After a header of another size the
        // pairing is in doubt, so reading stops with the layers found so far.
        if (h.size() != 44u) {
            ADD_FAILURE() << path << ": header record of " << h.size() << " bytes";
            break;
        }
        SavedArray a;
        a.kstp = i32At(h, 0);
        a.kper = i32At(h, 4);
        a.pertim = f32At(h, 8);
        a.totim = f32At(h, 12);
        a.label = textAt(h, 16, 16);
        a.ncol = i32At(h, 32);
        a.nrow = i32At(h, 36);
        a.layer = i32At(h, 40);
        const Record& d = recs[r + 1];
        // The expectation doesn't end the read: 10 columns by 5 rows should give 200 bytes, but
        // with another size the values that are there are still kept.
        EXPECT_EQ(d.size(),
                  4u * static_cast<std::size_t>(a.ncol) * static_cast<std::size_t>(a.nrow))
            << path << ": values of layer " << a.layer;
        for (std::size_t b = 0; b + 4 <= d.size(); b += 4) a.values.push_back(f32At(d, b));
        out.push_back(std::move(a));
    }
    EXPECT_EQ(recs.size() % 2, 0u) << path << ": a header without its values";
    return out;
}

std::vector<SavedArray> readFormattedSavedArrays(const std::string& path) {
    const auto recs = readRecords(path);
    std::vector<SavedArray> out;
    std::size_t r = 0;
    // An empty record ends the read just as the end of the file does.
    while (r < recs.size() && !recs[r].empty()) {
        const std::string& h = recs[r++];
        // The last field ends at 70 + 6 = 76; substr would throw on a record too short to reach
        // it.
        if (h.size() < 76) {
            ADD_FAILURE() << path << ": short label record: " << h;
            break;
        }
        SavedArray a;
        a.kstp = std::atoi(h.substr(1, 5).c_str());
        a.kper = std::atoi(h.substr(6, 5).c_str());
        a.pertim = number(h.substr(11, 15));
        a.totim = number(h.substr(26, 15));
        a.label = h.substr(42, 16);
        a.ncol = std::atoi(h.substr(58, 6).c_str());
        a.nrow = std::atoi(h.substr(64, 6).c_str());
        a.layer = std::atoi(h.substr(70, 6).c_str());
        const std::size_t n = static_cast<std::size_t>(a.ncol) * static_cast<std::size_t>(a.nrow);
        // Reads by count, because the number of values on a record depends on the print format: 25
        // values at 10 to a record take three records. Whole records are consumed, so the next
        // label record must start on a new one.
        while (a.values.size() < n && r < recs.size()) {
            std::istringstream s(recs[r++]);
            double x;
            while (s >> x) a.values.push_back(x);
        }
        EXPECT_EQ(a.values.size(), n) << path << ": values of layer " << a.layer;
        out.push_back(std::move(a));
    }
    return out;
}

std::vector<std::vector<float>> savedLayers(const std::string& path) {
    std::vector<std::vector<float>> layers;
    // The values were widened from 4-byte reals, so converting them back gives the same floats.
    for (const SavedArray& a : readSavedArrays(path))
        layers.emplace_back(a.values.begin(), a.values.end());
    return layers;
}

// ------------------------------------------------- cell-by-cell budgets ----

namespace {

// Reads the terms of `recs`; `what` names the file in failures.
std::vector<BudgetTerm> budgetTerms(const std::vector<Record>& recs, const std::string& what) {
    std::vector<BudgetTerm> terms;
    // Position shared by every call of next below. When next returns null it has already reported
    // the failure, and the caller returns the finished terms without the one in progress.
    std::size_t r = 0;
    // The next record, which must have `bytes` bytes (any size when 0).
    auto next = [&](std::size_t bytes, const char* part) -> const Record* {
        if (r >= recs.size()) {
            ADD_FAILURE() << what << ": the file ends before the " << part;
            return nullptr;
        }
        const Record& rec = recs[r++];
        if (bytes != 0 && rec.size() != bytes) {
            ADD_FAILURE() << what << ": " << part << " record of " << rec.size() << " bytes, not "
                          << bytes;
            return nullptr;
        }
        return &rec;
    };
    while (r < recs.size()) {
        const Record* h = next(36, "header");
        if (!h) return terms;
        BudgetTerm t;
        t.kstp = i32At(*h, 0);
        t.kper = i32At(*h, 4);
        t.label = textAt(*h, 8, 16);
        t.ncol = i32At(*h, 24);
        t.nrow = i32At(*h, 28);
        const int nlay = i32At(*h, 32);
        // The sign of the layer count selects the form: -3 means compact with 3 layers, 3 a full
        // array.
        t.compact = nlay < 0;
        t.nlay = t.compact ? -nlay : nlay;
        const std::size_t layer =
            static_cast<std::size_t>(t.ncol) * static_cast<std::size_t>(t.nrow);
        const std::size_t cells = layer * static_cast<std::size_t>(t.nlay);
        // Starts at zero because the list and single-layer forms need not name every cell, and add
        // accumulates into these places.
        t.values.assign(cells, 0.0);
        // Adds q to cell n, counted from 0. A cell number of 0 or less wraps to a huge unsigned
        // index and so fails the same range test. The in and out sums take each entry by its own
        // sign: +5 and -2 in one cell leave a value of 3, but in = 5 and out = 2.
        auto add = [&](std::size_t n, float q) {
            if (n >= cells) {
                ADD_FAILURE() << what << ": " << t.label << " names cell " << n + 1 << " of "
                              << cells;
                return;
            }
            t.values[n] += q;
            if (q > 0) t.in += q;
            if (q < 0) t.out -= q;
        };
        // The full-array form has no type record and takes the type 1 path, while t.type stays 0
        // to tell the two apart.
        int type = 1;
        if (t.compact) {
            const Record* c = next(16, "compact header");
            if (!c) return terms;
            type = t.type = i32At(*c, 0);
            t.delt = f32At(*c, 4);
            t.pertim = f32At(*c, 8);
            t.totim = f32At(*c, 12);
        }
        if (type == 1) {
            const Record* d = next(4 * cells, "array");
            if (!d) return terms;
            for (std::size_t n = 0; n < cells; ++n) add(n, f32At(*d, 4 * n));
        } else if (type == 2) {
            const Record* count = next(4, "entry count");
            if (!count) return terms;
            // Each entry is a record of its own, so a count of 0 reads nothing more and leaves the
            // cells at zero.
            for (int e = 0; e < i32At(*count, 0); ++e) {
                const Record* d = next(8, "entry");
                if (!d) return terms;
                t.entries.emplace_back(i32At(*d, 0), f32At(*d, 4));
                add(static_cast<std::size_t>(i32At(*d, 0) - 1), f32At(*d, 4));
            }
        } else if (type == 3) {
            const Record* ind = next(4 * layer, "layer indicator");
            const Record* d = ind ? next(4 * layer, "layer") : nullptr;
            if (!d) return terms;
            // The indicator counts layers from 1. With 50 cells to a layer, k = 2 at n = 7 lands
            // on index 1 * 50 + 7 = 57; a k of 0 wraps past the grid and add reports it.
            for (std::size_t n = 0; n < layer; ++n) {
                const int k = i32At(*ind, 4 * n);
                t.indicator.push_back(k);
                add((static_cast<std::size_t>(k) - 1) * layer + n, f32At(*d, 4 * n));
            }
        } else if (type == 4) {
            const Record* d = next(4 * layer, "layer");
            if (!d) return terms;
            // Layer 1 comes first in values, so n serves directly as the index and deeper layers
            // stay zero.
            for (std::size_t n = 0; n < layer; ++n) add(n, f32At(*d, 4 * n));
        } else {
            // The records that follow an unknown type can't be told apart from the next header, so
            // reading ends here.
            ADD_FAILURE() << what << ": " << t.label << " of compact type " << type;
            return terms;
        }
        terms.push_back(std::move(t));
    }
    return terms;
}

}  // namespace

std::vector<BudgetTerm> readBudgetTerms(const std::string& path) {
    return budgetTerms(readBinaryRecords(path), path);
}

std::vector<BudgetTerm> budgetTermsOf(const std::string& bytes) {
    return budgetTerms(splitBinaryRecords(bytes, "budget records in memory"),
                       "budget records in memory");
}

const BudgetTerm* findTerm(const std::vector<BudgetTerm>& terms, const std::string& label, int kper,
                           int kstp) {
    // The first match in file order wins; with kper and kstp both 0 that is the earliest term with
    // the label. The pointer is valid only as long as the caller's vector is unchanged.
    for (const BudgetTerm& t : terms)
        if (t.label == label && (kper == 0 || t.kper == kper) && (kstp == 0 || t.kstp == kstp))
            return &t;
    return nullptr;
}

void expectOnlyFiniteNumbers(const std::string& dir, const std::string& nameFile) {
    for (const NameFileEntry& e : nameFileEntries(dir + "/" + nameFile)) {
        const std::string path = dir + "/" + e.file;
        if (!fileExists(path)) continue;
        if (e.type != "DATA(BINARY)") {
            const std::string text = readFile(path);
            for (const char* word : {"NaN", "Infinity"})
                EXPECT_EQ(text.find(word), std::string::npos) << e.file << " prints " << word;
            continue;
        }
        const std::vector<Record> records = readBinaryRecords(path);
        // Guards the look at records[0] below.
        if (records.empty()) continue;
        std::vector<double> values;
        // The kind of file is judged from the size of its first record alone, and the matching
        // reader then reads it again from the path, adding its own shape checks.
        if (records[0].size() == 44) {
            for (const SavedArray& a : readSavedArrays(path))
                values.insert(values.end(), a.values.begin(), a.values.end());
        } else if (records[0].size() == 36) {
            for (const BudgetTerm& t : readBudgetTerms(path))
                values.insert(values.end(), t.values.begin(), t.values.end());
        } else {
            for (const Record& r : records)
                for (std::size_t at = 0; at + 4 <= r.size(); at += 4)
                    values.push_back(f32At(r, at));
        }
        // EXPECT_TRUE carries on after a failure, so each value that isn't finite is reported with
        // its file.
        for (double v : values) EXPECT_TRUE(std::isfinite(v)) << e.file << ": " << v;
    }
}

}  // namespace vtest
